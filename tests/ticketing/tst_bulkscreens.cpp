/*
 * Exercises the bulk token screen (frmBulk) and the start-number list and edit screens (frmServNo,
 * frmSerNo) through their widgets, found by object name, on a fresh TestStation per test. Each
 * test opens a screen with open(), drives it with QTest clicks and keys, then checks the messages
 * RecordingPrompt recorded and the rows written to tblTicket or tblServiceNo. The bulk screen
 * prints nothing unless a test installs a PdfTicketPrinter or the FlakyPrinter. cleanup closes
 * every top-level window and flushes deferred deletes before dropping the station the screens use.
 */
#include "common/screentest.h"
#include "common/testsupport.h"

#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"
#include "ticketing/ui/frmbulk.h"
#include "ticketing/ui/frmserno.h"
#include "ticketing/ui/frmservno.h"
#include "ticketing/ui/frmticket.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Opens the screen with no parent and waits until it is exposed. If it never shows, qFatal aborts
// the whole run, since every later click or key would go to a window that is not there.
template <typename Screen> Screen* open(Station& station) {
    Screen* s = openScreen<Screen>(station, nullptr);
    if (!QTest::qWaitForWindowExposed(s))
        qFatal("Screen not shown");
    return s;
}

// Reads column c of the screen's "FG" grid below its fixed header rows, so a list with no records
// gives an empty QStringList.
QStringList column(QWidget* list, int c) {
    const Grid& g = child<GridView>(list, "FG")->grid();
    QStringList values;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        values << g.text(r, c);
    return values;
}

// A ticket printer that fails on some of its tickets (counted from 1) and prints the others as PDF.
class FlakyPrinter final : public TicketPrinter {
public:
    // failing holds ticket numbers counted from 1 across the printer's whole life.
    FlakyPrinter(const QString& file, QList<int> failing)
        : m_pdf(file, PdfPrintDevice::roll(80))
        , m_failing(std::move(failing)) {}
    // The counter advances before the check, so the first ticket is 1, and it also advances for
    // failed tickets. With {2}, only the second ticket returns nullptr, which is the failure the
    // screen sees.
    std::unique_ptr<PrintDevice> beginTicket() override {
        return m_failing.contains(++m_tickets) ? nullptr : m_pdf.beginTicket();
    }
    // Fixed text; the expected summaries in bulkSaysOnceWhichTokensWereNotPrinted end with it.
    QString failure() const override { return QStringLiteral("The printer is out of paper"); }

private:
    PdfTicketPrinter m_pdf;
    QList<int> m_failing;
    int m_tickets = 0;
};

} // namespace

// The bulk printing screen and the service day start number screens.
class TestBulkScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bulkControlsAndServices();
    void bulkRunOfThreeShowsFour();
    void bulkLimitOncePerNumber();
    void bulkCountBox_data();
    void bulkCountBox();
    void bulkEnterPrintsAndNoStops();
    void bulkProgressCancelStopsTheRun();
    void bulkStartsFromTheNumberAtPrintTime();
    void bulkUsesTheOpenKiosksDay();
    void bulkSaysOnceWhichTokensWereNotPrinted_data();
    void bulkSaysOnceWhichTokensWereNotPrinted();

    void startNumberListOfTheDate();
    void startNumberChecks_data();
    void startNumberChecks();
    void startNumberTextBecomesZero();
    void startNumberUpdateAndNumbering();

private:
    Station& station() { return m_t->station(); }
    Database& db() { return m_t->db(); }
    RecordingPrompt& prompt() { return m_t->prompt(); }
    frmBulk* openBulk();
    void choose(frmBulk* bulk, const QString& service);
    QStringList stored(qint64 service);

    // Recreated in init and dropped in cleanup, so every test starts on an empty database.
    std::unique_ptr<TestStation> m_t;
    qint64 m_consult = 0;
    qint64 m_dressing = 0;
};

