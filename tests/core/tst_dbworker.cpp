// The database worker: requests run on its own thread with its own connection, results come back on the
// caller's thread with their kind of failure, a request waits for a connection that is away and runs when it
// returns, a busy database never holds the caller's thread, and the worker ends cleanly.

#include "core/dbworker.h"

#include "common/testsupport.h"
#include "core/schema.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Counts the ticks of a 10 ms timer on the caller's thread: a frozen thread counts none.
class TickCounter final {
public:
    TickCounter() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() { ++ticks; });
        m_timer.start();
    }
    int ticks = 0;

private:
    QTimer m_timer;
};

// Another station holding the database: an exclusive transaction on the embedded file, a lock on the tickets
// table on the server. Released when destroyed.
class DatabaseHolder final {
public:
    explicit DatabaseHolder(const ConnectionInfo& info) {
        auto opened = Database::open(info);
        if (!opened)
            qFatal("%s", qPrintable(opened.error()));
        m_db = std::move(opened).value();
        const bool sqlite = m_db->backend() == Backend::Sqlite;
        const QString begin = sqlite ? QStringLiteral("begin exclusive") : QStringLiteral("begin");
        if (!m_db->exec(begin))
            qFatal("cannot begin");
        if (!sqlite && !m_db->exec(QStringLiteral("lock table tblTicket in access exclusive mode")))
            qFatal("cannot lock");
    }
    ~DatabaseHolder() { (void)m_db->exec(QStringLiteral("rollback")); }

private:
    std::shared_ptr<Database> m_db;
};

// A write waits for any other station's lock, on both engines.
Result<int> touchTickets(Database& db) {
    return db.exec(QStringLiteral("update tblTicket set ref = 'seen'"));
}

Result<qint64> countTickets(Database& db) {
    auto row = db.first(QStringLiteral("select count(*) from tblTicket"));
    if (!row)
        return Result<qint64>::failureFrom(row);
    return (**row).number(0);
}

} // namespace

class TestDbWorker final : public QObject {
    Q_OBJECT

private slots:
    void init() { m_t = std::make_unique<TestStation>(); }
    void cleanup() { m_t.reset(); }

    void requestsRunOnTheWorkerAndAnswerOnTheCallersThread();
    void failureKeepsItsKind_data();
    void failureKeepsItsKind();
    void busyDatabaseWaitsWithoutHoldingTheCaller();
    void requestWaitsForTheConnectionToComeBack_data();
    void requestWaitsForTheConnectionToComeBack();
    void requestFailsWhenTheConnectionStaysAway();
    void serverRestartIsFollowedWithoutHelp();
    void completionIsDroppedWhenItsContextIsGone();
    void stopJoinsAndDropsWaitingRequests();

private:
    std::unique_ptr<TestStation> m_t;
};

void TestDbWorker::requestsRunOnTheWorkerAndAnswerOnTheCallersThread() {
    DbWorker worker(m_t->station().ownConnectionInfo(), m_t->station().limits(), QStringLiteral("test"));
    QSignalSpy states(&worker, &DbWorker::stateChanged);
    QObject context;
    QList<int> order;
    QThread* jobThread = nullptr;
    QThread* doneThread = nullptr;
    qint64 counted = -1;
    QVERIFY(m_t->db().exec(QStringLiteral("insert into tblTicket (tickno, no_abr, tickDate, call) "
                                          "values (1, 'A1', '2026-03-02', '0')")));
    worker.post(
        &context,
        [&jobThread](Database& db) {
            jobThread = QThread::currentThread();
            return countTickets(db);
        },
        [&](Result<qint64> r) {
            doneThread = QThread::currentThread();
            QVERIFY(r.ok());
            counted = *r;
            order << 1;
        });
    // A Status job answers with a Status; requests complete in posting order.
    worker.post(
        &context, [](Database& db) { return Status::of(db.exec(QStringLiteral("update tblTicket set call = '1'"))); },
        [&](Status s) {
            QVERIFY(s.ok());
            order << 2;
        });
    QCOMPARE(worker.inFlight(), 2);
    QTRY_COMPARE(order, (QList<int>{1, 2}));
    QCOMPARE(counted, 1);
    QVERIFY(jobThread && jobThread != QThread::currentThread());
    QCOMPARE(doneThread, QThread::currentThread());
    QCOMPARE(worker.inFlight(), 0);
    QCOMPARE(worker.state(), DbWorker::State::Connected);
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<DbWorker::State>(), DbWorker::State::Connected);
    // The worker's write is on the shared database.
    auto row = m_t->db().first(QStringLiteral("select call from tblTicket"));
    QVERIFY(row && row->has_value());
    QCOMPARE((**row).text(0), QStringLiteral("1"));
}

