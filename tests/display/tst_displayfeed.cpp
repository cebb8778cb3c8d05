#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "core/callfeed.h"
#include "display/calltaker.h"
#include "display/callworker.h"
#include "core/counterfilter.h"
#include "display/tokenboard.h"
#include "display/workerthread.h"
#include "displaydata.h"
#include "voice/callannouncer.h"
#include "voice/callfollower.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

QStringList column(const TokenBoard& board, int c) {
    QStringList texts;
    for (int line = 1; line <= board.rows(); ++line)
        texts << board.text(line, c);
    return texts;
}

// Takes what waits and puts it on a board, as the display does.
void takeInto(const CallTaker& taker, const Database& db, TokenBoard& board) {
    const auto taken = taker.takeWaiting(db);
    QVERIFY2(taken.error.isEmpty(), qPrintable(taken.error));
    for (const CallEntry& call : taken.calls)
        board.arrive(call);
}

class RecordingSound final : public Sound {
public:
    void play(const QString& file) override { played << QFileInfo(file).completeBaseName(); }
    QStringList played;
};

} // namespace

// The call feed and the token board on both engines: what is taken, in which order, by whom.
class TestDisplayFeed : public QObject {
    Q_OBJECT

private slots:
    void init() { m_ts = std::make_unique<TestStation>(); }
    void cleanup() { m_ts.reset(); }

    void counterFilter_data();
    void counterFilter();
    void initialFillAndEmptyDay();
    void waitingCallsOldestFirst();
    void recalls();
    void cellsAndShapes_data();
    void cellsAndShapes();
    void thirteenthCallPushesFirstOff();
    void midnight();
    void twoDisplaysNeverTakeOneCall();
    void flashRhythm();
    void feedWakesOnAnotherStationsCall();
    void feedReconnectsAndCatchesUp();
    void announcerSpeaksBurstInOrder();
    void workerTakesOnItsThread();
    void workerCatchesUpOnceAfterReconnect();

private:
    Database& db() { return m_ts->db(); }
    std::unique_ptr<TestStation> m_ts;
};

void TestDisplayFeed::counterFilter_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown"); // tokens taken, oldest first
    QTest::newRow("empty: every counter") << "" << int(CounterFilter::Kind::All) << QStringList{"A1", "B1", "C1"};
    QTest::newRow("one key") << "12" << int(CounterFilter::Kind::Some) << QStringList{"C1"};
    QTest::newRow("two keys") << "3,7" << int(CounterFilter::Kind::Some) << QStringList{"A1", "B1"};
    QTest::newRow("blanks around keys") << " 3 , 12 " << int(CounterFilter::Kind::Some) << QStringList{"A1", "C1"};
    QTest::newRow("not a list of numbers") << "3,x" << int(CounterFilter::Kind::Invalid) << QStringList{};
    QTest::newRow("typed SQL") << "3) or (1=1" << int(CounterFilter::Kind::Invalid) << QStringList{};
}

void TestDisplayFeed::counterFilter() {
    QFETCH(QString, stored);
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    m_ts->station().settings().saveCounterList(4, stored);
    const CounterFilter filter = CounterFilter::forTheme(m_ts->station().settings(), 4);
    QCOMPARE(int(filter.kind()), kind);
    addCall(db(), 3, "A1", "Room 3");
    addCall(db(), 7, "B1", "Room 7");
    addCall(db(), 12, "C1", "Room 12");
    CallTaker taker(m_ts->clock(), filter);
    const auto taken = taker.takeWaiting(db());
    QVERIFY(taken.error.isEmpty());
    QStringList tokens;
    for (const CallEntry& c : taken.calls)
        tokens << c.tikno;
    QCOMPARE(tokens, shown);
    auto latest = taker.latest(db(), 12);
    QVERIFY(latest.ok());
    QCOMPARE(latest->size(), shown.size());
}

void TestDisplayFeed::initialFillAndEmptyDay() {
    CallTaker taker(m_ts->clock(), CounterFilter());
    TokenBoard board(4, 2);
    auto none = taker.latest(db(), 4);
    QVERIFY(none.ok());
    board.fill(*none);
    QCOMPARE(column(board, 1), QStringList({"", "", "", ""}));
    QVERIFY(taker.takeWaiting(db()).calls.isEmpty());

    // The fill shows today's latest calls, taken or not, newest first, and marks nothing.
    const qint64 first = addCall(db(), 1, "A1", "Room 1", "2026-03-02", {}, {}, {}, "1");
    addCall(db(), 1, "A2", "Room 1");
    addCall(db(), 2, "B1", "Room 2");
    addCall(db(), 2, "Y9", "Room 2", "2026-03-01");
    auto latest = taker.latest(db(), 4);
    QVERIFY(latest.ok());
    board.fill(*latest);
    QCOMPARE(column(board, 1), QStringList({"B1 ", "A2 ", "A1 ", ""}));
    QCOMPARE(status1Of(db(), first), QString("1"));
    QCOMPARE(countOf(db(), "select count(*) from tblCall where status1 = '0'"), 3);
}

