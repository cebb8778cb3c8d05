/*
 * Runs the counter command-line tool as a separate process against a fresh test station for each
 * test function, then checks both what it prints and the rows it leaves in tblCall and tblTicket.
 * init seeds one department with two services (prefixes A and B) and two counters under General.
 * Every run goes through ctl, which adds the station's home, its settings folder and a fixed clock
 * of 2026-03-02 09:15, so finish times, wait minutes and call dates are predictable; state also
 * adds --json and parses the printed object. Refused runs are checked by exit code (2 for bad
 * arguments, 3 for unknown counters, services or tickets, 4 for settings that cannot be written)
 * and by the absence of any call.
 */
#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "core/settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

using namespace parlowen;
using namespace parlowen::test;

// parlowenctl next / recall / cancel / call / calls: each run is a counter station that opens, acts once and closes.
class TestCtlCounter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void counterDay();
    void consoleAndShowBoth();
    void wideKeys();
    void refusals_data();
    void refusals();
    void transferAndLists();
    void transferRefusals_data();
    void transferRefusals();
    void consoleLists();
    void quietOnSuccess();
    void unwritableSettingsRefusedBeforeCalling_data();
    void unwritableSettingsRefusedBeforeCalling();

private:
    CtlRun ctl(const QStringList& args);
    // The station is owned by m_t, so this reference is valid only between init and cleanup.
    Database& db() { return m_t->db(); }
    QJsonObject state(const QStringList& args);
    qint64 ticket(qint64 service, int number, const QString& prefix, const QString& type = "N", qint64 to = 0);

    std::unique_ptr<TestStation> m_t;
    // Keys of the seeded services and counters, set again by init before every test function.
    qint64 m_general = 0, m_lab = 0, m_room1 = 0, m_room2 = 0;
};

// A new station per test function means no tickets, calls or settings such as the
// calls-since-report count carry over between tests. Only Room 1 gets countNameA and displayNameA
// here, so consoleAndShowBoth can see them copied into its call row while Room 2's call leaves
// countNameA NULL.
void TestCtlCounter::init() {
    m_t = std::make_unique<TestStation>();
    Database& db = m_t->db();
    const qint64 dept = addDept(db, "Clinic");
    m_general = addService(db, dept, "General", "A");
    m_lab = addService(db, dept, "Laboratory", "B");
    m_room1 = addCounter(db, m_general, "Room 1", "Counter 1");
    m_room2 = addCounter(db, m_general, "Room 2", "Counter 2");
    QVERIFY(db.exec("update tblCounter set countNameA = 'Ghurfa 1', displayNameA = 'Shubbak 1' where cntAuto = ?",
                    {m_room1})
                .ok());
}

// Dropping the station here lets the next init start from an empty one.
void TestCtlCounter::cleanup() {
    m_t.reset();
}

// With the clock pinned, a ticket finished or attended in any run gets 09:15:00, and calls without
// --date lists the calls of 2026-03-02.
CtlRun TestCtlCounter::ctl(const QStringList& args) {
    return runCtl(args +
                  QStringList{"--home", m_t->home(), "--settings", m_t->settingsDir(), "--now", "2026-03-02 09:15"});
}

