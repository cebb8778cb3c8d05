#include "core/printer.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <cmath>

namespace parlowen {

namespace {

QStringList linesOf(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace

void printAligned(PrintDevice& device, const QString& text, int alignment) {
    switch (alignment) {
    case 0:
        device.setCurrentX(0);
        break;
    case 1:
        device.setCurrentX(device.printableWidth() - device.textWidth(text));
        break;
    case 2: {
        const int free = device.printableWidth() - device.textWidth(text);
        device.setCurrentX(free / 2);
        break;
    }
    default:
        break;
    }
    device.printLine(text);
}

PaintedPrintDevice::~PaintedPrintDevice() = default;

bool PaintedPrintDevice::begin(QPagedPaintDevice* device) {
    m_device = device;
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(device)) {
        m_painter.reset();
        return false;
    }
    m_painter->setFont(m_font);
    return true;
}

double PaintedPrintDevice::deviceUnitsPerTwip() const {
    const int dpi = m_device ? m_device->logicalDpiX() : 1440;
    return dpi / 1440.0;
}

int PaintedPrintDevice::printableWidth() const {
    if (!m_device)
        return 0;
    return static_cast<int>(std::lround(m_device->width() / deviceUnitsPerTwip()));
}

void PaintedPrintDevice::setFont(const QFont& font) {
    m_font = font;
    if (m_painter)
        m_painter->setFont(font);
}

int PaintedPrintDevice::textWidth(const QString& text) const {
    if (!m_device)
        return 0;
    const QFontMetricsF metrics(m_font, m_device);
    double widest = 0;
    for (const QString& line : linesOf(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return static_cast<int>(std::lround(widest / deviceUnitsPerTwip()));
}

int PaintedPrintDevice::lineHeight() const {
    if (!m_device)
        return 0;
    const QFontMetricsF metrics(m_font, m_device);
    return static_cast<int>(std::lround(metrics.height() / deviceUnitsPerTwip()));
}

void PaintedPrintDevice::printLine(const QString& text) {
    const QStringList lines = linesOf(text);
    const double scale = deviceUnitsPerTwip();
    const QFontMetricsF metrics(m_font, m_device);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            m_x = 0;
        if (m_painter && !lines.at(i).isEmpty())
            m_painter->drawText(QPointF(m_x * scale, m_y * scale + metrics.ascent()), lines.at(i));
        m_y += lineHeight();
    }
    m_x = 0;
}

void PaintedPrintDevice::drawPicture(const QImage& picture, const QRect& twips) {
    if (!m_painter || picture.isNull())
        return;
    const double s = deviceUnitsPerTwip();
    m_painter->drawImage(QRectF(twips.x() * s, twips.y() * s, twips.width() * s, twips.height() * s), picture);
}

bool PaintedPrintDevice::endDocument() {
    if (!m_painter)
        return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok;
}

PdfPrintDevice::PdfPrintDevice(const QString& fileName, const QPageSize& pageSize) {
    auto writer = std::make_unique<QPdfWriter>(fileName);
    writer->setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer->setResolution(1440);
    m_writer = std::move(writer);
    m_open = begin(m_writer.get());
}

PdfPrintDevice::~PdfPrintDevice() {
    endDocument();
}

QPageSize PdfPrintDevice::roll(double widthMm) {
    return QPageSize(QSizeF(widthMm, 200), QPageSize::Millimeter, QStringLiteral("Roll"), QPageSize::ExactMatch);
}

} // namespace parlowen
