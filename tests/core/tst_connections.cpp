#include "common/testsupport.h"

#include "core/schema.h"

#include <QSqlDriver>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

using namespace parlowen;
using namespace parlowen::test;

// Who holds a connection and for how long it may wait; transactions; the schema's versions.
class TestConnections : public QObject {
    Q_OBJECT

private slots:
    void transactionKeepsAllOrNothing();
    void savepointUndoesOnlyItsPart();
    void conflictRunsTheWholeTransactionAgain();
    void busyWaitIsCapped();
    void longStatementIsCut();
    void commandGivesUpOnAHeldLock();
    void hungServerIsGivenUp();
    void sharedConnectionKeptWhileUsable();
    void replacedConnectionStaysValidForHolders();
    void ownConnectionIsSeparate();
    void noConnectionIsOneFailure();
    void upgradeFromVersionOne();
    void callNotificationOnServer();
    void refusals_data();
    void refusals();
};

namespace {

qint64 count(Database& db, const QString& sql) {
    auto row = db.first(sql);
    if (!row || !row->has_value())
        qFatal("count failed: %s", qPrintable(row.error()));
    return (**row).number(0);
}

DatabaseLimits shortWaits() {
    DatabaseLimits limits;
    limits.lockWaitMs = 300;
    limits.statementMs = 300;
    return limits;
}

} // namespace

void TestConnections::transactionKeepsAllOrNothing() {
    TestStation t;
    Database& db = t.db();
    Status failed = db.transaction([&]() -> Status {
        addDept(db, QStringLiteral("Kept?"));
        return Status::failure(QStringLiteral("stop"));
    });
    QVERIFY(!failed);
    QCOMPARE(failed.error(), QStringLiteral("stop"));
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(db, QStringLiteral("select count(*) from tblDept")), 0);

    // A failing statement ends the transaction the same way, whatever ran before it.
    failed = db.transaction([&]() -> Status {
        addDept(db, QStringLiteral("Lost"));
        return Status::of(db.exec(QStringLiteral("insert into tblNowhere values (1)")));
    });
    QVERIFY(!failed);
    QCOMPARE(count(db, QStringLiteral("select count(*) from tblDept")), 0);

    Status done = db.transaction([&]() -> Status {
        addDept(db, QStringLiteral("One"));
        addDept(db, QStringLiteral("Two"));
        return {};
    });
    QVERIFY2(done, qPrintable(done.error()));
    QCOMPARE(count(db, QStringLiteral("select count(*) from tblDept")), 2);
    // Another station sees the committed rows.
    auto other = t.otherStation();
    QCOMPARE(count(*other->db(), QStringLiteral("select count(*) from tblDept")), 2);
}

void TestConnections::savepointUndoesOnlyItsPart() {
    TestStation t;
    Database& db = t.db();
    Status inner;
    Status outer = db.transaction([&]() -> Status {
        addDept(db, QStringLiteral("Outer"));
        inner = db.transaction([&]() -> Status {
            addDept(db, QStringLiteral("Inner"));
            // A refused statement: on the server the transaction would be unusable without the savepoint.
            return Status::of(db.exec(QStringLiteral("insert into tblNowhere values (1)")));
        });
        // The outer transaction goes on after the inner part failed.
        return Status::of(db.exec(QStringLiteral("update tblDept set active = 0")));
    });
    QVERIFY(!inner);
    QVERIFY2(outer, qPrintable(outer.error()));
    auto names = db.texts(QStringLiteral("select deptName from tblDept"));
    QVERIFY(names);
    QCOMPARE(*names, QStringList{QStringLiteral("Outer")});
}

void TestConnections::conflictRunsTheWholeTransactionAgain() {
    TestStation t;
    Database& db = t.db();
    int runs = 0;
    Status done = db.transaction([&]() -> Status {
        ++runs;
        addDept(db, QStringLiteral("Run %1").arg(runs));
        if (runs == 1)
            return Status::failure(QStringLiteral("lost against another station"), ErrorKind::Conflict);
        return {};
    });
    QVERIFY2(done, qPrintable(done.error()));
    QCOMPARE(runs, 2);
    // Only the second run's work is kept.
    auto names = db.texts(QStringLiteral("select deptName from tblDept"));
    QCOMPARE(*names, QStringList{QStringLiteral("Run 2")});

    // Other failures are not run again.
    runs = 0;
    done = db.transaction([&]() -> Status {
        ++runs;
        return Status::failure(QStringLiteral("refused"));
    });
    QVERIFY(!done);
    QCOMPARE(runs, 1);
}

