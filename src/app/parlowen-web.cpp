/*
 * Starts the web front of the queue. It reads the options into a Station, an optional fixed clock
 * and the request limits, and works out the listen address. Only then does it read the path file,
 * open the database and hand the connection, clock, settings folder and limits to a WebServer,
 * which runs in the Qt event loop. Option errors end with code 2 before any database work;
 * problems with the path file, the connection or listening end with code 4.
 */
#include "core/clock.h"
#include "core/logging.h"
#include "core/station.h"
#include "web/http/webserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>

#include <cstdio>

using namespace parlowen;

namespace {

// Returns the fallback when the option is absent. A bad value only ever clears `ok` and never sets
// it, so the three limits share one flag and one error message. For example, "--rate abc" gives 0
// with `parsed` false, and "--rate -1" gives -1; both clear `ok`.
int number(const QCommandLineParser& parser, const QString& name, int fallback, bool& ok) {
    if (!parser.isSet(name))
        return fallback;
    bool parsed = false;
    const int value = parser.value(name).toInt(&parsed);
    // Zero passes, so "--rate 0" reaches the limits unchanged.
    if (!parsed || value < 0)
        ok = false;
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("parlowen-web"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The queue on phones and browsers: ticket pages, a token board and a read-only JSON interface."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("home"), QStringLiteral("program folder (path.txt)"), QStringLiteral("DIR")},
        {QStringLiteral("settings"), QStringLiteral("station settings folder"), QStringLiteral("DIR")},
        {QStringLiteral("listen"), QStringLiteral("ADDRESS:PORT (default: the station setting, 127.0.0.1:8470)"),
         QStringLiteral("ADDRESS:PORT")},
        {QStringLiteral("now"), QStringLiteral("fixed clock \"yyyy-MM-dd HH:mm\" (tests)"), QStringLiteral("TIME")},
        {QStringLiteral("rate"), QStringLiteral("requests per address per second (default 20, 0: none)"),
         QStringLiteral("N")},
        {QStringLiteral("max-streams"), QStringLiteral("open pages in all (default 2000)"), QStringLiteral("N")},
        {QStringLiteral("streams-per-address"), QStringLiteral("open pages from one address (default 50)"),
         QStringLiteral("N")},
    });
    parser.process(app);

    Station station(
        Station::programFolder(parser.value(QStringLiteral("home")), QCoreApplication::applicationDirPath()),
        parser.value(QStringLiteral("settings")));
    station.setPrompt(std::make_unique<ConsolePrompt>());
    if (parser.isSet(QStringLiteral("now"))) {
        const QDateTime now = FixedClock::parse(parser.value(QStringLiteral("now")));
        if (!now.isValid()) {
            fprintf(stderr, "--now takes \"yyyy-MM-dd HH:mm\"\n");
            return 2;
        }
        station.setClock(std::make_unique<FixedClock>(now));
    }

    WebLimits limits;
    bool ok = true;
    // Each default already in WebLimits is passed as the fallback, so an option left out keeps it.
    limits.requestsPerSecond = number(parser, QStringLiteral("rate"), limits.requestsPerSecond, ok);
    limits.maxStreams = number(parser, QStringLiteral("max-streams"), limits.maxStreams, ok);
    limits.maxStreamsPerAddress =
        number(parser, QStringLiteral("streams-per-address"), limits.maxStreamsPerAddress, ok);
    if (!ok) {
        fprintf(stderr, "--rate, --max-streams and --streams-per-address take whole numbers\n");
        return 2;
    }

    // A --listen option wins over the station's stored setting.
    const QString listen = parser.isSet(QStringLiteral("listen")) ? parser.value(QStringLiteral("listen"))
                                                                  : station.settings().webListen();
    // The last colon separates the port, so an IPv6 host keeps its own colons. For "[::1]:8470"
    // the colon is at index 5, the host is "[::1]" and the port is "8470".
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    // A colon at index 0 (":8470") or no colon at all leaves `portOk` false, so the address is
    // rejected below.
    const uint port = colon > 0 ? listen.mid(colon + 1).toUInt(&portOk) : 0;
    QString host = colon > 0 ? listen.left(colon) : QString();
    // The brackets of an IPv6 literal are stripped, so "[::1]" becomes "::1", which QHostAddress
    // accepts.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const QHostAddress address(host);
    // QHostAddress takes only literal addresses, so a name such as "localhost" is null and is
    // rejected. `toUInt` accepts values above 65535, hence the explicit range check.
    if (!portOk || port > 65535 || address.isNull()) {
        fprintf(stderr, "The listen address must be ADDRESS:PORT, for example 0.0.0.0:8470 (read: %s)\n",
                qPrintable(listen));
        return 2;
    }

    // The path file is read only once all options are known to be good.
    station.readPathFile();
    if (!station.pathFileProblem().isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(station.pathFileProblem()));
        return 4;
    }
    if (!station.openConnection(true)) {
        fprintf(stderr, "%s\n", qPrintable(station.lastConnectionError()));
        return 4;
    }

    WebServer server(station.connection(), station.clock(), QFileInfo(station.settings().fileName()).absolutePath(),
                     limits);
    if (!server.start(address, static_cast<quint16>(port))) {
        fprintf(stderr, "Cannot listen on %s: %s\n", qPrintable(listen), qPrintable(server.error()));
        return 4;
    }
    // The address is printed in its parsed form. The flush sends the line at once even when stdout
    // is a pipe and therefore block-buffered.
    fprintf(stdout, "Listening on %s:%u\n", qPrintable(address.toString()), server.port());
    fflush(stdout);
    return QCoreApplication::exec();
}
