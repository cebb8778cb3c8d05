/*
 * Drives the command-line tool through runCtl against a fresh TestStation for each test, and
 * checks its issue, queue and bulk commands: the tokens written to stdout, exit codes and stderr
 * messages, the rows left in tblTicket, and the PDF files or lp calls it makes. init creates one
 * department, one service "Consult" with prefix A that allows three tokens a day, and one counter.
 * So the fourth token of a day is refused. Every call appends the station's home, its settings
 * folder and a fixed clock, which makes dates and times in the results predictable. Printing is
 * checked by pointing PATH at a folder holding only a shell-script lp, and CUPS_SERVER at a socket
 * that does not exist.
 */
#include "common/pdftext.h"
#include "common/testsupport.h"
#include "core/settings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// parlowenctl issue and queue on the engine under test.
class TestCtlTicketing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void issueNumbersAndLists();
    void issueJsonRowAndTypes();
    void limitIsRefused();
    void pdfTicket();
    void refusalsAndUsage_data();
    void refusalsAndUsage();
    void bulkRunsUpToTheLimit();
    void bulkHugeCountStopsAtTheEnd_data();
    void bulkHugeCountStopsAtTheEnd();
    void bulkRefusals_data();
    void bulkRefusals();
    void bulkPdfTickets();
    void storedButNotPrinted_data();
    void storedButNotPrinted();
    void lpFailures_data();
    void lpFailures();
    void lpGetsTheTicket_data();
    void lpGetsTheTicket();

private:
    // Runs the tool with the given arguments, followed by this station's home, its settings folder
    // and a fixed --now moment.
    CtlRun ctl(const QStringList& arguments);
    // Runs the tool with only a stand-in lp (a shell script body; none: no lp at all) on the search path.
    CtlRun ctlWithLp(const QString& standIn, const QStringList& arguments);
    // Recreated by init and destroyed by cleanup, so each test starts with empty ticket tables and
    // default settings.
    std::unique_ptr<TestStation> m_t;
    // Id of the "Consult" service. The JSON checks compare servAuto against it.
    qint64 m_service = 0;
};

// The service arguments "A", 1, 3 give tokens A1 to A3 per day, as limitIsRefused shows. The
// counter "Room 1" is the target for --to.
void TestCtlTicketing::init() {
    m_t = std::make_unique<TestStation>();
    const qint64 dept = addDept(m_t->db(), "General");
    m_service = addService(m_t->db(), dept, "Consult", "A", 1, 3, 1, "General doctor");
    addCounter(m_t->db(), m_service, "Room 1", "Room 1", "room1", "1234");
}

void TestCtlTicketing::cleanup() {
    m_t.reset();
}

// The fixed options come after the test's own arguments. A test cannot move them ahead of its
// subcommand.
CtlRun TestCtlTicketing::ctl(const QStringList& arguments) {
    return runCtl(arguments +
                  QStringList{"--home", m_t->home(), "--settings", m_t->settingsDir(), "--now", "2026-03-02 09:15:20"});
}

// Service names match regardless of case and trailing space, because "consult " finds "Consult".
// Numbering runs per date: the same day continues with A2, while another --date starts again at
// A1.
void TestCtlTicketing::issueNumbersAndLists() {
    CtlRun first = ctl({"issue", "--service", "consult "});
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QCOMPARE(first.out, QString("A1\n"));
    QCOMPARE(ctl({"issue", "--service", "Consult"}).out, QString("A2\n"));
    QCOMPARE(ctl({"issue", "--service", "Consult", "--date", "2026-03-03"}).out, QString("A1\n"));

    CtlRun text = ctl({"queue"});
    QVERIFY2(text.exitCode == 0, qPrintable(text.err));
    QVERIFY(text.out.startsWith("Tickets of 2026-03-02: 2\n"));
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    // A header with the count, a column key line, and one line for each of the two tickets of the
    // day.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(1).startsWith("key"));
    QVERIFY(lines.at(2).contains("A1") && lines.at(2).contains("Consult") && lines.at(2).contains("09:15:20"));

    // The JSON form is a bare array with one object per ticket on that date.
    CtlRun json = ctl({"queue", "--date", "2026-03-03", "--json"});
    const QJsonArray tickets = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(tickets.size(), 1);
    const QJsonObject t = tickets.at(0).toObject();
    QCOMPARE(t.value("token").toString(), QString("A1"));
    QCOMPARE(t.value("service").toString(), QString("Consult"));
    // A ticket issued without --type, --to or --at gets type N, call "0", a null status and
    // attended 0. Its appTime is the issue time cut to minutes.
    QCOMPARE(t.value("type").toString(), QString("N"));
    QCOMPARE(t.value("call").toString(), QString("0"));
    QVERIFY(t.value("status").isNull());
    QCOMPARE(t.value("attended").toInt(), 0);
    QCOMPARE(t.value("issued").toString(), QString("09:15:20"));
    QCOMPARE(t.value("appTime").toString(), QString("09:15"));

    // A date with no tickets still prints the header with a count of 0, and nothing else.
    QCOMPARE(ctl({"queue", "--date", "2026-04-01"}).out, QString("Tickets of 2026-04-01: 0\n"));
}

