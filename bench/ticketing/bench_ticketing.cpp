// Token numbering under load on PostgreSQL: K processes issue N tokens for one service and day at once,
// through the same numbering as the kiosk. Beside it, the same K processes insert N ticket rows with
// numbers fixed in advance (the server's raw single-row insert rate), so the ratio shows how close the
// numbering comes to what the database can take.
//
//   bench_ticketing [--pg "host:port;user;password"] [--processes K] [--tokens N]
// The server defaults to $PARLOWEN_TEST_PG. The benchmark creates (and empties) the database
// parlowen_bench_ticketing on it.
#include "core/database.h"
#include "core/schema.h"
#include "core/station.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace parlowen;

namespace {

// Name of the database the benchmark owns on the server. main creates it if missing, and on every
// run drops and rebuilds its public schema, so nothing kept there survives. The child processes
// reach it through the path.txt that main writes.
const QString benchDatabase = QStringLiteral("parlowen_bench_ticketing");

// One stream on stdout, shared by parent and child. In a child it carries the single figures line
// that runPhase parses with its regular expression, so the two formats must change together.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Ends the process with exit code 1. In a child this leaves no figures line on stdout, so runPhase
// then stops the parent with "gave no figures".
[[noreturn]] void fail(const QString& text) {
    QTextStream(stderr) << text << Qt::endl;
    std::exit(1);
}

// Child: issue `count` tokens like a kiosk (next number, then issue), or insert `count` rows with fixed numbers.
int child(const QString& mode, const QString& home, qint32 service, int count, int offset) {
    // Each child gets its own settings directory. It is removed when the child returns, so runs
    // never share or inherit settings.
    QTemporaryDir settings;
    Station station(home, settings.path());
    station.setPrompt(std::make_unique<ConsolePrompt>());
    // main writes path.txt into the home directory handed to the child, naming the server and the
    // benchmark database. The connection opened next depends on it.
    station.readPathFile();
    if (!station.openConnection())
        fail(station.lastConnectionError());
    // No printed copies, so the timed loop covers numbering and storing the ticket.
    station.values().printCopies = 0;
    TicketPrintout printout(station);
    TokenIssuer issuer(station, printout, nullptr);
    const Database& db = *station.db();

    int issued = 0, retries = 0, failed = 0;
    // Taken after the connection is open, so the phase time leaves out process start and
    // connecting. runPhase keeps the earliest start and the latest end over all children.
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        if (mode == QLatin1String("issue")) {
            // Same order as the kiosk: select the entry, reserve a number, then issue it. An empty
            // number counts as a failure and nothing is issued for that round.
            issuer.selectEntry(service, QStringLiteral("Bench\n"));
            auto number = issuer.getToken(service);
            if (!number) {
                ++failed;
                continue;
            }
            // Issues the reserved number. The retries the numbering needed are added up and
            // reported beside the rate.
            const IssueOutcome outcome = issuer.getEnd(*number);
            retries += outcome.token.retries;
            outcome.issued() ? ++issued : ++failed;
        } else {
            // runPhase gives child i the offset 1 + i * each, so the ranges never overlap. With
            // each = 1000, child 0 inserts 1..1000 and child 1 inserts 1001..2000, so the raw
            // phase needs no numbering at all.
            const int n = offset + i;
            auto stored = db.insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                                    {{QStringLiteral("servAuto"), static_cast<int>(service)},
                                     {QStringLiteral("tickno"), n},
                                     {QStringLiteral("tickDate"), station.clock().todayText()},
                                     {QStringLiteral("tickTime"), station.clock().timeText()},
                                     {QStringLiteral("call"), QStringLiteral("0")},
                                     {QStringLiteral("no_abr"), QStringLiteral("B") + QString::number(n)},
                                     {QStringLiteral("attended"), 0},
                                     {QStringLiteral("ttype"), QStringLiteral("N")},
                                     {QStringLiteral("appTime"), station.clock().hourMinute()}});
            // One row per round, as in the issue phase; a failed insert is counted, not retried.
            stored ? ++issued : ++failed;
        }
    }
    const qint64 finished = QDateTime::currentMSecsSinceEpoch();
    // The exact wording and order are matched by the regular expression in runPhase. Times are
    // milliseconds since the epoch, so figures from different processes can be compared.
    out() << "issued=" << issued << " retries=" << retries << " failed=" << failed << " start=" << started
          << " end=" << finished << Qt::endl;
    // Exits 0 even when tokens failed; failures reach the parent only through the failed count.
    return 0;
}

// Totals over all child processes of one phase. seconds spans from the earliest child start to the
// latest child end.
struct PhaseResult {
    int issued = 0;
    int retries = 0;
    int failed = 0;
    double seconds = 0;
};

