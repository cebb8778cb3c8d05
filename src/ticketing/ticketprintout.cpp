#include "ticketing/ticketprintout.h"

#include "core/printer.h"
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

} // namespace

TicketPrintout::TicketPrintout(Station& station)
    : m_station(station) {}

void TicketPrintout::loadLogo() {
    const QString file = m_station.homeFile(QStringLiteral("logo.jpg"));
    m_logo = QFileInfo::exists(file) ? QImage(file) : QImage();
}

Status TicketPrintout::getcompDet() {
    m_companyName.clear();
    m_companyAddress.clear();
    if (!m_station.db())
        return Status::failure(Database::noConnectionText());
    auto row = m_station.db()->first(QStringLiteral("select * from tblcomp where compAuto = ?"), {1});
    if (!row)
        return Status::failure(row.error());
    if (row->has_value()) {
        m_companyName = (*row)->text(1);
        m_companyAddress = (*row)->text(2);
    }
    return {};
}

Result<QString> TicketPrintout::getNowServing(qint32 serviceKey) const {
    if (!m_station.db())
        return Result<QString>::failure(Database::noConnectionText());
    const Database& db = *m_station.db();
    auto row = db.first(QStringLiteral("select no_abr from tblticket where call = ? and tickDate = ? and servAuto = ? "
                                       "order by tickAuto desc ") +
                            db.dialect().limit(1),
                        {QStringLiteral("1"), m_station.clock().todayText(), static_cast<int>(serviceKey)});
    if (!row)
        return Result<QString>::failure(row.error());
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

Status TicketPrintout::startPrint(TicketPrinter& printer, const QString& tokenText, qint32 serviceKey,
                                  const QString& caption, const QString& description) const {
    // A failed look-up prints the label alone, like a service nobody has called yet.
    const QString nowServing = getNowServing(serviceKey).valueOr(QString());
    std::unique_ptr<PrintDevice> device = printer.beginTicket();
    if (!device)
        return Status::failure(printer.failure());
    if (!printTicket(*device, tokenText, caption, description, nowServing, m_station.clock().now(),
                     waitLines(tokenText, serviceKey)))
        return Status::failure(QStringLiteral("The printer refused the ticket"));
    return {};
}

QStringList TicketPrintout::waitLines(const QString& tokenText, qint32 serviceKey) const {
    if (!m_station.db() || !m_station.settings().waitInfo())
        return {};
    const Database& db = *m_station.db();
    auto ticket = db.first(QStringLiteral("select tickAuto from tblTicket where servAuto = ? and tickDate = ? and "
                                          "no_abr = ? order by tickAuto desc") +
                               db.dialect().limit(1),
                           {static_cast<int>(serviceKey), m_station.clock().todayText(), tokenText});
    if (!ticket || !ticket->has_value())
        return {};
    auto info = visitorTicketInfo(db, m_station.clock(), m_station.settings(), (*ticket)->number(0));
    if (!info || info->aheadLine.isEmpty())
        return {};
    return {info->aheadLine, info->waitLine};
}

bool TicketPrintout::printTicket(PrintDevice& device, const QString& tokenText, const QString& caption,
                                 const QString& description, const QString& nowServing, const QDateTime& now,
                                 const QStringList& waitLines) const {
    if (!m_logo.isNull())
        device.drawPicture(m_logo, QRect(LogoLeft, LogoTop, LogoWidth, LogoHeight));
    device.setCurrentX(0);
    device.setCurrentY(TextTop);
    device.printLine(QString());

    if (!m_companyName.isEmpty()) {
        device.setFont(arial(12, false));
        printAligned(device, m_companyName, 2);
    }
    if (!m_companyAddress.isEmpty()) {
        device.setFont(arial(10, false));
        // Indented by ten character positions of the current font.
        device.setCurrentX(device.textWidth(QString(10, QLatin1Char(' '))));
        device.printLine(m_companyAddress);
    }
    device.printLine(QString());

    device.setFont(arial(10, false));
    printAligned(device, dateTimeText(now), 2);
    device.printLine(QString());

    device.setFont(arial(14, false));
    printAligned(device, caption, 2);

    device.setFont(arial(42, true));
    printAligned(device, tokenText, 2);

    device.setFont(arial(10, true));
    printAligned(device, description, 2);
    printAligned(device, QStringLiteral("Now Serving : ") + nowServing, 2);
    for (const QString& line : waitLines)
        printAligned(device, line, 2);

    device.setFont(arial(8, true));
    printAligned(device, QStringLiteral("Thank you for waiting"), 2);
    printAligned(device, QString(35, QLatin1Char('-')), 2);
    printAligned(device, QStringLiteral("Powered By  Corvantis"), 2);
    for (int i = 0; i < 3; ++i)
        device.printLine(QString());
    return device.endDocument();
}

} // namespace parlowen
