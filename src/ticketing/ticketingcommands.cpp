/*
 * Defines the issue and queue commands of the command line. issue checks every option before
 * connecting, turns the service and counter names into keys, prepares the printout and an optional
 * PDF or paper printer, and lets TokenIssuer number, store and print the token. It then writes the
 * token text or, with --json, the stored row with its public code. queue lists one day's tickets,
 * either streamed as a JSON array or as a table whose count and column widths are read from the
 * database first. ticketingCommands bundles both with their help text and options.
 */
#include "ticketing/ticketingcommands.h"

#include "core/lookups.h"
#include "core/station.h"
#include "ticketing/lpticketprinter.h"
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

// The ticket row's columns that issue --json writes, in this order; the list is built once, on the
// first call.
const QStringList& ticketColumns() {
    static const QStringList names = {
        QStringLiteral("tickAuto"), QStringLiteral("servAuto"), QStringLiteral("tickno"),  QStringLiteral("tickDate"),
        QStringLiteral("tickTime"), QStringLiteral("call"),     QStringLiteral("no_abr"),  QStringLiteral("attended"),
        QStringLiteral("ttype"),    QStringLiteral("appTime"),  QStringLiteral("attTime"), QStringLiteral("finished"),
        QStringLiteral("status"),   QStringLiteral("ref")};
    return names;
}

// Integer types become JSON numbers; every other type, doubles and dates included, becomes its
// string form, and a null value becomes JSON null.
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