void TestBulkScreens::init() {
    m_t = std::make_unique<TestStation>();
    const qint64 general = addDept(db(), "General");
    m_consult = addService(db(), general, "Consultation", "A", 1, 99);
    // Dressing runs from 5 to 6, so a run past two numbers hits the Limit.
    m_dressing = addService(db(), general, "Dressing", "D", 5, 6);
    // The trailing 0 keeps Closed desk out of both screens' service lists.
    addService(db(), general, "Closed desk", "Z", 1, 99, 0);
    // A service in a Report department, kept out of the bulk list but listed by the start-number
    // editor.
    addService(db(), addDept(db(), "Results desk", "Report"), "Collect results", "R", 1, 99);
    // Zero copies per token, so bulk runs store tokens without printing unless a test raises this.
    station().values().printCopies = 0;
}

void TestBulkScreens::cleanup() {
    // Every screen opened with open() has no parent, so closing the parentless top-level windows
    // closes all of them.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!w->parentWidget())
            w->close();
    }
    // Runs the deleteLater calls that closing queued, so no screen outlives the station destroyed
    // on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_t.reset();
}

frmBulk* TestBulkScreens::openBulk() {
    frmBulk* bulk = open<frmBulk>(station());
    // With no printer, the screen stores tokens without paper unless a test installs its own.
    bulk->setPrinter(nullptr);
    return bulk;
}

void TestBulkScreens::choose(frmBulk* bulk, const QString& service) {
    auto* combo = child<QComboBox>(bulk, "cmbCounter");
    // findText gives -1 for a name that is not listed, which the check below then reports.
    combo->setCurrentIndex(combo->findText(service));
    QVERIFY(combo->currentIndex() >= 0);
}

QStringList TestBulkScreens::stored(qint64 service) {
    // Same reading as TestBulkPrinting::storedTexts: the texts in number order, or the query error
    // in angle brackets.
    auto rows = db().texts("select no_abr from tblTicket where servAuto = ? order by tickno", {service});
    return rows ? *rows : QStringList{"<" + rows.error() + ">"};
}

void TestBulkScreens::bulkControlsAndServices() {
    frmBulk* bulk = openBulk();
    QCOMPARE(bulk->windowTitle(), QString("Print Bulk Token"));
    auto* combo = child<QComboBox>(bulk, "cmbCounter");
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    // Closed desk is dropped for its inactive flag, and Collect results for its Report department.
    QCOMPARE(names, (QStringList{"Consultation", "Dressing"}));
    QCOMPARE(child<QLineEdit>(bulk, "txtCount")->text(), QString("10"));
    QCOMPARE(child<QPushButton>(bulk, "Command1")->text(), QString("Print"));
    QCOMPARE(child<QPushButton>(bulk, "Command7")->text(), QString("Close"));
    // Print without a service chosen says so and stores nothing.
    QTest::mouseClick(child<QPushButton>(bulk, "Command1"), Qt::LeftButton);
    QCOMPARE(prompt().texts(), QStringList{"Please select a service "});
    QCOMPARE(stored(m_consult), QStringList{});
}

void TestBulkScreens::bulkRunOfThreeShowsFour() {
    frmBulk* bulk = openBulk();
    choose(bulk, "Consultation");
    // lblCurrent shows the number the next token would get.
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString("1"));
    auto* count = child<QLineEdit>(bulk, "txtCount");
    // Selecting all first makes the typed 3 replace the default 10.
    count->selectAll();
    QTest::keyClicks(count, "3");
    // No answer is queued, so the prompt's default lets the run go ahead, as the stored tokens
    // show.
    QTest::mouseClick(child<QPushButton>(bulk, "Command1"), Qt::LeftButton);
    QCOMPARE(prompt().texts(), QStringList{"Do you want to print 3 Tokens? "});
    QCOMPARE(stored(m_consult), (QStringList{"A1", "A2", "A3"}));
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString("4"));
}

void TestBulkScreens::bulkLimitOncePerNumber() {
    frmBulk* bulk = openBulk();
    choose(bulk, "Dressing");
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString("5"));
    child<QLineEdit>(bulk, "txtCount")->setText("5");
    QTest::mouseClick(child<QPushButton>(bulk, "Command1"), Qt::LeftButton);
    // One confirmation, then one "Limit" message for each of the numbers 7, 8 and 9 past the
    // range.
    QCOMPARE(prompt().texts(), (QStringList{"Do you want to print 5 Tokens? ", "Limit", "Limit", "Limit"}));
    QCOMPARE(stored(m_dressing), (QStringList{"D5", "D6"}));
    // The label moves one past the last number tried, 6 + 1 = 7, while the refused numbers are not
    // stored.
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString("7"));
}

