#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace parlowen {

// A QR code of a text (a ticket's link): its square of modules, drawn by a ticket printer module by module
// and by a screen as a picture, so the paper and the screen show the same code.
class QrCode final {
public:
    // The code of the text (bytes of its UTF-8 form, error correction level M), or nothing when the text is
    // empty or too long for a QR code.
    static std::optional<QrCode> encode(const QString& text);

    // Modules per side, without the quiet zone.
    int size() const { return m_size; }
    bool isDark(int x, int y) const;

    // Black modules on white, modulePixels pixels each, with the quiet zone of quietModules around them
    // (4 modules is what readers expect).
    QImage image(int modulePixels = 1, int quietModules = QuietZone) const;

    static constexpr int QuietZone = 4;

private:
    QrCode(int size, QList<bool> dark);

    int m_size = 0;
    QList<bool> m_dark;
};

} // namespace parlowen