// A failed run still returns an object: the error goes to the test log, and output that is not
// JSON parses to an empty object, so the caller's comparisons fail on the missing fields.
QJsonObject TestCtlCounter::state(const QStringList& args) {
    const CtlRun run = ctl(args + QStringList{"--json"});
    if (run.exitCode != 0)
        qWarning("%s", qPrintable(run.err));
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// Sets only service, number, prefix, type and attended; to is the key of the counter the ticket is
// directed to, and 0 leaves it undirected.
qint64 TestCtlCounter::ticket(qint64 service, int number, const QString& prefix, const QString& type, qint64 to) {
    WaitingTicket w;
    w.service = service;
    w.number = number;
    w.prefix = prefix;
    w.type = type;
    w.attended = to;
    return addTicket(m_t->db(), w);
}

// Takes Room 1 through a sequence of three next runs, one idle next, then recall, cancel, an
// explicit call and the call log. A3 has type R and is already directed to Room 1, which is why it
// is counted both with its service and with the counter.
void TestCtlCounter::counterDay() {
    Database& db = m_t->db();
    const qint64 a1 = ticket(m_general, 1, "A");
    const qint64 a2 = ticket(m_general, 2, "A");
    const qint64 a3 = ticket(m_general, 3, "A", "R", m_room1);
    // Lower case and a trailing space still have to resolve to the counter named "Room 1".
    const QStringList room1 = {"--counter", "room 1 "};

    QJsonObject s = state(QStringList{"next"} + room1);
    QCOMPARE(s.value("status").toString(), QStringLiteral("Calling"));
    QCOMPARE(s.value("token").toString(), QStringLiteral("A1"));
    QCOMPARE(s.value("ticket").toInteger(), a1);
    QCOMPARE(s.value("lastServed").toString(), QStringLiteral("Last Served : Not Available"));
    QCOMPARE(s.value("pending").toInt(), 2 + 1); // two of the service, one directed here (counted twice)
    QCOMPARE(s.value("callsSinceReport").toInt(), 1);
    // The count is also written to the settings file, so the next run, a new process, continues
    // the streak from 1.
    QCOMPARE(Settings(m_t->settingsDir()).get(keys::CallsSinceReport), QStringLiteral("1"));

    s = state(QStringList{"next"} + room1);
    QCOMPARE(s.value("token").toString(), QStringLiteral("A2"));
    QCOMPARE(s.value("lastServed").toString(), QStringLiteral("Last Served : A1"));
    QCOMPARE(s.value("callsSinceReport").toInt(), 2);
    // Calling A2 finishes the previous current ticket A1 at the pinned time.
    QCOMPARE(ticketRow(db, a1).text(u"finished"), QStringLiteral("09:15:00"));

    // The kept streak of 2 makes the report the next one.
    s = state(QStringList{"next"} + room1);
    QCOMPARE(s.value("token").toString(), QStringLiteral("A3"));
    // Calling the R ticket resets the streak to 0, and nothing is left waiting.
    QCOMPARE(s.value("callsSinceReport").toInt(), 0);
    QCOMPARE(s.value("pending").toInt(), 0);

    // Nothing waiting: the last ticket is current again, nothing new is called.
    s = state(QStringList{"next"} + room1);
    QCOMPARE(s.value("token").toString(), QStringLiteral("A3"));
    QCOMPARE(s.value("status").toString(), QStringLiteral("Idle"));
    // The idle next added no row: only A1, A2 and A3 have call rows.
    QCOMPARE(countOf(db, "select count(*) from tblCall"), 3);

    // Setting status1 to '1' on every row lets the next checks show that recall puts A3's existing
    // row back to '0' instead of inserting a fourth row.
    QVERIFY(db.exec("update tblCall set status1 = '1'").ok());
    s = state(QStringList{"recall"} + room1);
    QCOMPARE(s.value("ticket").toInteger(), a3);
    QCOMPARE(countOf(db, "select count(*) from tblCall"), 3);
    QCOMPARE(countOf(db, "select count(*) from tblCall where status1 = '0' and tickAuto = ?", {a3}), 1);

    // cancel acts on the counter's current ticket, which after recall is still A3.
    QVERIFY(ctl(QStringList{"cancel"} + room1).exitCode == 0);
    QCOMPARE(ticketRow(db, a3).text(u"status"), QStringLiteral("Cancelled"));

    // An explicit call may take a ticket that was already finished (A2), here with kind Report,
    // and without --json the state is printed as text lines.
    CtlRun text = ctl(QStringList{"call", "--ticket", QString::number(a2), "--kind", "Report"} + room1);
    QVERIFY2(text.exitCode == 0, qPrintable(text.err));
    QVERIFY2(text.out.contains("Status: Calling\nToken: A2\n"), qPrintable(text.out));
    QVERIFY(text.out.contains("Last Served : A3\n"));
    QVERIFY(text.out.contains("Total Pending : 0\n"));
    // After a call of kind Report the streak is back at 0.
    QVERIFY(text.out.contains("Calls since report: 0\n"));

    const CtlRun calls = ctl({"calls", "--json"});
    QCOMPARE(calls.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(calls.out.toUtf8()).array();
    // Four rows: three from next and one from the explicit call, since neither the idle next nor
    // recall inserted a row.
    QCOMPARE(rows.size(), 4);
    QStringList order;
    qint64 previous = 0;
    for (const QJsonValue& v : rows) {
        const QJsonObject r = v.toObject();
        // Ten keys per row, the same ten columns as the tab-separated header checked below.
        QCOMPARE(r.keys().size(), 10);
        QVERIFY(r.value("callAuto").toInteger() > previous);
        previous = r.value("callAuto").toInteger();
        order << r.value("tikno").toString();
        // In tblCall, servAuto holds the counter's key rather than the service's; wideKeys checks
        // the same with key 70000.
        QCOMPARE(r.value("servAuto").toInteger(), m_room1);
        QCOMPARE(r.value("counter").toString(), QStringLiteral("Counter 1"));
        QCOMPARE(r.value("tickDate").toString(), QStringLiteral("2026-03-02"));
    }
    QCOMPARE(order, (QStringList{"A1", "A2", "A3", "A2"}));
    // The Report kind is stored in drName as "Lab Report".
    QCOMPARE(rows.last().toObject().value("drName").toString(), QStringLiteral("Lab Report"));
    QCOMPARE(rows.last().toObject().value("tickAuto").toInteger(), a2);

    const CtlRun table = ctl({"calls"});
    QVERIFY(table.out.startsWith("callAuto\tservAuto\ttikno\tcounter\tstatus1\ttickAuto\ttickDate\tdrName\tcountNameA\t"
                                 "displayNameA\n"));
    // One header line plus four rows gives five newlines.
    QCOMPARE(table.out.count('\n'), 5);
    const CtlRun yesterday = ctl({"calls", "--json", "--date", "2026-03-01"});
    // Another --date selects that day's calls, and there are none.
    QCOMPARE(QJsonDocument::fromJson(yesterday.out.toUtf8()).array().size(), 0);
}

// With ShowBoth saved, --console and --service let Room 1 take Laboratory's B1, although B1 was
// directed to Room 2. B1 is taken before B2 because its number is lower, even though B2 was
// inserted first.
void TestCtlCounter::consoleAndShowBoth() {
    Database& db = m_t->db();
    ticket(m_general, 1, "A");
    ticket(m_lab, 2, "B");
    const qint64 b1 = ticket(m_lab, 1, "B", "E", m_room2);
    Settings(m_t->settingsDir()).save(keys::ShowBoth, "1");

    QJsonObject s = state({"next", "--counter", "Room 1", "--console", "--service", "laboratory"});
    QCOMPARE(s.value("token").toString(), QStringLiteral("B1"));
    // Only B2 is still waiting in Laboratory.
    QCOMPARE(s.value("pending").toInt(), 1);
    QCOMPARE(s.value("callsSinceReport").toInt(), 0);
    // Taking the ticket moves it from Room 2 to Room 1.
    QCOMPARE(ticketRow(db, b1).number(u"attended"), m_room1);
    auto row = db.first("select drName, countNameA, displayNameA, counter from tblCall where tickAuto = ?", {b1});
    QVERIFY(row && row->has_value());
    QCOMPARE((*row)->text(0), QString()); // the console empties counterName
    QCOMPARE((*row)->text(1), QStringLiteral("Ghurfa 1"));
    QCOMPARE((*row)->text(2), QStringLiteral("Shubbak 1"));
    QCOMPARE((*row)->text(3), QStringLiteral("Counter 1"));

    s = state({"next", "--counter", "Room 2"});
    QCOMPARE(s.value("token").toString(), QStringLiteral("A1"));
    auto terminal = db.first("select drName, countNameA from tblCall where tikno = 'A1'");
    // A run without --console stores the counter name in drName, and countNameA stays NULL because
    // Room 2 has no alternate names.
    QCOMPARE((*terminal)->text(0), QStringLiteral("Room 2"));
    QVERIFY((*terminal)->isNull(1));
}

void TestCtlCounter::wideKeys() {
    // A counter and a service keyed past 16 bits are written whole into the ticket and the call row.
    Database& db = m_t->db();
    // Explicit keys above 65535 make any key cut to 16 bits show up as a different value in the
    // rows checked below.
    QVERIFY(db.exec("insert into tblService (servAuto, deptAuto, servName, abrno, startno, endno, active) "
                    "values (40000, 1, 'Wide', 'W', 1, 99, 1)")
                .ok());
    QVERIFY(db.exec("insert into tblCounter (cntAuto, servAuto, contName, displayName, active) "
                    "values (70000, 40000, 'Far', 'Far desk', 1)")
                .ok());
    // issue selects the service by name and numbers from its startno, giving W1.
    const CtlRun issued = ctl({"issue", "--service", "Wide"});
    QVERIFY2(issued.exitCode == 0, qPrintable(issued.err));
    auto found = db.first("select tickAuto from tblTicket where no_abr = 'W1'");
    QVERIFY(found && found->has_value());
    const qint64 w1 = (*found)->number(0);
    QCOMPARE(countOf(db, "select count(*) from tblTicket where servAuto = 40000 and tickAuto = ?", {w1}), 1);
    const QJsonObject s = state({"next", "--counter", "Far"});
    QCOMPARE(s.value("token").toString(), QStringLiteral("W1"));
    QCOMPARE(ticketRow(db, w1).number(u"attended"), 70000);
    QCOMPARE(countOf(db, "select count(*) from tblCall where servAuto = 70000 and tickAuto = ?", {w1}), 1);

    // The counter's lists (the waiting tickets of its service) and its transfers carry the wide keys too.
    QCOMPARE(ctl({"issue", "--service", "Wide"}).exitCode, 0);
    // The second ticket stays waiting, so it is the only row in the Far counter's pending list.
    const qint64 w2 = (*db.first("select tickAuto from tblTicket where no_abr = 'W2'"))->number(0);
    const CtlRun lists = ctl({"lists", "--counter", "far", "--json"});
    QVERIFY2(lists.exitCode == 0, qPrintable(lists.err));
    const QJsonArray pending =
        QJsonDocument::fromJson(lists.out.toUtf8()).object().value("Pending").toObject().value("rows").toArray();
    QCOMPARE(pending.size(), 1);
    // The first column of every list row is the ticket key.
    QCOMPARE(pending.at(0).toArray().at(0).toInteger(), w2);
    // "FAR" resolves to the same counter as "Far", so the transfer is refused with exit code 3 and
    // the ticket is not moved.
    CtlRun moved = ctl({"transfer", "--counter", "Far", "--ticket", QString::number(w1), "--to", "FAR"});
    QCOMPARE(moved.exitCode, 3);
    QVERIFY2(moved.err.contains("Transfer to the same counter is not made"), qPrintable(moved.err));
    moved = ctl({"transfer", "--counter", "Far", "--ticket", QString::number(w1), "--to", "Room 1"});
    QVERIFY2(moved.exitCode == 0, qPrintable(moved.err));
    // After the transfer, attended holds Room 1's key in place of 70000.
    QCOMPARE(ticketRow(db, w1).number(u"attended"), m_room1);
}

// Argument errors exit with 2 and name the expected form; names or keys that match nothing exit
// with 3.
void TestCtlCounter::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown counter") << QStringList{"next", "--counter", "Room 9"} << 3
                                     << "Please enter a valid Counter";
    QTest::newRow("no counter") << QStringList{"recall"} << 2 << "--counter NAME";
    QTest::newRow("ticket not a number") << QStringList{"call", "--counter", "Room 1", "--ticket", "A1"} << 2
                                         << "--ticket KEY";
    QTest::newRow("service without console")
        << QStringList{"next", "--counter", "Room 1", "--service", "General"} << 2 << "--console";
    QTest::newRow("unknown service") << QStringList{"next", "--counter", "Room 1", "--console", "--service", "X"} << 3
                                     << "No service named \"X\"";
    // Dates must be yyyy-MM-dd with a year above zero, so year 0000 and a negative year are
    // refused like a slashed date.
    QTest::newRow("bad date") << QStringList{"calls", "--date", "02/03/2026"} << 2 << "yyyy-MM-dd";
    QTest::newRow("year zero") << QStringList{"calls", "--date", "0000-03-02"} << 2 << "yyyy-MM-dd";
    QTest::newRow("negative year") << QStringList{"calls", "--date", "-001-03-02"} << 2 << "yyyy-MM-dd";
    // A bare word is refused whether it comes after or before the options.
    QTest::newRow("stray word") << QStringList{"next", "--counter", "Room 1", "now"} << 2
                                << "Unexpected argument 'now'";
    QTest::newRow("stray word before") << QStringList{"cancel", "Room", "--counter", "Room 1"} << 2
                                       << "Unexpected argument 'Room'";
    // Ticket keys are looked up only among tickets of the --now day.
    QTest::newRow("ticket that does not exist") << QStringList{"call", "--counter", "Room 1", "--ticket", "999999"} << 3
                                                << "No ticket of 2026-03-02 has the key 999999";
}

// One waiting ticket exists, so each refusal comes from the arguments and not from an empty queue;
// afterwards no call row exists and no ticket is marked called.
void TestCtlCounter::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    ticket(m_general, 1, "A");
    const CtlRun run = ctl(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(countOf(m_t->db(), "select count(*) from tblCall"), 0);
    QCOMPARE(countOf(m_t->db(), "select count(*) from tblTicket where call = '1'"), 0);
    // Only the tool's own message: no driver warnings.
    QVERIFY2(!run.err.contains("Unable to free statement") && !run.err.contains("()"), qPrintable(run.err));
}

// Two settings stores that cannot be written, each tried with both next and call.
void TestCtlCounter::unwritableSettingsRefusedBeforeCalling_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("store"); // "folder": a settings folder below a plain file; "fifo": a link to a pipe
    QTest::newRow("next, folder below a file") << QStringList{"next", "--counter", "Room 1"} << "folder";
    QTest::newRow("call, folder below a file")
        << QStringList{"call", "--counter", "Room 1", "--ticket", "TICKET"} << "folder";
    QTest::newRow("next, link to a pipe") << QStringList{"next", "--counter", "Room 1"} << "fifo";
    QTest::newRow("call, link to a pipe") << QStringList{"call", "--counter", "Room 1", "--ticket", "TICKET"} << "fifo";
}