// Starts every child before waiting for any, so the K processes work at once. Each child is this
// same executable, run with --child and the phase's mode.
PhaseResult runPhase(const QString& mode, const QString& home, qint32 service, int processes, int tokens) {
    QList<std::shared_ptr<QProcess>> running;
    // main rounds tokens down to a multiple of processes, so no token is lost here. For example,
    // 8000 tokens over 8 processes gives 1000 each.
    const int each = tokens / processes;
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_shared<QProcess>();
        // Child errors appear on this process's stderr, while stdout is kept for the figures line.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--child"), mode, QStringLiteral("--home"), home, QStringLiteral("--service"),
                  QString::number(service), QStringLiteral("--count"), QString::number(each),
                  QStringLiteral("--offset"), QString::number(1 + i * each)});
        running << p;
    }
    PhaseResult result;
    // Start values that the first std::min and std::max always replace.
    qint64 first = std::numeric_limits<qint64>::max(), last = 0;
    const QRegularExpression re(QStringLiteral("issued=(\\d+) retries=(\\d+) failed=(\\d+) start=(\\d+) end=(\\d+)"));
    for (auto& p : running) {
        // Waits without a time limit, then reads the whole output of the finished child.
        p->waitForFinished(-1);
        const auto m = re.match(QString::fromUtf8(p->readAllStandardOutput()));
        if (!m.hasMatch())
            fail(QStringLiteral("a %1 process gave no figures").arg(mode));
        result.issued += m.captured(1).toInt();
        result.retries += m.captured(2).toInt();
        result.failed += m.captured(3).toInt();
        first = std::min(first, m.captured(4).toLongLong());
        last = std::max(last, m.captured(5).toLongLong());
    }
    // At least 1 ms, so the rates in main never divide by zero. For example, start 1000 and end
    // 3500 give 2.5 s.
    result.seconds = std::max<qint64>(1, last - first) / 1000.0;
    return result;
}

} // namespace

