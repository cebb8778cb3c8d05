// One kiosk or bulk-printing station in a separate process, for the tests that run several at once:
//   issuehelper --home DIR --settings DIR --service KEY --count N --mode kiosk|bulk
// Prints "issued=N retries=N limit=N failed=N" and every failure on standard error.
#include "core/station.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace parlowen;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    for (const char* name : {"home", "settings", "service", "count", "mode"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    parser.process(app);

    Station station(parser.value(QStringLiteral("home")), parser.value(QStringLiteral("settings")));
    station.setPrompt(std::make_unique<ConsolePrompt>());
    station.readPathFile();
    QTextStream err(stderr);
    if (!station.openConnection()) {
        err << "cannot open the database: " << station.lastConnectionError() << Qt::endl;
        return 1;
    }
    station.values().printCopies = 0;
    TicketPrintout printout(station);
    TokenIssuer issuer(station, printout, nullptr);

    const auto service = static_cast<qint32>(parser.value(QStringLiteral("service")).toInt());
    const int count = parser.value(QStringLiteral("count")).toInt();
    const bool bulk = parser.value(QStringLiteral("mode")) == QLatin1String("bulk");
    int issued = 0, retries = 0, limit = 0, failed = 0;

    // A bulk run reads its starting number once and counts on from it, as the bulk screen does.
    qint16 start = 0;
    if (bulk) {
        auto first = issuer.getToken(service);
        if (!first) {
            err << first.error() << Qt::endl;
            return 1;
        }
        start = *first;
    }
    issuer.selectEntry(service, QStringLiteral("Service\n"));
    for (int i = 0; i < count; ++i) {
        IssueOutcome outcome;
        if (bulk) {
            outcome = issuer.getEndBulk(static_cast<qint16>(start + i), service, QStringLiteral("Service"));
        } else {
            auto number = issuer.getToken(service);
            if (!number) {
                ++failed;
                err << number.error() << Qt::endl;
                continue;
            }
            outcome = issuer.getEnd(*number);
        }
        retries += outcome.token.retries;
        switch (outcome.kind) {
        case IssueOutcome::Kind::Issued:
            ++issued;
            break;
        case IssueOutcome::Kind::Limit:
            ++limit;
            break;
        case IssueOutcome::Kind::Failed:
            ++failed;
            err << outcome.error << Qt::endl;
            break;
        }
    }
    QTextStream(stdout) << "issued=" << issued << " retries=" << retries << " limit=" << limit << " failed=" << failed
                        << Qt::endl;
    return failed == 0 ? 0 : 1;
}
