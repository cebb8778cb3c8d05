/*
 * Lays out and prints the visitor's ticket. loadLogo and getcompDet fill in the picture and the
 * company lines beforehand. startPrint then gathers the now-serving token and the extras, opens
 * one document from the TicketPrinter and hands it to printTicket, which draws each line from top
 * to bottom and ends the document. A failed look-up for the extras or for now-serving leaves that
 * part off; a printer that gives no document or refuses the page becomes a failure Status.
 */
#include "ticketing/ticketprintout.h"

#include "core/printer.h"
#include "core/logging.h"
#include "core/qrcode.h"
#include "core/station.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/visitorinfo.h"

#include <QFileInfo>
#include <QLocale>

namespace parlowen {

namespace {

QFont arial(int points, bool bold) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

// A centred text as the line printer centres it (by its widest line); a text too wide for the paper is
// wrapped and each of its lines centred on its own.
void printCentred(PrintDevice& device, const QString& text) {
    const int width = device.printableWidth();
    if (device.textWidth(text) <= width) {
        printAligned(device, text, 2);
        return;
    }
    // wrapText splits the text at the printable width, and each resulting line is centred on its
    // own.
    for (const QString& line : wrapText(device, text, width))
        printAligned(device, line, 2);
}

} // namespace

TicketPrintout::TicketPrintout(Station& station)
    : m_station(station) {}

void TicketPrintout::loadLogo() {
    const QString file = m_station.homeFile(QStringLiteral("logo.jpg"));
    // A missing file also clears any logo loaded earlier, so calling this again after the file is
    // gone removes the picture.
    m_logo = QFileInfo::exists(file) ? QImage(file) : QImage();
}

Status TicketPrintout::getcompDet() {
    // Both fields are cleared first, so a missing connection, a failed read or a missing row
    // leaves no company lines from an earlier call.
    m_companyName.clear();
    m_companyAddress.clear();
    if (!m_station.db())
        return Status::failure(Database::noConnectionText());
    auto row = m_station.db()->first(QStringLiteral("select * from tblcomp where compAuto = ?"), {1});
    if (!row)
        return Status::of(row);
    if (row->has_value()) {
        // The name and the address are taken by position, as columns 1 and 2 of "select *".
        m_companyName = (*row)->text(1);
        m_companyAddress = (*row)->text(2);
    }
    return {};
}

Result<QString> TicketPrintout::getNowServing(qint32 serviceKey) const {
    if (!m_station.db())
        return Result<QString>::failure(Database::noConnectionText());
    const Database& db = *m_station.db();
    // The newest ticket by key that has the call flag "1" today for the service gives the number
    // shown; the dialect writes the limit of one row in its own form.
    auto row = db.first(QStringLiteral("select no_abr from tblticket where call = ? and tickDate = ? and servAuto = ? "
                                       "order by tickAuto desc ") +
                            db.dialect().limit(1),
                        {QStringLiteral("1"), m_station.clock().todayText(), static_cast<int>(serviceKey)});
    if (!row)
        return Result<QString>::failureFrom(row);
    return row->has_value() ? (*row)->text(0) : QString();
}

QString TicketPrintout::dateTimeText(const QDateTime& now) {
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // The general date-time form shows the seconds, which the short time form of most locales leaves out.
    if (!timeFormat.contains(QLatin1Char('s')))
        timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), timeFormat);
}

QRect TicketPrintout::logoRect(int printableWidth) {
    // Paper at least LogoLeft + LogoWidth = 3930 twips wide keeps the full size. Narrower paper
    // leaves LogoLeft on each side and scales the height by the same ratio, computed in 64 bits:
    // at 2010 twips the width is 1990 and the height 1085 * 1990 / 3920 = 550.
    if (printableWidth >= LogoLeft + LogoWidth)
        return {LogoLeft, LogoTop, LogoWidth, LogoHeight};
    const int width = std::max(1, printableWidth - 2 * LogoLeft);
    return {LogoLeft, LogoTop, width, static_cast<int>(static_cast<qint64>(LogoHeight) * width / LogoWidth)};
}

QRect TicketPrintout::qrRect(int printableWidth, int top) {
    // The side is QrSide, capped by the paper width and at least 1; on paper 1200 twips wide the
    // square is 1200 wide and starts at x 0.
    const int side = std::max(1, std::min(QrSide, printableWidth));
    return {(printableWidth - side) / 2, top, side, side};
}

