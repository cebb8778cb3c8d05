/*
 * Tests CallEngine against the database of a TestStation. Hall builds one department with two
 * services and three counters, and its add turns short ticket descriptions into tblTicket rows.
 * Each test builds a fresh station and hall, makes an engine with Priority (terminal) or
 * ServiceOrder (console) selection and binds it to a counter through actAs. It then sets the fixed
 * clock, drives next, callThis, cancel, updateRc, getLast or getPending, and checks tblTicket,
 * tblCall, the engine's texts and the station's callsSinceReport. Other tests rename tables or add
 * triggers to make statements fail, and the last one reads query plans of the engine's statements.
 */
#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "core/settings.h"
#include "counter/callengine.h"
#include "counter/counterrow.h"

#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Service A (prefix "A") served by counters Room 1 and Room 2; service B (prefix "B") by Lab.
struct Hall {
    // Serves A from Room 1 and Room 2 and B from Lab; the keys are kept in the fields below for
    // add and for the checks.
    explicit Hall(TestStation& t) {
        Database& db = t.db();
        const qint64 dept = addDept(db, "Clinic");
        serviceA = addService(db, dept, "General", "A");
        serviceB = addService(db, dept, "Laboratory", "B");
        me = addCounter(db, serviceA, "Room 1", "Counter 1");
        peer = addCounter(db, serviceA, "Room 2", "Counter 2");
        lab = addCounter(db, serviceB, "Lab", "Counter 3");
        // Gives Room 1 the countNameA and displayNameA values that the console show-both row of
        // callRows expects in columns 8 and 9 of the call row.
        auto second = db.exec("update tblCounter set countNameA = ?, displayNameA = ? where cntAuto = ?",
                              {QStringLiteral("Ghurfa 1"), QStringLiteral("Shubbak 1"), me});
        // A constructor cannot report a test failure, so a failed update aborts the whole run
        // rather than leaving a half-built hall.
        if (!second)
            qFatal("%s", qPrintable(second.error()));
    }

    // "A5 E me [10:30|transferred]": token (prefix decides the service, number is tickno), type, direction.
    qint64 add(Database& db, const QString& entry) const {
        // Example: "A5 E me 10:30" gives prefix "A", number 5, service serviceA, type "E",
        // attended me and appTime "10:30".
        const QStringList p = entry.split(' ');
        WaitingTicket w;
        w.prefix = p.at(0).left(1);
        w.number = p.at(0).mid(1).toInt();
        // Any prefix other than "A" goes to serviceB.
        w.service = w.prefix == "A" ? serviceA : serviceB;
        w.type = p.at(1);
        const QString to = p.at(2);
        // A direction other than me, peer or lab, such as "none", stores 0: the ticket is directed
        // at no counter.
        w.attended = to == "me" ? me : to == "peer" ? peer : to == "lab" ? lab : 0;
        // An optional fourth field is either the word "transferred", which sets the status, or an
        // appointment time.
        if (p.size() > 3) {
            if (p.at(3) == "transferred")
                w.status = "Transferred";
            else
                w.appTime = p.at(3);
        }
        return addTicket(db, w);
    }

    // Zero until the constructor has added the rows.
    qint64 serviceA = 0, serviceB = 0, me = 0, peer = 0, lab = 0;
};

// A failing QVERIFY here returns only from this helper, so the calling test goes on after the
// failure has been recorded.
void actAs(Station& station, CallEngine& engine, const QString& counter) {
    // The outer check is for the query itself, the inner one for whether a counter of that name
    // exists.
    auto row = CounterRow::byName(*station.db(), counter);
    QVERIFY(row && row->has_value());
    (*row)->actAs(station, engine);
}

// Builds a bare waiting ticket with prefix "A"; the default day is the same day that at() uses, so
// a different day makes a ticket that today's selections must not see.
WaitingTicket ticketOf(qint64 service, int number, const QString& day = "2026-03-02") {
    WaitingTicket w;
    w.service = service;
    w.number = number;
    w.prefix = "A";
    w.day = day;
    return w;
}

// Every clock setting in these tests falls on 2026-03-02, and seconds are always zero, which is
// why attTime and finished are compared as "HH:mm:00".
QDateTime at(const QString& hhmm) {
    return QDateTime(QDate(2026, 3, 2), QTime::fromString(hhmm, "HH:mm"));
}

// A ticket can be called more than once (callThisTwiceAndKinds writes two rows), so this takes the
// newest row by callAuto; having no row at all is fatal.
Row callRowOf(Database& db, qint64 ticket) {
    auto row = db.first("select * from tblCall where tickAuto = ? order by callAuto desc", {ticket});
    if (!row || !row->has_value())
        qFatal("No call row for %lld", ticket);
    return **row;
}

} // namespace

// QtTest runs each private slot, and for a slot with a matching _data slot it runs it once per row
// of that table.
class TestCallEngine : public QObject {
    Q_OBJECT

private slots:
    void prioritySelection_data();
    void prioritySelection();
    void serviceOrderSelection_data();
    void serviceOrderSelection();
    void nextWithNothingWaitingKeepsLastTicket();
    void recallWritesNoNewRow();
    void cancelThenNext();
    void callThisTwiceAndKinds();
    void callThisOfAnotherDayIsIdle();
    void callRows_data();
    void callRows();
    void pendingAndLastServed();
    void streakStaysIn16Bits();
    void failedStatementLeavesStateUnchanged();
    void failedCallRowFallsBackToAttendedSelection();
    void callIsWholeOrNotAtAll_data();
    void callIsWholeOrNotAtAll();
    void statementsWalkTheirIndexes_data();
    void statementsWalkTheirIndexes();
};