// Rows give the service, the count, the 1-based tickets FlakyPrinter fails, the messages expected
// in order and the texts stored. After the run a single summary names every stored token whose
// ticket failed, in singular or plural form.
void TestBulkScreens::bulkSaysOnceWhichTokensWereNotPrinted_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("failing");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("stored");
    const QString ask3 = "Do you want to print 3 Tokens? ";
    QTest::newRow("every ticket fails")
        << "Consultation" << 3 << QList<int>{1, 2, 3}
        << QStringList{ask3, "Tokens A1, A2, A3 were stored but their tickets were not printed: "
                             "The printer is out of paper."}
        << QStringList{"A1", "A2", "A3"};
    QTest::newRow("the second ticket fails")
        << "Consultation" << 3 << QList<int>{2}
        << QStringList{ask3, "Token A2 was stored but its ticket was not printed: The printer is out of paper."}
        << QStringList{"A1", "A2", "A3"};
    // When every ticket prints, the confirmation is the only message.
    QTest::newRow("every ticket prints") << "Consultation" << 3 << QList<int>{} << QStringList{ask3}
                                         << QStringList{"A1", "A2", "A3"};
    // Numbers past the end are refused as before; only stored tokens are named.
    QTest::newRow("limit and failing printer")
        << "Dressing" << 3 << QList<int>{1, 2}
        << QStringList{ask3, "Limit",
                       "Tokens D5, D6 were stored but their tickets were not printed: The printer is out of paper."}
        << QStringList{"D5", "D6"};
}

void TestBulkScreens::bulkSaysOnceWhichTokensWereNotPrinted() {
    QFETCH(QString, service);
    QFETCH(int, count);
    QFETCH(QList<int>, failing);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, stored);
    // One copy per token, so each stored token starts one ticket on FlakyPrinter.
    station().values().printCopies = 1;
    QTemporaryDir out;
    frmBulk* bulk = openBulk();
    // Replaces the null printer openBulk installed; ticket n fails when n is in failing.
    bulk->setPrinter(std::make_unique<FlakyPrinter>(QDir(out.path()).filePath("bulk.pdf"), failing));
    choose(bulk, service);
    child<QLineEdit>(bulk, "txtCount")->setText(QString::number(count));
    QTest::mouseClick(child<QPushButton>(bulk, "Command1"), Qt::LeftButton);
    QCOMPARE(prompt().texts(), messages);
    // this-> is needed because QFETCH declared a local named stored that hides the member
    // function.
    QCOMPARE(this->stored(service == "Dressing" ? m_dressing : m_consult), stored);
}

// Rows give what is typed key by key, what the box then shows, and the single message Print brings
// up.
void TestBulkScreens::bulkCountBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters become 1") << "abc"
                                      << "1"
                                      << "Do you want to print 1 Tokens? ";
    QTest::newRow("a number stays") << "12"
                                    << "12"
                                    << "Do you want to print 12 Tokens? ";
    // An empty or zero count is refused with "Cannot Continue" before any confirmation.
    QTest::newRow("empty") << ""
                           << ""
                           << "Cannot Continue";
    QTest::newRow("zero") << "0"
                          << "0"
                          << "Cannot Continue";
    // Typed key by key: the box turns "4x" into "1" at the x.
    QTest::newRow("letters after a number") << "4x"
                                            << "1"
                                            << "Do you want to print 1 Tokens? ";
}

void TestBulkScreens::bulkCountBox() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    frmBulk* bulk = openBulk();
    choose(bulk, "Consultation");
    auto* count = child<QLineEdit>(bulk, "txtCount");
    // Cleared first so the typed text does not join the default 10.
    count->clear();
    QTest::keyClicks(count, typed);
    QCOMPARE(count->text(), shown);
    // The queued false declines the confirmation, so even a valid count stores nothing here.
    prompt().answers.enqueue(false);
    QTest::mouseClick(child<QPushButton>(bulk, "Command1"), Qt::LeftButton);
    QCOMPARE(prompt().texts(), QStringList{message});
    QCOMPARE(stored(m_consult), QStringList{});
}