void TestDisplayFeed::waitingCallsOldestFirst() {
    CallTaker taker(m_ts->clock(), CounterFilter());
    TokenBoard board(12, 2);
    addCall(db(), 1, "A1", "Room 1");
    takeInto(taker, db(), board);
    // Three calls arrive between two looks: the newest ends on top, the oldest of them in line 3.
    const qint64 a = addCall(db(), 1, "A2", "Room 1");
    const qint64 b = addCall(db(), 2, "B1", "Room 2");
    const qint64 c = addCall(db(), 3, "C1", "Room 3");
    takeInto(taker, db(), board);
    QCOMPARE(column(board, 1).mid(0, 5), QStringList({"C1 ", "B1 ", "A2 ", "A1 ", ""}));
    QCOMPARE(column(board, 2).mid(0, 4), QStringList({"Room 3", "Room 2", "Room 1", "Room 1"}));
    for (qint64 key : {a, b, c})
        QCOMPARE(status1Of(db(), key), QString("1"));
}

void TestDisplayFeed::recalls() {
    CallTaker taker(m_ts->clock(), CounterFilter());
    TokenBoard board(12, 2);
    const qint64 a = addCall(db(), 1, "A1", "Room 1");
    const qint64 b = addCall(db(), 2, "B1", "Room 2");
    takeInto(taker, db(), board);
    QCOMPARE(column(board, 1).mid(0, 3), QStringList({"B1 ", "A1 ", ""}));

    // The top token recalled: marked taken, the board stays.
    QVERIFY(db().exec("update tblCall set status1 = '0' where callAuto = ?", {b}).ok());
    const auto top = taker.takeWaiting(db());
    QCOMPARE(top.calls.size(), 1);
    QVERIFY(!board.arrive(top.calls.first()));
    QCOMPARE(column(board, 1).mid(0, 3), QStringList({"B1 ", "A1 ", ""}));
    QCOMPARE(status1Of(db(), b), QString("1"));

    // A lower token recalled: its own line moves to the top, the lines above it one down; never twice.
    const qint64 c = addCall(db(), 3, "C1", "Room 3");
    takeInto(taker, db(), board);
    QCOMPARE(column(board, 1).mid(0, 4), QStringList({"C1 ", "B1 ", "A1 ", ""}));
    QVERIFY(db().exec("update tblCall set status1 = '0' where callAuto = ?", {a}).ok());
    takeInto(taker, db(), board);
    QCOMPARE(column(board, 1).mid(0, 4), QStringList({"A1 ", "C1 ", "B1 ", ""}));
    QCOMPARE(column(board, 2).mid(0, 3), QStringList({"Room 1", "Room 3", "Room 2"}));
    // The same token called again at another counter (a transfer): one line, with the new counter.
    addCall(db(), 2, "C1", "Room 2");
    takeInto(taker, db(), board);
    QCOMPARE(column(board, 1).mid(0, 4), QStringList({"C1 ", "A1 ", "B1 ", ""}));
    QCOMPARE(board.text(1, 2), QString("Room 2"));
    QCOMPARE(status1Of(db(), c), QString("1"));
}

void TestDisplayFeed::cellsAndShapes_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("drName");
    QTest::addColumn<QStringList>("line1");
    QTest::newRow("three columns, one line") << 3 << "" << QStringList{"A15 ", "Room 3", "Bilik 3"};
    QTest::newRow("three columns, two lines")
        << 3 << "Dr Rao" << QStringList{"A15 ", "Room 3\r\nDr Rao", "Bilik 3\r\nKaunter 3"};
    QTest::newRow("two columns: column 3 dropped") << 2 << "Dr Rao" << QStringList{"A15 ", "Room 3\r\nDr Rao"};
    QTest::newRow("one column") << 1 << "" << QStringList{"A15 "};
}