void TestDbWorker::failureKeepsItsKind_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("kind");
    QTest::newRow("unique key") << QStringLiteral("insert into tblCall (callAuto, tikno) values (1, 'A1')")
                                << int(ErrorKind::UniqueViolation);
    QTest::newRow("bad statement") << QStringLiteral("select nothing from nowhere") << int(ErrorKind::Failed);
}

void TestDbWorker::failureKeepsItsKind() {
    QFETCH(QString, sql);
    QFETCH(int, kind);
    QVERIFY(m_t->db().exec(QStringLiteral("insert into tblCall (callAuto, tikno) values (1, 'A0')")));
    DbWorker worker(m_t->station().ownConnectionInfo(), m_t->station().limits());
    QObject context;
    std::optional<Result<int>> got;
    worker.post(
        &context, [sql](Database& db) { return db.exec(sql); }, [&](Result<int> r) { got = r; });
    QTRY_VERIFY(got.has_value());
    QVERIFY(!got->ok());
    QCOMPARE(int(got->errorKind()), kind);
    // The failure was no loss of connection: the next request runs.
    std::optional<Result<qint64>> next;
    worker.post(&context, countTickets, [&](Result<qint64> r) { next = r; });
    QTRY_VERIFY(next.has_value());
    QVERIFY(next->ok());
    QCOMPARE(worker.state(), DbWorker::State::Connected);
}

void TestDbWorker::busyDatabaseWaitsWithoutHoldingTheCaller() {
    DatabaseLimits limits = m_t->station().limits();
    limits.lockWaitMs = 400;
    DbWorker worker(m_t->station().ownConnectionInfo(), limits);
    QObject context;
    std::optional<Result<qint64>> first;
    // Connected first, so the wait below is the lock's and not the opening's.
    worker.post(&context, countTickets, [&](Result<qint64> r) { first = r; });
    QTRY_VERIFY(first.has_value());

    std::optional<Result<int>> busy;
    {
        DatabaseHolder holder(m_t->station().ownConnectionInfo());
        TickCounter ticks;
        worker.post(&context, touchTickets, [&](Result<int> r) { busy = r; });
        QTRY_VERIFY_WITH_TIMEOUT(busy.has_value(), 10000);
        // The caller's thread went on while the worker waited for the lock limit.
        QVERIFY2(ticks.ticks >= 5, qPrintable(QString::number(ticks.ticks)));
    }
    QVERIFY(!busy->ok());
    QCOMPARE(busy->errorKind(), ErrorKind::Timeout);

    // Held for less than the limit: the request waits and then runs.
    limits.lockWaitMs = 5000;
    worker.setConnection(m_t->station().ownConnectionInfo(), limits);
    std::optional<Result<int>> waited;
    auto holder = std::make_unique<DatabaseHolder>(m_t->station().ownConnectionInfo());
    worker.post(&context, touchTickets, [&](Result<int> r) { waited = r; });
    QTest::qWait(300);
    QVERIFY(!waited.has_value());
    holder.reset();
    QTRY_VERIFY_WITH_TIMEOUT(waited.has_value(), 10000);
    QVERIFY2(waited->ok(), qPrintable(waited->error()));
    QCOMPARE(worker.state(), DbWorker::State::Connected);
}