void TestBulkScreens::bulkEnterPrintsAndNoStops() {
    frmBulk* bulk = openBulk();
    choose(bulk, "Consultation");
    auto* count = child<QLineEdit>(bulk, "txtCount");
    // The count is selected when the box gets the focus, so typing replaces it.
    count->setFocus();
    // The selection comes with the focus event, so the check is retried until it arrives.
    QTRY_COMPARE(count->selectedText(), QString("10"));
    QTest::keyClicks(count, "2");
    // Declines the first confirmation that Return brings up.
    prompt().answers.enqueue(false);
    QTest::keyClick(count, Qt::Key_Return);
    QCOMPARE(prompt().texts(), QStringList{"Do you want to print 2 Tokens? "});
    QCOMPARE(stored(m_consult), QStringList{});
    // The second Return asks again; with no answer queued the default goes ahead and A1, A2 are
    // stored.
    QTest::keyClick(count, Qt::Key_Return);
    QCOMPARE(stored(m_consult), (QStringList{"A1", "A2"}));
}

void TestBulkScreens::bulkProgressCancelStopsTheRun() {
    // Each ticket written as a PDF makes the run long enough to show its progress.
    QTemporaryDir out;
    station().values().printCopies = 1;
    const qint64 mass =
        addService(db(), db().first("select deptAuto from tblDept where deptName = 'General'")->value().number(0),
                   "Mass", "M", 1, 9999);
    frmBulk* bulk = openBulk();
    bulk->setPrinter(
        std::make_unique<PdfTicketPrinter>(QDir(out.path()).filePath("bulk.pdf"), PdfPrintDevice::roll(80)));
    choose(bulk, "Mass");
    child<QLineEdit>(bulk, "txtCount")->setText("300");
    QString shown;
    QTimer watch;
    // The timer must fire while the Print click is still being handled, so the run has to process
    // events between tokens.
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, bulk, [&] {
        auto* progress = bulk->findChild<QProgressDialog*>("progress");
        // Acts only once: on the first poll that finds the progress dialog visible.
        if (!progress || !progress->isVisible() || !shown.isEmpty())
            return;
        shown = progress->labelText();
        // Clicks the dialog's button, its Cancel.
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    watch.start();
    QTest::mouseClick(child<QPushButton>(bulk, "Command1"), Qt::LeftButton);
    watch.stop();
    QVERIFY2(shown.endsWith(" of 300 tokens printed"), qPrintable(shown));
    // The label reads "N of 300 tokens printed"; N is the count at the moment of cancelling.
    const int printed = shown.section(' ', 0, 0).toInt();
    // The run stopped after the ticket being printed when Cancel was pressed: what was stored was printed.
    const QStringList tokens = stored(mass);
    // More tokens may be stored after the label was read, but the run stops before reaching 300.
    QVERIFY2(tokens.size() >= printed && tokens.size() < 300, qPrintable(QString::number(tokens.size())));
    // Every stored token has its own PDF, so nothing was stored without its ticket.
    QCOMPARE(QDir(out.path()).entryList({"*.pdf"}).size(), tokens.size());
    // The label shows one past the last stored number.
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString::number(tokens.size() + 1));
    QCOMPARE(prompt().texts(), QStringList{"Do you want to print 300 Tokens? "});
}

void TestBulkScreens::bulkStartsFromTheNumberAtPrintTime() {
    // Tokens issued from elsewhere today: the run continues after them.
    TicketPrintout printout(station());
    // A second issuer on the same station, standing in for a kiosk issuing alongside the bulk
    // screen.
    TokenIssuer kiosk(station(), printout, nullptr);
    for (int i = 0; i < 2; ++i)
        QVERIFY(kiosk
                    .issue(*kiosk.getToken(static_cast<qint32>(m_consult)), static_cast<qint32>(m_consult), "C",
                           TicketKind{})
                    .issued());
    frmBulk* bulk = openBulk();
    choose(bulk, "Consultation");
    // Two tokens stored, so the screen shows 3.
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString("3"));
    // Another station issues after the service was chosen: Print starts from the number as it stands then.
    QVERIFY(kiosk.issue(3, static_cast<qint32>(m_consult), "C", TicketKind{}).issued());
    child<QLineEdit>(bulk, "txtCount")->setText("2");
    QTest::mouseClick(child<QPushButton>(bulk, "Command1"), Qt::LeftButton);
    // The run starts at 4, not at the 3 the label showed, and stores A4 and A5.
    QCOMPARE(stored(m_consult), (QStringList{"A1", "A2", "A3", "A4", "A5"}));
    // The label follows the run: 5 + 1 = 6.
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString("6"));
    QCOMPARE(prompt().texts(), QStringList{"Do you want to print 2 Tokens? "});
}

