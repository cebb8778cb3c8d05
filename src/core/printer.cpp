/*
 * Lays out a ticket in twips (1440 per inch) before anything is drawn. PrintDevice keeps the
 * current position, and PaintedPrintDevice records each text line, picture and QR code as an item
 * measured with the target device's fonts. endDocument then takes the lowest item's bottom, asks
 * the subclass for a page that tall, paints every item scaled to device units and lets the
 * subclass hand the page on. PdfPrintDevice writes at 1440 dpi, to a file or into memory passed to
 * a delivery with the page's media option. TicketPaper turns settings and print-system media names
 * into paper kinds, page sizes and media options.
 */
#include "core/printer.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cmath>

namespace parlowen {

namespace {

// CRLF and lone CR both become LF before splitting. An empty text still gives one empty line, so
// printLine advances by one line.
QStringList linesOf(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// 25.4 mm per inch over 1440 twips per inch, about 0.0176 mm per twip.
constexpr double MmPerTwip = 25.4 / 1440;

QString millimetres(double value) {
    // Whole millimetres print without a decimal point ("80"), others with the digits they need ("82.5").
    return QString::number(value, 'g', 6);
}

} // namespace

void PrintDevice::drawQrCode(const QrCode& code, const QRect& twips) {
    drawPicture(code.image(), twips);
}

void printAligned(PrintDevice& device, const QString& text, int alignment) {
    switch (alignment) {
    case 0:
        device.setCurrentX(0);
        break;
    case 1:
        // Example: printable width 4000 and text width 1500 give x = 2500.
        device.setCurrentX(device.printableWidth() - device.textWidth(text));
        break;
    case 2: {
        const int free = device.printableWidth() - device.textWidth(text);
        // Integer division: a free width of 2501 starts the text at 1250.
        device.setCurrentX(free / 2);
        break;
    }
    default:
        break;
    }
    device.printLine(text);
}

QStringList wrapText(const PrintDevice& device, const QString& text, int width) {
    QStringList result;
    const auto fits = [&](const QString& line) { return device.textWidth(line) <= width; };
    for (const QString& paragraph : linesOf(text)) {
        // A paragraph that fits is kept whole with its own spacing. Otherwise its words are joined
        // again with single blanks, so runs of blanks collapse.
        if (fits(paragraph)) {
            result << paragraph;
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString word : words) {
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fits(joined)) {
                line = joined;
                continue;
            }
            if (!line.isEmpty())
                result << line;
            // A word wider than a whole line (a link, a long name) is cut where the line is full.
            while (!fits(word) && word.size() > 1) {
                qsizetype take = 1;
                while (take < word.size() && fits(word.left(take + 1)))
                    ++take;
                result << word.left(take);
                word = word.mid(take);
            }
            line = word;
        }
        // A paragraph made only of blanks that is still too wide keeps an empty line in its place.
        if (!line.isEmpty() || words.isEmpty())
            result << line;
    }
    return result;
}

TicketOutput ticketOutputOf(const QString& setting) {
    // " esc/pos " and "ESCPOS" both give EscPos. Anything else, including an empty setting, gives
    // Pdf.
    QString t = setting.trimmed().toUpper();
    t.remove(QLatin1Char('/'));
    return t == QLatin1String("ESCPOS") ? TicketOutput::EscPos : TicketOutput::Pdf;
}

QStringList ticketOutputChoices() {
    return {QStringLiteral("PDF"), QStringLiteral("ESC/POS")};
}

TicketPaper TicketPaper::roll(double widthMm) {
    return TicketPaper(Kind::Roll, widthMm);
}

std::optional<TicketPaper> TicketPaper::fromSetting(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        return a4();
    if (t.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        return letter();
    static const QRegularExpression width(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*(?:mm)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Accepts "80", "80mm" and "82.5 MM". A number outside 40 to 420 mm, or any other text, gives
    // nothing.
    const auto match = width.match(t);
    if (!match.hasMatch())
        return std::nullopt;
    const double mm = match.captured(1).toDouble();
    if (mm < 40 || mm > 420)
        return std::nullopt;
    return roll(mm);
}

std::optional<TicketPaper> TicketPaper::fromMedia(const QSizeF& millimetres) {
    // The width is the shorter side. A missing or zero height is ignored, so a roll of unknown
    // length is judged by its width alone. Example: 297 × 210 has a width of 210, which gives A4.
    const double width = std::min(millimetres.width(), millimetres.height() > 0 ? millimetres.height() : 1e9);
    if (width >= 54 && width <= 62)
        return roll(58);
    if (width >= 76 && width <= 84)
        return roll(80);
    if (std::abs(width - 210) <= 1.5)
        return a4();
    if (std::abs(width - 215.9) <= 1.5)
        return letter();
    return std::nullopt;
}

std::optional<TicketPaper> TicketPaper::fromMediaName(const QString& name) {
    const QString n = name.trimmed();
    // The "iso_a4" and "na_letter" prefixes are matched with case, unlike the bare names.
    if (n.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0 || n.startsWith(QLatin1String("iso_a4")))
        return a4();
    if (n.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0 || n.startsWith(QLatin1String("na_letter")))
        return letter();
    const auto opts = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression mmPair(QStringLiteral("(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)mm"), opts);
    static const QRegularExpression xy(QStringLiteral("^X(\\d+(?:\\.\\d+)?)MMY(\\d+(?:\\.\\d+)?)MM"), opts);
    static const QRegularExpression inchPair(QStringLiteral("(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)in"), opts);
    static const QRegularExpression points(QStringLiteral("^w(\\d+(?:\\.\\d+)?)h(\\d+(?:\\.\\d+)?)$"));
    // Each pattern's two numbers are turned into millimetres. Example: "w164h566" is in points,
    // and 164 × 25.4 / 72 ≈ 57.86 mm, which gives a 58 mm roll. "oe_roll_80x297mm" gives a width
    // of 80, so an 80 mm roll.
    auto size = [](const QRegularExpressionMatch& m, double factor) {
        return QSizeF(m.captured(1).toDouble() * factor, m.captured(2).toDouble() * factor);
    };
    if (const auto m = xy.match(n); m.hasMatch())
        return fromMedia(size(m, 1));
    if (const auto m = mmPair.match(n); m.hasMatch())
        return fromMedia(size(m, 1));
    if (const auto m = inchPair.match(n); m.hasMatch())
        return fromMedia(size(m, 25.4));
    if (const auto m = points.match(n); m.hasMatch())
        return fromMedia(size(m, 25.4 / 72));
    return std::nullopt;
}

QStringList TicketPaper::settingChoices() {
    return {QStringLiteral("58 mm"), QStringLiteral("80 mm"), QStringLiteral("A4"), QStringLiteral("Letter")};
}

QString TicketPaper::settingText() const {
    switch (m_kind) {
    case Kind::A4:
        return QStringLiteral("A4");
    case Kind::Letter:
        return QStringLiteral("Letter");
    case Kind::Roll:
        break;
    }
    // A roll's text is read back by fromSetting: 58 gives "58 mm".
    return millimetres(m_widthMm) + QStringLiteral(" mm");
}

int TicketPaper::lengthMm(int contentTwips) {
    // Example: 7200 twips is 127 mm, plus the 5 mm margin makes 132. The -1e-9 keeps a floating
    // error just above a whole number from adding a millimetre. A negative height counts as 0,
    // giving 5 mm.
    return static_cast<int>(std::ceil(std::max(0, contentTwips) * MmPerTwip + CutMarginMm - 1e-9));
}

QPageSize TicketPaper::pageSize(int contentTwips) const {
    switch (m_kind) {
    case Kind::A4:
        return QPageSize(QPageSize::A4);
    case Kind::Letter:
        return QPageSize(QPageSize::Letter);
    case Kind::Roll:
        break;
    }
    // ExactMatch keeps QPageSize from replacing the custom size with a nearby standard one.
    return QPageSize(QSizeF(m_widthMm, lengthMm(contentTwips)), QPageSize::Millimeter, QStringLiteral("Ticket"),
                     QPageSize::ExactMatch);
}

QString TicketPaper::mediaOption(int contentTwips) const {
    switch (m_kind) {
    case Kind::A4:
        return QStringLiteral("A4");
    case Kind::Letter:
        return QStringLiteral("Letter");
    case Kind::Roll:
        break;
    }
    // Example: an 80 mm roll with 7200 twips of content gives "Custom.80x132mm".
    return QStringLiteral("Custom.%1x%2mm").arg(millimetres(m_widthMm)).arg(lengthMm(contentTwips));
}

PaintedPrintDevice::PaintedPrintDevice() = default;
PaintedPrintDevice::~PaintedPrintDevice() = default;

double PaintedPrintDevice::deviceUnitsPerTwip() const {
    const QPaintDevice* device = metricsDevice();
    // With no device, 1440 dpi is assumed, giving a factor of 1. A 600 dpi device gives 600 / 1440
    // ≈ 0.417.
    const int dpi = device ? device->logicalDpiX() : 1440;
    return dpi / 1440.0;
}

int PaintedPrintDevice::printableWidth() const {
    const QPaintDevice* device = metricsDevice();
    if (!device)
        return 0;
    // The device's width is converted back to twips. An 80 mm page at 1440 dpi is 80 / 25.4 × 1440
    // ≈ 4535 twips.
    return static_cast<int>(std::lround(device->width() / deviceUnitsPerTwip()));
}

void PaintedPrintDevice::setFont(const QFont& font) {
    m_font = font;
}

int PaintedPrintDevice::textWidth(const QString& text) const {
    QPaintDevice* device = metricsDevice();
    if (!device)
        return 0;
    const QFontMetricsF metrics(m_font, device);
    double widest = 0;
    for (const QString& line : linesOf(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return static_cast<int>(std::lround(widest / deviceUnitsPerTwip()));
}

int PaintedPrintDevice::lineHeight() const {
    QPaintDevice* device = metricsDevice();
    if (!device)
        return 0;
    const QFontMetricsF metrics(m_font, device);
    return static_cast<int>(std::lround(metrics.height() / deviceUnitsPerTwip()));
}

void PaintedPrintDevice::printLine(const QString& text) {
    const QStringList lines = linesOf(text);
    const int height = lineHeight();
    // Only the first line starts at the current x. Empty lines add no item but still move down by
    // the line height, which is measured once in the current font.
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            m_x = 0;
        if (!lines.at(i).isEmpty()) {
            Item item;
            item.text = lines.at(i);
            item.font = m_font;
            item.twips = QRect(m_x, m_y, textWidth(lines.at(i)), height);
            m_items << item;
        }
        m_y += height;
    }
    m_x = 0;
}

void PaintedPrintDevice::drawPicture(const QImage& picture, const QRect& twips) {
    // A null picture adds nothing. Neither picture nor QR code moves the current position.
    if (picture.isNull())
        return;
    Item item;
    item.kind = Item::Kind::Picture;
    item.picture = picture;
    item.twips = twips;
    m_items << item;
}

void PaintedPrintDevice::drawQrCode(const QrCode& code, const QRect& twips) {
    Item item;
    item.kind = Item::Kind::Qr;
    // The code itself is kept, not its picture, so paint can draw its modules as squares at the
    // device's resolution.
    item.code = code;
    item.twips = twips;
    m_items << item;
}

// The empty layout has a height of 0. A picture placed below the last text line counts too.
int PaintedPrintDevice::contentHeight() const {
    int bottom = 0;
    for (const Item& item : m_items)
        bottom = std::max(bottom, item.twips.y() + item.twips.height());
    return bottom;
}

bool PaintedPrintDevice::paint(QPagedPaintDevice* device) {
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const double s = deviceUnitsPerTwip();
    for (const Item& item : std::as_const(m_items)) {
        const QRectF area(item.twips.x() * s, item.twips.y() * s, item.twips.width() * s, item.twips.height() * s);
        switch (item.kind) {
        case Item::Kind::Text: {
            painter.setFont(item.font);
            const QFontMetricsF metrics(item.font, device);
            // drawText at a point places the baseline there, so the top of the item's rectangle is
            // moved down by the font's ascent measured on this device.
            painter.drawText(QPointF(area.x(), area.y() + metrics.ascent()), item.text);
            break;
        }
        case Item::Kind::Picture:
            painter.drawImage(area, item.picture);
            break;
        case Item::Kind::Qr: {
            // Module by module as filled squares: sharp at any resolution the printer has.
            const QrCode& code = *item.code;
            // A code of n modules with quiet zone q gets modules of w / (n + 2q) in a square w
            // wide. The code starts q modules in from the square's corner.
            const double module = area.width() / (code.size() + 2 * QrCode::QuietZone);
            const QPointF origin = area.topLeft() + QPointF(module, module) * QrCode::QuietZone;
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            for (int y = 0; y < code.size(); ++y)
                for (int x = 0; x < code.size(); ++x)
                    if (code.isDark(x, y))
                        painter.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
            painter.restore();
            break;
        }
        }
    }
    return painter.end();
}

bool PaintedPrintDevice::endDocument() {
    // The first outcome is kept, so later calls, including the destructor's, return it without
    // printing again. A failure before finishPage leaves the stored outcome false.
    if (m_ended)
        return *m_ended;
    m_ended = false;
    // The content is measured before the page is opened, so a roll page is sized to it.
    QPagedPaintDevice* device = openPage(contentHeight());
    if (!device)
        return false;
    if (!paint(device)) {
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("The ticket could not be drawn on the printer's page");
        return false;
    }
    m_ended = finishPage();
    return *m_ended;
}

PdfPrintDevice::PdfPrintDevice(const QString& fileName, const TicketPaper& paper)
    : m_paper(paper)
    , m_file(std::make_unique<QFile>(fileName)) {
    // When the file cannot be opened, the writer is never made and m_open stays false. openPage
    // then returns null, endDocument fails with this message, and the destructor does nothing.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setFailure(QStringLiteral("Cannot write the ticket file %1").arg(fileName));
        return;
    }
    startWriter(m_file.get());
}

PdfPrintDevice::PdfPrintDevice(const TicketPaper& paper, Delivery delivery)
    : m_paper(paper)
    , m_buffer(std::make_unique<QBuffer>())
    , m_delivery(std::move(delivery)) {
    m_buffer->open(QIODevice::WriteOnly);
    startWriter(m_buffer.get());
}

void PdfPrintDevice::startWriter(QIODevice* target) {
    m_writer = std::make_unique<QPdfWriter>(target);
    // At 1440 dpi one device unit is one twip. The provisional page gives layout real font metrics
    // and the roll's final width before its length is known.
    m_writer->setResolution(1440);
    m_writer->setTitle(QStringLiteral("Ticket"));
    m_writer->setPageLayout(
        QPageLayout(m_paper.pageSize(static_cast<int>(TicketPaper::ProvisionalLengthMm / MmPerTwip)),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    m_open = true;
}

PdfPrintDevice::~PdfPrintDevice() {
    // A document not ended by the caller is ended here, so its ticket is still printed or written.
    if (m_open)
        endDocument();
}

QPaintDevice* PdfPrintDevice::metricsDevice() const {
    return m_writer.get();
}

QPagedPaintDevice* PdfPrintDevice::openPage(int contentTwips) {
    if (!m_open)
        return nullptr;
    // The layout is set again with the final length before painting, and the matching media option
    // is kept for the delivery.
    m_writer->setPageLayout(QPageLayout(m_paper.pageSize(contentTwips), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    m_media = m_paper.mediaOption(contentTwips);
    return m_writer.get();
}

bool PdfPrintDevice::finishPage() {
    // The writer goes first, because it writes into the file or buffer used below.
    m_writer.reset();
    if (m_file) {
        m_file->close();
        if (m_file->error() != QFileDevice::NoError) {
            setFailure(QStringLiteral("Cannot write the ticket file %1").arg(m_file->fileName()));
            return false;
        }
        return true;
    }
    // The delivery returns an empty text on success. Without a delivery, the PDF is dropped and
    // the device reports success.
    const QString failed = m_delivery ? m_delivery(m_buffer->data(), m_media) : QString();
    if (!failed.isEmpty()) {
        setFailure(failed);
        return false;
    }
    return true;
}

} // namespace parlowen
