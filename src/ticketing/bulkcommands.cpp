/*
 * Implements the command-line bulk run. bulk checks its options, connects, prepares the station's
 * printout and an optional printer, and finds the walk-in service by name. It then hands the run
 * to BulkPrinting with a step callback that writes each stored token as it comes. The printer is a
 * PDF writer for --pdf; otherwise, when copies are asked for, it comes from the injected factory.
 * bulkCommands registers the command with its help text and binds the factory into its handler.
 */
#include "ticketing/bulkcommands.h"

#include "core/station.h"
#include "ticketing/bulkprinting.h"
#include "ticketing/lpticketprinter.h"
#include "ticketing/ticketingcommands.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <cmath>
#include <memory>

namespace parlowen {

namespace {

// Every option is checked before connecting, so a bad command line ends with a usage exit and
// never touches the database. For example, --count " 12 " reads as 12, while --count 0 parses but
// is refused as a run of no tokens.
int bulk(CliContext& ctx, const TicketPrinterFactory& printers) {
    const QString serviceName = ctx.option(QStringLiteral("service"));
    if (serviceName.trimmed().isEmpty())
        return ctx.usage(QStringLiteral("bulk needs --service NAME"));
    bool ok = false;
    const int count = ctx.option(QStringLiteral("count")).trimmed().toInt(&ok);
    if (!ok)
        return ctx.usage(QStringLiteral("--count takes a whole number of tokens"));
    if (count < 1)
        return ctx.refuse(QStringLiteral("Cannot Continue"));

    const bool toPdf = ctx.has(QStringLiteral("pdf"));
    // --pdf alone means one copy of each ticket; without --pdf or --copies, nothing is printed on
    // paper.
    int copies = toPdf ? 1 : 0;
    if (ctx.has(QStringLiteral("copies"))) {
        copies = ctx.option(QStringLiteral("copies")).toInt(&ok);
        if (!ok || copies < 0 || copies > 99)
            return ctx.usage(QStringLiteral("--copies takes a whole number from 0 to 99"));
    }
    std::optional<TicketPaper> paper;
    if (ctx.has(QStringLiteral("paper"))) {
        double paperMm = 0;
        paperMm = ctx.option(QStringLiteral("paper")).toDouble(&ok);
        if (!ok || !std::isfinite(paperMm) || paperMm < 40 || paperMm > 420)
            return ctx.usage(QStringLiteral("--paper takes the paper width in millimetres, from 40 to 420"));
        paper = TicketPaper::roll(paperMm);
    }

    if (!ctx.connect())
        return exitcode::DatabaseError;
    Station& station = ctx.station();
    // The copy count is stored on the station's values before the printout and the issuer are made
    // from that station.
    station.values().printCopies = copies;
    TicketPrintout printout(station);
    std::unique_ptr<TicketPrinter> printer;
    // The logo and company details are loaded only when a ticket will actually be printed or
    // written.
    if (toPdf || copies > 0) {
        printout.loadLogo();
        (void)printout.getcompDet(); // a missing company row prints no company lines
    }
    // The file gets the page the station's printer gets: the paper asked for, else the station's paper.
    if (toPdf)
        printer = std::make_unique<PdfTicketPrinter>(
            ctx.option(QStringLiteral("pdf")), paper ? *paper : LpTicketPrinter::stationPaper(station.settings()));
    else if (copies > 0 && printers)
        printer = printers(station.settings(), paper);
    TokenIssuer issuer(station, printout, printer.get());
    BulkPrinting bulkPrinting(*station.db(), issuer);

    auto services = bulkPrinting.addCntr();
    if (!services)
        return ctx.databaseError(services.error());
    QString chosen;
    // Names are compared trimmed and case-insensitively; when several match, the last one in the
    // list is kept.
    for (const QString& name : *services) {
        if (name.trimmed().compare(serviceName.trimmed(), Qt::CaseInsensitive) == 0)
            chosen = name;
    }
    if (chosen.isEmpty())
        return ctx.refuse(QStringLiteral("No active walk-in service is named \"%1\"").arg(serviceName));
    auto start = bulkPrinting.startingToken(chosen);
    if (!start)
        return ctx.databaseError(start.error());

    // Each token's text as soon as it is stored. A ticket stored but not printed is said at once: the caller
    // must know which visitors hold no paper. The first number past the service's end number ends the run
    // (every later one is past it too), with one "Limit" line saying how many were printed.
    int notPrinted = 0;
    int printed = 0;
    const BulkRun run =
        bulkPrinting.print(chosen, *start, count, [&ctx, &notPrinted, &printed](int, const IssueOutcome& outcome) {
            // A number that was not issued makes the callback return false, which stops the run
            // after that number.
            if (!outcome.issued())
                return false;
            ++printed;
            ctx.out() << outcome.token.text << Qt::endl;
            if (!outcome.printError.isEmpty()) {
                ++notPrinted;
                ctx.err() << "Token " << outcome.token.text
                          << " is stored but its ticket was not printed: " << outcome.printError << Qt::endl;
            }
            return true;
        });
    if (run.failed())
        return ctx.databaseError(run.error);
    if (run.limits > 0) {
        // Flushed first so that every token line is out before the Limit line appears on the error
        // stream.
        ctx.out().flush();
        ctx.err() << TokenIssuer::limitMessage() << ": the service's end number is reached; " << printed << " of "
                  << count << (count == 1 ? " token" : " tokens") << " printed" << Qt::endl;
        // A reached limit decides the exit code even when some tickets were also not printed.
        return exitcode::Refused;
    }
    return notPrinted > 0 ? exitcode::NotPrinted : exitcode::Success;
}

} // namespace

// The factory is captured by value, so the command's handler keeps its own copy of it.
QList<CliCommand> bulkCommands(TicketPrinterFactory printers) {
    return {
        {QStringLiteral("bulk"),
         QStringLiteral("print and store a run of consecutive tokens of a walk-in service"),
         QStringLiteral(
             "As the \"Print Bulk Token\" screen does: the run starts at the service's next number of the day and\n"
             "prints each token's text as it is stored. The first number past the service's end number ends the\n"
             "run with one \"Limit\" line on standard error saying how many were printed (exit 3). A number\n"
             "another station took meanwhile is replaced by the next free one. --pdf writes every ticket to a PDF\n"
             "file (the first to FILE, the others beside it with -2, -3 ... before the extension); --copies N\n"
             "without --pdf prints N paper copies of each on the station's printer. A ticket stored but not\n"
             "printed is said on standard error (exit 5 when no number was refused)."),
         {{QStringLiteral("service"), QStringLiteral("NAME"), QStringLiteral("walk-in service to print for")},
          {QStringLiteral("count"), QStringLiteral("N"), QStringLiteral("number of tokens")},
          {QStringLiteral("pdf"), QStringLiteral("FILE"), QStringLiteral("write the tickets to PDF files")},
          {QStringLiteral("copies"), QStringLiteral("N"),
           QStringLiteral("copies of each ticket (default 0, with --pdf 1)")},
          {QStringLiteral("paper"), QStringLiteral("MM"),
           QStringLiteral("width of the ticket roll (default: the station's paper)")}},
         [printers](CliContext& ctx) { return bulk(ctx, printers); },
         &printsTickets},
    };
}

} // namespace parlowen
