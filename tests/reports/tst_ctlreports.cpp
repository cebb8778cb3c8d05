/*
 * Runs the parlowenctl program as a separate process through runCtl, against a TestStation's home,
 * and checks its exit code, standard output and standard error for report, backup and restore. The
 * report cases load the addReportData fixture and pin "today" with --now, so the default span is
 * that one day. The exit codes these cases expect are 0 for success, 2 for a usage error, 3 for a
 * refused restore, and 4 for a busy database or a spreadsheet that cannot be written. The
 * PostgreSQL-only cases hold an access exclusive lock on tblTicket from a second connection to
 * stall pg_restore, and read /proc to find that child and watch it. After every refused or failed
 * restore, the fixture's eight tickets must still be there.
 */
#include "common/testsupport.h"
#include "reportdata.h"
#include "xlsxreader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// parlowenctl report, backup and restore as installers and scripts run them.
class TestCtlReports final : public QObject {
    Q_OBJECT

private slots:
    void report();
    void reportUsage_data();
    void reportUsage();
    void backupWhileFourProcessesIssue();
    void restoreRefuses();
    void restoreBehindALockIsBounded();
    void killedCommandLeavesNoRestoreRunning();
    void failedSpreadsheetSaysSoInOneLine_data();
    void failedSpreadsheetSaysSoInOneLine();
};

namespace {

// The children of a process that run the named program (read from /proc).
QList<qint64> childrenNamed(qint64 parent, const QByteArray& name) {
    // Each numeric entry under /proc is a process; its stat line reads "pid (name) state ppid
    // ...", and the kernel truncates that name to 15 characters.
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        // Entries such as "self" are not numbers and are skipped.
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // The process may have ended between the listing and the open, so a stat file that will
        // not open is skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The last ')' is used because the name itself may contain ')' or blanks.
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        // For "1234 (pg_restore) S 1200 ...", the text from close + 2 splits into "S", "1200",
        // ..., so element 1 is the parent's pid, 1200.
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name && rest.size() > 1 && rest.at(1).toLongLong() == parent)
            found << pid;
    }
    return found;
}

// A process that runs (not gone, not a zombie waiting to be reaped).
bool running(qint64 pid) {
    // A stat file that cannot be opened means the process is gone and already reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // The character two after the last ')' is the state letter; 'Z' marks a zombie, which counts
    // as not running.
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

} // namespace