void TestDisplayFeed::cellsAndShapes() {
    QFETCH(int, columns);
    QFETCH(QString, drName);
    QFETCH(QStringList, line1);
    TokenBoard board(12, columns);
    QCOMPARE(board.grid().rowCount(), 13);
    QCOMPARE(board.grid().columnCount(), columns + 1);
    QCOMPARE(board.grid().columnWidth(0), 1);
    addCall(db(), 3, "A15", "Room 3", "2026-03-02", drName, "Kaunter 3", "Bilik 3");
    takeInto(CallTaker(m_ts->clock(), CounterFilter()), db(), board);
    QStringList shown;
    for (int c = 1; c <= columns; ++c)
        shown << board.text(1, c);
    QCOMPARE(shown, line1);
}

void TestDisplayFeed::thirteenthCallPushesFirstOff() {
    CallTaker taker(m_ts->clock(), CounterFilter());
    TokenBoard board(12, 2);
    for (int n = 1; n <= 13; ++n) {
        addCall(db(), 1, QString("A%1").arg(n), "Room 1");
        takeInto(taker, db(), board);
    }
    QCOMPARE(board.text(1, 1), QString("A13 "));
    QCOMPARE(board.text(12, 1), QString("A2 "));
    QVERIFY(!column(board, 1).contains("A1 "));
}

void TestDisplayFeed::midnight() {
    CallTaker taker(m_ts->clock(), CounterFilter());
    TokenBoard board(12, 2);
    addCall(db(), 1, "A7", "Room 1");
    takeInto(taker, db(), board);
    const qint64 late = addCall(db(), 1, "A8", "Room 1");
    // Just after midnight yesterday's untaken call is left alone; the board keeps yesterday's entries.
    m_ts->clock().set(QDateTime(QDate(2026, 3, 3), QTime(0, 0, 1)));
    QVERIFY(taker.takeWaiting(db()).calls.isEmpty());
    QCOMPARE(status1Of(db(), late), QString("0"));
    QCOMPARE(board.text(1, 1), QString("A7 "));
    addCall(db(), 1, "A1", "Room 1", "2026-03-03");
    takeInto(taker, db(), board);
    QCOMPARE(column(board, 1).mid(0, 3), QStringList({"A1 ", "A7 ", ""}));
}

void TestDisplayFeed::twoDisplaysNeverTakeOneCall() {
    auto other = m_ts->otherStation();
    CallTaker first(m_ts->clock(), CounterFilter());
    CallTaker second(other->clock(), CounterFilter());
    QSet<qint64> made;
    QHash<qint64, int> takenBy;
    for (int n = 1; n <= 40; ++n) {
        made.insert(addCall(db(), n % 4, QString("A%1").arg(n), "Room"));
        // Both displays look after every few calls, in turns that interleave their reads.
        if (n % 3 == 0) {
            for (const CallEntry& c : second.takeWaiting(*other->db()).calls)
                takenBy[c.key] += 1;
            for (const CallEntry& c : first.takeWaiting(db()).calls)
                takenBy[c.key] += 1;
        }
    }
    for (const CallEntry& c : first.takeWaiting(db()).calls)
        takenBy[c.key] += 1;
    QCOMPARE(takenBy.size(), made.size());
    for (qint64 key : made)
        QCOMPARE(takenBy.value(key), 1);
    // A call read by both: only the first conditional mark wins.
    const qint64 raced = addCall(db(), 1, "R1", "Room");
    auto seenFirst = callstore::oldestWaiting(db(), "2026-03-02", CounterFilter());
    auto seenSecond = callstore::oldestWaiting(*other->db(), "2026-03-02", CounterFilter());
    QVERIFY(seenFirst.ok() && seenSecond.ok());
    QCOMPARE((*seenFirst)->key, raced);
    QCOMPARE((*seenSecond)->key, raced);
    QCOMPARE(callstore::take(*other->db(), raced).valueOr(false), true);
    QCOMPARE(callstore::take(db(), raced).valueOr(true), false);
}

void TestDisplayFeed::flashRhythm() {
    CallFlash flash;
    QVERIFY(!flash.running());
    flash.start("Token A15 > Room 3");
    QCOMPARE(flash.shownText(), QString("Token A15 > Room 3"));
    QCOMPARE(flash.color(), qint64(0xC0C0C0));
    QStringList seen;
    for (int tick = 1; tick <= 10; ++tick) {
        QVERIFY(flash.tick());
        seen << (flash.shownText().isEmpty() ? QString("off") : QString("on"));
        QCOMPARE(flash.color(), tick % 2 ? qint64(0x008000) : qint64(0xCCCCCC));
    }
    QCOMPARE(seen.join(','), QString("off,on,off,on,off,on,off,on,off,on"));
    QVERIFY(!flash.tick()); // 5.5 s: cleared and ended
    QVERIFY(flash.shownText().isEmpty());
    QVERIFY(!flash.running());

    // A new call during a flash replaces the text and starts the rhythm again.
    flash.start("Token A1 > Room 1");
    QVERIFY(flash.tick());
    QVERIFY(flash.tick());
    flash.start("Token B2 > Room 2");
    QCOMPARE(flash.shownText(), QString("Token B2 > Room 2"));
    for (int tick = 1; tick <= 10; ++tick)
        QVERIFY(flash.tick());
    QVERIFY(!flash.tick());
    QCOMPARE(CallFlash::textOf({0, 0, "A15", "Room 3", {}, {}, {}}), QString("Token A15 > Room 3"));
}