void TestCtlCounter::unwritableSettingsRefusedBeforeCalling() {
    // The station's count of calls since the last report could not be kept: nothing is called, so a script
    // that runs the command again never calls a second ticket.
    QFETCH(QStringList, command);
    QFETCH(QString, store);
    const qint64 key = ticket(m_general, 1, "A");
    // The ticket key is known only after the insert, so the placeholder is replaced here.
    command.replaceInStrings("TICKET", QString::number(key));
    QTemporaryDir dir;
    QString settingsDir;
    QString file;
    // The settings path passes through a plain file, so neither the folder nor station.ini can be
    // created.
    if (store == "folder") {
        QFile blocker(dir.path() + "/not-a-folder");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        settingsDir = blocker.fileName() + "/station";
        file = settingsDir + "/station.ini";
    } else {
        // station.ini is a symbolic link to a named pipe (mode 0600) inside a folder that does
        // exist.
        settingsDir = dir.path() + "/station";
        QVERIFY(QDir().mkpath(settingsDir));
        const QByteArray fifo = QFile::encodeName(dir.path() + "/pipe");
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        file = settingsDir + "/station.ini";
        QVERIFY(QFile::link(dir.path() + "/pipe", file));
    }
    // runCtl is called directly because ctl always passes the station's own settings folder.
    const CtlRun run = runCtl(
        command + QStringList{"--home", m_t->home(), "--settings", settingsDir, "--now", "2026-03-02 09:15"}, 60000);
    // Exit code 4 and an error naming the ini path, with no call row and no ticket marked called,
    // show that the refusal came before any ticket was called.
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains("The station settings cannot be written to " + file), qPrintable(run.err));
    QVERIFY2(!run.out.contains("A1"), qPrintable(run.out));
    QCOMPARE(countOf(m_t->db(), "select count(*) from tblCall"), 0);
    QCOMPARE(countOf(m_t->db(), "select count(*) from tblTicket where call = '1'"), 0);
    // The pipe is still there and is still neither a link nor a regular file, so the tool did not
    // replace it.
    if (store == "fifo")
        QVERIFY(QFileInfo(dir.path() + "/pipe").isSymLink() == false && !QFileInfo(dir.path() + "/pipe").isFile());
}