// Every option is checked before ctx.connect, so a usage error returns without opening the
// database.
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
    // Without --copies a plain issue prints no copy and a --pdf run makes one; an explicit
    // --copies replaces either default.
    int copies = toPdf ? 1 : 0;
    if (ctx.has(QStringLiteral("copies"))) {
        bool ok = false;
        copies = ctx.option(QStringLiteral("copies")).toInt(&ok);
        if (!ok || copies < 0 || copies > 99)
            return ctx.usage(QStringLiteral("--copies takes a whole number from 0 to 99"));
    }

    std::optional<TicketPaper> paper;
    if (ctx.has(QStringLiteral("paper"))) {
        double paperMm = 0;
        bool ok = false;
        paperMm = ctx.option(QStringLiteral("paper")).toDouble(&ok);
        // A value that does not parse or is not finite is refused, as is any width outside 40 to
        // 420 mm.
        if (!ok || !std::isfinite(paperMm) || paperMm < 40 || paperMm > 420)
            return ctx.usage(QStringLiteral("--paper takes the paper width in millimetres, from 40 to 420"));
        paper = TicketPaper::roll(paperMm);
    }

    TicketKind kind;
    // The type is trimmed and upper-cased before the check, so " r " is taken as R; without --type
    // it is N.
    kind.type = ctx.option(QStringLiteral("type"), QStringLiteral("N")).trimmed().toUpper();
    if (!QStringList{QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("E")}.contains(
            kind.type))
        return ctx.usage(QStringLiteral("--type takes N (walk-in), R (report), A (appointment) or E (emergency)"));
    if (ctx.has(QStringLiteral("at"))) {
        const QTime at = QTime::fromString(ctx.option(QStringLiteral("at")).trimmed(), QStringLiteral("HH:mm"));
        if (!at.isValid())
            return ctx.usage(QStringLiteral("--at takes a time of day as HH:mm"));
        // The time is written back in HH:mm form, whatever spacing the option had around it.
        kind.appTime = at.toString(QStringLiteral("HH:mm"));
    }

    if (!ctx.connect())
        return exitcode::DatabaseError;
    Station& station = ctx.station();
    const Database& db = *station.db();

    auto serviceKey = getServiceId(db, serviceName);
    if (!serviceKey)
        return ctx.databaseError(serviceKey.error());
    // getServiceId answers 0 for a name it does not know; that is refused as a user error, not
    // reported as a database error.
    if (*serviceKey == 0)
        return ctx.refuse(QStringLiteral("No service is named \"%1\"").arg(serviceName));
    if (ctx.has(QStringLiteral("to"))) {
        const QString counter = ctx.option(QStringLiteral("to"));
        auto counterKey = getCounterId(db, counter);
        if (!counterKey)
            return ctx.databaseError(counterKey.error());
        if (*counterKey == 0)
            return ctx.refuse(QStringLiteral("No counter is named \"%1\"").arg(counter));
        // kind.attended holds the counter's key, so the ticket is directed to that counter.
        kind.attended = *counterKey;
    }
    auto name = getServiceName(db, *serviceKey);
    if (!name)
        return ctx.databaseError(name.error());

    // The copy count of this run replaces the station's value before the printout and the issuer
    // are made.
    station.values().printCopies = copies;
    TicketPrintout printout(station);
    printout.loadLogo();
    (void)printout.getcompDet(); // a missing company row prints no company lines
    std::unique_ptr<TicketPrinter> printer;
    // The file gets the page the station's printer gets: the paper asked for, else the station's paper.
    if (toPdf)
        printer = std::make_unique<PdfTicketPrinter>(
            ctx.option(QStringLiteral("pdf")), paper ? *paper : LpTicketPrinter::stationPaper(station.settings()));
    else if (copies > 0 && printers)
        printer = printers(station.settings(), paper);

    TokenIssuer issuer(station, printout, printer.get());
    if (day.isValid())
        issuer.setDate(day);
    auto number = issuer.getToken(*serviceKey);
    if (!number)
        return ctx.databaseError(number.error());
    // The number from getToken is handed to issue, which may still refuse it with Limit or fail;
    // nothing is reported until the outcome is known.
    const IssueOutcome outcome = issuer.issue(*number, *serviceKey, *name, kind);
    if (outcome.kind == IssueOutcome::Kind::Limit)
        return ctx.refuse(TokenIssuer::limitMessage());
    if (outcome.kind == IssueOutcome::Kind::Failed)
        return ctx.databaseError(outcome.error);
    // The token is stored and printed on standard output all the same: the caller must know that the
    // visitor holds no paper.
    const int code = outcome.printError.isEmpty() ? exitcode::Success : exitcode::NotPrinted;
    // Standard output is flushed before the warning, so the token line comes ahead of the message
    // when both streams reach one terminal.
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
    // For --json the stored row is read back by its key; when no row is found the object holds
    // only the code.
    auto row = ticketRow(db, outcome.token.ticketKey);
    if (!row)
        return ctx.databaseError(row.error());
    QJsonObject object;
    if (row->has_value()) {
        for (const QString& column : ticketColumns())
            object.insert(column, jsonOf((*row)->value(column)));
    }
    // ensure creates the ticket's code when none is stored yet; if it cannot, the command ends
    // with a database error although the token is already issued.
    auto ticketCode = TicketCodes::ensure(db, outcome.token.ticketKey);
    if (!ticketCode)
        return ctx.databaseError(ticketCode.error());
    object.insert(QStringLiteral("code"), *ticketCode);
    ctx.out() << QJsonDocument(object).toJson(QJsonDocument::Indented);
    return reportPrint();
}