// tickets use the Hall::add format, streak is the callsSinceReport value set before the first
// press, and streakAfter is its value after the last press.
void TestCallEngine::prioritySelection_data() {
    QTest::addColumn<QStringList>("tickets");
    QTest::addColumn<int>("streak");
    // Each press: "HH:mm TOKEN" (taken), "HH:mm -" (nothing taken, screen unchanged), "HH:mm idle".
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<int>("streakAfter");

    // A11 and A12 are emergencies directed here and are taken in tickno order before the walk-ins.
    // The streak goes from 0 to 2 only through A1 and A2, so emergencies do not count toward it.
    QTest::newRow("emergencies first in tickno order")
        << QStringList{"A12 E me", "A1 N none", "A2 N none", "A11 E me"} << 0
        << QStringList{"09:00 A11", "09:00 A12", "09:00 A1", "09:00 A2", "09:00 -"} << 2;
    // At 10:29 A3 is not yet due, so walk-in A1 goes first; at 10:30 the due appointment jumps
    // ahead of A2. The streak counts A1 and A2 only, giving 2.
    QTest::newRow("appointment due at 10:30") << QStringList{"A1 N none", "A2 N none", "A3 A me 10:30"} << 0
                                              << QStringList{"10:29 A1", "10:30 A3", "10:30 A2"} << 2;
    // After two walk-ins (streak 2) the report A4 goes first and resets the streak to 0. A3 then
    // brings it to 1, and A5 is taken only because no walk-in is left, ending at 0.
    QTest::newRow("two walk-ins then a report")
        << QStringList{"A1 N none", "A2 N none", "A3 N none", "A4 R me", "A5 R me"} << 0
        << QStringList{"09:00 A1", "09:00 A2", "09:00 A4", "09:00 A3", "09:00 A5", "09:00 -"} << 0;
    // A kept streak of 5 is already past the two walk-ins, so the report goes first; A1 and A2
    // then count 0 to 2.
    QTest::newRow("kept streak of 5 takes the report first") << QStringList{"A1 N none", "A2 N none", "A3 R me"} << 5
                                                             << QStringList{"09:00 A3", "09:00 A1", "09:00 A2"} << 2;
    // An appointment taken an hour early raises the streak from 0 to 1, unlike the due appointment
    // in the 10:30 row.
    QTest::newRow("only ticket: appointment due in an hour")
        << QStringList{"A1 A me 10:00"} << 0 << QStringList{"09:00 A1", "09:00 -"} << 1;
    QTest::newRow("only ticket: a report resets the streak")
        << QStringList{"A1 R me"} << 1 << QStringList{"09:00 A1"} << 0;
    // The transferred B7 is directed here but belongs to another service; it comes after the own
    // service's walk-ins and counts toward the streak, 0 to 3.
    QTest::newRow("transferred walk-in of another service waits for the Transfered list")
        << QStringList{"B7 N me transferred", "A1 N none", "A2 N none"} << 0
        << QStringList{"09:00 A1", "09:00 A2", "09:00 B7"} << 3;
    QTest::newRow("report when no walk-in waits")
        << QStringList{"A1 R me", "A2 R me"} << 0 << QStringList{"09:00 A1", "09:00 A2"} << 0;
    // A streak of 3 would ask for a report, but none waits, so the walk-ins are taken and the
    // streak goes on to 6.
    QTest::newRow("walk-in when no report waits") << QStringList{"A1 N none", "A2 N none", "A3 N none"} << 3
                                                  << QStringList{"09:00 A1", "09:00 A2", "09:00 A3"} << 6;
    // Untransferred tickets of service B directed to Room 1 are never taken by the terminal, in
    // contrast to the transferred B7 above.
    QTest::newRow("tickets of another service directed here: idle")
        << QStringList{"B1 N me", "B2 N me"} << 0 << QStringList{"09:00 idle", "09:00 idle"} << 0;
    // Even with the streak at 2, the report directed to Room 2 is not taken, and neither is its
    // emergency; after A2 the counter is idle with the streak at 3.
    QTest::newRow("emergency and report of another counter")
        << QStringList{"A1 E peer", "A2 N none", "A3 R peer"} << 2 << QStringList{"09:00 A2", "09:00 idle"} << 3;
    // The only other tickets are the noise added in the test body: one waiting yesterday and one
    // already called by Room 2.
    QTest::newRow("tickets of other days and called tickets are not seen")
        << QStringList{"A1 N none"} << 0 << QStringList{"09:00 A1", "09:00 -"} << 1;
}