void TestBulkScreens::bulkUsesTheOpenKiosksDay() {
    // Stores today's A1, so today's next number is 2.
    QVERIFY(db().exec("insert into tblTicket (servAuto, tickno, tickDate, call, no_abr, ttype)"
                      " values (?, 1, '2026-03-02', '0', 'A1', 'N')",
                      {m_consult}));
    // A kiosk on this station set to tomorrow: the run is tomorrow's, starting that day's own sequence.
    auto* kiosk = new frmTicket(station(), nullptr);
    kiosk->setAttribute(Qt::WA_DeleteOnClose);
    kiosk->setPrinter(nullptr);
    kiosk->show();
    QVERIFY(QTest::qWaitForWindowExposed(kiosk));
    kiosk->issuer().setDate(QDate(2026, 3, 3));
    frmBulk* bulk = openBulk();
    choose(bulk, "Consultation");
    // The next day has no tokens yet, so its sequence starts at 1.
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString("1"));
    child<QLineEdit>(bulk, "txtCount")->setText("2");
    QTest::mouseClick(child<QPushButton>(bulk, "Command1"), Qt::LeftButton);
    // Rows in insertion order: today's A1, then the run's two tokens of the next day.
    auto rows = db().select("select tickDate, no_abr from tblTicket where servAuto = ? order by tickAuto", {m_consult});
    QCOMPARE(rows->size(), 3);
    QCOMPARE(rows->at(1).text(0), QString("2026-03-03"));
    QCOMPARE(rows->at(2).text(1), QString("A2"));
    // The kiosk's date stays as it was set.
    QCOMPARE(kiosk->issuer().date(), QDate(2026, 3, 3));
    // Closed, the bulk screen's own issuer counts on today's numbers.
    kiosk->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Choosing another service and back makes the screen read the starting number again, now with
    // no kiosk open.
    choose(bulk, "Dressing");
    choose(bulk, "Consultation");
    // Back on today's numbers, where A1 exists, so the next one is 2.
    QCOMPARE(child<QLabel>(bulk, "lblCurrent")->text(), QString("2"));
}

void TestBulkScreens::startNumberListOfTheDate() {
    const QString today = "2026-03-02", tomorrow = "2026-03-03";
    // Two start-number rows: an active one for Consultation today and an inactive one for Dressing
    // the next day.
    QVERIFY(
        db().exec("insert into tblServiceNo (servAuto, sdate, sno, active) values (?, ?, 40, 1)", {m_consult, today}));
    QVERIFY(db().exec("insert into tblServiceNo (servAuto, sdate, sno, active) values (?, ?, 7, 0)",
                      {m_dressing, tomorrow}));
    frmServNo* list = open<frmServNo>(station());
    QCOMPARE(list->windowTitle(), QString("Set Service Starting No."));
    const GridView* grid = child<GridView>(list, "FG");
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < grid->grid().columnCount(); ++c) {
        headers << grid->grid().text(0, c);
        widths << grid->grid().columnWidth(c);
    }
    // Header row of the grid; columns 1 to 5 hold the row number, service, date, start number and
    // active flag.
    QCOMPARE(headers, (QStringList{"", "SN", "Service Name", "Date", "Start", "Active", ""}));
    QCOMPARE(widths, (QList<int>{1, 700, 2000, 1500, 1000, 1000, 2000}));
    // The date filter opens on the test clock's today.
    QCOMPARE(child<QDateEdit>(list, "DT")->date(), QDate(2026, 3, 2));
    // Only today's row is listed.
    QCOMPARE(column(list, 2), QStringList{"Consultation"});
    QCOMPARE(column(list, 3), QStringList{today});
    QCOMPARE(column(list, 4), QStringList{"40"});
    // Changing the date reloads the grid with that day's rows, numbered from 1 again.
    child<QDateEdit>(list, "DT")->setDate(QDate(2026, 3, 3));
    QCOMPARE(column(list, 1), QStringList{"1"});
    QCOMPARE(column(list, 2), QStringList{"Dressing"});
    QCOMPARE(column(list, 5), QStringList{"0"});
    // The delete button is not shown.
    QVERIFY(!child<QPushButton>(list, "cmdDelete")->isVisible());
    QVERIFY(prompt().shown.isEmpty());
}