void TestDisplayFeed::feedWakesOnAnotherStationsCall() {
    CallFeed feed(m_ts->station().connection(), CallFeed::Mode::Instant);
    QVERIFY2(feed.start(), qPrintable(feed.lastError()));
    QSignalSpy woke(&feed, &CallFeed::callsMayWait);
    QCoreApplication::processEvents();
    woke.clear();
    // Another station's connection writes the call; the feed learns of it without its fallback check.
    auto other = m_ts->otherStation();
    addCall(*other->db(), 1, "A1", "Room 1");
    QTRY_VERIFY_WITH_TIMEOUT(woke.count() >= 1, CallFeed::sqliteFallbackMs - 50);
    // The display's own marks do not wake it on the embedded database.
    CallTaker taker(m_ts->clock(), CounterFilter());
    QCOMPARE(taker.takeWaiting(*feed.database()).calls.size(), 1);
}

void TestDisplayFeed::feedReconnectsAndCatchesUp() {
    CallFeed feed(m_ts->station().connection(), CallFeed::Mode::Instant);
    QVERIFY(feed.start());
    QSignalSpy reconnected(&feed, &CallFeed::reconnected);
    if (m_ts->db().backend() == Backend::Postgres) {
        // The server drops the feed's session, as a restart does.
        QVERIFY(db().exec("select pg_terminate_backend(pid) from pg_stat_activity where pid <> pg_backend_pid() "
                          "and datname = current_database()")
                    .ok());
    } else {
        feed.database()->handle().close();
    }
    addCall(db(), 1, "A1", "Room 1");
    feed.checkNow();
    QCOMPARE(reconnected.count(), 1);
    QVERIFY(feed.database()->handle().isOpen());
    CallTaker taker(m_ts->clock(), CounterFilter());
    QCOMPARE(taker.takeWaiting(*feed.database()).calls.size(), 1);
    if (m_ts->db().backend() == Backend::Postgres) {
        // Listening again after the reconnection.
        QSignalSpy woke(&feed, &CallFeed::callsMayWait);
        addCall(db(), 1, "A2", "Room 1");
        // Sooner than the check that wakes the owner every fourth time.
        QTRY_VERIFY_WITH_TIMEOUT(woke.count() >= 1, 4 * CallFeed::postgresFallbackMs - 200);
    }
}

void TestDisplayFeed::announcerSpeaksBurstInOrder() {
    Settings& settings = m_ts->station().settings();
    settings.save(keys::VoiceFormat1, "english|ding|token|*|please|roomno|#");
    settings.saveCounterList(0, "1,2");
    addCall(db(), 1, "A9", "Room 1"); // made before the announcer started: not replayed
    RecordingSound sound;
    Announcer announcer(m_ts->home(), settings, sound);
    // The follower on a thread of its own, as the announcer program runs it.
    WorkerThread<CallFollower> follower("follower", m_ts->station().connection(), m_ts->clock());
    CallAnnouncer calls(announcer, CounterFilter::forTheme(settings, 0));
    connect(follower.worker(), &CallFollower::arrived, &calls, &CallAnnouncer::receive);
    connect(&calls, &CallAnnouncer::followChanged, follower.worker(), &CallFollower::follow);
    follower.start();
    calls.setEnabled(true);
    // Following starts from the last call the follower reads on its thread.
    QTest::qWait(300);
    QSignalSpy spoken(&calls, &CallAnnouncer::spoken);
    addCall(db(), 1, "A10", "Room 1");
    addCall(db(), 5, "X1", "Desk 5"); // another counter's call
    addCall(db(), 2, "B21", "Counter 2");
    QTRY_COMPARE_WITH_TIMEOUT(spoken.count(), 2, 3000);
    QCOMPARE(sound.played, QStringList({"ding", "token", "a", "10", "please", "roomno", "1", "ding", "token", "b", "20",
                                        "1", "please", "roomno", "2"}));
    // It never touches what the display marks.
    QCOMPARE(countOf(db(), "select count(*) from tblCall where status1 = '0'"), 4);
    // Switched off, nothing is spoken; switched on again, what was made meanwhile is not replayed.
    calls.setEnabled(false);
    addCall(db(), 1, "A11", "Room 1");
    QTest::qWait(400);
    calls.setEnabled(true);
    QTest::qWait(400);
    QCOMPARE(spoken.count(), 2);
    addCall(db(), 2, "B22", "Counter 2");
    QTRY_COMPARE_WITH_TIMEOUT(spoken.count(), 3, 3000);
}