void TestCtlCounter::quietOnSuccess() {
    // A run that succeeds writes nothing on standard error: no driver noise from either engine.
    ticket(m_general, 1, "A");
    // recall follows next, so Room 1 has a current ticket to recall; calls, queue and schema take
    // no counter.
    for (const QStringList& args :
         {QStringList{"next", "--counter", "Room 1"}, QStringList{"recall", "--counter", "Room 1"},
          QStringList{"calls"}, QStringList{"queue"}, QStringList{"schema"}}) {
        const CtlRun run = ctl(args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.isEmpty(), qPrintable(args.join(' ') + ": " + run.err));
    }
}

// A ticket served at Room 1, handed on to Room 2 with a note, and the lists of both counters as their
// terminals show them.
void TestCtlCounter::transferAndLists() {
    const qint64 a1 = ticket(m_general, 1, "A");
    const qint64 a2 = ticket(m_general, 2, "A");
    QCOMPARE(state({"next", "--counter", "Room 1"}).value("token").toString(), QString("A1"));
    // An older note on A1 lets the check below show that a transfer without --note clears it.
    QVERIFY(db().exec("update tblTicket set ref = 'old' where tickAuto = ?", {a1}).ok());

    // A lower-case target still resolves to Room 2.
    CtlRun run = ctl({"transfer", "--counter", "Room 1", "--ticket", QString::number(a1), "--to", "room 2"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QString("Updated"));
    const Row row = ticketRow(db(), a1);
    // call goes back to '0' and attended becomes Room 2, so A1 waits again, now at Room 2.
    QCOMPARE(row.text(u"call"), QString("0"));
    QCOMPARE(row.number(u"attended"), m_room2);
    QCOMPARE(row.text(u"status"), QString("Transferred"));
    QCOMPARE(row.text(u"attTime"), QString("09:15:00")); // kept from the call
    // No --note: the earlier note is replaced by empty text.
    QCOMPARE((*db().first("select ref from tblTicket where tickAuto = ?", {a1}))->text(0), QString());

    run = ctl({"lists", "--counter", "Room 2", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject lists = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonObject trans = lists.value("Transfered").toObject();
    QCOMPARE(trans.value("caption").toString(), QString("Transfred 1"));
    QCOMPARE(trans.value("headers").toArray(), QJsonArray({"key", "SN", "Token", "At", "Status", "Time", "Type", ""}));
    QCOMPARE(trans.value("rows").toArray(),
             QJsonArray({QJsonArray({a1, "1", "A1", "09:15:00", "Transferred", "08:30", "Walk in", ""})}));
    const QJsonObject pending = lists.value("Pending").toObject();
    // Pending counts A1 again and A2. The wait column is "45" because the tickets' time is 08:30
    // and the pinned clock is 09:15: 09:15 minus 08:30 gives 45 minutes.
    QCOMPARE(pending.value("caption").toString(), QString("Pending : 2"));
    QCOMPARE(pending.value("rows").toArray(), QJsonArray({QJsonArray({a1, "1", "A1", " 08:30:00", "45", ""}),
                                                          QJsonArray({a2, "2", "A2", " 08:30:00", "45", ""})}));
    // Room 2 has attended nothing yet.
    QCOMPARE(lists.value("Attended").toObject().value("rows").toArray().size(), 0);

    // The text form: one block per list with its caption.
    run = ctl({"lists", "--counter", "Room 1"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("== Attended: Attended\n"), qPrintable(run.out));
    QVERIFY(run.out.contains("== Cancelled: Cancelled 0\n"));
    QVERIFY(run.out.contains(QString("%1\t2\tA2\t 08:30:00\t45\t").arg(a2)));
}

// The arguments follow "transfer --counter Room 1"; the real ticket key is added unless a row
// gives its own --ticket.
void TestCtlCounter::transferRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("own counter") << QStringList{"--to", "ROOM 1"} << 3 << "Transfer to the same counter is not made";
    QTest::newRow("unknown counter") << QStringList{"--to", "Room 9"} << 3 << "No such counter";
    QTest::newRow("vanished ticket") << QStringList{"--to", "Room 2", "--ticket", "999"} << 3 << "No such ticket";
    QTest::newRow("no target") << QStringList{} << 2 << "--to COUNTER";
}

// After every refusal the ticket keeps an empty status and attended 0, so nothing was moved.
void TestCtlCounter::transferRefusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const qint64 a1 = ticket(m_general, 1, "A");
    QStringList all{"transfer", "--counter", "Room 1"};
    if (!args.contains("--ticket"))
        all << "--ticket" << QString::number(a1);
    const CtlRun run = ctl(all + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    const Row row = ticketRow(db(), a1);
    QCOMPARE(row.text(u"status"), QString());
    QCOMPARE(row.number(u"attended"), 0);
}

// B1 is marked transferred to Room 1 with a note directly in the table, without running transfer.
// The console lists use their own headers, sort pending tickets newest first, and show the wait as
// " 45 Mins".
void TestCtlCounter::consoleLists() {
    const qint64 a1 = ticket(m_general, 1, "A");
    const qint64 a2 = ticket(m_general, 2, "A");
    const qint64 b1 = ticket(m_lab, 1, "B");
    QVERIFY(db().exec("update tblTicket set status = 'Transferred', attended = ?, ref = 'see Room 1' "
                      "where tickAuto = ?",
                      {m_room1, b1})
                .ok());
    const CtlRun run = ctl({"lists", "--counter", "Room 1", "--console", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject lists = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(lists.value("Attended").toObject().value("headers").toArray(),
             QJsonArray({"key", "SN", "Token", "Attended Time  ", "Finished", "Att. By"}));
    const QJsonArray pending = lists.value("Pending").toObject().value("rows").toArray();
    QCOMPARE(pending.size(), 2);
    QCOMPARE(pending.at(0).toArray().at(0).toInteger(), a2); // newest first
    QCOMPARE(pending.at(1).toArray().at(0).toInteger(), a1);
    QCOMPARE(pending.at(0).toArray().at(4).toString(), QString(" 45 Mins"));
    const QJsonArray trans = lists.value("Transfered").toObject().value("rows").toArray();
    QCOMPARE(trans.size(), 1);
    // The sixth column of a transfer row carries the ticket's ref note.
    QCOMPARE(trans.at(0).toArray().at(5).toString(), QString("see Room 1"));
    // --service chooses the console's service.
    const CtlRun lab = ctl({"lists", "--counter", "Room 1", "--console", "--service", "Laboratory", "--json"});
    // With --service Laboratory, the pending caption counts 1, and B1 is Laboratory's only ticket.
    QCOMPARE(QJsonDocument::fromJson(lab.out.toUtf8()).object().value("Pending").toObject().value("caption"),
             QJsonValue("Pending : 1"));
}

PARLOWEN_TEST_MAIN(TestCtlCounter)
#include "tst_ctlcounter.moc"