// The lower-case --type "a" is stored as "A". The counter given to --to matches
// case-insensitively, and its id lands in attended. --at replaces the appTime that would otherwise
// come from the clock.
void TestCtlTicketing::issueJsonRowAndTypes() {
    CtlRun run = ctl({"issue", "--service", "Consult", "--type", "a", "--to", "room 1", "--at", "10:30", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject row = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(row.value("no_abr").toString(), QString("A1"));
    QCOMPARE(row.value("tickno").toInt(), 1);
    QCOMPARE(row.value("servAuto").toInt(), int(m_service));
    QCOMPARE(row.value("tickDate").toString(), QString("2026-03-02"));
    QCOMPARE(row.value("tickTime").toString(), QString("09:15:20"));
    QCOMPARE(row.value("call").toString(), QString("0"));
    QCOMPARE(row.value("ttype").toString(), QString("A"));
    QCOMPARE(row.value("appTime").toString(), QString("10:30"));
    // tblCounter holds only the counter made in init, so the first row is that counter.
    auto counter = m_t->db().first("select cntAuto from tblCounter");
    QCOMPARE(row.value("attended").toInt(), int((*counter)->number(0)));
    QVERIFY(row.value("status").isNull());
    QVERIFY(row.contains("tickAuto") && row.contains("ref") && row.contains("finished"));
}

// Three issues use up the day's numbers. The fourth is refused with exit code 3 and "Limit" as the
// last stderr line. It writes nothing to stdout and leaves no row behind.
void TestCtlTicketing::limitIsRefused() {
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(ctl({"issue", "--service", "Consult"}).exitCode, 0);
    CtlRun past = ctl({"issue", "--service", "Consult"});
    QCOMPARE(past.exitCode, 3);
    QVERIFY2(past.err.endsWith("\nLimit\n") || past.err == "Limit\n", qPrintable(past.err));
    QVERIFY(past.out.isEmpty());
    auto n = m_t->db().first("select count(*) from tblTicket");
    QCOMPARE((*n)->number(0), qint64(3));
}

void TestCtlTicketing::pdfTicket() {
    // The company name becomes the first text line of the ticket.
    QVERIFY(m_t->db().exec("update tblcomp set compName = ?, compAddress = ? where compAuto = 1",
                           {"Riverside Clinic", "12 River Road"}));
    const QString file = QDir(m_t->home()).filePath("ticket.pdf");
    CtlRun run = ctl({"issue", "--service", "Consult", "--pdf", file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QString("A1\n"));
    const PdfPage page = readPdfPage(file);
    QStringList texts;
    for (const PdfLine& l : page.lines)
        texts << l.text;
    QVERIFY2(texts.size() >= 8, qPrintable(texts.join('|')));
    QCOMPARE(texts.at(0), QString("Riverside Clinic"));
    QVERIFY(texts.contains("A1"));
    QVERIFY(texts.contains("Now Serving :"));
    QCOMPARE(texts.last(), QString("Powered By Corvantis"));
    // An 80 mm roll.
    QVERIFY(qAbs(page.width - 80 / 25.4 * 72) < 1);

    // With --copies 2 the first copy goes to the given path and the second to the same name with
    // "-2" before the extension.
    CtlRun copies = ctl({"issue", "--service", "Consult", "--pdf", file, "--copies", "2"});
    QCOMPARE(copies.exitCode, 0);
    QCOMPARE(copies.out, QString("A2\n"));
    // Each copy is a document of its own, both showing the same token.
    for (const QString& copy : {file, QDir(m_t->home()).filePath("ticket-2.pdf")}) {
        QStringList lines;
        for (const PdfLine& l : readPdfPage(copy).lines)
            lines << l.text;
        QVERIFY2(lines.contains("A2") && !lines.contains("A1"), qPrintable(lines.join('|')));
    }

    // A wide page: the same ticket, its lines centred on the page's width.
    CtlRun wide = ctl({"issue", "--service", "Consult", "--pdf", file, "--paper", "210"});
    QVERIFY2(wide.exitCode == 0, qPrintable(wide.err));
    const PdfPage a4 = readPdfPage(file);
    // 210 mm is about 595.3 points. The first line's centre must lie within 1.5 points of half
    // that width.
    QVERIFY(qAbs(a4.width - 210 / 25.4 * 72) < 1);
    QVERIFY(qAbs(a4.lines.at(0).centre() - a4.width / 2) < 1.5);
}

// Exit code 2 marks an option value the tool rejects before looking at data. Exit code 3 marks a
// name that is not in the database. The message column is a substring expected on stderr.
void TestCtlTicketing::refusalsAndUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no service") << QStringList{"issue"} << 2 << "--service";
    QTest::newRow("unknown service") << QStringList{"issue", "--service", "General"} << 3
                                     << "No service is named \"General\"";
    QTest::newRow("bad date") << QStringList{"issue", "--service", "Consult", "--date", "02-03-2026"} << 2 << "--date";
    QTest::newRow("bad type") << QStringList{"issue", "--service", "Consult", "--type", "X"} << 2 << "--type";
    QTest::newRow("bad time") << QStringList{"issue", "--service", "Consult", "--at", "25:00"} << 2 << "--at";
    QTest::newRow("bad copies") << QStringList{"issue", "--service", "Consult", "--copies", "x"} << 2 << "--copies";
    // The values 9, "nan" and "inf" are all refused as paper widths, with the usage exit code.
    QTest::newRow("bad paper") << QStringList{"issue", "--service", "Consult", "--paper", "9"} << 2 << "--paper";
    QTest::newRow("paper not a number") << QStringList{"issue", "--service", "Consult", "--paper", "nan"} << 2
                                        << "--paper";
    QTest::newRow("paper without end") << QStringList{"issue", "--service", "Consult", "--paper", "inf"} << 2
                                       << "--paper";
    // A well-formed date in year zero is still refused as a bad --date.
    QTest::newRow("year zero") << QStringList{"issue", "--service", "Consult", "--date", "0000-03-02"} << 2 << "--date";
    QTest::newRow("unknown counter") << QStringList{"issue", "--service", "Consult", "--to", "Room 9"} << 3
                                     << "No counter is named \"Room 9\"";
    QTest::newRow("queue bad date") << QStringList{"queue", "--date", "tomorrow"} << 2 << "--date";
}

// Besides the exit code and message, no refusal may leave a ticket row.
void TestCtlTicketing::refusalsAndUsage() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    CtlRun run = ctl(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    auto n = m_t->db().first("select count(*) from tblTicket");
    QCOMPARE((*n)->number(0), qint64(0));
}

// Each row stores token A1 but fails at printing. The reason column is the text expected after the
// common "is stored but its ticket was not printed" message.
void TestCtlTicketing::storedButNotPrinted_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    const QStringList issue{"issue", "--service", "Consult"};
    const QStringList bulk{"bulk", "--service", "Consult", "--count", "1"};
    // /no/such/dir does not exist, so the PDF cannot be written even though the ticket is already
    // stored.
    QTest::newRow("pdf in a missing folder")
        << issue + QStringList{"--pdf", "/no/such/dir/t.pdf"} << "Cannot write the ticket file /no/such/dir/t.pdf";
    // No print system to hand the ticket to (neither lp on the path nor a CUPS server).
    QTest::newRow("no printer") << issue + QStringList{"--copies", "1"} << "No printer is installed";
    // bulk fails the same way as issue, with --count 1 so that exactly A1 is stored.
    QTest::newRow("bulk, no printer") << bulk + QStringList{"--copies", "1"} << "No printer is installed";
    QTest::newRow("bulk, pdf in a missing folder")
        << bulk + QStringList{"--pdf", "/no/such/dir/t.pdf"} << "Cannot write the ticket file /no/such/dir/t.pdf";
}

// A stored token that cannot be printed ends with exit code 5. The token is still written to
// stdout.
void TestCtlTicketing::storedButNotPrinted() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    // Nor a print system client on the search path, whatever this machine has installed.
    const QByteArray path = qgetenv("PATH");
    // With PATH pointing at a missing folder and CUPS_SERVER at a missing socket, the tool can
    // find neither an lp program nor a print server.
    qputenv("PATH", QByteArray("/nonexistent/parlowen-no-bin"));
    qputenv("CUPS_SERVER", QByteArray("/nonexistent/parlowen-no-cups.sock"));
    const CtlRun run = ctl(arguments);
    // The environment is restored before any QCOMPARE. A failing comparison returns at once and
    // would otherwise leave the changed PATH for later tests.
    qunsetenv("CUPS_SERVER");
    qputenv("PATH", path);
    QCOMPARE(run.exitCode, 5);
    QCOMPARE(run.out, QString("A1\n"));
    QVERIFY2(run.err.contains("Token A1 is stored but its ticket was not printed: " + reason), qPrintable(run.err));
    auto n = m_t->db().first("select count(*) from tblTicket where no_abr = 'A1'");
    QCOMPARE((*n)->number(0), qint64(1));
}