void TestCallEngine::prioritySelection() {
    QFETCH(QStringList, tickets);
    QFETCH(int, streak);
    QFETCH(QStringList, presses);
    QFETCH(int, streakAfter);

    TestStation t;
    Hall hall(t);
    // Maps each token such as "A12" to its tblTicket key so that a taken token can be checked
    // against its row.
    QHash<QString, qint64> keys;
    for (const QString& entry : tickets)
        keys.insert(entry.section(' ', 0, 0), hall.add(t.db(), entry));
    // Noise that no selection may take: yesterday's waiting ticket and today's called one.
    addTicket(t.db(), ticketOf(hall.serviceA, 90, "2026-03-01"));
    // Marked called and attended by Room 2; the last check of the test proves no press took it
    // over.
    const qint64 called = addTicket(t.db(), ticketOf(hall.serviceA, 91));
    QVERIFY(t.db().exec("update tblTicket set call = '1', attended = ? where tickAuto = ?", {hall.peer, called}).ok());

    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    // Set directly in the station values rather than through settings, so each row starts from its
    // own streak.
    t.station().values().callsSinceReport = static_cast<qint16>(streak);

    // Nothing taken: getLast makes the counter's called ticket with the highest key current again.
    QString lastToken;
    // After a press that takes nothing, the expected token is that of the taken ticket with the
    // highest key, which need not be the one taken last: in the first row A11 is added after A12.
    qint64 highestKey = 0;
    for (const QString& press : presses) {
        const QString time = press.section(' ', 0, 0);
        const QString expected = press.section(' ', 1, 1);
        // The clock is set before each press, so appointment due times and the attTime written are
        // measured against that press's time.
        t.clock().set(at(time));
        // Comparing counts before and after proves that exactly one call row is written per taking
        // and none when nothing is taken.
        const qint64 callsBefore = countOf(t.db(), "select count(*) from tblCall");
        QVERIFY(engine.next());
        // No press, whether it takes a ticket or not, may show a prompt; the message shown is
        // printed if one appears.
        QVERIFY2(t.prompt().shown.isEmpty(), qPrintable(t.prompt().last()));
        // Both "-" and "idle" leave the token on screen and write no call row; only "idle" also
        // checks the idle status text.
        if (expected == "-" || expected == "idle") {
            QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), callsBefore);
            QCOMPARE(engine.tokenText(), lastToken);
            if (expected == "idle")
                QCOMPARE(engine.statusText(), CallEngine::idleText);
            continue;
        }
        QVERIFY2(engine.tokenText() == expected, qPrintable(press + " took " + engine.tokenText()));
        QCOMPARE(engine.statusText(), CallEngine::callingText);
        const qint64 key = keys.value(expected);
        // currentTicket holds the tblTicket key as text, not the token.
        QCOMPARE(engine.currentTicket(), QString::number(key));
        const Row row = ticketRow(t.db(), key);
        QCOMPARE(row.text(u"call"), QStringLiteral("1"));
        QCOMPARE(row.number(u"attended"), hall.me);
        // attTime is the clock time of this press with seconds added.
        QCOMPARE(row.text(u"attTime"), time + ":00");
        // A ticket is already marked "Finished" when it is taken.
        QCOMPARE(row.text(u"status"), QStringLiteral("Finished"));
        QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), callsBefore + 1);
        QCOMPARE(callRowOf(t.db(), key).text(u"tikno"), expected);
        if (key > highestKey) {
            highestKey = key;
            lastToken = expected;
        }
    }
    // The streak is checked only once, after all presses of the row.
    QCOMPARE(int(t.station().values().callsSinceReport), streakAfter);
    QCOMPARE(ticketRow(t.db(), called).number(u"attended"), hall.peer);
}

// service names the service whose tickets the console serves; it is written into counterServiceId,
// not taken from the counter's own service.
void TestCallEngine::serviceOrderSelection_data() {
    QTest::addColumn<QStringList>("tickets");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("presses");

    // By service order A1, A2, A3 and A4 come out in tickno order, including the emergency and the
    // report directed to Room 2, and then the counter is idle.
    QTest::newRow("type and direction play no part") << QStringList{"A2 N none", "A1 N none", "A3 E me", "A4 R peer"}
                                                     << "General" << QStringList{"A1", "A2", "A3", "A4", "idle"};
    QTest::newRow("transfer from another service is not taken")
        << QStringList{"B1 N me transferred", "A1 N none"} << "General" << QStringList{"A1", "idle"};
    // Room 1 serves Laboratory here: B1 is taken before B2 by tickno even though its appointment
    // is at 23:00, and A1 of the other service is never taken.
    QTest::newRow("chosen service") << QStringList{"B2 N none", "A1 N none", "B1 A me 23:00"} << "Laboratory"
                                    << QStringList{"B1", "B2", "idle"};
}

void TestCallEngine::serviceOrderSelection() {
    QFETCH(QStringList, tickets);
    QFETCH(QString, service);
    QFETCH(QStringList, presses);

    TestStation t;
    Hall hall(t);
    for (const QString& entry : tickets)
        hall.add(t.db(), entry);
    CallEngine engine(t.station(), CallEngine::Selection::ServiceOrder);
    actAs(t.station(), engine, "Room 1");
    // This lets Room 1, a counter of service A, serve Laboratory.
    t.station().values().counterServiceId = static_cast<qint32>(service == "General" ? hall.serviceA : hall.serviceB);
    // The console leaves the streak alone; the check after the loop expects this 1 unchanged.
    t.station().values().callsSinceReport = 1;

    for (const QString& expected : presses) {
        QVERIFY(engine.next());
        if (expected == "idle") {
            QCOMPARE(engine.statusText(), CallEngine::idleText);
            continue;
        }
        QCOMPARE(engine.tokenText(), expected);
        QCOMPARE(engine.statusText(), CallEngine::callingText);
        // The call row names this counter, whatever service it serves.
        const Row call = callRowOf(t.db(), engine.currentTicket().toLongLong());
        // Column 1 is the counter key (servAuto, as recallWritesNoNewRow queries it) and column 3
        // is its display name.
        QCOMPARE(call.number(1), hall.me);
        QCOMPARE(call.text(3), QStringLiteral("Counter 1"));
    }
    QCOMPARE(int(t.station().values().callsSinceReport), 1);
    QVERIFY(t.prompt().shown.isEmpty());
}

void TestCallEngine::nextWithNothingWaitingKeepsLastTicket() {
    TestStation t;
    Hall hall(t);
    const qint64 a1 = hall.add(t.db(), "A1 N none");
    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    t.clock().set(at("09:00"));
    QVERIFY(engine.next());
    QCOMPARE(engine.tokenText(), QStringLiteral("A1"));
    // finished stays empty when a ticket is taken and is written only by a later press.
    QVERIFY(ticketRow(t.db(), a1).value(u"finished").isNull());

    // Every call row gets status1 '1', so the recall below can be seen setting it back to '0'.
    QVERIFY(t.db().exec("update tblCall set status1 = '1'").ok());
    // With nothing waiting, each press stamps finished again with its own time (09:05, then 09:12)
    // and keeps A1 on screen as the last served ticket.
    for (const QString& time : {QStringLiteral("09:05"), QStringLiteral("09:12")}) {
        t.clock().set(at(time));
        QVERIFY(engine.next());
        QCOMPARE(engine.currentTicket(), QString::number(a1));
        QCOMPARE(engine.tokenText(), QStringLiteral("A1"));
        QCOMPARE(engine.lastServedText(), QStringLiteral("Last Served : A1"));
        QCOMPARE(ticketRow(t.db(), a1).text(u"finished"), time + ":00");
    }
    // The recall sets status1 of A1's existing row back to '0'.
    QVERIFY(engine.updateRc());
    QCOMPARE(callRowOf(t.db(), a1).text(u"status1"), QStringLiteral("0"));

    // A fresh station of the same counter finds the same ticket as its last one.
    CallEngine reopened(t.station(), CallEngine::Selection::Priority);
    // A new engine knows no last ticket and is idle until getLast reads the counter's newest
    // called ticket from the database.
    QCOMPARE(reopened.lastServedText(), QStringLiteral("Last Served : Not Available"));
    QCOMPARE(reopened.statusText(), CallEngine::idleText);
    QVERIFY(reopened.getLast());
    QCOMPARE(reopened.currentTicket(), QString::number(a1));
}