// One executable in two roles: with --child it is a worker, otherwise it prepares the database and
// runs both phases.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Token numbering throughput against raw inserts on PostgreSQL"));
    parser.addHelpOption();
    // Defaults to PARLOWEN_TEST_PG, so --pg is needed only when the variable is unset.
    const QCommandLineOption pgOption(QStringLiteral("pg"), QStringLiteral("server host:port;user;password"),
                                      QStringLiteral("server"), qEnvironmentVariable("PARLOWEN_TEST_PG"));
    const QCommandLineOption processesOption(QStringLiteral("processes"), QStringLiteral("concurrent processes"),
                                             QStringLiteral("K"), QStringLiteral("8"));
    const QCommandLineOption tokensOption(QStringLiteral("tokens"), QStringLiteral("tokens in all"),
                                          QStringLiteral("N"), QStringLiteral("8000"));
    // The options marked internal are set only by runPhase when it starts children.
    const QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("internal"), QStringLiteral("mode"));
    const QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("internal"), QStringLiteral("dir"));
    const QCommandLineOption serviceOption(QStringLiteral("service"), QStringLiteral("internal"),
                                           QStringLiteral("key"));
    const QCommandLineOption countOption(QStringLiteral("count"), QStringLiteral("internal"), QStringLiteral("n"));
    const QCommandLineOption offsetOption(QStringLiteral("offset"), QStringLiteral("internal"), QStringLiteral("n"));
    parser.addOptions(
        {pgOption, processesOption, tokensOption, childOption, homeOption, serviceOption, countOption, offsetOption});
    parser.process(app);

    // A child skips all setup; the parent has already built the schema and the service.
    if (parser.isSet(childOption))
        return child(parser.value(childOption), parser.value(homeOption),
                     static_cast<qint32>(parser.value(serviceOption).toInt()), parser.value(countOption).toInt(),
                     parser.value(offsetOption).toInt());

    // The server is given as host:port;user;password. value() yields an empty string for a missing
    // part.
    const QStringList server = parser.value(pgOption).split(QLatin1Char(';'));
    if (server.value(0).isEmpty())
        fail(QStringLiteral("Name a PostgreSQL server with --pg \"host:port;user;password\" or PARLOWEN_TEST_PG"));
    const int processes = std::max(1, parser.value(processesOption).toInt());
    // Clamped between processes and 32000, then rounded down to a multiple of processes. With 1000
    // tokens and 3 processes this gives 999. The upper bound stays inside the service's number
    // range, which ends at 32767.
    const int tokens = std::clamp(parser.value(tokensOption).toInt(), processes, 32000) / processes * processes;

    {
        // Connects to the postgres database, since the benchmark database may not exist yet. The
        // block closes this connection before the benchmark database is opened.
        auto admin =
            Database::open({server.value(0), QStringLiteral("postgres"), server.value(1), server.value(2), {}, false});
        if (!admin)
            fail(admin.error());
        auto exists = (*admin)->first(QStringLiteral("select 1 from pg_database where datname = ?"), {benchDatabase});
        if (!exists)
            fail(exists.error());
        // Creates the database only when the catalogue lookup found no row.
        if (!exists->has_value() && !(*admin)->exec(QStringLiteral("create database ") + benchDatabase))
            fail(QStringLiteral("cannot create the benchmark database"));
    }
    // Must outlive both phases, because every child reads path.txt from it.
    QTemporaryDir home;
    {
        QFile path(QDir(home.path()).filePath(QStringLiteral("path.txt")));
        if (!path.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write path.txt"));
        path.write(QStringList{server.value(0), benchDatabase, server.value(1), server.value(2), QString()}
                       .join(QLatin1Char(';'))
                       .toUtf8());
    }
    auto opened = Database::open({server.value(0), benchDatabase, server.value(1), server.value(2), {}, false});
    if (!opened)
        fail(opened.error());
    Database& db = **opened;
    // Dropping and recreating the public schema empties every table left by an earlier run before
    // the schema is built again.
    for (const char* sql : {"drop schema public cascade", "create schema public"})
        if (!db.exec(QString::fromLatin1(sql)))
            fail(QStringLiteral("cannot reset the benchmark database"));
    if (!Schema::upgrade(db))
        fail(QStringLiteral("cannot create the schema"));
    auto dept = db.insert(QStringLiteral("tblDept"), QStringLiteral("deptAuto"),
                          {{QStringLiteral("deptName"), QStringLiteral("Bench")},
                           {QStringLiteral("deptDesc"), QStringLiteral("Walk-In")},
                           {QStringLiteral("active"), 1}});
    // The service numbers tokens from 1 to 32767 under the abbreviation B. Its key is handed to
    // every child.
    auto service = db.insert(QStringLiteral("tblService"), QStringLiteral("servAuto"),
                             {{QStringLiteral("deptAuto"), *dept},
                              {QStringLiteral("servName"), QStringLiteral("Bench")},
                              {QStringLiteral("servDesc"), QString()},
                              {QStringLiteral("active"), 1},
                              {QStringLiteral("startno"), 1},
                              {QStringLiteral("endno"), 32767},
                              {QStringLiteral("abrno"), QStringLiteral("B")}});
    if (!service)
        fail(service.error());
    const auto serviceKey = static_cast<qint32>(*service);

    out() << "PostgreSQL " << server.value(0) << ", " << processes << " processes, " << tokens << " tokens" << Qt::endl;
    const PhaseResult numbered = runPhase(QStringLiteral("issue"), home.path(), serviceKey, processes, tokens);
    // One query gives row count, distinct numbers, lowest and highest number for the service, to
    // check the numbering the children did.
    auto check = db.first(QStringLiteral("select count(*), count(distinct tickno), min(tickno), max(tickno) from "
                                         "tblTicket where servAuto = ?"),
                          {serviceKey});
    if (!check)
        fail(check.error());
    const qint64 rows = (*check)->number(0);
    // Rows beyond the distinct numbers are duplicates: 8000 rows with 7998 distinct numbers means
    // 2 duplicates.
    const qint64 duplicates = rows - (*check)->number(1);
    // Numbers missing from the span between lowest and highest. For example, min 1, max 8002 and
    // 8000 distinct numbers give 2 gaps.
    const qint64 gaps = ((*check)->number(3) - (*check)->number(2) + 1) - (*check)->number(1);

    // The raw phase then starts on an empty table, as the issue phase did.
    if (!db.exec(QStringLiteral("delete from tblTicket")))
        fail(QStringLiteral("cannot empty tblTicket"));
    const PhaseResult raw = runPhase(QStringLiteral("raw"), home.path(), serviceKey, processes, tokens);

    const double tokenRate = numbered.issued / numbered.seconds;
    const double rawRate = raw.issued / raw.seconds;
    out() << QStringLiteral("numbered tokens : %1 in %2 s = %3 tokens/s, %4 retries, %5 failed")
                 .arg(numbered.issued)
                 .arg(numbered.seconds, 0, 'f', 2)
                 .arg(tokenRate, 0, 'f', 0)
                 .arg(numbered.retries)
                 .arg(numbered.failed)
          << Qt::endl;
    out() << QStringLiteral("stored rows     : %1, duplicates %2, gaps %3").arg(rows).arg(duplicates).arg(gaps)
          << Qt::endl;
    out() << QStringLiteral("raw inserts     : %1 in %2 s = %3 rows/s, %4 failed")
                 .arg(raw.issued)
                 .arg(raw.seconds, 0, 'f', 2)
                 .arg(rawRate, 0, 'f', 0)
                 .arg(raw.failed)
          << Qt::endl;
    // A ratio below 1 means the numbering issues fewer tokens per second than the server takes
    // plain inserts.
    out() << QStringLiteral("ratio           : %1 (numbered tokens/s / raw inserts/s)")
                 .arg(tokenRate / rawRate, 0, 'f', 2)
          << Qt::endl;
    // Only duplicates or failed tokens fail the run; gaps and failed raw inserts are reported but
    // do not change the exit code.
    return duplicates == 0 && numbered.failed == 0 ? 0 : 1;
}