void TestConnections::busyWaitIsCapped() {
    TestStation t;
    const qint64 dept = addDept(t.db(), QStringLiteral("Held"));
    auto holderOpen = Database::open(t.station().connection());
    QVERIFY2(holderOpen, qPrintable(holderOpen.error()));
    Database& holder = **holderOpen;
    auto victimOpen = Database::open(t.station().connection(), shortWaits());
    QVERIFY2(victimOpen, qPrintable(victimOpen.error()));
    Database& victim = **victimOpen;

    // Another station holds the row (the embedded file) inside its transaction and does not finish.
    QVERIFY(holder.exec(holder.dialect().beginTransaction()));
    QVERIFY(holder.exec(QStringLiteral("update tblDept set deptName = 'Mine' where deptAuto = ?"), {dept}));

    auto blocked = victim.exec(QStringLiteral("update tblDept set deptName = 'Yours' where deptAuto = ?"), {dept});
    QVERIFY(!blocked);
    QCOMPARE(blocked.errorKind(), ErrorKind::Timeout);
    QVERIFY2(blocked.error().startsWith(QStringLiteral("The database stayed busy for 0.3 seconds")),
             qPrintable(blocked.error()));
    // A whole transaction gives up the same way, and leaves the connection usable.
    Status tx = victim.transaction([&]() -> Status {
        return Status::of(victim.exec(QStringLiteral("update tblDept set active = 0 where deptAuto = ?"), {dept}));
    });
    QVERIFY(!tx);
    QCOMPARE(tx.errorKind(), ErrorKind::Timeout);
    QVERIFY(!victim.inTransaction());

    QVERIFY(holder.exec(QStringLiteral("commit")));
    auto after = victim.exec(QStringLiteral("update tblDept set deptName = 'Yours' where deptAuto = ?"), {dept});
    QVERIFY2(after, qPrintable(after.error()));
    QCOMPARE(*after, 1);
}

void TestConnections::longStatementIsCut() {
    TestStation t;
    if (t.db().backend() != Backend::Postgres)
        QSKIP("The embedded database runs statements in the program itself; only its busy wait is bounded.");
    auto open = Database::open(t.station().connection(), shortWaits());
    QVERIFY(open);
    auto slow = (*open)->exec(QStringLiteral("select pg_sleep(5)"));
    QVERIFY(!slow);
    QCOMPARE(slow.errorKind(), ErrorKind::Timeout);
    QVERIFY((*open)->isAlive());
}

void TestConnections::commandGivesUpOnAHeldLock() {
    TestStation t;
    addService(t.db(), addDept(t.db(), QStringLiteral("General")), QStringLiteral("Consult"), QStringLiteral("C"));
    auto holderOpen = t.station().openOwnConnection();
    QVERIFY(holderOpen);
    Database& holder = **holderOpen;
    // Another station holds the ticket table and does not let go (the embedded file's write lock; a table lock
    // on the server).
    QVERIFY(holder.exec(holder.dialect().beginTransaction()));
    if (holder.backend() == Backend::Postgres)
        QVERIFY(holder.exec(QStringLiteral("lock table tblTicket in exclusive mode")));
    else
        QVERIFY(holder.exec(QStringLiteral("update tblService set active = 1")));

    const CtlRun run = runCtl({QStringLiteral("--home"), t.home(), QStringLiteral("--settings"), t.settingsDir(),
                               QStringLiteral("issue"), QStringLiteral("--service"), QStringLiteral("Consult")});
    // A clear error after the bounded wait, not a command that hangs.
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("The database stayed busy for 5 seconds")), qPrintable(run.err));
    QVERIFY(holder.exec(QStringLiteral("rollback")));
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from tblTicket")), 0);
}