void TestCallEngine::recallWritesNoNewRow() {
    TestStation t;
    Hall hall(t);
    const qint64 a1 = hall.add(t.db(), "A1 N none");
    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    // With no current ticket a recall still succeeds but writes no row.
    QVERIFY(engine.updateRc()); // nothing current: nothing happens
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), 0);
    QVERIFY(engine.next());
    for (int i = 0; i < 3; ++i) {
        // Each round sets status1 to '1' and the recall resets it, while the row count stays at 1:
        // a recall never inserts a row.
        QVERIFY(t.db().exec("update tblCall set status1 = '1'").ok());
        QVERIFY(engine.updateRc());
        QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), 1);
        QCOMPARE(callRowOf(t.db(), a1).text(u"status1"), QStringLiteral("0"));
    }
    // Called again elsewhere and back here: recall puts this counter's newest call on the display.
    auto peerStation = t.otherStation();
    // A second station acting as Room 2 calls A1 first and Room 1 calls it again, so A1 now has
    // call rows of both counters.
    CallEngine peer(*peerStation, CallEngine::Selection::Priority);
    actAs(*peerStation, peer, "Room 2");
    QVERIFY(peer.callThis(static_cast<qint32>(a1)));
    QVERIFY(engine.callThis(static_cast<qint32>(a1)));
    QVERIFY(t.db().exec("update tblCall set status1 = '1'").ok());
    QVERIFY(engine.updateRc());
    // Only Room 1's newest row is set back to '0'; the second count proves that Room 2's row keeps
    // '1'.
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall where status1 = '0' and servAuto = ?", {hall.me}), 1);
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall where status1 = '0'"), 1);
}

void TestCallEngine::cancelThenNext() {
    TestStation t;
    Hall hall(t);
    const qint64 a1 = hall.add(t.db(), "A1 N none");
    const qint64 a2 = hall.add(t.db(), "A2 N none");
    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    // Cancelling with nothing current succeeds and changes no ticket.
    QVERIFY(engine.cancel()); // nothing current
    QCOMPARE(countOf(t.db(), "select count(*) from tblTicket where status = 'Cancelled'"), 0);

    t.clock().set(at("09:00"));
    QVERIFY(engine.next());
    // A cancelled ticket keeps call '1' and stays the current ticket, so it can still be recalled.
    QVERIFY(engine.cancel());
    Row row = ticketRow(t.db(), a1);
    QCOMPARE(row.text(u"status"), QStringLiteral("Cancelled"));
    QCOMPARE(row.text(u"call"), QStringLiteral("1"));
    QCOMPARE(engine.currentTicket(), QString::number(a1));
    QVERIFY(engine.updateRc());

    t.clock().set(at("09:04"));
    // The next press finishes the cancelled A1 at 09:04 without changing its status and takes A2.
    QVERIFY(engine.next());
    QCOMPARE(ticketRow(t.db(), a1).text(u"finished"), QStringLiteral("09:04:00"));
    QCOMPARE(ticketRow(t.db(), a1).text(u"status"), QStringLiteral("Cancelled"));
    QCOMPARE(engine.currentTicket(), QString::number(a2));
    // The Attended list leaves cancelled tickets out.
    QCOMPARE(countOf(t.db(),
                     "select count(*) from tblTicket where call = '1' and attended = ? and not status = 'Cancelled'",
                     {hall.me}),
             1);
}

void TestCallEngine::callThisTwiceAndKinds() {
    TestStation t;
    Hall hall(t);
    const qint64 a1 = hall.add(t.db(), "A1 N none");
    const qint64 b1 = hall.add(t.db(), "B1 R me");
    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    t.station().values().callsSinceReport = 4;

    t.clock().set(at("09:00"));
    // Calling the same ticket twice by hand writes two call rows, and attTime follows the later
    // call at 09:07.
    QVERIFY(engine.callThis(static_cast<qint32>(a1)));
    t.clock().set(at("09:07"));
    QVERIFY(engine.callThis(static_cast<qint32>(a1), "Counter 1"));
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall where tickAuto = ?", {a1}), 2);
    QCOMPARE(ticketRow(t.db(), a1).text(u"attTime"), QStringLiteral("09:07:00"));
    // A kind other than "Report", such as "Counter 1", leaves drName empty.
    QCOMPARE(callRowOf(t.db(), a1).text(u"drName"), QString());

    // Cancelled tickets are called again by hand: status back to "Finished".
    QVERIFY(engine.cancel());
    // Calling a cancelled ticket by hand sets its status back to "Finished".
    QVERIFY(engine.callThis(static_cast<qint32>(a1)));
    QCOMPARE(ticketRow(t.db(), a1).text(u"status"), QStringLiteral("Finished"));

    // A ticket of service B can be called by hand from Room 1. On the terminal the "Report" kind
    // writes reportDrName into drName.
    QVERIFY(engine.callThis(static_cast<qint32>(b1), "Report"));
    QCOMPARE(callRowOf(t.db(), b1).text(u"drName"), CallEngine::reportDrName);
    QCOMPARE(engine.tokenText(), QStringLiteral("B1"));
    QCOMPARE(engine.statusText(), CallEngine::callingText);
    // Calls by hand leave the streak alone.
    QCOMPARE(int(t.station().values().callsSinceReport), 4);

    // The console records every call with its own row, whatever the kind.
    TestStation c;
    Hall hall2(c);
    // A second station with its own hall, so the console's rows do not mix with the terminal's.
    const qint64 r = hall2.add(c.db(), "A1 R me");
    CallEngine console(c.station(), CallEngine::Selection::ServiceOrder);
    actAs(c.station(), console, "Room 1");
    // The same "Report" kind on the console leaves drName empty.
    QVERIFY(console.callThis(static_cast<qint32>(r), "Report"));
    QCOMPARE(callRowOf(c.db(), r).text(u"drName"), QString());
}