namespace {

// The keys of every call the worker sent to the screen, in order.
QList<qint64> keysOf(const QSignalSpy& taken) {
    QList<qint64> keys;
    for (const QList<QVariant>& signal : taken) {
        for (const CallEntry& call : signal.at(0).value<QList<CallEntry>>())
            keys << call.key;
    }
    return keys;
}

CallWorker::Setup setupFor(TestStation& t) {
    CallWorker::Setup setup;
    setup.connection = t.station().connection();
    setup.home = t.home();
    return setup;
}

} // namespace

void TestDisplayFeed::workerTakesOnItsThread() {
    // The fill shows today's latest calls; the waiting ones among them are marked but not sent again.
    const qint64 filled = addCall(db(), 1, "A1", "Room 1");
    CallWorkerThread thread("feed", setupFor(*m_ts), m_ts->clock());
    CallWorker* worker = thread.worker();
    QSignalSpy ready(worker, &CallWorker::ready);
    QSignalSpy taken(worker, &CallWorker::taken);
    QSignalSpy state(worker, &CallWorker::stateChanged);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
    QVERIFY(worker->thread() != QThread::currentThread());
    const auto fill = ready.at(0).at(1).value<QList<CallEntry>>();
    QCOMPARE(fill.size(), 1);
    QCOMPARE(fill.first().key, filled);
    QTRY_COMPARE(status1Of(db(), filled), QString("1"));
    QVERIFY(state.count() >= 1);
    QCOMPARE(state.last().at(0).value<CallWorker::State>(), CallWorker::State::Connected);

    // Another station's calls arrive as queued signals, oldest first, each once.
    auto other = m_ts->otherStation();
    const qint64 a = addCall(*other->db(), 2, "B1", "Room 2");
    const qint64 b = addCall(*other->db(), 3, "C1", "Room 3");
    QTRY_COMPARE_WITH_TIMEOUT(keysOf(taken), QList<qint64>({a, b}), 3000);
}

void TestDisplayFeed::workerCatchesUpOnceAfterReconnect() {
    CallWorkerThread thread("feed", setupFor(*m_ts), m_ts->clock());
    CallWorker* worker = thread.worker();
    QSignalSpy ready(worker, &CallWorker::ready);
    QSignalSpy taken(worker, &CallWorker::taken);
    QSignalSpy state(worker, &CallWorker::stateChanged);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
    const qint64 before = addCall(db(), 1, "A1", "Room 1");
    QTRY_COMPARE_WITH_TIMEOUT(keysOf(taken), QList<qint64>({before}), 3000);

    // The connection breaks (the server ends the session, as a restart does); calls are made meanwhile.
    if (db().backend() == Backend::Postgres) {
        QVERIFY(db().exec("select pg_terminate_backend(pid) from pg_stat_activity where pid <> pg_backend_pid() "
                          "and datname = current_database()")
                    .ok());
    } else {
        QMetaObject::invokeMethod(
            worker, [worker]() { worker->database()->handle().close(); }, Qt::BlockingQueuedConnection);
    }
    const qint64 gap1 = addCall(db(), 2, "B1", "Room 2");
    const qint64 gap2 = addCall(db(), 3, "C1", "Room 3");
    // Back by itself at the check's pace, it takes what was made meanwhile, and what comes after, once.
    QTRY_VERIFY_WITH_TIMEOUT(keysOf(taken).size() >= 3, 3000);
    const qint64 after = addCall(db(), 1, "A2", "Room 1");
    QTRY_COMPARE_WITH_TIMEOUT(keysOf(taken), QList<qint64>({before, gap1, gap2, after}), 3000);
    QTest::qWait(2 * CallFeed::postgresFallbackMs);
    QCOMPARE(keysOf(taken).size(), 4);
    QCOMPARE(countOf(db(), "select count(*) from tblCall where status1 = '0'"), 0);
    QVERIFY(state.count() >= 2); // it said it was waiting, and connected again
    QCOMPARE(state.last().at(0).value<CallWorker::State>(), CallWorker::State::Connected);
}

PARLOWEN_TEST_MAIN(TestDisplayFeed)

#include "tst_displayfeed.moc"
