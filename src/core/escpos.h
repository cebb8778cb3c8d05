#pragma once

#include "core/printer.h"

#include <QByteArray>

#include <functional>

namespace parlowen {

// How a receipt printer cuts the paper after a ticket: right through, or leaving a small bridge.
enum class PaperCut { Full, Partial };

// The "Label Cut" setting's value ("Full", "Partial"; "F" and "P" as short forms): partial for a text starting
// with P, full for anything else.
PaperCut paperCutOf(const QString& setting);

// A ticket as ESC/POS commands for a receipt printer on a raw queue: initialise, the lines in the printer's
// own fonts (large fonts in double size, small ones in its small font, bold as bold), pictures and QR codes as raster
// images, then feed and cut. Positions become leading blanks of the printer's character width, so a centred line stays
// centred; text is sent in code page 1252, control characters of the text left out.
class EscPosPrintDevice final : public PrintDevice {
public:
    // Takes the finished commands to the printer; a failure says why they did not arrive.
    using Delivery = std::function<QString(const QByteArray& commands)>;

    EscPosPrintDevice(const TicketPaper& paper, PaperCut cut, Delivery delivery = {});

    int printableWidth() const override;
    void setFont(const QFont& font) override { m_font = font; }
    QFont font() const override { return m_font; }
    int textWidth(const QString& text) const override;
    int lineHeight() const override;
    void printLine(const QString& text) override;
    void drawPicture(const QImage& picture, const QRect& twips) override;
    void drawQrCode(const QrCode& code, const QRect& twips) override;
    // Feeds to the cutter and cuts, then hands the commands on. A second call does nothing.
    bool endDocument() override;
    QString failure() const override { return m_failure; }

    // The commands so far (all of them once the document has ended).
    const QByteArray& commands() const { return m_out; }

    // Printable dots across the paper: 384 on a 58 mm roll, 576 on an 80 mm roll (203 dots per inch).
    static int dotsAcross(const TicketPaper& paper);
    static constexpr int DotsPerInch = 203;
    static constexpr int CharacterDots = 12;     // font A: 12 x 24 dots
    static constexpr int SmallCharacterDots = 9; // font B: 9 x 17 dots
    // Fonts of this size and above print in double width and height, of this size and below in font B.
    static constexpr int DoubleSizePoints = 24;
    static constexpr int SmallFontPoints = 8;

    // The text in code page 1252 as the printer takes it: characters it cannot show become '?', control
    // characters are dropped so that no text can become a command.
    static QByteArray encode(const QString& text);
    // The 1-bit raster command (GS v 0) of a picture exactly widthDots wide, its height in proportion.
    static QByteArray raster(const QImage& picture, int widthDots);

private:
    bool isDouble() const { return m_font.pointSize() >= DoubleSizePoints; }
    bool isSmall() const { return m_font.pointSize() <= SmallFontPoints; }
    double characterTwips() const;
    void selectFont();
    void emitPicture(const QImage& picture, int widthDots, const QRect& twips);

    int m_dots;
    PaperCut m_cut;
    Delivery m_delivery;
    QFont m_font{QStringLiteral("Arial"), 10};
    QByteArray m_out;
    QString m_failure;
    int m_mode = -1; // the size and bold last sent
    std::optional<bool> m_ended;
};

} // namespace parlowen