void TestCallEngine::callThisOfAnotherDayIsIdle() {
    TestStation t;
    Hall hall(t);
    // A waiting ticket of the day before the clock's day.
    const qint64 yesterday = addTicket(t.db(), ticketOf(hall.serviceA, 4, "2026-03-01"));
    hall.add(t.db(), "A1 N none");
    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    QVERIFY(engine.next());
    QCOMPARE(engine.statusText(), CallEngine::callingText);
    // A call by hand of another day's ticket succeeds, but only turns the status idle; the token
    // of A1 stays on screen.
    QVERIFY(engine.callThis(static_cast<qint32>(yesterday)));
    QCOMPARE(engine.statusText(), CallEngine::idleText);
    QCOMPARE(engine.tokenText(), QStringLiteral("A1"));
    // A key with no ticket also succeeds without writing anything.
    QVERIFY(engine.callThis(999999));
    // Neither call touched a row: the old ticket is still uncalled, and the only call row is the
    // one from next.
    QCOMPARE(ticketRow(t.db(), yesterday).text(u"call"), QStringLiteral("0"));
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), 1);
}

void TestCallEngine::callRows_data() {
    QTest::addColumn<bool>("console");
    QTest::addColumn<QString>("stored");   // the show-both setting as stored; empty: never written
    QTest::addColumn<bool>("optionState"); // the check box's state, the default of the setting
    // drName is the expected column 7 of the call row; countNameA and displayNameA are the
    // expected columns 8 and 9, with a null QVariant meaning SQL null.
    QTest::addColumn<QString>("drName");
    QTest::addColumn<QVariant>("countNameA");
    QTest::addColumn<QVariant>("displayNameA");

    const QVariant none;
    // A stored "1" wins over a clear check box, so the terminal writes its counter name into
    // drName.
    QTest::newRow("terminal, show both on") << false << "1" << false << "Room 1" << none << none;
    // A stored "0" wins over a ticked check box, so drName stays empty.
    QTest::newRow("terminal, show both off") << false << "0" << true << "" << none << none;
    QTest::newRow("terminal, unset, option ticked") << false << "" << true << "Room 1" << none << none;
    QTest::newRow("terminal, unset, option clear") << false << "" << false << "" << none << none;
    // The console always leaves drName empty; with show both on it copies both of Room 1's names
    // from tblCounter.
    QTest::newRow("console, show both on")
        << true << "1" << false << "" << QVariant("Ghurfa 1") << QVariant("Shubbak 1");
    // With show both off the console still writes displayNameA, but countNameA is null.
    QTest::newRow("console, show both off") << true << "0" << false << "" << none << QVariant("Shubbak 1");
}

void TestCallEngine::callRows() {
    QFETCH(bool, console);
    QFETCH(QString, stored);
    QFETCH(bool, optionState);
    QFETCH(QString, drName);
    QFETCH(QVariant, countNameA);
    QFETCH(QVariant, displayNameA);

    TestStation t;
    Hall hall(t);
    const qint64 a1 = hall.add(t.db(), "A1 N none");
    // When nothing is saved, only setShowBothDefault decides.
    if (!stored.isEmpty())
        t.station().settings().save(keys::ShowBoth, stored);
    CallEngine engine(t.station(), console ? CallEngine::Selection::ServiceOrder : CallEngine::Selection::Priority);
    engine.setShowBothDefault(optionState);
    actAs(t.station(), engine, "Room 1");
    // Only the terminal puts its counter name into the station values.
    QCOMPARE(t.station().values().counterName, console ? QString() : QStringLiteral("Room 1"));
    QVERIFY(engine.next());

    auto rows = t.db().select("select * from tblCall");
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), 1);
    const Row& r = rows->constFirst();
    // The call row has ten columns: callAuto, counter key, token, counter display name, status1,
    // ticket key, day, drName, countNameA and displayNameA.
    QCOMPARE(r.count(), 10);
    QVERIFY(r.number(0) > 0);
    QCOMPARE(r.number(1), hall.me);
    QCOMPARE(r.text(2), QStringLiteral("A1"));
    QCOMPARE(r.text(3), QStringLiteral("Counter 1"));
    QCOMPARE(r.text(4), QStringLiteral("0"));
    QCOMPARE(r.number(5), a1);
    QCOMPARE(r.text(6), QStringLiteral("2026-03-02"));
    QCOMPARE(r.text(7), drName);
    // Null and text are checked apart, so an empty string cannot pass for null.
    QCOMPARE(r.isNull(8), countNameA.isNull());
    QCOMPARE(r.text(8), countNameA.toString());
    QCOMPARE(r.isNull(9), displayNameA.isNull());
    QCOMPARE(r.text(9), displayNameA.toString());
}