// Rows give the service chosen in the editor, the date, the typed number and the one message
// expected. An empty message means the save goes through.
void TestBulkScreens::startNumberChecks_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    // An empty name finds no item, so no service is selected.
    QTest::newRow("no service") << ""
                                << "2026-03-02"
                                << "5"
                                << "Please select a service ";
    // Consultation already has a row for today, seeded by startNumberChecks.
    QTest::newRow("same service and date") << "Consultation"
                                           << "2026-03-02"
                                           << "9"
                                           << "Contains same date entry";
    // 32767 is the largest signed 16-bit value, so 40000 is refused.
    QTest::newRow("past 16 bits") << "Dressing"
                                  << "2026-03-02"
                                  << "40000"
                                  << "The start number must be a whole number from 0 to 32767";
    // The same service on another day, or another service on the same day, is not a duplicate.
    QTest::newRow("another date") << "Consultation"
                                  << "2026-03-03"
                                  << "9"
                                  << "";
    QTest::newRow("another service") << "Dressing"
                                     << "2026-03-02"
                                     << "9"
                                     << "";
}

void TestBulkScreens::startNumberChecks() {
    QFETCH(QString, service);
    QFETCH(QString, day);
    QFETCH(QString, number);
    QFETCH(QString, message);
    // The existing record that the "same service and date" row collides with.
    QVERIFY(db().exec("insert into tblServiceNo (servAuto, sdate, sno, active) values (?, '2026-03-02', 40, 1)",
                      {m_consult}));
    frmServNo* list = open<frmServNo>(station());
    // Add opens the editor as its own screen, found below with findScreen.
    QTest::mouseClick(child<QPushButton>(list, "cmdAdd"), Qt::LeftButton);
    frmSerNo* edit = findScreen<frmSerNo>();
    QVERIFY(edit && edit->isVisible());
    QCOMPARE(edit->windowTitle(), QString("Set Service No"));
    QVERIFY(child<QCheckBox>(edit, "chkActive")->isChecked());
    auto* combo = child<QComboBox>(edit, "cmbServ");
    // Consultation, Dressing and Collect results; Closed desk is left out for its 0 flag.
    QCOMPARE(combo->count(), 3); // the active services
    combo->setCurrentIndex(combo->findText(service));
    child<QDateEdit>(edit, "DT")->setDate(QDate::fromString(day, "yyyy-MM-dd"));
    child<QLineEdit>(edit, "txtNo")->setText(number);
    QTest::mouseClick(child<QPushButton>(edit, "cmdSave"), Qt::LeftButton);
    auto count = db().first("select count(*) from tblServiceNo");
    if (message.isEmpty()) {
        QVERIFY(prompt().shown.isEmpty());
        // The editor closes after a save, possibly on a later event, so the check is retried.
        QTRY_VERIFY(!edit->isVisible());
        QCOMPARE(count->value().number(0), qint64(2));
        auto row =
            db().first("select sno, active from tblServiceNo where snoAuto = (select max(snoAuto) from tblServiceNo)");
        QCOMPARE(row->value().number(0), qint64(9));
        QCOMPARE(row->value().number(1), qint64(1));
    } else {
        QCOMPARE(prompt().texts(), QStringList{message});
        QVERIFY(edit->isVisible());
        // A refused save leaves the seeded record alone and keeps the editor open for correction.
        QCOMPARE(count->value().number(0), qint64(1));
    }
}