CtlRun TestCtlTicketing::ctlWithLp(const QString& standIn, const QStringList& arguments) {
    const QString bin = QDir(m_t->home()).filePath("bin");
    QDir().mkpath(bin);
    // An empty script leaves bin without an lp, which gives the "not installed" case.
    if (!standIn.isEmpty()) {
        QFile lp(QDir(bin).filePath("lp"));
        if (!lp.open(QIODevice::WriteOnly))
            return {};
        lp.write("#!/bin/sh\n" + standIn.toUtf8() + "\n");
        lp.close();
        // Owner-only read, write and execute rights are enough for the tool to run the script
        // through PATH.
        lp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // PATH is exactly this bin folder, so the only lp the tool can find is the script written
    // above.
    qputenv("PATH", bin.toLocal8Bit());
    qputenv("CUPS_SERVER", QByteArray("/nonexistent/parlowen-no-cups.sock"));
    // A one-second lp time limit. This is why the hanging case expects "did not answer within 1
    // s".
    qputenv("PARLOWEN_LP_TIMEOUT", "1");
    const CtlRun run = ctl(arguments);
    // The variables are restored before returning, in the reverse order they were set.
    qunsetenv("PARLOWEN_LP_TIMEOUT");
    qunsetenv("CUPS_SERVER");
    qputenv("PATH", path);
    return run;
}

void TestCtlTicketing::lpFailures_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<QString>("reason");
    // Each of the three failures runs once with PDF output and once with ESC/POS output, giving
    // six rows.
    for (const QString output : {"PDF", "ESC/POS"}) {
        QTest::addRow("%s: lp not installed", qPrintable(output)) << output << ""
                                                                  << "No printer is installed";
        QTest::addRow("%s: lp fails", qPrintable(output))
            << output << "/bin/cat >/dev/null; echo 'lp: Error - The printer or class does not exist.' >&2; exit 1"
            << "The print system refused the ticket (lp ended with exit code 1)";
        // exec replaces the shell with a 600-second sleep. Only the tool's time limit can end the
        // run in time.
        QTest::addRow("%s: lp hangs", qPrintable(output)) << output << "exec /bin/sleep 600"
                                                          << "The print system did not answer within 1 s";
    }
}