void TestDbWorker::requestWaitsForTheConnectionToComeBack_data() {
    QTest::addColumn<bool>("restartServer");
    if (backendUnderTest() == Backend::Sqlite)
        QTest::newRow("embedded file appears") << false;
    else
        QTest::newRow("server stopped and started") << true;
}

void TestDbWorker::requestWaitsForTheConnectionToComeBack() {
    QFETCH(bool, restartServer);
    ConnectionInfo info = m_t->station().ownConnectionInfo();
    QString movedAway;
    if (restartServer) {
        if (testServerDir().isEmpty())
            QSKIP("PARLOWEN_TEST_PGDIR does not name the test server's folder");
    }
    DbWorker worker(info, m_t->station().limits());
    worker.setRequestWaitMs(20000);
    QSignalSpy states(&worker, &DbWorker::stateChanged);
    QObject context;
    std::optional<Result<qint64>> first;
    worker.post(&context, countTickets, [&](Result<qint64> r) { first = r; });
    QTRY_VERIFY(first.has_value() && first->ok());

    ServerBack server;
    if (restartServer) {
        m_t->station().db()->handle().close();
        QVERIFY(server.stop(QStringLiteral("fast")));
    } else {
        // The embedded database is away: the worker's next opening finds no file.
        movedAway = info.file + QStringLiteral(".away");
        QVERIFY(QFile::rename(info.file, movedAway));
        worker.setConnection(info, m_t->station().limits());
    }
    std::optional<Result<qint64>> during;
    TickCounter ticks;
    worker.post(&context, countTickets, [&](Result<qint64> r) { during = r; });
    QTRY_COMPARE_WITH_TIMEOUT(worker.state(), DbWorker::State::Reconnecting, 10000);
    QCOMPARE(DbWorker::stateText(worker.state()), QStringLiteral("Waiting for the database…"));
    QTest::qWait(1500);
    QVERIFY(!during.has_value());
    QVERIFY(ticks.ticks >= 10);

    if (restartServer)
        QVERIFY(server.start());
    else
        QVERIFY(QFile::rename(movedAway, info.file));
    // The request runs once the database is back, on a fresh connection, without help.
    QTRY_VERIFY_WITH_TIMEOUT(during.has_value(), 15000);
    QVERIFY2(during->ok(), qPrintable(during->error()));
    QCOMPARE(worker.state(), DbWorker::State::Connected);
    QCOMPARE(states.constLast().at(0).value<DbWorker::State>(), DbWorker::State::Connected);
    if (restartServer)
        QVERIFY(m_t->station().openConnection());
}

void TestDbWorker::requestFailsWhenTheConnectionStaysAway() {
    // Connection values that reach nothing: a missing file, or a port where no server listens.
    ConnectionInfo info = m_t->station().ownConnectionInfo();
    if (info.backend() == Backend::Sqlite)
        info.file = QDir(m_t->home()).filePath(QStringLiteral("missing.db"));
    else
        info.host = QStringLiteral("127.0.0.1:1");
    DbWorker worker(info, m_t->station().limits());
    worker.setRequestWaitMs(700);
    QObject context;
    std::optional<Result<qint64>> got;
    worker.post(&context, countTickets, [&](Result<qint64> r) { got = r; });
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 10000);
    QVERIFY(!got->ok());
    QCOMPARE(got->errorKind(), ErrorKind::NoConnection);
    QCOMPARE(got->error(), QStringLiteral("No database connection"));
    QCOMPARE(worker.state(), DbWorker::State::Reconnecting);

    // The right values: the next request runs.
    worker.setConnection(m_t->station().ownConnectionInfo(), m_t->station().limits());
    std::optional<Result<qint64>> next;
    worker.post(&context, countTickets, [&](Result<qint64> r) { next = r; });
    QTRY_VERIFY_WITH_TIMEOUT(next.has_value(), 10000);
    QVERIFY2(next->ok(), qPrintable(next->error()));
    QTRY_COMPARE(worker.state(), DbWorker::State::Connected);
}

