#pragma once

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QPagedPaintDevice;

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
    // Ends the document: the page goes to the printer. False when the printer refused it.
    virtual bool endDocument() = 0;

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

// A print device painting on a paged device (a PDF file, or a printer through the screens library).
class PaintedPrintDevice : public PrintDevice {
public:
    ~PaintedPrintDevice() override;

    int printableWidth() const override;
    void setFont(const QFont& font) override;
    QFont font() const override { return m_font; }
    int textWidth(const QString& text) const override;
    int lineHeight() const override;
    void printLine(const QString& text) override;
    void drawPicture(const QImage& picture, const QRect& twips) override;
    bool endDocument() override;

protected:
    // Starts painting on the device; false when it cannot be opened.
    bool begin(QPagedPaintDevice* device);
    double deviceUnitsPerTwip() const;

private:
    std::unique_ptr<QPainter> m_painter;
    QPagedPaintDevice* m_device = nullptr;
    QFont m_font{QStringLiteral("Arial"), 10};
};

// A ticket written to a PDF file: the page is the given size with no margins, so its printable width is
// the page width (an 80 mm roll, or a wide office page).
class PdfPrintDevice final : public PaintedPrintDevice {
public:
    PdfPrintDevice(const QString& fileName, const QPageSize& pageSize);
    ~PdfPrintDevice() override;
    bool isOpen() const { return m_open; }

    // A receipt roll of the given width in millimetres, long enough for one ticket.
    static QPageSize roll(double widthMm);

private:
    std::unique_ptr<QPagedPaintDevice> m_writer;
    bool m_open = false;
};

} // namespace parlowen