void TestBulkScreens::startNumberTextBecomesZero() {
    frmSerNo* edit = open<frmSerNo>(station());
    auto* box = child<QLineEdit>(edit, "txtNo");
    box->setFocus();
    QTest::keyClicks(box, "abc");
    // The text is kept as typed while the box has the focus.
    QCOMPARE(box->text(), QString("abc"));
    child<QComboBox>(edit, "cmbServ")->setFocus();
    // Losing the focus turns a text that is not a number into 0.
    QCOMPARE(box->text(), QString("0"));
    // Saved straight from the box, the same rule applies.
    auto* combo = child<QComboBox>(edit, "cmbServ");
    combo->setCurrentIndex(combo->findText("Dressing"));
    // Saving while the box still has the focus stores "x1" as 0 as well.
    box->setText("x1");
    QTest::mouseClick(child<QPushButton>(edit, "cmdSave"), Qt::LeftButton);
    auto row = db().first("select sno from tblServiceNo where servAuto = ?", {m_dressing});
    QVERIFY(row && row->has_value());
    QCOMPARE(row->value().number(0), qint64(0));
}

void TestBulkScreens::startNumberUpdateAndNumbering() {
    QVERIFY(db().exec("insert into tblServiceNo (servAuto, sdate, sno, active) values (?, '2026-03-02', 40, 1)",
                      {m_consult}));
    QVERIFY(db().exec("insert into tblServiceNo (servAuto, sdate, sno, active) values (?, '2026-03-03', 50, 1)",
                      {m_consult}));
    // Key of the next-day record, which the editor must report after the double-click.
    const qint64 key = db().first("select snoAuto from tblServiceNo where sno = 50")->value().number(0);
    frmServNo* list = open<frmServNo>(station());
    // Shows the next day, where the record with 50 is the only row.
    child<QDateEdit>(list, "DT")->setDate(QDate(2026, 3, 3));
    GridView* grid = child<GridView>(list, "FG");
    const QPoint at = grid->cellRect(1, 2).center();
    // The first click selects row 1; the double-click on the same cell opens that record in the
    // editor.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    frmSerNo* edit = findScreen<frmSerNo>();
    QVERIFY(edit);
    QCOMPARE(edit->key(), key);
    QCOMPARE(child<QComboBox>(edit, "cmbServ")->currentText(), QString("Consultation"));
    QCOMPARE(child<QDateEdit>(edit, "DT")->date(), QDate(2026, 3, 3));
    // The editor is loaded from the record: service, date and number.
    QCOMPARE(child<QLineEdit>(edit, "txtNo")->text(), QString("50"));
    // An update is not checked for duplicates: moved onto the day that already has a record.
    child<QDateEdit>(edit, "DT")->setDate(QDate(2026, 3, 2));
    child<QCheckBox>(edit, "chkActive")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(edit, "cmdSave"), Qt::LeftButton);
    QVERIFY(prompt().shown.isEmpty());
    // Both records now fall on today's date, and no message was shown.
    QCOMPARE(db().first("select count(*) from tblServiceNo where sdate = '2026-03-02'")->value().number(0), qint64(2));
    // The list still shows the next day, which is now empty.
    QCOMPARE(column(list, 2), QStringList{});
    child<QDateEdit>(list, "DT")->setDate(QDate(2026, 3, 2));
    QCOMPARE(column(list, 4), (QStringList{"40", "50"}));
    // Today lists both records: the seeded 40, active, and the moved 50, now inactive.
    QCOMPARE(column(list, 5), (QStringList{"1", "0"}));

    // Token numbering does not read these records: today's and tomorrow's first tokens carry startno.
    TicketPrintout printout(station());
    TokenIssuer issuer(station(), printout, nullptr);
    // Today's row holds 40, yet the first token is 1, the service's own start.
    QCOMPARE(*issuer.getToken(static_cast<qint32>(m_consult)), qint16(1));
    issuer.setDate(QDate(2026, 3, 3));
    // The next day also starts at 1, although a record with 50 was set for that day before the
    // update.
    QCOMPARE(*issuer.getToken(static_cast<qint32>(m_consult)), qint16(1));
}

PARLOWEN_GUI_TEST_MAIN(TestBulkScreens)
#include "tst_bulkscreens.moc"
