// Next latency and call throughput of the call engine.
//
//   bench_counter [--engine sqlite|postgres] [--tickets N] [--services N] [--counters N] [--presses N]
//                 [--concurrent N] [--seconds S] [--called PERCENT]
//
// --called 90 is a real afternoon: nine in ten of each service's tickets (the lowest numbers) are already called
// by the service's counters; Next must find the first waiting one without walking past them. Beside Next, the
// raw statements of a console's call (first waiting walk-in, take it, write its call row, in one transaction;
// kept prepared, with the same indexes) are timed on the same data as the baseline.
//
// PostgreSQL: PARLOWEN_TEST_PG="host:port;user;password" names a server the benchmark may create a database on.
// Latency: N tickets of today over the services (walk-ins, reports and appointments directed to counters, a few
// emergencies), counters spread evenly over the services; Next is pressed by randomly chosen counters one after
// another. Throughput: --concurrent counter processes (four to a service) press Next as fast as they can.
#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "counter/callengine.h"
#include "counter/counterrow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Returns the word after "--name", or the fallback when the flag is absent or is the last
// argument.
QString arg(const QStringList& args, const QString& name, const QString& fallback) {
    const int i = args.indexOf("--" + name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// Presses Next for the given seconds as one counter station; prints the number of tickets taken.
int worker(const QStringList& args) {
    // After --worker come the home folder, the settings folder, the counter's name and the run
    // time in milliseconds, in the order main passes them when it starts the workers.
    const int i = args.indexOf("--worker");
    Station station(args.at(i + 1), args.at(i + 2));
    // The fixed clock puts the engine's today on the day that fill writes on every ticket, so the
    // filled tickets count as today's.
    station.setClock(std::make_unique<FixedClock>(FixedClock::parse("2026-03-02 09:00")));
    station.readPathFile();
    // Exit code 4 means the connection or a Next failed, and 3 means no counter has the given
    // name. main treats any non-zero code as a failed worker.
    if (!station.openConnection())
        return 4;
    CallEngine engine(station, CallEngine::Selection::Priority);
    auto counter = CounterRow::byName(*station.db(), args.at(i + 3));
    // The lookup can fail, or it can succeed and find no row. Both end the worker.
    if (!counter || !counter->has_value())
        return 3;
    (*counter)->actAs(station, engine);
    const qint64 until = args.at(i + 4).toLongLong();
    // The set counts distinct tickets. A press that leaves the same current ticket, or finds none
    // waiting, adds nothing.
    QSet<QString> taken;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < until) {
        if (!engine.next())
            return 4;
        if (!engine.currentTicket().isEmpty())
            taken.insert(engine.currentTicket());
    }
    std::printf("%lld\n", static_cast<long long>(taken.size()));
    return 0;
}

// Adds one department, `services` services and `counters` counters, then `tickets` tickets. It
// returns the service keys, the counter names and each service's counter keys through its
// reference parameters.
void fill(Database& db, int tickets, int services, int counters, int calledPercent, QList<qint64>& serviceKeys,
          QList<QString>& counterNames, QHash<qint64, QList<qint64>>& countersOf) {
    const qint64 dept = addDept(db, "Hall");
    for (int s = 0; s < services; ++s)
        serviceKeys << addService(db, dept, QString("Service %1").arg(s + 1),
                                  QString(QChar('A' + s % 26)) + QString::number(s / 26));
    for (int c = 0; c < counters; ++c) {
        // Counter c serves service c % services. With 50 services, counters 0, 50, 100 and 150
        // share the first service. The ticket loop picks counters from every service's list, so
        // counters must be at least services.
        const qint64 service = serviceKeys.at(c % services);
        const QString name = QString("Counter %1").arg(c + 1);
        countersOf[service] << addCounter(db, service, name, name);
        counterNames << name;
    }
    // Fixed seeds here and in main make every run build the same data and press the same counters.
    QRandomGenerator random(42);
    QList<int> numbers(services, 0);
    // Tickets go in as multi-row inserts of 200 rows, so the default 100000 tickets take 500
    // statements inside one transaction.
    const int perStatement = 200;
    Status done = db.transaction([&]() -> Status {
        for (int first = 0; first < tickets; first += perStatement) {
            QStringList values;
            QVariantList params;
            for (int t = first; t < std::min(tickets, first + perStatement); ++t) {
                // Tickets are dealt round-robin over the services. numbers[s] numbers each
                // service's tickets 1, 2, 3 and so on.
                const int s = t % services;
                const qint64 service = serviceKeys.at(s);
                const int number = ++numbers[s];
                // A roll of 0–9 makes a report ("R"), 10–14 an appointment ("A") and 99 an
                // emergency ("E"), each directed to a random counter of its service. The remaining
                // 85 rolls stay walk-ins ("N").
                const int roll = random.bounded(100);
                QString type = "N";
                qint64 attended = 0;
                if (roll < 10 || roll >= 99) {
                    type = roll < 10 ? "R" : "E";
                    attended = countersOf[service].at(random.bounded(countersOf[service].size()));
                } else if (roll < 15) {
                    type = "A";
                    attended = countersOf[service].at(random.bounded(countersOf[service].size()));
                }
                // A ticket is already called when its number falls within the first calledPercent
                // of its service's share. For example, 100000 tickets over 50 services give 2000
                // each, and --called 90 marks numbers 1–1800 as called, each attended by a random
                // counter.
                const int perService = tickets / services;
                const bool called = number <= perService * calledPercent / 100;
                if (called)
                    attended = countersOf[service].at(random.bounded(countersOf[service].size()));
                // A random minute from 8·60 = 480 to 480+539, i.e. 08:00 to 16:59, formatted as
                // two-digit hours and minutes.
                const int minute = 8 * 60 + random.bounded(9 * 60);
                const QString hhmm =
                    QString("%1:%2").arg(minute / 60, 2, 10, QChar('0')).arg(minute % 60, 2, 10, QChar('0'));
                // Eleven placeholders, one for each of the eleven values appended just below and
                // each column of the insert.
                values << "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
                params << service << number << QString("2026-03-02") << QString("08:00:00")
                       << QString(called ? "1" : "0") << QString("%1%2").arg(QChar('A' + s % 26)).arg(number)
                       << attended << type << hhmm << QString(called ? "Finished" : "") << QString();
            }
            auto ok = db.exec("insert into tblTicket (servAuto, tickno, tickDate, tickTime, call, no_abr, attended, "
                              "ttype, appTime, status, ref) values " +
                                  values.join(", "),
                              params);
            if (!ok)
                return Status::failure(ok.error());
        }
        return Status();
    });
    if (!done)
        qFatal("Filling failed: %s", qPrintable(done.error()));
    (void)db.exec("analyze");
}

// The raw statements of one console call on the same connection, prepared once: the floor Next stands beside.
struct RawQueries {
    // The three prepared statements of rawCall. They are created on its first call and reused
    // afterwards.
    std::unique_ptr<QSqlQuery> pick, take, record;
};

// Times one console call done by hand: pick the lowest waiting walk-in of the service, mark it
// taken, and write its call row, all in one transaction. Returns milliseconds. Preparing the
// statements on the first call happens before the timer starts.
double rawCall(Database& db, RawQueries& raw, qint64 service, qint64 counter) {
    auto& [pick, take, record] = raw;
    QSqlDatabase handle = db.handle();
    if (!pick) {
        pick = std::make_unique<QSqlQuery>(handle);
        take = std::make_unique<QSqlQuery>(handle);
        record = std::make_unique<QSqlQuery>(handle);
        for (QSqlQuery* q : {pick.get(), take.get(), record.get()})
            q->setForwardOnly(true);
        pick->prepare("select tickAuto, no_abr from tblTicket where call = '0' and tickDate = ? and servAuto = ? and "
                      "ttype = 'N' order by tickno asc limit 1");
        take->prepare("update tblTicket set call = '1', attended = ?, attTime = ?, status = 'Finished' "
                      "where tickAuto = ? and call = '0'");
        record->prepare("insert into tblCall (servAuto, tikno, counter, status1, tickAuto, tickDate, drName) "
                        "values (?, ?, ?, '0', ?, ?, '')");
    }
    QElapsedTimer one;
    one.start();
    handle.transaction();
    pick->bindValue(0, QString("2026-03-02"));
    pick->bindValue(1, service);
    pick->exec();
    // With no waiting walk-in, the transaction commits empty, and that time is still recorded.
    if (pick->next()) {
        const qint64 key = pick->value(0).toLongLong();
        const QString token = pick->value(1).toString();
        // Ends the read before the other statements run on the same connection.
        pick->finish();
        take->bindValue(0, counter);
        take->bindValue(1, QString("09:00:00"));
        take->bindValue(2, key);
        take->exec();
        record->bindValue(0, counter);
        record->bindValue(1, token);
        record->bindValue(2, QString("Counter"));
        record->bindValue(3, key);
        record->bindValue(4, QString("2026-03-02"));
        record->exec();
    } else {
        pick->finish();
    }
    handle.commit();
    return one.nsecsElapsed() / 1e6;
}

double percentile(QList<double> sorted, double p) {
    // The index is floor(p·n), clamped to the last element. With 2000 values, p = 0.5 picks index
    // 1000 and p = 0.99 picks 1980. The list must be sorted and not empty.
    const int index = std::min<int>(sorted.size() - 1, static_cast<int>(p * sorted.size()));
    return sorted.at(index);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The worker processes are this same program, started again with --worker.
    if (args.contains("--worker"))
        return worker(args);

    const QString engineName = arg(args, "engine", "sqlite");
    // The backend is passed through the environment, and the test support reads it when
    // backendAvailable and TestStation run.
    qputenv("PARLOWEN_TEST_BACKEND", engineName.toLatin1());
    if (!backendAvailable()) {
        std::fprintf(stderr, "Set PARLOWEN_TEST_PG for the PostgreSQL run\n");
        return 2;
    }
    const int tickets = arg(args, "tickets", "100000").toInt();
    const int services = arg(args, "services", "50").toInt();
    const int counters = arg(args, "counters", "200").toInt();
    const int presses = arg(args, "presses", "2000").toInt();
    const int concurrent = arg(args, "concurrent", "16").toInt();
    const int seconds = arg(args, "seconds", "10").toInt();
    const int calledPercent = arg(args, "called", "0").toInt();

    TestStation t;
    Database& db = t.db();
    QList<qint64> serviceKeys;
    QList<QString> counterNames;
    QHash<qint64, QList<qint64>> countersOf;
    QElapsedTimer timer;
    timer.start();
    fill(db, tickets, services, counters, calledPercent, serviceKeys, counterNames, countersOf);
    std::printf("engine %s: %d tickets of today, %d%% already called, %d services, %d counters (filled in %.1f s)\n",
                qPrintable(engineName), tickets, calledPercent, services, counters, timer.elapsed() / 1000.0);

    // One station acting in turn as randomly chosen counters, each with its own engine state and streak.
    Station& station = t.station();
    std::vector<std::unique_ptr<CallEngine>> engines;
    QList<CounterRow> rows;
    // The station has one set of values for all the counters it acts as. Each counter's
    // callsSinceReport is therefore put back before its press and saved after it, so every counter
    // keeps its own streak.
    QList<qint16> streaks(counters, 0);
    for (const QString& name : counterNames) {
        engines.push_back(std::make_unique<CallEngine>(station, CallEngine::Selection::Priority));
        // Every name came from fill, so each lookup is expected to find its row.
        rows << **CounterRow::byName(db, name);
    }
    QRandomGenerator random(7);
    QList<double> latencies;
    int taken = 0;
    for (int p = 0; p < presses; ++p) {
        const int c = random.bounded(counters);
        rows.at(c).actAs(station, *engines[c]);
        station.values().callsSinceReport = streaks.at(c);
        // A press counts as taking a ticket when the engine's current ticket changes.
        const QString before = engines[c]->currentTicket();
        QElapsedTimer one;
        one.start();
        if (!engines[c]->next())
            qFatal("Next failed: %s", qPrintable(t.prompt().last()));
        // Only next() is inside the timer. actAs and the streak bookkeeping are not.
        latencies << one.nsecsElapsed() / 1e6;
        streaks[c] = station.values().callsSinceReport;
        if (engines[c]->currentTicket() != before)
            ++taken;
    }
    // percentile reads by index, so both lists are sorted first.
    std::sort(latencies.begin(), latencies.end());
    std::printf("Next latency over %d presses (%d tickets taken): median %.3f ms, p90 %.3f ms, p99 %.3f ms, "
                "max %.3f ms\n",
                presses, taken, percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 0.99),
                latencies.last());
    QList<double> raw;
    {
        RawQueries queries;
        for (int p = 0; p < presses; ++p) {
            // The raw baseline continues the same random stream and always calls as the first
            // counter of the chosen service.
            const int c = random.bounded(counters);
            const qint64 service = serviceKeys.at(c % services);
            raw << rawCall(db, queries, service, countersOf[service].constFirst());
        }
    }
    std::sort(raw.begin(), raw.end());
    std::printf("raw call statements over %d presses: median %.3f ms, p99 %.3f ms\n", presses, percentile(raw, 0.5),
                percentile(raw, 0.99));
    std::printf("RESULT next_median_ms=%.3f next_p99_ms=%.3f raw_median_ms=%.3f raw_p99_ms=%.3f\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99), percentile(raw, 0.5), percentile(raw, 0.99));

    if (concurrent > 0) {
        // Four counters to a service, so that they compete for the same walk-ins.
        QStringList chosen;
        // Takes counters service by service: counters s, s+services, s+2·services and so on. The
        // defaults (200 counters, 50 services, 16 concurrent) give four services with four
        // counters each.
        for (int s = 0; chosen.size() < concurrent && s < services; ++s) {
            // Counter c serves service c % services.
            for (int c = s; c < counters && chosen.size() < concurrent; c += services)
                chosen << counterNames.at(c);
        }
        // Call rows are counted before and after, so only the workers' rows are in the difference.
        const qint64 callsBefore = countOf(db, "select count(*) from tblCall");
        QList<QProcess*> processes;
        for (const QString& name : chosen) {
            auto* p = new QProcess;
            // Each worker gets the test station's home and settings folders, so it reads the same
            // path file and reaches the same database.
            p->start(QCoreApplication::applicationFilePath(),
                     {"--worker", t.home(), t.settingsDir(), name, QString::number(seconds * 1000)});
            processes << p;
        }
        qint64 total = 0;
        for (QProcess* p : processes) {
            // Waits without a limit; each worker stops itself after the given seconds.
            p->waitForFinished(-1);
            if (p->exitCode() != 0)
                qFatal("worker failed: %s", p->readAllStandardError().constData());
            total += QString::fromUtf8(p->readAllStandardOutput()).trimmed().toLongLong();
            delete p;
        }
        const qint64 calls = countOf(db, "select count(*) from tblCall") - callsBefore;
        // Tickets with more than one call row are tickets that competing counters called twice.
        const qint64 twice =
            countOf(db, "select count(*) from (select tickAuto from tblCall group by tickAuto having count(*) > 1) d");
        std::printf(
            "throughput of %d concurrent counters (4 to a service) for %d s: %lld tickets called, %.0f calls/s, "
            "%lld call rows, %lld tickets with more than one call row\n",
            concurrent, seconds, static_cast<long long>(total), double(total) / seconds, static_cast<long long>(calls),
            static_cast<long long>(twice));
        // A single machine-readable line of the concurrent figures.
        std::printf("RESULT concurrent_calls_per_s=%.0f double_calls=%lld\n", double(total) / seconds,
                    static_cast<long long>(twice));
    }
    return 0;
}