void TestDbWorker::serverRestartIsFollowedWithoutHelp() {
    // An immediate stop while the worker is idle: its state follows the server down and up without any request.
    if (testServerDir().isEmpty())
        QSKIP("needs the PostgreSQL test server's folder (PARLOWEN_TEST_PGDIR)");
    DbWorker worker(m_t->station().ownConnectionInfo(), m_t->station().limits());
    QObject context;
    std::optional<Result<qint64>> first;
    worker.post(&context, countTickets, [&](Result<qint64> r) { first = r; });
    QTRY_VERIFY(first.has_value() && first->ok());
    ServerBack server;
    // The test server does not wait for its disk at commit: what an immediate stop must keep is written first.
    QVERIFY(m_t->db().exec(QStringLiteral("checkpoint")));
    m_t->station().db()->handle().close();
    QVERIFY(server.stop(QStringLiteral("immediate")));
    // The first request after the stop fails (its connection broke under it) or waits; either way the worker
    // then says it is waiting, and the request after the return works.
    std::optional<Result<qint64>> broken;
    worker.setRequestWaitMs(300);
    worker.post(&context, countTickets, [&](Result<qint64> r) { broken = r; });
    QTRY_VERIFY_WITH_TIMEOUT(broken.has_value(), 10000);
    QVERIFY(!broken->ok());
    QTRY_COMPARE_WITH_TIMEOUT(worker.state(), DbWorker::State::Reconnecting, 5000);
    QVERIFY(server.start());
    QTRY_COMPARE_WITH_TIMEOUT(worker.state(), DbWorker::State::Connected, 10000);
    std::optional<Result<qint64>> after;
    worker.post(&context, countTickets, [&](Result<qint64> r) { after = r; });
    QTRY_VERIFY(after.has_value());
    QVERIFY2(after->ok(), qPrintable(after->error()));
    QVERIFY(m_t->station().openConnection());
}

void TestDbWorker::completionIsDroppedWhenItsContextIsGone() {
    DbWorker worker(m_t->station().ownConnectionInfo(), m_t->station().limits());
    bool ran = false;
    bool called = false;
    auto context = std::make_unique<QObject>();
    worker.post(
        context.get(),
        [&ran](Database& db) {
            ran = true;
            return countTickets(db);
        },
        [&called](Result<qint64>) { called = true; });
    context.reset();
    QTRY_VERIFY(ran);
    QTRY_COMPARE(worker.inFlight(), 0);
    QVERIFY(!called);
}

void TestDbWorker::stopJoinsAndDropsWaitingRequests() {
    auto worker = std::make_unique<DbWorker>(m_t->station().ownConnectionInfo(), m_t->station().limits());
    QObject context;
    std::atomic<int> started{0};
    int completed = 0;
    for (int i = 0; i < 5; ++i)
        worker->post(
            &context,
            [&started](Database& db) {
                ++started;
                QThread::msleep(150);
                return countTickets(db);
            },
            [&completed](Result<qint64>) { ++completed; });
    QTRY_VERIFY(started >= 1);
    QPointer<QThread> thread = worker->findChild<QThread*>();
    QVERIFY(thread);
    worker->stop();
    QVERIFY(thread->isFinished());
    QVERIFY(started < 5);
    const int ranBeforeStop = started;
    QCOMPARE(worker->state(), DbWorker::State::Stopped);
    // A request after the stop fails at once with the plain text.
    std::optional<Status> late;
    worker->post(
        &context, [](Database&) { return Status(); }, [&late](Status s) { late = s; });
    QTRY_VERIFY(late.has_value());
    QCOMPARE(late->errorKind(), ErrorKind::NoConnection);
    worker.reset();
    QCoreApplication::processEvents();
    QCOMPARE(started.load(), ranBeforeStop);
    QVERIFY(completed <= ranBeforeStop);
}

PARLOWEN_TEST_MAIN(TestDbWorker)
#include "tst_dbworker.moc"
