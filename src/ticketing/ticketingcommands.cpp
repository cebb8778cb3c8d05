#include "ticketing/ticketingcommands.h"

#include "core/lookups.h"
#include "core/station.h"
#include "ticketing/ticketcodes.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/ticketqueue.h"
#include "ticketing/tokenissuer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <cmath>
#include <memory>

namespace parlowen {

namespace {

const QStringList& ticketColumns() {
    static const QStringList names = {
        QStringLiteral("tickAuto"), QStringLiteral("servAuto"), QStringLiteral("tickno"),  QStringLiteral("tickDate"),
        QStringLiteral("tickTime"), QStringLiteral("call"),     QStringLiteral("no_abr"),  QStringLiteral("attended"),
        QStringLiteral("ttype"),    QStringLiteral("appTime"),  QStringLiteral("attTime"), QStringLiteral("finished"),
        QStringLiteral("status"),   QStringLiteral("ref")};
    return names;
}

QJsonValue jsonOf(const QVariant& value) {
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return value.toLongLong();
    default:
        return value.toString();
    }
}

QDate parseDay(const QString& text) {
    return Clock::parseDay(text);
}

int issue(CliContext& ctx, const TicketPrinterFactory& printers) {
    const QString serviceName = ctx.option(QStringLiteral("service"));
    if (serviceName.trimmed().isEmpty())
        return ctx.usage(QStringLiteral("issue needs --service NAME"));

    QDate day;
    if (ctx.has(QStringLiteral("date"))) {
        day = parseDay(ctx.option(QStringLiteral("date")));
        if (!day.isValid())
            return ctx.usage(QStringLiteral("--date takes a day as yyyy-MM-dd"));
    }

    const bool toPdf = ctx.has(QStringLiteral("pdf"));
    int copies = toPdf ? 1 : 0;
    if (ctx.has(QStringLiteral("copies"))) {
        bool ok = false;
        copies = ctx.option(QStringLiteral("copies")).toInt(&ok);
        if (!ok || copies < 0 || copies > 99)
            return ctx.usage(QStringLiteral("--copies takes a whole number from 0 to 99"));
    }

    double paperMm = 80;
    if (ctx.has(QStringLiteral("paper"))) {
        bool ok = false;
        paperMm = ctx.option(QStringLiteral("paper")).toDouble(&ok);
        if (!ok || !std::isfinite(paperMm) || paperMm < 40 || paperMm > 420)
            return ctx.usage(QStringLiteral("--paper takes the paper width in millimetres, from 40 to 420"));
    }

    TicketKind kind;
    kind.type = ctx.option(QStringLiteral("type"), QStringLiteral("N")).trimmed().toUpper();
    if (!QStringList{QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("E")}.contains(
            kind.type))
        return ctx.usage(QStringLiteral("--type takes N (walk-in), R (report), A (appointment) or E (emergency)"));
    if (ctx.has(QStringLiteral("at"))) {
        const QTime at = QTime::fromString(ctx.option(QStringLiteral("at")).trimmed(), QStringLiteral("HH:mm"));
        if (!at.isValid())
            return ctx.usage(QStringLiteral("--at takes a time of day as HH:mm"));
        kind.appTime = at.toString(QStringLiteral("HH:mm"));
    }

    if (!ctx.connect())
        return exitcode::DatabaseError;
    Station& station = ctx.station();
    const Database& db = *station.db();

    auto serviceKey = getServiceId(db, serviceName);
    if (!serviceKey)
        return ctx.databaseError(serviceKey.error());
    if (*serviceKey == 0)
        return ctx.refuse(QStringLiteral("No service is named \"%1\"").arg(serviceName));
    if (ctx.has(QStringLiteral("to"))) {
        const QString counter = ctx.option(QStringLiteral("to"));
        auto counterKey = getCounterId(db, counter);
        if (!counterKey)
            return ctx.databaseError(counterKey.error());
        if (*counterKey == 0)
            return ctx.refuse(QStringLiteral("No counter is named \"%1\"").arg(counter));
        kind.attended = *counterKey;
    }
    auto name = getServiceName(db, *serviceKey);
    if (!name)
        return ctx.databaseError(name.error());

    station.values().printCopies = copies;
    TicketPrintout printout(station);
    printout.loadLogo();
    (void)printout.getcompDet(); // a missing company row prints no company lines
    std::unique_ptr<TicketPrinter> printer;
    if (toPdf)
        printer = std::make_unique<PdfTicketPrinter>(ctx.option(QStringLiteral("pdf")), PdfPrintDevice::roll(paperMm));
    else if (copies > 0 && printers)
        printer = printers(station.settings(), PdfPrintDevice::roll(paperMm));

    TokenIssuer issuer(station, printout, printer.get());
    if (day.isValid())
        issuer.setDate(day);
    auto number = issuer.getToken(*serviceKey);
    if (!number)
        return ctx.databaseError(number.error());
    const IssueOutcome outcome = issuer.issue(*number, *serviceKey, *name, kind);
    if (outcome.kind == IssueOutcome::Kind::Limit)
        return ctx.refuse(TokenIssuer::limitMessage());
    if (outcome.kind == IssueOutcome::Kind::Failed)
        return ctx.databaseError(outcome.error);
    // The token is stored and printed on standard output all the same: the caller must know that the
    // visitor holds no paper.
    const int code = outcome.printError.isEmpty() ? exitcode::Success : exitcode::NotPrinted;
    auto reportPrint = [&] {
        if (code == exitcode::NotPrinted) {
            ctx.out().flush();
            ctx.err() << "Token " << outcome.token.text
                      << " is stored but its ticket was not printed: " << outcome.printError << Qt::endl;
        }
        return code;
    };

    if (!ctx.json()) {
        ctx.out() << outcome.token.text << Qt::endl;
        return reportPrint();
    }
    auto row = ticketRow(db, outcome.token.ticketKey);
    if (!row)
        return ctx.databaseError(row.error());
    QJsonObject object;
    if (row->has_value()) {
        for (const QString& column : ticketColumns())
            object.insert(column, jsonOf((*row)->value(column)));
    }
    auto ticketCode = TicketCodes::ensure(db, outcome.token.ticketKey);
    if (!ticketCode)
        return ctx.databaseError(ticketCode.error());
    object.insert(QStringLiteral("code"), *ticketCode);
    ctx.out() << QJsonDocument(object).toJson(QJsonDocument::Indented);
    return reportPrint();
}

int queue(CliContext& ctx) {
    QDate day;
    if (ctx.has(QStringLiteral("date"))) {
        day = parseDay(ctx.option(QStringLiteral("date")));
        if (!day.isValid())
            return ctx.usage(QStringLiteral("--date takes a day as yyyy-MM-dd"));
    }
    if (!ctx.connect())
        return exitcode::DatabaseError;
    Station& station = ctx.station();
    if (!day.isValid())
        day = station.clock().today();
    auto rows = dayTickets(*station.db(), day);
    if (!rows)
        return ctx.databaseError(rows.error());

    const QStringList fields = {QStringLiteral("key"),      QStringLiteral("token"),   QStringLiteral("service"),
                                QStringLiteral("type"),     QStringLiteral("call"),    QStringLiteral("status"),
                                QStringLiteral("attended"), QStringLiteral("issued"),  QStringLiteral("appTime"),
                                QStringLiteral("called"),   QStringLiteral("finished")};
    if (ctx.json()) {
        QJsonArray list;
        for (const Row& r : *rows) {
            QJsonObject object;
            for (int i = 0; i < fields.size(); ++i)
                object.insert(fields.at(i), jsonOf(r.value(i)));
            list.append(object);
        }
        ctx.out() << QJsonDocument(list).toJson(QJsonDocument::Indented);
        return exitcode::Success;
    }
    ctx.out() << "Tickets of " << Clock::dayText(day) << ": " << rows->size() << Qt::endl;
    if (rows->isEmpty())
        return exitcode::Success;
    QList<QStringList> table{fields};
    for (const Row& r : *rows) {
        QStringList line;
        for (int i = 0; i < fields.size(); ++i)
            line << r.text(i);
        table << line;
    }
    QList<int> widths(fields.size(), 0);
    for (const QStringList& line : table)
        for (int i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths.at(i), static_cast<int>(line.at(i).size()));
    for (const QStringList& line : table) {
        QString text;
        for (int i = 0; i < line.size(); ++i)
            text += line.at(i).leftJustified(widths.at(i) + 2);
        ctx.out() << text.trimmed() << Qt::endl;
    }
    return exitcode::Success;
}

} // namespace

