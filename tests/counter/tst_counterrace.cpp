/*
 * Starts several counter processes against one shared database and collects what each one calls,
 * checking that concurrent Next presses never hand one ticket to two counters. The first test runs
 * one helper worker per counter, terminals and consoles mixed, over 300 waiting tickets and reads
 * the ticket keys each one prints. The second runs the command-line tool six times over four
 * tickets and reads each JSON reply. Both then cross-check the call table, so a lost or doubled
 * call row fails even when the outputs look right.
 */
#include "common/testsupport.h"
#include "common/waitingtickets.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Many counters of one service pressing Next at the same moment over a few hundred waiting tickets.
class TestCounterRace : public QObject {
    Q_OBJECT

private slots:
    void everyTicketCalledOnce();
    void ctlNextTogether();
};

void TestCounterRace::everyTicketCalledOnce() {
    TestStation t;
    Database& db = t.db();
    const qint64 dept = addDept(db, "Clinic");
    const qint64 service = addService(db, dept, "General", "A");
    // Terminals take emergencies and reports directed to them; consoles take the service in number order.
    QList<qint64> terminals;
    QStringList names;
    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral("Room %1").arg(i);
        const qint64 key = addCounter(db, service, name, name);
        names << name;
        // Rooms 1 to 5 become terminals and rooms 6 to 8 stay consoles; the worker learns its role
        // from its fourth argument.
        if (i <= 5)
            terminals << key;
    }
    QSet<qint64> tickets;
    // All 300 tickets are written inside one transaction, so the counters start against the full
    // queue.
    QVERIFY(db.transaction([&]() -> Status {
                  for (int n = 1; n <= 300; ++n) {
                      WaitingTicket w;
                      w.service = service;
                      w.number = n;
                      w.prefix = "A";
                      // Multiples of 15 are checked first, so 30 is an emergency and not a report;
                      // a report such as 14 goes to terminals.at(14 % 5), which is Room 5's
                      // counter.
                      if (n % 15 == 0) {
                          w.type = "E";
                          w.attended = terminals.at(n % terminals.size());
                      } else if (n % 7 == 0) {
                          w.type = "R";
                          w.attended = terminals.at(n % terminals.size());
                      }
                      tickets.insert(addTicket(db, w));
                  }
                  return Status();
              }).ok());

    const QString worker = QCoreApplication::applicationDirPath() + "/counterworker";
    QList<QProcess*> processes;
    for (int i = 0; i < names.size(); ++i) {
        auto* p = new QProcess(this);
        p->start(worker, {t.home(), t.settingsDir(), names.at(i), i < 5 ? "terminal" : "console", "2026-03-02 09:00"});
        processes << p;
    }
    QHash<qint64, QString> takenBy;
    for (int i = 0; i < processes.size(); ++i) {
        QProcess* p = processes.at(i);
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        // Each output line is one ticket key; a key that a second counter also printed fails at
        // once and names both rooms.
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const qint64 key = line.toLongLong();
            QVERIFY2(!takenBy.contains(key),
                     qPrintable(QString("ticket %1 taken by %2 and %3").arg(key).arg(takenBy.value(key), names.at(i))));
            takenBy.insert(key, names.at(i));
        }
        delete p;
    }
    // Equal sizes plus every created ticket being present means each ticket was taken exactly once
    // and no other key was reported.
    QCOMPARE(takenBy.size(), tickets.size());
    for (qint64 key : tickets)
        QVERIFY(takenBy.contains(key));
    // No counter stopped while tickets were left, and each call has exactly one call row.
    QCOMPARE(countOf(db, "select count(*) from tblTicket where call = '0'"), 0);
    QCOMPARE(countOf(db, "select count(*) from tblCall"), 300);
    QCOMPARE(countOf(db, "select count(distinct tickAuto) from tblCall"), 300);
    // The call row's counter must match the counter that the ticket records as attending it.
    QCOMPARE(countOf(db, "select count(*) from tblCall c join tblTicket t on t.tickAuto = c.tickAuto "
                         "where c.servAuto <> t.attended"),
             0);
    // Reports and emergencies went to the counter they were directed to unless a console took them first.
    QVERIFY(countOf(db, "select count(distinct servAuto) from tblCall") >= 6);
}

void TestCounterRace::ctlNextTogether() {
    TestStation t;
    Database& db = t.db();
    const qint64 service = addService(db, addDept(db, "Clinic"), "General", "A");
    for (int i = 1; i <= 6; ++i)
        addCounter(db, service, QStringLiteral("Room %1").arg(i), QStringLiteral("Counter %1").arg(i));
    for (int n = 1; n <= 4; ++n) {
        WaitingTicket w;
        w.service = service;
        w.number = n;
        w.prefix = "A";
        addTicket(db, w);
    }
    // Six counters press Next at once over four tickets: four distinct calls, two counters find nothing.
    QList<QProcess*> processes;
    for (int i = 1; i <= 6; ++i) {
        auto* p = new QProcess(this);
        p->start(ctlPath(), {"next", "--counter", QStringLiteral("Room %1").arg(i), "--json", "--home", t.home(),
                             "--settings", t.settingsDir(), "--now", "2026-03-02 09:00"});
        processes << p;
    }
    QStringList tokens;
    int idle = 0;
    for (QProcess* p : processes) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        const QJsonObject state = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
        // An empty or missing token means that counter found no waiting ticket.
        if (state.value("token").toString().isEmpty())
            ++idle;
        else
            tokens << state.value("token").toString();
        delete p;
    }
    // Sorting makes the comparison independent of which process took which ticket.
    tokens.sort();
    QCOMPARE(tokens, (QStringList{"A1", "A2", "A3", "A4"}));
    QCOMPARE(idle, 2);
    // Four call rows confirm that the two idle counters wrote no call row.
    QCOMPARE(countOf(db, "select count(*) from tblCall"), 4);
}

PARLOWEN_TEST_MAIN(TestCounterRace)
#include "tst_counterrace.moc"