// The test holds an exclusive lock so the restore stalls, then checks that ctl gives up with exit
// 4 and a plain sentence rather than waiting without limit.
void TestCtlReports::restoreBehindALockIsBounded() {
    TestStation ts;
    if (ts.db().backend() != Backend::Postgres)
        QSKIP("pg_restore and the server's locks; the embedded restore waits at the busy limit of its connections");
    addReportData(ts.db());
    QTemporaryDir dir;
    // The backup is taken before the lock, because the lock would block the backup as well.
    CtlRun run = runCtl({"--home", ts.home(), "backup", "--to", dir.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Another session holds the ticket table and does not let go.
    auto holderOpen = ts.station().openOwnConnection();
    QVERIFY(holderOpen);
    Database& holder = **holderOpen;
    QVERIFY(holder.exec(QStringLiteral("begin")));
    QVERIFY(holder.exec(QStringLiteral("lock table tblTicket in access exclusive mode")));
    run = runCtl({"--home", ts.home(), "restore", "--from", QDir(dir.path()).filePath("data.mdb"), "--yes"}, 60000);
    // The lock must be released first; otherwise the count query below would wait on the exclusive
    // lock too.
    QVERIFY(holder.exec(QStringLiteral("rollback")));
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains("The database stayed busy for 5 seconds"), qPrintable(run.err));
    // A plain sentence: pg_restore's own text is for the log.
    QVERIFY2(!run.err.contains("pg_restore: error"), qPrintable(run.err));
    // Eight is the fixture's full ticket count, so the abandoned restore changed nothing.
    QCOMPARE((*ts.db().first("select count(*) from tblTicket"))->number(0), qint64(8));
}

// QProcess::kill sends SIGKILL, so ctl gets no chance to clean up; the pg_restore it started must
// still end with it.
void TestCtlReports::killedCommandLeavesNoRestoreRunning() {
    TestStation ts;
    if (ts.db().backend() != Backend::Postgres)
        QSKIP("pg_restore is the server's restore");
    addReportData(ts.db());
    QTemporaryDir dir;
    CtlRun run = runCtl({"--home", ts.home(), "backup", "--to", dir.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    auto holderOpen = ts.station().openOwnConnection();
    QVERIFY(holderOpen);
    Database& holder = **holderOpen;
    QVERIFY(holder.exec(QStringLiteral("begin")));
    QVERIFY(holder.exec(QStringLiteral("lock table tblTicket in access exclusive mode")));
    // The restore waits behind the lock; its command is killed meanwhile.
    QProcess ctl;
    ctl.start(ctlPath(), {"--home", ts.home(), "restore", "--from", QDir(dir.path()).filePath("data.mdb"), "--yes"});
    QVERIFY(ctl.waitForStarted());
    QList<qint64> restores;
    // The test polls for up to 4 seconds; the assignment inside the condition keeps the last list
    // found, which names the pg_restore child.
    QTRY_VERIFY_WITH_TIMEOUT(!(restores = childrenNamed(ctl.processId(), "pg_restore")).isEmpty(), 4000);
    ctl.kill();
    QVERIFY(ctl.waitForFinished());
    // The restore ends with the command that started it, instead of running on by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!running(restores.constFirst()), 2000);
    // The rollback releases the lock before the count below, which would otherwise block on it.
    QVERIFY(holder.exec(QStringLiteral("rollback")));
    QCOMPARE((*ts.db().first("select count(*) from tblTicket"))->number(0), qint64(8));
}

void TestCtlReports::failedSpreadsheetSaysSoInOneLine_data() {
    // Each path is appended to a fresh temporary folder, and its parent is made unusable in a
    // different way.
    QTest::addColumn<QString>("where"); // the spreadsheet's path below a temporary folder
    QTest::newRow("a folder that does not exist") << "/missing/report.xlsx";
    QTest::newRow("a folder that is a file") << "/plain/report.xlsx";
}

void TestCtlReports::failedSpreadsheetSaysSoInOneLine() {
    TestStation ts;
    addReportData(ts.db());
    QTemporaryDir dir;
    // The empty file "plain" is the parent that the second row names, so that row's folder is a
    // regular file.
    QFile plain(dir.path() + "/plain");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFETCH(QString, where);
    const QString file = dir.path() + where;
    const CtlRun run =
        runCtl({"--home", ts.home(), "--now", "2026-03-02 09:00", "report", "--kind", "service", "--xlsx", file});
    QCOMPARE(run.exitCode, 4);
    // One line of our own that names the file; the library's own diagnostics go to the log, not to the person.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("Cannot write the spreadsheet " + file + ": "), qPrintable(run.err));
    QVERIFY2(!run.err.contains("[ERROR]") && !run.err.contains("workbook"), qPrintable(run.err));
    // A failed export leaves no partial file behind.
    QVERIFY(!QFileInfo::exists(file));
}

void TestCtlReports::report() {
    TestStation ts;
    addReportData(ts.db());
    // The --now value fixes today as 2026-03-02, so reports without --from or --to cover that day
    // only.
    const QStringList base{"--home", ts.home(), "--now", "2026-03-02 09:00", "report"};
    CtlRun run = runCtl(base + QStringList{"--kind", "department"});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.first(), QStringLiteral("SN\tDept.\tService\tToken\tDate\tCounter\tFrom\tTo\tDuration"));
    QCOMPARE(lines.at(1), QStringLiteral("1\tGeneral\tConsult\tA1\t2026-03-02\troom1\t09:00:10\t09:05:50\t5"));
    // The seven lines are the header, the five tickets called today (A1, A2, A3, B1, B2) and the
    // average. Durations 5 + 1 + 20 + 2 = 28 are divided over 5 rows, giving 5.6.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.last(), QStringLiteral("Average Time : 5.6"));

    run = runCtl(base + QStringList{"--kind", "counter", "--name", "O'Hara Desk", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(o.value("caption").toString(), QStringLiteral("Report-Counter Based"));
    QCOMPARE(o.value("rows").toArray().size(), 1);
    // Cell 3 is the Token column after SN, Dept. and Service; only B1 was attended at O'Hara Desk,
    // so the average is its 20 minutes.
    QCOMPARE(o.value("rows").toArray().first().toObject().value("cells").toArray().at(3).toString(),
             QStringLiteral("B1"));
    QCOMPARE(o.value("average").toString(), QStringLiteral("Average Time : 20"));

    // Show All, two days, and the export beside the text.
    const QString xlsx = QDir(ts.home()).filePath("service.xlsx");
    // With --all, Consult over both days lists A1 to A4 of today and yesterday's A1. The average
    // line is blank and falls away in trimmed().
    run = runCtl(base + QStringList{"--kind", "service", "--name", "Consult", "--from", "2026-03-01", "--to",
                                    "2026-03-02", "--all", "--xlsx", xlsx});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed().split('\n').size(), 6); // header, five tickets, blank average line
    const XlsxBook book(xlsx);
    QCOMPARE(book.sheetName(), QStringLiteral("Report Service Based"));
    QCOMPARE(book.rowCount(), 6);
    // The last sheet row holds yesterday's A1, which is last in key order.
    QCOMPARE(book.text("E6"), QStringLiteral("A1"));

    // No rows: no average line.
    run = runCtl(base + QStringList{"--kind", "pending", "--from", "2026-03-05", "--to", "2026-03-05"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed().split('\n').size(), 1);
}

// Every row must be refused as a usage error, with exit 2 and some text on standard error.
void TestCtlReports::reportUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no kind") << QStringList{"report"};
    QTest::newRow("unknown kind") << QStringList{"report", "--kind", "weekly"};
    // The counter report does not offer Show All, so ctl rejects the flag outright.
    QTest::newRow("Show All on the counter report") << QStringList{"report", "--kind", "counter", "--all"};
    QTest::newRow("bad day") << QStringList{"report", "--kind", "service", "--from", "2026-13-01"};
    QTest::newRow("restore without --yes") << QStringList{"restore", "--from", "data.mdb"};
    QTest::newRow("backup without folder") << QStringList{"backup"};
}

void TestCtlReports::reportUsage() {
    QFETCH(QStringList, arguments);
    TestStation ts;
    const CtlRun run = runCtl(QStringList{"--home", ts.home()} + arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
}

// Four shell loops each call "ctl issue" 25 times, 100 tickets in all, while backups are taken
// concurrently. Every backup must then restore to gap-free numbering.
void TestCtlReports::backupWhileFourProcessesIssue() {
    TestStation ts;
    const qint64 dept = addDept(ts.db(), "Hall");
    for (const char* name : {"One", "Two"})
        addService(ts.db(), dept, QString::fromLatin1(name), QString::fromLatin1(name).left(1));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // Four kiosks issue 25 tokens each, alternating between the two services.
    QList<QProcess*> kiosks;
    for (int k = 0; k < 4; ++k) {
        auto* p = new QProcess(this);
        const QString settings = QDir(work.path()).filePath(QStringLiteral("kiosk%1").arg(k));
        // Under sh -c, $0 is ctl's path, $1 the home and $2 the kiosk's own settings folder; "||
        // exit 1" ends the loop on the first failed issue.
        const QString script =
            QStringLiteral("for i in $(seq 25); do s=One; [ $((i % 2)) -eq %1 ] && s=Two; "
                           "\"$0\" --home \"$1\" --settings \"$2\" issue --service $s >/dev/null || exit 1; done")
                .arg(k % 2);
        p->start("sh", {"-c", script, ctlPath(), ts.home(), settings});
        kiosks << p;
    }
    // Backups taken while they run, each into a folder of its own.
    QStringList backups;
    // At most 40 backups are taken, and only while some kiosk still runs; waitForFinished(0) only
    // polls, so the loop never blocks here.
    for (int b = 0; b < 40 && std::any_of(kiosks.begin(), kiosks.end(),
                                          [](QProcess* p) {
                                              return !p->waitForFinished(0) && p->state() != QProcess::NotRunning;
                                          });
         ++b) {
        const QString folder = QDir(work.path()).filePath(QStringLiteral("backup%1").arg(b));
        QVERIFY(QDir().mkpath(folder));
        const CtlRun run = runCtl({"--home", ts.home(), "backup", "--to", folder});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        backups << QDir(folder).filePath("data.mdb");
    }
    for (QProcess* p : kiosks) {
        // The wait allows up to five minutes for a kiosk still running.
        QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(300000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    // At least two backups must fall inside the issuing, or the test proves little.
    QVERIFY(backups.size() >= 2);
    // A last backup after all kiosks finish must hold all 100 tickets.
    backups << QDir(work.path()).filePath("final/data.mdb");
    QVERIFY(QDir().mkpath(QDir(work.path()).filePath("final")));
    QCOMPARE(runCtl({"--home", ts.home(), "backup", "--to", QDir(work.path()).filePath("final")}).exitCode, 0);

    // Every backup restores to a database whose token rows are whole: each service numbered 1, 2, 3, ...
    // without a gap, every row with its day, time and token text.
    QList<int> counts;
    for (const QString& file : std::as_const(backups)) {
        const CtlRun run = runCtl({"--home", ts.home(), "restore", "--from", file, "--yes"});
        QVERIFY2(run.exitCode == 0, qPrintable(file + ": " + run.err));
        // The station reopens its connection so that ts.db() reads the database just restored.
        ts.station().openConnection();
        auto rows =
            ts.db().select("select tblService.abrno, tblTicket.tickno, tblTicket.no_abr, tblTicket.tickDate, "
                           "tblTicket.tickTime, tblTicket.call from tblTicket inner join tblService on "
                           "tblTicket.servAuto = tblService.servAuto order by tblService.abrno, tblTicket.tickno");
        QVERIFY2(rows.ok(), qPrintable(rows.error()));
        // This map gives the next number expected for each prefix, starting at 1; a gap or a
        // repeat fails the compare.
        QHash<QString, int> next;
        for (const Row& r : *rows) {
            const QString prefix = r.text(0);
            const int expected = next.value(prefix, 1);
            QCOMPARE(r.number(1), qint64(expected));
            QCOMPARE(r.text(2), prefix + QString::number(expected));
            QVERIFY(!r.text(3).isEmpty() && !r.text(4).isEmpty());
            // No kiosk ticket is ever called, so every row has call "0".
            QCOMPARE(r.text(5), QStringLiteral("0"));
            next[prefix] = expected + 1;
        }
        counts << static_cast<int>(rows->size());
    }
    QCOMPARE(counts.constLast(), 100);
    // The log lists each backup's ticket count, showing how far the issuing had got at each one.
    qInfo("Tickets in the backups taken while issuing: %s", qPrintable([&] {
              QStringList t;
              for (int c : counts)
                  t << QString::number(c);
              return t.join(' ');
          }()));
}

// The file is given the name a backup has but holds plain text; that file and a missing file must
// both give exit 3 and leave the eight tickets.
void TestCtlReports::restoreRefuses() {
    TestStation ts;
    addReportData(ts.db());
    QTemporaryDir dir;
    const QString text = QDir(dir.path()).filePath("data.mdb");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK not really a backup");
    f.close();
    CtlRun run = runCtl({"--home", ts.home(), "restore", "--from", text, "--yes"});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("The file is not a Parlowen database"), qPrintable(run.err));
    run = runCtl({"--home", ts.home(), "restore", "--from", QDir(dir.path()).filePath("missing.mdb"), "--yes"});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE((*ts.db().first("select count(*) from tblTicket"))->number(0), qint64(8));
}

// PARLOWEN_TEST_MAIN builds the test runner for this class.
PARLOWEN_TEST_MAIN(TestCtlReports)
#include "tst_ctlreports.moc"