Status TicketPrintout::startPrint(TicketPrinter& printer, const QString& tokenText, qint32 serviceKey,
                                  const QString& caption, const QString& description) const {
    // A failed look-up prints the label alone, like a service nobody has called yet.
    const QString nowServing = getNowServing(serviceKey).valueOr(QString());
    // A source set with setExtrasSource replaces the station's own visitorExtras look-up.
    const TicketExtras extras = m_extras ? m_extras(serviceKey, tokenText) : visitorExtras(tokenText, serviceKey);
    std::unique_ptr<PrintDevice> device = printer.beginTicket();
    if (!device)
        return Status::failure(printer.failure());
    // The device's own reason is preferred; when it gives none, a generic message is used.
    if (!printTicket(*device, tokenText, caption, description, nowServing, m_station.clock().now(), extras)) {
        const QString why = device->failure();
        return Status::failure(why.isEmpty() ? QStringLiteral("The printer refused the ticket") : why);
    }
    return {};
}

TicketExtras TicketPrintout::visitorExtras(const QString& tokenText, qint32 serviceKey) const {
    if (!m_station.db())
        return {};
    const Database& db = *m_station.db();
    // The stored ticket is found again by its service, today's date and the token text, newest key
    // first, because the token text is all the caller holds.
    auto ticket = db.first(QStringLiteral("select tickAuto from tblTicket where servAuto = ? and tickDate = ? and "
                                          "no_abr = ? order by tickAuto desc") +
                               db.dialect().limit(1),
                           {static_cast<int>(serviceKey), m_station.clock().todayText(), tokenText});
    // A missing row is silent and a failed read is only logged; in both cases the ticket prints
    // without extras.
    if (!ticket || !ticket->has_value()) {
        if (!ticket)
            qCDebug(lcTicketing) << "No waiting lines on the ticket:" << ticket.error();
        return {};
    }
    auto info = visitorTicketInfo(db, m_station.clock(), m_station.settings(), (*ticket)->number(0));
    if (!info) {
        qCDebug(lcTicketing) << "No waiting lines on the ticket:" << info.error();
        return {};
    }
    TicketExtras extras;
    extras.peopleAhead = info->ahead;
    extras.waitText = info->waitText;
    extras.link = info->link;
    return extras;
}

bool TicketPrintout::printTicket(PrintDevice& device, const QString& tokenText, const QString& caption,
                                 const QString& description, const QString& nowServing, const QDateTime& now,
                                 const TicketExtras& extras) const {
    const int width = device.printableWidth();
    // The logo sits at a fixed place, and the text always starts at TextTop below it, whether or
    // not a logo is drawn.
    if (!m_logo.isNull())
        device.drawPicture(m_logo, logoRect(width));
    device.setCurrentX(0);
    device.setCurrentY(TextTop);
    device.printLine(QString());

    if (!m_companyName.isEmpty()) {
        device.setFont(arial(12, false));
        printCentred(device, m_companyName);
    }
    if (!m_companyAddress.isEmpty()) {
        device.setFont(arial(10, false));
        // Indented by ten character positions of the current font; a long address wraps inside the paper.
        const int indent = device.textWidth(QString(10, QLatin1Char(' ')));
        device.setCurrentX(indent);
        // The address wraps at the width that remains after the indent, so no line runs past the
        // paper.
        device.printLine(wrapText(device, m_companyAddress, width - indent).join(QLatin1Char('\n')));
    }
    device.printLine(QString());

    device.setFont(arial(10, false));
    printCentred(device, dateTimeText(now));
    device.printLine(QString());

    device.setFont(arial(14, false));
    printCentred(device, caption);

    device.setFont(arial(42, true));
    printAligned(device, tokenText, 2);

    device.setFont(arial(10, true));
    printCentred(device, description);
    printCentred(device, QStringLiteral("Now Serving : ") + nowServing);
    if (extras.peopleAhead)
        printCentred(device, QStringLiteral("People ahead : %1").arg(*extras.peopleAhead));
    if (!extras.waitText.isEmpty())
        printCentred(device, QStringLiteral("Estimated wait : ") + extras.waitText);
    // The square and the link are drawn only when the link encodes to a QR code; the text then
    // resumes QrGap below the square, at the left edge.
    if (const auto code = QrCode::encode(extras.link)) {
        const QRect square = qrRect(width, device.currentY() + QrGap);
        device.drawQrCode(*code, square);
        device.setCurrentX(0);
        device.setCurrentY(square.y() + square.height() + QrGap);
        device.setFont(arial(8, true));
        printCentred(device, extras.link);
    }

    device.setFont(arial(8, true));
    printAligned(device, QStringLiteral("Thank you for waiting"), 2);
    printAligned(device, QString(35, QLatin1Char('-')), 2);
    printAligned(device, QStringLiteral("Powered By  Corvantis"), 2);
    for (int i = 0; i < 3; ++i)
        device.printLine(QString());
    // The result is whether the device ended the document; false makes startPrint report the
    // device's reason.
    return device.endDocument();
}

} // namespace parlowen
