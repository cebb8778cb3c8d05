/*
 * Sets up one department, one service and four counters, then starts two displayworker processes
 * and waits for each to print "ready". Two rounds of 150 tickets are then called by four
 * counterworker processes, with an optional server restart between the rounds. After the stop file
 * is created, the call keys printed by the displays are gathered. Each key must appear only once,
 * and 300 keys must be present in total.
 */
#include "common/testsupport.h"
#include "common/waitingtickets.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Two display processes and four counter processes on one database: every call is taken by exactly one
// display and none is lost. On PostgreSQL, when PARLOWEN_TEST_PGDIR names the test server's folder, the
// server is restarted in the middle and the displays catch up with the calls made meanwhile.
class TestDisplayE2e : public QObject {
    Q_OBJECT

private slots:
    void everyCallTakenOnce();

private:
    // Adds tickets numbered from to from + count − 1, then lets four counter processes call them.
    void callEverything(TestStation& t, qint64 service, int from, int count);
    QList<QProcess*> m_displays;
};

void TestDisplayE2e::callEverything(TestStation& t, qint64 service, int from, int count) {
    Database& db = t.db();
    // The tickets are added in one transaction, so either all count tickets exist before any
    // counter starts or none do.
    QVERIFY(db.transaction([&]() -> Status {
                  for (int n = from; n < from + count; ++n) {
                      WaitingTicket w;
                      w.service = service;
                      w.number = n;
                      w.prefix = "A";
                      addTicket(db, w);
                  }
                  return Status();
              }).ok());
    // counterworker is expected in the counter folder next to this test's build folder.
    const QString worker = QCoreApplication::applicationDirPath() + "/../counter/counterworker";
    QList<QProcess*> counters;
    for (int i = 1; i <= 4; ++i) {
        auto* p = new QProcess(this);
        // Each counter name matches one that addCounter created, and each counter gets the same
        // clock time string as the displays.
        p->start(worker, {t.home(), t.settingsDir(), QString("Room %1").arg(i), "console", "2026-03-02 09:00"});
        counters << p;
    }
    for (QProcess* p : counters) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        delete p;
    }
}

void TestDisplayE2e::everyCallTakenOnce() {
    TestStation t;
    Database& db = t.db();
    const qint64 dept = addDept(db, "Clinic");
    const qint64 service = addService(db, dept, "General", "A");
    for (int i = 1; i <= 4; ++i)
        addCounter(db, service, QString("Room %1").arg(i), QString("Room %1").arg(i));

    const QString stop = t.home() + "/stop";
    const QString worker = QCoreApplication::applicationDirPath() + "/displayworker";
    QList<QProcess*> displays;
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess(this);
        p->start(worker, {t.home(), t.settingsDir(), "2026-03-02 09:00", stop});
        QVERIFY(p->waitForStarted());
        displays << p;
    }
    for (QProcess* p : displays) {
        QByteArray said;
        // Each read drains stderr, so the text is accumulated across retries. On timeout after 20
        // s, the message shows everything read plus the process error string.
        QTRY_VERIFY2_WITH_TIMEOUT((said += p->readAllStandardError()).contains("ready"),
                                  qPrintable(QString::fromUtf8(said) + p->errorString()), 20000);
    }

    callEverything(t, service, 1, 150);
    const QString pgDir = qEnvironmentVariable("PARLOWEN_TEST_PGDIR");
    // The restart happens only on PostgreSQL with PARLOWEN_TEST_PGDIR set. Otherwise the second
    // round follows the first directly.
    const bool restart = db.backend() == Backend::Postgres && !pgDir.isEmpty();
    if (restart) {
        // The server goes down and comes back; the counters call again at once.
        const QString pgCtl = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
        QProcess ctl;
        QStringList command{"/usr/lib/postgresql/" + pgCtl + "/bin/pg_ctl",
                            "-D",
                            pgDir + "/data",
                            "-l",
                            pgDir + "/server.log",
                            "-w",
                            "restart"};
        if (getuid() == 0)
            command = QStringList{"runuser", "-u", "postgres", "--"} + command;
        ctl.start(command.takeFirst(), command);
        QVERIFY(ctl.waitForFinished(60000));
        QCOMPARE(ctl.exitCode(), 0);
        // The test station reopens its own connection after the restart. The displays reconnect
        // through their CallFeed, which triggers another take.
        QVERIFY(t.station().openConnection());
    }
    callEverything(t, service, 151, 150);
    // Uses the station's current database if it has one, falling back to the handle taken before
    // the restart.
    Database& now = t.station().db() ? *t.station().db() : db;
    // 300 = two rounds of 150 calls.
    QCOMPARE(countOf(now, "select count(*) from tblCall"), 300);
    // Waits up to 20 s until no call row still has status1 '0'.
    QTRY_COMPARE_WITH_TIMEOUT(countOf(now, "select count(*) from tblCall where status1 = '0'"), 0, 20000);

    // An empty file is enough. Each display polls for it, takes once more and quits.
    QFile stopFile(stop);
    QVERIFY(stopFile.open(QIODevice::WriteOnly));
    stopFile.close();
    QHash<qint64, int> takenBy;
    for (int i = 0; i < displays.size(); ++i) {
        QProcess* p = displays.at(i);
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
        // Each output line is one call key. SkipEmptyParts drops the empty piece after the final
        // newline.
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const qint64 key = line.toLongLong();
            // Fails on a key printed twice, whether by the other display or by the same one.
            QVERIFY2(!takenBy.contains(key), qPrintable(QString("call %1 taken by both displays").arg(key)));
            takenBy.insert(key, i);
        }
        delete p;
    }
    // With 300 rows and no duplicates, 300 keys means every call was taken by a display.
    QCOMPARE(takenBy.size(), 300);
}

PARLOWEN_TEST_MAIN(TestDisplayE2e)

#include "tst_displaye2e.moc"