void TestCallEngine::pendingAndLastServed() {
    TestStation t;
    Hall hall(t);
    hall.add(t.db(), "A1 N none");
    hall.add(t.db(), "A2 R me"); // own service and directed here: counted twice on the terminal
    hall.add(t.db(), "B1 N me");
    hall.add(t.db(), "B2 N none");
    hall.add(t.db(), "A3 N peer");

    CallEngine terminal(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), terminal, "Room 1");
    QVERIFY(terminal.getPending());
    // Three waiting tickets of service A (A1, A2, A3, including one directed to Room 2) plus two
    // directed here (A2, B1) make 5; B2 counts for neither.
    QCOMPARE(terminal.pendingCount(), 3 + 2);
    QCOMPARE(terminal.pendingText(), QStringLiteral("Total Pending : 5"));
    QVERIFY(terminal.getLast());
    // With no ticket ever called by Room 1, getLast succeeds but leaves no current ticket.
    QCOMPARE(terminal.lastServedText(), QStringLiteral("Last Served : Not Available"));
    QVERIFY(terminal.currentTicket().isEmpty());

    auto other = t.otherStation();
    CallEngine console(*other, CallEngine::Selection::ServiceOrder);
    actAs(*other, console, "Room 1");
    QVERIFY(console.getPending());
    // The console on another station counts only service A's three waiting tickets.
    QCOMPARE(console.pendingCount(), 3);

    // Taking refreshes the count; getLast then names the counter's newest ticket.
    QVERIFY(terminal.next());
    QCOMPARE(terminal.tokenText(), QStringLiteral("A1"));
    // Taking A1 removes it from the waiting count; the two directed tickets stay, giving 4.
    QCOMPARE(terminal.pendingCount(), 2 + 2);
    // The console of the same counter on another station finds A1, so the last served ticket is
    // read per counter from the database, not kept per engine.
    QVERIFY(console.getLast());
    QCOMPARE(console.lastServedText(), QStringLiteral("Last Served : A1"));
    QCOMPARE(console.tokenText(), QStringLiteral("A1"));
}

void TestCallEngine::streakStaysIn16Bits() {
    TestStation t;
    Hall hall(t);
    hall.add(t.db(), "A1 N none");
    hall.add(t.db(), "A2 N none");
    hall.add(t.db(), "A3 N none");
    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");

    Settings& settings = t.station().settings();
    // Each pair is a stored text and the value loaded from it: 40000 is capped at 32767, while a
    // negative or non-numeric text gives 0.
    const QList<QPair<QString, int>> stored = {{"40000", 32767}, {"-5", 0}, {"many", 0}, {"32767", 32767}};
    for (const auto& [text, value] : stored) {
        settings.save(keys::CallsSinceReport, text);
        QCOMPARE(int(CallEngine::loadCallsSinceReport(t.station())), value);
        QCOMPARE(int(t.station().values().callsSinceReport), value);
    }
    // At the top the count stays there: the counter keeps looking for a report first.
    QVERIFY(engine.next());
    // Two walk-ins are taken with the streak at the 16-bit top and no report waiting, and the
    // streak stays at 32767 instead of going past the qint16 limit.
    QVERIFY(engine.next());
    QCOMPARE(int(t.station().values().callsSinceReport), 32767);
    hall.add(t.db(), "A9 R me");
    // A9 is added after A3, yet it is taken first because the streak asks for a report, which
    // resets the count to 0.
    QVERIFY(engine.next());
    QCOMPARE(engine.tokenText(), QStringLiteral("A9"));
    QCOMPARE(int(t.station().values().callsSinceReport), 0);
    // Saving writes the reset count back to the setting as "0".
    CallEngine::saveCallsSinceReport(t.station());
    QCOMPARE(settings.get(keys::CallsSinceReport), QStringLiteral("0"));
}

void TestCallEngine::failedStatementLeavesStateUnchanged() {
    TestStation t;
    Hall hall(t);
    hall.add(t.db(), "A1 N none");
    hall.add(t.db(), "A2 N none");
    hall.add(t.db(), "A3 N none");
    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    QVERIFY(engine.next());
    QVERIFY(engine.getPending());
    const QString current = engine.currentTicket();
    const qint64 pending = engine.pendingCount();
    // The state after one successful Next, which every failing operation below must leave as it
    // is.
    QCOMPARE(int(t.station().values().callsSinceReport), 1);

    // Renaming the table makes every statement on tblTicket fail without touching the rows.
    QVERIFY(t.db().exec("alter table tblTicket rename to tblTicketAway").ok());
    // Each entry is one public operation that reads or writes tickets; all seven are run against
    // the missing table.
    const QList<std::function<Status()>> operations = {
        [&] { return engine.next(); },      [&] { return engine.callNext(); },  [&] { return engine.callThis(1); },
        [&] { return engine.cancel(); },    [&] { return engine.setFinish(); }, [&] { return engine.getLast(); },
        [&] { return engine.getPending(); }};
    for (const auto& op : operations) {
        t.prompt().clear();
        const Status status = op();
        QVERIFY(!status);
        // The engine tells its caller and shows nothing itself.
        QVERIFY(t.prompt().shown.isEmpty());
        // Each failure reports to the caller through the Status with this phrase in its message.
        QVERIFY2(status.error().contains("could not be completed: "), qPrintable(status.error()));
        QCOMPARE(engine.currentTicket(), current);
        QCOMPARE(engine.tokenText(), QStringLiteral("A1"));
        QCOMPARE(engine.statusText(), CallEngine::callingText);
        QCOMPARE(engine.pendingCount(), pending);
        QCOMPARE(int(t.station().values().callsSinceReport), 1);
    }
    QVERIFY(t.db().exec("alter table tblTicketAway rename to tblTicket").ok());
    // tblTicket is back, and now only tblCall is missing, which makes the recall fail with its own
    // message.
    QVERIFY(t.db().exec("alter table tblCall rename to tblCallAway").ok());
    t.prompt().clear();
    const Status recall = engine.updateRc();
    QVERIFY(!recall);
    QVERIFY2(recall.error().startsWith("Recall could not be completed: "), qPrintable(recall.error()));
    QVERIFY(t.prompt().shown.isEmpty());
    QVERIFY(t.db().exec("alter table tblCallAway rename to tblCall").ok());

    // A failing Next part-way (after finishing, before a take) leaves the current ticket as it was.
    t.prompt().clear();
    // With both tables restored, the next press succeeds and moves on from A1 to A2.
    QVERIFY(engine.next());
    QCOMPARE(engine.tokenText(), QStringLiteral("A2"));
    QVERIFY(t.prompt().shown.isEmpty());
}

