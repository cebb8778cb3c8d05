#include "common/testsupport.h"
#include "common/waitingtickets.h"

#include <QProcess>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// A counter station dies in the middle of a call: after the ticket is marked called, while its call row for the
// display is being written. Afterwards the ticket waits as before and there is no call row; another press takes
// it whole.
class TestCallFault : public QObject {
    Q_OBJECT

private slots:
    void stationKilledBetweenTicketAndCallRow();
};

namespace {

// Makes writing a call row take as long as the test needs to kill the writer in the middle of it.
void slowCallRows(Database& db) {
    Status made;
    if (db.backend() == Backend::Postgres) {
        made = Status::of(db.exec(QStringLiteral("create function slow_call() returns trigger language plpgsql as "
                                                 "$$ begin perform pg_sleep(120); return NEW; end $$")));
        if (made)
            made = Status::of(db.exec(QStringLiteral("create trigger slowCall before insert on tblCall for each row "
                                                     "execute function slow_call()")));
    } else {
        // The embedded database has no sleep: a trigger counting a cross join of a helper table works for minutes.
        made = Status::of(db.exec(QStringLiteral("create table slowRows (x integer)")));
        for (int i = 0; made && i < 10; ++i)
            made = Status::of(db.exec(QStringLiteral("insert into slowRows (x) values (?)"), {i}));
        for (int i = 0; made && i < 3; ++i)
            made = Status::of(db.exec(QStringLiteral("insert into slowRows (x) select x from slowRows")));
        if (made)
            made = Status::of(db.exec(QStringLiteral(
                "create trigger slowCall before insert on tblCall begin select count(*) from slowRows a, slowRows b, "
                "slowRows c, slowRows d, slowRows e, slowRows f; end")));
    }
    if (!made)
        qFatal("%s", qPrintable(made.error()));
}

void fastCallRows(Database& db) {
    if (!db.exec(QStringLiteral("drop trigger slowCall") +
                 (db.backend() == Backend::Postgres ? QStringLiteral(" on tblCall") : QString())))
        qFatal("cannot drop the trigger");
}

// The writer is inside the call: on the server its insert of the call row is sleeping; in the embedded database
// it holds the write lock (taken when the call's transaction began, and kept until it ends).
bool insideTheCall(Database& probe) {
    if (probe.backend() == Backend::Postgres) {
        auto row = probe.first(QStringLiteral("select count(*) from pg_stat_activity where wait_event = 'PgSleep' "
                                              "and datname = current_database()"));
        return row && row->has_value() && (**row).number(0) > 0;
    }
    auto begun = probe.exec(probe.dialect().beginTransaction());
    if (begun) {
        (void)probe.exec(QStringLiteral("rollback"));
        return false;
    }
    return begun.errorKind() == ErrorKind::Timeout;
}

} // namespace

void TestCallFault::stationKilledBetweenTicketAndCallRow() {
    TestStation t;
    Database& db = t.db();
    const qint64 service =
        addService(db, addDept(db, QStringLiteral("Clinic")), QStringLiteral("General"), QStringLiteral("A"));
    addCounter(db, service, QStringLiteral("Room 1"), QStringLiteral("Counter 1"));
    WaitingTicket w;
    w.service = service;
    w.prefix = QStringLiteral("A");
    const qint64 a1 = addTicket(db, w);
    slowCallRows(db);

    DatabaseLimits noWait;
    noWait.lockWaitMs = 0;
    auto probeOpen = Database::open(t.station().connection(), noWait);
    QVERIFY(probeOpen);
    const QStringList args = {QStringLiteral("--home"),     t.home(),
                              QStringLiteral("--settings"), t.settingsDir(),
                              QStringLiteral("--now"),      QStringLiteral("2026-03-02 09:15"),
                              QStringLiteral("next"),       QStringLiteral("--counter"),
                              QStringLiteral("Room 1")};
    QProcess station;
    station.start(ctlPath(), args);
    QVERIFY(station.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(insideTheCall(**probeOpen), 30000);
    station.kill();
    QVERIFY(station.waitForFinished());
    if (db.backend() == Backend::Postgres) {
        // The server ends the dead station's session (it would on its own once it noticed the lost client).
        QVERIFY(db.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                       "where wait_event = 'PgSleep' and datname = current_database()")));
        QTRY_VERIFY(!insideTheCall(**probeOpen));
    }
    probeOpen->reset();

    // Neither: the ticket waits as before, and the display has nothing.
    fastCallRows(db);
    QCOMPARE(ticketRow(db, a1).text(u"call"), QStringLiteral("0"));
    QCOMPARE(ticketRow(db, a1).number(u"attended"), qint64(0));
    QVERIFY(ticketRow(db, a1).text(u"status").isEmpty());
    QCOMPARE(countOf(db, QStringLiteral("select count(*) from tblCall")), 0);

    // Both: the next press takes it whole.
    const CtlRun again = runCtl(args);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QCOMPARE(ticketRow(db, a1).text(u"call"), QStringLiteral("1"));
    QCOMPARE(countOf(db, QStringLiteral("select count(*) from tblCall where tickAuto = ?"), {a1}), 1);
}

PARLOWEN_TEST_MAIN(TestCallFault)
#include "tst_callfault.moc"