QList<CliCommand> ticketingCommands(TicketPrinterFactory printers) {
    return {
        {QStringLiteral("issue"),
         QStringLiteral("issue the next token of a service and print its text"),
         QStringLiteral(
             "Numbers as the kiosk does: the day's highest number of the service + 1, else its start number.\n"
             "A number past the service's end number is refused with \"Limit\" (exit 3); a token stored\n"
             "whose ticket could not be printed exits 5 with the reason on standard error. From the command\n"
             "line no copy is printed unless --copies says so; --pdf writes the ticket to a file (a roll 80 mm\n"
             "wide unless --paper says otherwise) instead of the station's ticket printer. --type, --to and --at "
             "create report, appointment and\n"
             "emergency tickets for the counters. --json prints the stored ticket row."),
         {{QStringLiteral("service"), QStringLiteral("NAME"), QStringLiteral("service to issue for")},
          {QStringLiteral("date"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("day of the token (default today)")},
          {QStringLiteral("copies"), QStringLiteral("N"), QStringLiteral("paper copies (default 0, with --pdf 1)")},
          {QStringLiteral("pdf"), QStringLiteral("FILE"), QStringLiteral("write the ticket to this PDF file")},
          {QStringLiteral("paper"), QStringLiteral("MM"), QStringLiteral("width of the ticket paper (default 80)")},
          {QStringLiteral("type"), QStringLiteral("N|R|A|E"), QStringLiteral("ticket type (default N, walk-in)")},
          {QStringLiteral("to"), QStringLiteral("COUNTER"), QStringLiteral("counter the ticket is directed to")},
          {QStringLiteral("at"), QStringLiteral("HH:mm"), QStringLiteral("appointment time (default now)")}},
         [printers](CliContext& ctx) { return issue(ctx, printers); }},
        {QStringLiteral("queue"),
         QStringLiteral("list the tickets of a day"),
         QStringLiteral("Key, token, service, type, call flag, status, counter key and times, in issue order."),
         {{QStringLiteral("date"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("day to list (default today)")}},
         &queue},
    };
}

} // namespace parlowen