void TestCtlTicketing::lpFailures() {
    QFETCH(QString, output);
    QFETCH(QString, standIn);
    QFETCH(QString, reason);
    // The output kind is saved in the station's settings rather than passed as an option. The tool
    // reads it through --settings.
    m_t->station().settings().save(keys::PrinterOutput, output);
    // A hanging lp is ended at its time limit: the tool ends long before the stand-in would.
    const CtlRun run = ctlWithLp(standIn, {"issue", "--service", "Consult", "--copies", "1"});
    QCOMPARE(run.exitCode, 5);
    QCOMPARE(run.out, QString("A1\n"));
    // Said once, with the reason; the token is stored all the same.
    QCOMPARE(run.err.count("is stored but its ticket was not printed"), 1);
    QVERIFY2(run.err.contains("Token A1 is stored but its ticket was not printed: " + reason), qPrintable(run.err));
    // One row in all: the failed print neither removes the token nor stores a second one.
    QCOMPARE(m_t->db().first("select count(*) from tblTicket")->value().number(0), qint64(1));
}

// option is the expected prefix of the value that follows -o, and start is the expected first
// bytes of what lp reads on stdin. A 58 mm roll is sent as custom media, A4 by name, and ESC/POS
// output as raw.
void TestCtlTicketing::lpGetsTheTicket_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("PDF on a 58 mm roll") << "PDF"
                                         << "58 mm"
                                         << "media=Custom.58x" << QByteArray("%PDF");
    QTest::newRow("PDF on A4") << "PDF"
                               << "A4"
                               << "media=A4" << QByteArray("%PDF");
    QTest::newRow("ESC/POS") << "ESC/POS"
                             << "80 mm"
                             << "raw" << QByteArray("\x1b@");
}