void TestCallEngine::failedCallRowFallsBackToAttendedSelection() {
    TestStation t;
    Hall hall(t);
    const qint64 a1 = hall.add(t.db(), "A1 N none");
    const qint64 a2 = hall.add(t.db(), "A2 N none");
    const qint64 a3 = hall.add(t.db(), "A3 N none");
    CallEngine engine(t.station(), CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    QVERIFY(engine.next());
    // The key of the only call row, which the rewrite below must keep.
    const qint64 firstCall = callRowOf(t.db(), a1).number(0);

    // Refuse every new call row.
    const bool sqlite = backendUnderTest() == Backend::Sqlite;
    if (sqlite) {
        QVERIFY(t.db()
                    .exec("create trigger noCalls before insert on tblCall begin select raise(abort, 'refused'); end")
                    .ok());
    } else {
        QVERIFY(t.db()
                    .exec("create function refuse_call() returns trigger language plpgsql as "
                          "$$ begin raise exception 'refused'; end $$")
                    .ok());
        QVERIFY(t.db()
                    .exec("create trigger noCalls before insert on tblCall for each row execute function refuse_call()")
                    .ok());
    }

    // Naming A1's key as the attended selection lets the next call reuse A1's call row when no new
    // row can be inserted.
    engine.setAttendedSelection(QString::number(a1));
    QVERIFY(engine.next());
    QCOMPARE(engine.tokenText(), QStringLiteral("A2"));
    QVERIFY(t.prompt().shown.isEmpty());
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), 1);
    const Row rewritten = callRowOf(t.db(), a2);
    // A2 now has A1's old row: the same callAuto, token A2 and status1 '0', and there is still one
    // row in all.
    QCOMPARE(rewritten.number(0), firstCall);
    QCOMPARE(rewritten.text(2), QStringLiteral("A2"));
    QCOMPARE(rewritten.text(4), QStringLiteral("0"));

    // No row to rewrite: the call is not made at all (a ticket served that the display never shows would be
    // lost), and the operator is told why; A2 stays the current ticket.
    engine.setAttendedSelection(QString());
    const Status refused = engine.next();
    QVERIFY(!refused);
    QVERIFY2(refused.error().startsWith("The call of A3 could not be recorded for the display: "),
             qPrintable(refused.error()));
    QCOMPARE(engine.tokenText(), QStringLiteral("A2"));
    QCOMPARE(ticketRow(t.db(), a3).text(u"call"), QStringLiteral("0"));
    QVERIFY(ticketRow(t.db(), a3).text(u"status").isEmpty());
    QVERIFY(t.prompt().shown.isEmpty());
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), 1);
}

void TestCallEngine::callIsWholeOrNotAtAll_data() {
    QTest::addColumn<bool>("console");
    QTest::addColumn<bool>("byHand");
    QTest::newRow("terminal Next") << false << false;
    QTest::newRow("console Next") << true << false;
    QTest::newRow("terminal callThis") << false << true;
    QTest::newRow("console callThis") << true << true;
}

// The fault falls between the two steps of a call: the ticket row is already marked called inside the
// transaction when its call row cannot be written. Afterwards there is either neither or both.
void TestCallEngine::callIsWholeOrNotAtAll() {
    QFETCH(bool, console);
    QFETCH(bool, byHand);
    TestStation t;
    Hall hall(t);
    const qint64 a1 = hall.add(t.db(), "A1 N none");
    const qint64 a2 = hall.add(t.db(), "A2 N me");
    CallEngine engine(t.station(), console ? CallEngine::Selection::ServiceOrder : CallEngine::Selection::Priority);
    actAs(t.station(), engine, "Room 1");
    // The same check runs for Next and for a call by hand; by hand it names A1, and by Next A1 is
    // taken first by either selection.
    const auto act = [&]() { return byHand ? engine.callThis(static_cast<qint32>(a1)) : engine.next(); };

    // With tblCall missing, the ticket update succeeds but the call row insert fails, inside the
    // same transaction.
    QVERIFY(t.db().exec("alter table tblCall rename to tblCallAway").ok());
    const Status failed = act();
    QVERIFY(!failed);
    QVERIFY2(failed.error().contains("A1"), qPrintable(failed.error()));
    QVERIFY(t.db().exec("alter table tblCallAway rename to tblCall").ok());
    // Neither: the ticket waits as before, nothing for the display, the screen shows no call.
    const Row waiting = ticketRow(t.db(), a1);
    QCOMPARE(waiting.text(u"call"), QStringLiteral("0"));
    QCOMPARE(waiting.number(u"attended"), qint64(0));
    QVERIFY(waiting.text(u"status").isEmpty());
    QVERIFY(waiting.value(u"attTime").isNull());
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), 0);
    QVERIFY(engine.currentTicket().isEmpty());
    QCOMPARE(engine.statusText(), CallEngine::idleText);
    // The failed Next did not count toward the streak.
    QCOMPARE(int(t.station().values().callsSinceReport), 0);

    // Both: the same act once the call row can be written.
    QVERIFY(act());
    QCOMPARE(engine.tokenText(), QStringLiteral("A1"));
    QCOMPARE(ticketRow(t.db(), a1).text(u"call"), QStringLiteral("1"));
    QCOMPARE(callRowOf(t.db(), a1).text(u"tikno"), QStringLiteral("A1"));
    QCOMPARE(countOf(t.db(), "select count(*) from tblCall"), 1);
    // A2 stays waiting, so one act takes exactly one ticket.
    QCOMPARE(ticketRow(t.db(), a2).text(u"call"), QStringLiteral("0"));
}

