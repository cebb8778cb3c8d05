#pragma once

#include "core/qrcode.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QBuffer;
class QFile;
class QPaintDevice;
class QPainter;
class QPagedPaintDevice;
class QPdfWriter;

namespace parlowen {

// A print document laid out like a line printer: a current position in twips, a current font, lines of
// text that move the position to the start of the next line, and pictures placed in twips.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    virtual int printableWidth() const = 0; // twips
    virtual void setFont(const QFont& font) = 0;
    virtual QFont font() const = 0;
    // Width in twips of a text in the current font; for a text with line breaks, its widest line.
    virtual int textWidth(const QString& text) const = 0;
    virtual int lineHeight() const = 0; // twips

    // Prints the text at the current position; every line after a line break starts at the left margin.
    // Afterwards the position is at the start of the next line.
    virtual void printLine(const QString& text) = 0;
    virtual void drawPicture(const QImage& picture, const QRect& twips) = 0;
    // A QR code filling the square; by default its picture, one pixel per module, scaled to the square.
    virtual void drawQrCode(const QrCode& code, const QRect& twips);
    // Ends the document: the page goes to the printer. False when the printer refused it; failure() says why.
    virtual bool endDocument() = 0;
    // Why the document did not reach the printer, in words for the operator; empty when it did or when the
    // device cannot tell.
    virtual QString failure() const { return {}; }

    int currentX() const { return m_x; }
    int currentY() const { return m_y; }
    void setCurrentX(int twips) { m_x = twips; }
    void setCurrentY(int twips) { m_y = twips; }

protected:
    int m_x = 0;
    int m_y = 0;
};

// Prints one line: alignment 0 at the left margin, 1 against the right margin, 2 centred (the free width
// rounded, then halved with the remainder dropped); any other alignment keeps the current position.
void printAligned(PrintDevice& device, const QString& text, int alignment);

// The text cut into lines no wider than the width in the device's current font: at blanks where it can,
// inside a word too long for a line of its own. Line breaks of the text are kept.
QStringList wrapText(const PrintDevice& device, const QString& text, int width);

// The paper tickets come out on: a receipt roll of a given width, whose page is as long as the ticket
// printed on it plus a margin for the cut, or an office sheet (A4, Letter) of its own size.
class TicketPaper final {
public:
    enum class Kind { Roll, A4, Letter };

    TicketPaper() = default; // an 80 mm roll
    static TicketPaper roll(double widthMm);
    static TicketPaper a4() { return TicketPaper(Kind::A4, 210); }
    static TicketPaper letter() { return TicketPaper(Kind::Letter, 215.9); }

    // The station setting's text ("58 mm", "80 mm", "A4", "Letter"; a bare width in millimetres too);
    // nothing for any other text.
    static std::optional<TicketPaper> fromSetting(const QString& text);
    // The paper of a printer's own media size: a 58 or 80 mm roll, A4 or Letter; nothing for other sizes.
    static std::optional<TicketPaper> fromMedia(const QSizeF& millimetres);
    // The same for a media name as the print system reports it ("X80MMY200MM", "Custom.58x120mm",
    // "oe_roll_80x297mm", "w164h566", "A4", "na_letter_8.5x11in").
    static std::optional<TicketPaper> fromMediaName(const QString& name);
    // The choices of the station setting, in the order the settings screen lists them.
    static QStringList settingChoices();

    Kind kind() const { return m_kind; }
    bool isRoll() const { return m_kind == Kind::Roll; }
    double widthMm() const { return m_widthMm; }
    QString settingText() const;

    // The page of a ticket whose printed part is contentTwips long: for a roll that length plus the cut
    // margin, in whole millimetres; a sheet is its own size whatever is printed on it.
    QPageSize pageSize(int contentTwips) const;
    // The print system's media option for that page ("Custom.80x137mm", "A4", "Letter").
    QString mediaOption(int contentTwips) const;
    // The length of a roll ticket: the printed part plus the cut margin, rounded up to whole millimetres.
    static int lengthMm(int contentTwips);

