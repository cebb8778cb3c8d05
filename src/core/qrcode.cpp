/*
 * Encodes text as a QR code through libqrencode and keeps it as a square grid of dark or light
 * modules, stored row by row at index y*size+x. encode is the only way to get one, since the
 * constructor is private. image draws each dark module, found through isDark, as a filled block
 * shifted by the quiet zone.
 */
#include "core/qrcode.h"

#include <qrencode.h>

#include <memory>

namespace parlowen {

QrCode::QrCode(int size, QList<bool> dark)
    : m_size(size)
    , m_dark(std::move(dark)) {}

std::optional<QrCode> QrCode::encode(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // Byte mode, case kept (the last argument): a link's path is case-sensitive.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    const int size = code->width;
    QList<bool> dark(static_cast<qsizetype>(size) * size);
    for (qsizetype i = 0; i < dark.size(); ++i)
        dark[i] = (code->data[i] & 1) != 0;
    return QrCode(size, std::move(dark));
}

bool QrCode::isDark(int x, int y) const {
    // Anything outside the grid counts as light, like the quiet zone.
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_dark.at(static_cast<qsizetype>(y) * m_size + x);
}

QImage QrCode::image(int modulePixels, int quietModules) const {
    modulePixels = std::max(1, modulePixels);
    quietModules = std::max(0, quietModules);
    // Example: 21 modules, a quiet zone of 4 and 3 pixels each give (21+8)*3 = 87 pixels a side.
    const int side = (m_size + 2 * quietModules) * modulePixels;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            if (!isDark(x, y))
                continue;
            const int left = (x + quietModules) * modulePixels;
            const int top = (y + quietModules) * modulePixels;
            for (int py = top; py < top + modulePixels; ++py) {
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(py));
                for (int px = left; px < left + modulePixels; ++px)
                    line[px] = qRgb(0, 0, 0);
            }
        }
    }
    return picture;
}

} // namespace parlowen