void TestCallEngine::statementsWalkTheirIndexes_data() {
    QTest::addColumn<QString>("statement");
    // The indexes the statement may walk, and whether its order must come from the index itself (no sort step:
    // the first waiting ticket is the first entry, however many are called) or its count from the index alone.
    QTest::addColumn<QStringList>("indexes");
    QTest::addColumn<bool>("ordered");
    QTest::addColumn<bool>("covered");
    // The indexes that the statements taking or counting tickets directed at a counter may walk,
    // and those that the waiting statement may walk.
    const QStringList directed{"ixTicketDirectedNumber", "ixTicketWaitingCounter"};
    const QStringList waiting{"ixTicketWaitingCounter", "ixTicketWaitingService"};
    // Walk-in and service order must take their order from the waiting-number index, so the first
    // waiting ticket is read without a sort.
    QTest::newRow("walk-in") << "walk-in" << QStringList{"ixTicketWaitingNumber"} << true << false;
    QTest::newRow("service order") << "service order" << QStringList{"ixTicketWaitingNumber"} << true << false;
    QTest::newRow("emergency") << "emergency" << directed << false << false;
    QTest::newRow("appointment") << "appointment" << directed << false << false;
    QTest::newRow("emergency or appointment") << "emergency or appointment" << directed << false << false;
    QTest::newRow("report") << "report" << directed << false << false;
    QTest::newRow("waiting") << "waiting" << waiting << false << false;
    // The pending counts must be answerable from an index alone; the terminal's count may also use
    // the index of directed tickets.
    QTest::newRow("pending, console") << "pending, console" << QStringList{"ixTicketWaitingNumber"} << false << true;
    QTest::newRow("pending, terminal") << "pending, terminal"
                                       << QStringList{"ixTicketWaitingNumber", "ixTicketDirectedNumber"} << false
                                       << true;
}

// A day of a few thousand tickets, nine in ten already called: each statement of Next reads today's waiting
// tickets through an index made for it, never the called ones of the day.
void TestCallEngine::statementsWalkTheirIndexes() {
    QFETCH(QString, statement);
    QFETCH(QStringList, indexes);
    QFETCH(bool, ordered);
    QFETCH(bool, covered);
    TestStation t;
    Hall hall(t);
    Database& db = t.db();
    // The plan text and the column holding it differ between the two backends.
    const bool sqlite = db.backend() == Backend::Sqlite;
    // 4000 tickets of today over both services, every tenth waiting; the called ones served by two counters.
    QVERIFY(db.exec(
        "insert into tblTicket (servAuto, tickno, tickDate, tickTime, call, no_abr, attended, ttype, appTime) "
        "select case when n % 2 = 0 then cast(? as integer) else cast(? as integer) end, n, ?, '09:00:00', "
        "case when n % 10 = 0 then '0' else '1' end, 'T' || n, case when n % 10 = 0 then 0 when n % 3 = 0 then "
        "cast(? as integer) else cast(? as integer) end, "
        "'N', '09:00' "
        "from (with recursive seq(n) as (select 1 union all select n + 1 from seq where n < 4000) select n from seq) s",
        {hall.serviceA, hall.serviceB, "2026-03-02", hall.me, hall.peer}));
    // In the rows just inserted, n = 30 is a waiting ticket of service A attended 0, and n = 9 a
    // called ticket of service B attended by Room 1. Refreshing the statistics lets the planner
    // see this skew: 400 waiting out of 4000.
    QVERIFY(db.exec(sqlite ? "analyze" : "vacuum analyze tblTicket"));

    // Builds every named statement for this day, Room 1, service A and the time 09:00, each with
    // its SQL text and parameters.
    const auto all =
        CallEngine::statements(db.dialect(), "2026-03-02", qint32(hall.me), qint32(hall.serviceA), "09:00");
    auto found = std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.name == statement; });
    QVERIFY(found != all.end());
    // SQLite's explain query plan gives the step text in column 3; PostgreSQL's explain gives one
    // plan line per row in column 0.
    auto rows = db.select((sqlite ? "explain query plan " : "explain ") + found->sql, found->params);
    QVERIFY2(rows, qPrintable(rows.error()));
    QStringList lines;
    for (const Row& r : *rows)
        lines << r.text(sqlite ? 3 : 0);
    const QString plan = lines.join('\n');

    // Only plan lines about tblTicket are checked; lines for other tables may scan.
    for (const QString& line : lines) {
        if (!line.contains("tblTicket", Qt::CaseInsensitive))
            continue;
        if (sqlite) {
            // SEARCH: a range of an index; SCAN: the whole table or a whole index.
            QVERIFY2(line.startsWith("SEARCH"), qPrintable(plan));
        } else {
            QVERIFY2(!line.contains("Seq Scan"), qPrintable(plan));
        }
    }
    // At least one of the listed indexes must appear in the plan.
    const bool usesOne = std::any_of(indexes.begin(), indexes.end(),
                                     [&](const QString& index) { return plan.contains(index, Qt::CaseInsensitive); });
    QVERIFY2(usesOne, qPrintable(plan));
    // An ordered statement must not need a sort step, shown as a temporary B-tree in SQLite or a
    // Sort node in PostgreSQL.
    if (ordered)
        QVERIFY2(!plan.contains(sqlite ? "TEMP B-TREE" : "Sort"), qPrintable(plan));
    // The server reads an index alone only for pages its visibility map marks; the embedded engine says so.
    if (covered && sqlite)
        QVERIFY2(plan.contains("COVERING INDEX"), qPrintable(plan));
}

PARLOWEN_TEST_MAIN(TestCallEngine)
#include "tst_callengine.moc"