// Without --date the day is the station clock's today, which is read only after connecting.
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
    const Database& db = *station.db();

    const QStringList fields = {QStringLiteral("key"),      QStringLiteral("token"),   QStringLiteral("service"),
                                QStringLiteral("type"),     QStringLiteral("call"),    QStringLiteral("status"),
                                QStringLiteral("attended"), QStringLiteral("issued"),  QStringLiteral("appTime"),
                                QStringLiteral("called"),   QStringLiteral("finished")};
    // Rows are written as they come from the database: a day of a million tickets costs the memory of one.
    if (ctx.json()) {
        JsonArrayStream list(ctx.out());
        // The callback returns true so that eachDayTicket goes on to the next row; each row
        // becomes one object keyed by fields, in column order.
        const Status read = eachDayTicket(db, day, [&](const Row& r) {
            QJsonObject object;
            for (int i = 0; i < fields.size(); ++i)
                object.insert(fields.at(i), jsonOf(r.value(i)));
            list.add(object);
            return true;
        });
        if (!read)
            return ctx.databaseError(read.error());
        list.finish();
        return exitcode::Success;
    }
    // The count and the column widths first, from the database, so the table is written in one pass.
    auto widths = dayTicketWidths(db, day);
    if (!widths)
        return ctx.databaseError(widths.error());
    // Column 0 of the widths row is the day's ticket count and column i+1 is the widest value of
    // field i; no row at all counts as zero tickets.
    const qint64 count = widths->has_value() ? (**widths).number(0) : 0;
    ctx.out() << "Tickets of " << Clock::dayText(day) << ": " << count << Qt::endl;
    if (count == 0)
        return exitcode::Success;
    QList<int> width(fields.size(), 0);
    for (int i = 0; i < fields.size(); ++i)
        width[i] = std::max(static_cast<int>(fields.at(i).size()), static_cast<int>((**widths).number(i + 1)));
    QTextStream& out = ctx.out();
    const auto writeLine = [&](const auto& cellOf) {
        QString text;
        for (int i = 0; i < fields.size(); ++i)
            text += cellOf(i).leftJustified(width.at(i) + 2);
        // trimmed removes the padding after the last column, so lines carry no trailing spaces.
        out << text.trimmed() << '\n';
    };
    writeLine([&](int i) { return fields.at(i); });
    const Status read = eachDayTicket(db, day, [&](const Row& r) {
        writeLine([&](int i) { return r.text(i); });
        return true;
    });
    // The stream is flushed before a read error is reported, so the rows already written appear
    // ahead of the error message.
    out.flush();
    if (!read)
        return ctx.databaseError(read.error());
    return exitcode::Success;
}

} // namespace

// --pdf always lays out a ticket; otherwise only a trimmed --copies text that reads as a non-zero
// number does, so an absent, empty or "0" value does not.
bool printsTickets(const QHash<QString, QString>& options) {
    if (options.contains(QStringLiteral("pdf")))
        return true;
    // A copy count that is not a plain 0 either prints or is refused; drawing costs nothing in the latter case.
    const QString copies = options.value(QStringLiteral("copies")).trimmed();
    return !copies.isEmpty() && copies.toInt() != 0;
}

// The issue command's lambda holds its own copy of the factory, which therefore outlives this
// call; only issue gets printsTickets, and queue uses no printer.
QList<CliCommand> ticketingCommands(TicketPrinterFactory printers) {
    return {
        {QStringLiteral("issue"),
         QStringLiteral("issue the next token of a service and print its text"),
         QStringLiteral(
             "Numbers as the kiosk does: the day's highest number of the service + 1, else its start number.\n"
             "A number past the service's end number is refused with \"Limit\" (exit 3); a token stored\n"
             "whose ticket could not be printed exits 5 with the reason on standard error. From the command\n"
             "line no copy is printed unless --copies says so; --pdf writes the ticket to a file, the same page\n"
             "the station's printer gets (--paper: a roll of that width), instead of printing it. --type, --to and "
             "--at "
             "create report, appointment and\n"
             "emergency tickets for the counters. --json prints the stored ticket row."),
         {{QStringLiteral("service"), QStringLiteral("NAME"), QStringLiteral("service to issue for")},
          {QStringLiteral("date"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("day of the token (default today)")},
          {QStringLiteral("copies"), QStringLiteral("N"), QStringLiteral("paper copies (default 0, with --pdf 1)")},
          {QStringLiteral("pdf"), QStringLiteral("FILE"), QStringLiteral("write the ticket to this PDF file")},
          {QStringLiteral("paper"), QStringLiteral("MM"),
           QStringLiteral("width of the ticket roll (default: the station's paper)")},
          {QStringLiteral("type"), QStringLiteral("N|R|A|E"), QStringLiteral("ticket type (default N, walk-in)")},
          {QStringLiteral("to"), QStringLiteral("COUNTER"), QStringLiteral("counter the ticket is directed to")},
          {QStringLiteral("at"), QStringLiteral("HH:mm"), QStringLiteral("appointment time (default now)")}},
         [printers](CliContext& ctx) { return issue(ctx, printers); },
         &printsTickets},
        {QStringLiteral("queue"),
         QStringLiteral("list the tickets of a day"),
         QStringLiteral("Key, token, service, type, call flag, status, counter key and times, in issue order."),
         {{QStringLiteral("date"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("day to list (default today)")}},
         &queue},
    };
}

} // namespace parlowen