void TestCtlTicketing::lpGetsTheTicket() {
    QFETCH(QString, output);
    QFETCH(QString, paper);
    QFETCH(QString, option);
    QFETCH(QByteArray, start);
    Settings& settings = m_t->station().settings();
    settings.save(keys::PrinterOutput, output);
    settings.save(keys::PaperWidth, paper);
    const QString job = QDir(m_t->home()).filePath("job");
    // The script writes each argument on its own line to job.args and its stdin to job.data. The
    // escaped \\n reaches the shell as \n inside printf's format.
    const CtlRun run = ctlWithLp(QString("printf '%s\\n' \"$@\" > '%1.args'; /bin/cat > '%1.data'").arg(job),
                                 {"issue", "--service", "Consult", "--copies", "2"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QFile args(job + ".args");
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(arguments.contains("-t") && arguments.contains("Ticket"), qPrintable(arguments.join(' ')));
    // The media or raw option is the argument right after -o, so -o must exist and must not be the
    // last argument.
    const qsizetype o = arguments.indexOf("-o");
    QVERIFY(o >= 0 && o + 1 < arguments.size());
    QVERIFY2(arguments.at(o + 1).startsWith(option), qPrintable(arguments.join(' ')));
    // A custom size must carry its unit, ending for example in "mm".
    if (option.startsWith("media=Custom"))
        QVERIFY(arguments.at(o + 1).endsWith("mm"));
    QFile data(job + ".data");
    QVERIFY(data.open(QIODevice::ReadOnly));
    QVERIFY(data.readAll().startsWith(start));
}

PARLOWEN_TEST_MAIN(TestCtlTicketing)
void TestCtlTicketing::bulkRunsUpToTheLimit() {
    // The command is listed once among the others.
    const CtlRun help = runCtl({"--help"});
    // In the --help text, a line starting with two spaces and "bulk " is the command's entry.
    // Exactly one such line must appear.
    QCOMPARE(help.out.count(QRegularExpression("^  bulk ", QRegularExpression::MultilineOption)), 1);
    CtlRun run = ctl({"bulk", "--service", "consult", "--count", "2"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QString("A1\nA2\n"));
    // One number left of three: the stored token, then the run ends at the first number past the end, with
    // one "Limit" line saying how many were printed.
    run = ctl({"bulk", "--service", "Consult", "--count", "3"});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QString("A3\n"));
    // Exit code 3 and a single summary line. This is one message for the whole run, not one line
    // per refused number.
    QCOMPARE(run.err, QString("Limit: the service's end number is reached; 1 of 3 tokens printed\n"));
    auto rows = m_t->db().texts("select no_abr from tblTicket where servAuto = ? order by tickno", {m_service});
    QCOMPARE(*rows, (QStringList{"A1", "A2", "A3"}));
}

// 2147483647 is the largest 32-bit int, and "4" runs one past the three-number limit. Both stop
// after A3 with the summary. A count of exactly 3 ends cleanly, with empty stderr.
void TestCtlTicketing::bulkHugeCountStopsAtTheEnd_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("largest whole number") << "2147483647"
                                          << "A1\nA2\nA3\n"
                                          << "Limit: the service's end number is reached; 3 of 2147483647 tokens "
                                             "printed\n";
    QTest::newRow("one past the end") << "4"
                                      << "A1\nA2\nA3\n"
                                      << "Limit: the service's end number is reached; 3 of 4 tokens printed\n";
    QTest::newRow("exactly to the end") << "3"
                                        << "A1\nA2\nA3\n"
                                        << "";
}

void TestCtlTicketing::bulkHugeCountStopsAtTheEnd() {
    // A run far past the service's end number stops at the first number past it: one message, never a
    // line per refused number.
    QFETCH(QString, count);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const CtlRun run = ctl({"bulk", "--service", "Consult", "--count", count});
    // An empty expected stderr means the run reached its count, so it exits with 0. Otherwise it
    // stopped at the limit with 3.
    QCOMPARE(run.exitCode, err.isEmpty() ? 0 : 3);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    // Whatever the count, only the three available numbers are stored.
    QCOMPARE(m_t->db().first("select count(*) from tblTicket")->value().number(0), qint64(3));
}

// 2147483648 is one past the largest 32-bit int, so it is a usage error. A count of 0 parses but
// is refused with exit code 3 and "Cannot Continue". The "Closed" service is added by bulkRefusals
// itself.
void TestCtlTicketing::bulkRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("count not a number") << QStringList{"--service", "Consult", "--count", "abc"} << 2 << "--count";
    QTest::newRow("count past the whole numbers")
        << QStringList{"--service", "Consult", "--count", "2147483648"} << 2 << "--count";
    QTest::newRow("count zero") << QStringList{"--service", "Consult", "--count", "0"} << 3 << "Cannot Continue";
    QTest::newRow("no service") << QStringList{"--count", "2"} << 2 << "--service";
    QTest::newRow("unknown service") << QStringList{"--service", "Nowhere", "--count", "2"} << 3 << "Nowhere";
    QTest::newRow("inactive service") << QStringList{"--service", "Closed", "--count", "2"} << 3 << "Closed";
    QTest::newRow("copies out of range") << QStringList{"--service", "Consult", "--count", "1", "--copies", "100"} << 2
                                         << "--copies";
}

void TestCtlTicketing::bulkRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Adds the service "Closed" under the only department, with 0 as its last argument. The
    // "inactive service" row expects this service to be refused.
    addService(m_t->db(), m_t->db().first("select deptAuto from tblDept")->value().number(0), "Closed", "Z", 1, 9, 0);
    // The arguments in the data table leave out the subcommand, so "bulk" is prepended here.
    CtlRun run = ctl(QStringList{"bulk"} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(m_t->db().first("select count(*) from tblTicket")->value().number(0), qint64(0));
}

// Each bulk ticket goes to its own file: the given path for A1 and bulk-2.pdf for A2.
void TestCtlTicketing::bulkPdfTickets() {
    const QString file = QDir(m_t->home()).filePath("bulk.pdf");
    CtlRun run = ctl({"bulk", "--service", "Consult", "--count", "2", "--pdf", file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QString("A1\nA2\n"));
    // One document per ticket, each showing its own stored token.
    QVERIFY(pdfLayoutText(file).contains("A1"));
    QVERIFY(!pdfLayoutText(file).contains("A2"));
    QVERIFY(pdfLayoutText(QDir(m_t->home()).filePath("bulk-2.pdf")).contains("A2"));
}

#include "tst_ctlticketing.moc"