    static constexpr double CutMarginMm = 5;
    // The page a roll document starts with, until the ticket's own length is known.
    static constexpr double ProvisionalLengthMm = 200;

    bool operator==(const TicketPaper& other) const = default;

private:
    TicketPaper(Kind kind, double widthMm)
        : m_kind(kind)
        , m_widthMm(widthMm) {}
    Kind m_kind = Kind::Roll;
    double m_widthMm = 80;
};

// How tickets reach the printer: a PDF through the print system's driver (the default), or ESC/POS commands
// on a raw queue of a receipt printer.
enum class TicketOutput { Pdf, EscPos };
// The station setting's value: "ESC/POS" (in any case, with or without the slash) or anything else for PDF.
TicketOutput ticketOutputOf(const QString& setting);
// The choices of the station setting, in the order the settings screen lists them.
QStringList ticketOutputChoices();

// A print device painting on a paged device (a PDF, or a printer through the screens library). The ticket is
// laid out first, measured with the device's own fonts and resolution, and painted when it ends, so that
// a roll's page is made exactly as long as what is printed on it.
class PaintedPrintDevice : public PrintDevice {
public:
    PaintedPrintDevice();
    ~PaintedPrintDevice() override;

    int printableWidth() const override;
    void setFont(const QFont& font) override;
    QFont font() const override { return m_font; }
    int textWidth(const QString& text) const override;
    int lineHeight() const override;
    void printLine(const QString& text) override;
    void drawPicture(const QImage& picture, const QRect& twips) override;
    void drawQrCode(const QrCode& code, const QRect& twips) override;
    // Makes the page as long as the content (a roll), paints it and hands it on. A second call does nothing.
    bool endDocument() override;
    QString failure() const override { return m_failure; }

    // The bottom of the lowest text line or picture laid out so far, in twips from the top of the printable area.
    int contentHeight() const;

protected:
    // The device text is measured against before the page exists.
    virtual QPaintDevice* metricsDevice() const = 0;
    // Sets the page for content of the given height and returns the device to paint it on; null (with
    // setFailure) when it cannot be opened.
    virtual QPagedPaintDevice* openPage(int contentTwips) = 0;
    // After the painting ended: hands the page on. False (with setFailure) when it could not.
    virtual bool finishPage() { return true; }
    void setFailure(const QString& text) { m_failure = text; }
    double deviceUnitsPerTwip() const;

private:
    // One thing laid out on the page: a line of text in its font, a picture or a QR code in its square.
    struct Item {
        enum class Kind { Text, Picture, Qr };
        Kind kind = Kind::Text;
        QString text;
        QFont font;
        QRect twips; // text: its position and line height; picture and code: the square they fill
        QImage picture;
        std::optional<QrCode> code;
    };
    bool paint(QPagedPaintDevice* device);

    QList<Item> m_items;
    QFont m_font{QStringLiteral("Arial"), 10};
    QString m_failure;
    std::optional<bool> m_ended;
};

// A ticket written as a PDF: to a file, or in memory and handed to a delivery (the print system). The page
// has no margins, so its printable width is the paper's width.
class PdfPrintDevice final : public PaintedPrintDevice {
public:
    // Hands the finished PDF and the media option of its page on; a failure says why it did not arrive.
    using Delivery = std::function<QString(const QByteArray& pdf, const QString& mediaOption)>;

    PdfPrintDevice(const QString& fileName, const TicketPaper& paper);
    PdfPrintDevice(const TicketPaper& paper, Delivery delivery);
    ~PdfPrintDevice() override;
    bool isOpen() const { return m_open; }

    // A receipt roll of the given width in millimetres, as long as the ticket printed on it.
    static TicketPaper roll(double widthMm) { return TicketPaper::roll(widthMm); }

protected:
    QPaintDevice* metricsDevice() const override;
    QPagedPaintDevice* openPage(int contentTwips) override;
    bool finishPage() override;

private:
    void startWriter(QIODevice* target);

    TicketPaper m_paper;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    Delivery m_delivery;
    QString m_media;
    bool m_open = false;
};

} // namespace parlowen
