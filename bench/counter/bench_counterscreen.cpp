// The counter console's event-loop latency while another station holds the database.
//
//   bench_counterscreen [--engine sqlite|postgres] [--hold-ms 5000] [--runs 3]
//
// Another connection (on a thread of its own) holds the database for --hold-ms: an exclusive transaction on the
// embedded file, or an exclusive lock on tblTicket and tblCall on the server. Meanwhile Next is pressed on the
// real console (offscreen). A 10 ms timer on the screen's thread records how late each of its ticks comes; the
// run reports the largest and the 99th percentile lateness and when Next's call came back.
//   baseline: the same Next run synchronously on the screen's thread (the call engine on the station's shared
//             connection), as the console did before its worker;
//   worker:   the console as built, its Next a request to its database worker.
// PostgreSQL: PARLOWEN_TEST_PG="host:port;user;password" names a (durable) server the benchmark may create a
// database on.
#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "counter/callengine.h"
#include "counter/counterrow.h"
#include "counter/ui/counterpanel.h"
#include "counter/ui/frmcalladmin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace parlowen;
using namespace parlowen::test;

namespace {

QString arg(const QStringList& args, const QString& name, const QString& fallback) {
    const int i = args.indexOf("--" + name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// Holds the database from another thread, as another station would, for the given time.
std::thread holdDatabase(const ConnectionInfo& info, int ms, std::atomic<bool>& holding) {
    return std::thread([info, ms, &holding]() {
        {
            auto opened = Database::open(info);
            if (!opened) {
                std::fprintf(stderr, "holder: %s\n", qPrintable(opened.error()));
                return;
            }
            const auto& db = *opened;
            const bool sqlite = db->backend() == Backend::Sqlite;
            (void)db->exec(sqlite ? QStringLiteral("begin exclusive") : QStringLiteral("begin"));
            if (!sqlite)
                (void)db->exec(QStringLiteral("lock table tblTicket, tblCall in access exclusive mode"));
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            (void)db->exec(QStringLiteral("rollback"));
        }
        holding = false;
    });
}

struct Figures {
    double maxLateMs = 0;
    double p99LateMs = 0;
    double nextDoneMs = -1; // from the press to the call shown
};

// Runs the event loop for the hold plus a second, with a 10 ms timer, pressing Next once the lock is held.
Figures measure(const ConnectionInfo& info, int holdMs, const std::function<void()>& press,
                const std::function<bool()>& done) {
    std::atomic<bool> holding{false};
    std::thread holder = holdDatabase(info, holdMs, holding);
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    QList<double> late;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&]() {
        const qint64 now = clock.nsecsElapsed();
        late << std::max(0.0, (now - last) / 1e6 - 10.0);
        last = now;
    });
    tick.start();
    Figures f;
    qint64 pressedAt = 0;
    QTimer::singleShot(100, &tick, [&]() {
        pressedAt = clock.nsecsElapsed();
        press();
    });
    while (clock.elapsed() < holdMs + 1500) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (f.nextDoneMs < 0 && pressedAt > 0 && done())
            f.nextDoneMs = (clock.nsecsElapsed() - pressedAt) / 1e6;
    }
    tick.stop();
    holder.join();
    std::sort(late.begin(), late.end());
    if (!late.isEmpty()) {
        f.maxLateMs = late.constLast();
        f.p99LateMs = late.at(std::min<qsizetype>(late.size() - 1, qsizetype(late.size() * 0.99)));
    }
    return f;
}

void print(const char* name, const QList<Figures>& runs) {
    for (const Figures& f : runs)
        std::printf("%-9s timer lateness max %8.1f ms  p99 %8.1f ms   Next shown after %8.1f ms\n", name, f.maxLateMs,
                    f.p99LateMs, f.nextDoneMs);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains("--help")) {
        std::printf("bench_counterscreen [--engine sqlite|postgres] [--hold-ms 5000] [--runs 3]\n");
        return 0;
    }
    qputenv("PARLOWEN_TEST_BACKEND", arg(args, "engine", "sqlite").toUtf8());
    if (!backendAvailable()) {
        std::fprintf(stderr, "PARLOWEN_TEST_PG names no server\n");
        return 2;
    }
    const int holdMs = arg(args, "hold-ms", "5000").toInt();
    const int runs = arg(args, "runs", "3").toInt();

    TestStation t;
    // Next waits for the other station longer than it holds the database, so every run ends with the call.
    DatabaseLimits limits = t.station().limits();
    limits.lockWaitMs = holdMs * 3;
    limits.statementMs = holdMs * 3;
    t.station().setLimits(limits);
    t.station().reopenConnection();
    Database& db = t.db();
    const qint64 dept = addDept(db, "Clinic");
    const qint64 service = addService(db, dept, "General", "A");
    const qint64 counter = addCounter(db, service, "Room 1", "Counter 1");
    for (int n = 1; n <= 200; ++n) {
        WaitingTicket w;
        w.service = service;
        w.number = n;
        w.prefix = "A";
        addTicket(db, w);
    }
    StationValues& v = t.station().values();
    v.isAdmin = true;
    v.counterId = qint32(counter);
    v.counterServiceId = qint32(service);
    const ConnectionInfo info = t.station().ownConnectionInfo();
    std::printf("engine %s, database held %d ms by another connection during Next; a 10 ms timer on the "
                "screen's thread\n",
                args.contains("postgres") ? "postgres" : "sqlite", holdMs);

    QList<Figures> baseline;
    for (int r = 0; r < runs; ++r) {
        CallEngine engine(t.station(), CallEngine::Selection::ServiceOrder);
        auto row = CounterRow::byId(db, qint32(counter));
        (*row)->actAs(t.station(), engine);
        bool finished = false;
        baseline << measure(
            info, holdMs,
            [&]() {
                (void)engine.next();
                finished = true;
            },
            [&]() { return finished; });
    }
    QList<Figures> worker;
    for (int r = 0; r < runs; ++r) {
        auto* console = new frmCallAdmin(t.station());
        console->show();
        while (!console->panel().idle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const QString before = console->panel().view().token;
        auto* next = console->findChild<QPushButton*>("cmdNext");
        worker << measure(
            info, holdMs, [&]() { next->click(); },
            [&]() { return console->panel().idle() && console->panel().view().token != before; });
        delete console;
    }
    print("baseline", baseline);
    print("worker", worker);
    return 0;
}