void TestConnections::hungServerIsGivenUp() {
    TestStation t;
    if (t.db().backend() != Backend::Postgres)
        QSKIP("The embedded database has no server that can stop answering.");
    // The server process of the connection is stopped (a dead network link looks the same): the statement
    // fails as a lost connection once the client-side limit has passed, instead of waiting for ever. The
    // connection lives on a thread of its own, so that a wait without end fails this test instead of hanging it.
    std::atomic<qint64> backend{0};
    std::atomic_bool done{false};
    ErrorKind kind = ErrorKind::None;
    QString error;
    bool aliveAfter = true;
    const ConnectionInfo info = t.station().connection();
    std::thread station([&] {
        auto open = Database::open(info, shortWaits());
        if (!open) {
            error = open.error();
            done = true;
            return;
        }
        Database& db = **open;
        auto pid = db.first(QStringLiteral("select pg_backend_pid()"));
        if (pid && pid->has_value())
            backend = (*pid)->number(0);
        if (backend > 0)
            ::kill(pid_t(backend.load()), SIGSTOP);
        auto answer = db.exec(QStringLiteral("select 1"));
        kind = answer.errorKind();
        error = answer.error();
        aliveAfter = db.isAlive();
        done = true;
    });
    // Whatever the outcome, the server process runs again and the thread ends.
    const auto resume = qScopeGuard([&] {
        if (backend > 0)
            ::kill(pid_t(backend.load()), SIGCONT);
        station.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
    QVERIFY(backend > 0);
    QCOMPARE(kind, ErrorKind::NoConnection);
    QVERIFY2(error.startsWith(QStringLiteral("The database server did not answer for 1.3 seconds")), qPrintable(error));
    QVERIFY(!aliveAfter);
}

void TestConnections::sharedConnectionKeptWhileUsable() {
    TestStation t;
    Station& station = t.station();
    int replaced = 0;
    QObject context;
    connect(&station, &Station::connectionReplaced, &context, [&](const std::shared_ptr<Database>&) { ++replaced; });
    const std::shared_ptr<Database> first = station.sharedDb();
    // Screens opening one after another reuse the open connection.
    for (int i = 0; i < 3; ++i)
        QVERIFY(station.openConnection());
    QCOMPARE(station.sharedDb(), first);
    QCOMPARE(replaced, 0);

    // A connection that no longer answers is replaced, and the holders are told.
    first->handle().close();
    QVERIFY(station.openConnection());
    QVERIFY(station.sharedDb() != first);
    QCOMPARE(replaced, 1);
    QVERIFY(station.sharedDb()->isAlive());
}

void TestConnections::replacedConnectionStaysValidForHolders() {
    TestStation t;
    Station& station = t.station();
    std::shared_ptr<Database> held = station.sharedDb();
    std::shared_ptr<Database> told;
    QObject context;
    connect(&station, &Station::connectionReplaced, &context,
            [&](const std::shared_ptr<Database>& database) { told = database; });

    // The connection values change (SQL Settings saved, path.txt read again): the next opening replaces it.
    // A trailing blank after the host changes the values but still reaches the same database.
    station.connection().host += QStringLiteral(" ");
    QVERIFY2(station.openConnection(), qPrintable(station.lastConnectionError()));
    QVERIFY(told);
    QCOMPARE(told, station.sharedDb());
    QVERIFY(told != held);
    // The holder of the old connection is never left dangling: it still works until it lets go.
    QVERIFY(held->isAlive());
    QVERIFY(held->first(QStringLiteral("select count(*) from tblDept")));
    QVERIFY(told->first(QStringLiteral("select count(*) from tblDept")));
}

void TestConnections::ownConnectionIsSeparate() {
    TestStation t;
    auto own = t.station().openOwnConnection();
    QVERIFY2(own, qPrintable(own.error()));
    QVERIFY(*own != t.station().sharedDb());
    QCOMPARE((*own)->info().file, t.station().connection().file);
    // Its transaction does not take the shared connection along.
    QVERIFY((*own)->exec((*own)->dialect().beginTransaction()));
    addDept(**own, QStringLiteral("Private"));
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from tblDept")), 0);
    QVERIFY((*own)->exec(QStringLiteral("commit")));
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from tblDept")), 1);
}

void TestConnections::noConnectionIsOneFailure() {
    TestStation t(false);
    auto none = t.station().database();
    QVERIFY(!none);
    QCOMPARE(none.error(), QStringLiteral("No database connection"));
    QCOMPARE(none.errorKind(), ErrorKind::NoConnection);
    // Only the installer's step creates the database; the station then opens it.
    auto created = Database::open(t.station().connection(), 10, true);
    QVERIFY2(created, qPrintable(created.error()));
    QVERIFY(Schema::upgrade(**created));
    created->reset();
    QVERIFY2(t.station().openConnection(), qPrintable(t.station().lastConnectionError()));
    auto some = t.station().database();
    QVERIFY(some);
    QCOMPARE(*some, t.station().sharedDb());
}

void TestConnections::upgradeFromVersionOne() {
    TestStation t(false);
    // Created as the installer did when version 1 was current.
    auto open = Database::open(t.station().connection(), 10, true);
    QVERIFY2(open, qPrintable(open.error()));
    Database& db = **open;
    auto first = Schema::upgrade(db, 1);
    QVERIFY2(first, qPrintable(first.error()));
    QCOMPARE(*first, 1);
    QCOMPARE(*Schema::version(db), 1);
    const qint64 dept = addDept(db, QStringLiteral("Before"));

    auto second = Schema::upgrade(db);
    QVERIFY2(second, qPrintable(second.error()));
    QCOMPARE(*second, Schema::currentVersion() - 1);
    QCOMPARE(*Schema::version(db), Schema::currentVersion());
    QCOMPARE(count(db, QStringLiteral("select count(*) from tblDept where deptAuto = %1").arg(dept)), 1);
    // The server has its notification trigger after the upgrade; the embedded database has none to make.
    const qint64 triggers =
        db.backend() == Backend::Postgres
            ? count(db, QStringLiteral(
                            "select count(*) from pg_trigger where tgname in ('trcallinserted', 'trcallrecalled')"))
            : 0;
    QCOMPARE(triggers, db.backend() == Backend::Postgres ? 2 : 0);
    auto again = Schema::upgrade(db);
    QVERIFY(again);
    QCOMPARE(*again, 0);
}

void TestConnections::callNotificationOnServer() {
    TestStation t;
    if (t.db().backend() != Backend::Postgres)
        QSKIP("The embedded database has no notification channel; its displays watch the file's change counter.");
    auto listenerOpen = t.station().openOwnConnection();
    QVERIFY(listenerOpen);
    std::shared_ptr<Database> listener = *listenerOpen;
    QSqlDriver* driver = listener->handle().driver();
    QStringList payloads;
    connect(driver, &QSqlDriver::notification, this,
            [&](const QString& channel, QSqlDriver::NotificationSource, const QVariant& payload) {
                if (channel == SqlDialect::callChannel())
                    payloads << payload.toString();
            });
    QVERIFY(driver->subscribeToNotification(SqlDialect::callChannel()));

    auto key = t.db().insert(
        QStringLiteral("tblCall"), QStringLiteral("callAuto"),
        {{QStringLiteral("tikno"), QStringLiteral("A1")}, {QStringLiteral("status1"), QStringLiteral("0")}});
    QVERIFY(key);
    QTRY_COMPARE(payloads, QStringList{QString::number(*key)});
    // The display taking the row is not news; a recall setting it back to '0' is.
    QVERIFY(t.db().exec(QStringLiteral("update tblCall set status1 = '1' where callAuto = ?"), {*key}));
    QVERIFY(t.db().exec(QStringLiteral("update tblCall set status1 = '0' where callAuto = ?"), {*key}));
    QTRY_COMPARE(payloads.size(), 2);
    QCOMPARE(payloads, (QStringList{QString::number(*key), QString::number(*key)}));
}

void TestConnections::refusals_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("newer version") << QStringList{QStringLiteral("insert into parlowen_schema (version) values (99)")}
                                   << QStringLiteral("The database is of version 99, newer than this program knows");
    QTest::newRow("foreign tables") << QStringList{QStringLiteral("drop table parlowen_schema")}
                                    << QStringLiteral(
                                           "The database holds queue tables that were not created by this program");
}

void TestConnections::refusals() {
    QFETCH(QStringList, setup);
    QFETCH(QString, message);
    TestStation t;
    for (const QString& sql : setup)
        QVERIFY2(t.db().exec(sql), qPrintable(sql));
    const qint64 before = count(t.db(), QStringLiteral("select count(*) from tblDept"));
    auto refused = Schema::upgrade(t.db());
    QVERIFY(!refused);
    QVERIFY2(refused.error().startsWith(message), qPrintable(refused.error()));
    // Nothing was written to a database the program does not know.
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from tblDept")), before);
    auto version = Schema::version(t.db());
    if (version)
        QCOMPARE(*version, 99);
}

PARLOWEN_TEST_MAIN(TestConnections)
#include "tst_connections.moc"
