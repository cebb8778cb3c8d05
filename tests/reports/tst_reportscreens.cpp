/*
 * Qt Test cases that drive the report screens as a user would and check what they show, delete,
 * export, back up and restore. These screens are the department, service, counter and pending
 * reports, clear-data, call-delete, backup & restore and the main window's menu wiring. Before
 * each test, init builds a fresh station with the report data set, records every spreadsheet the
 * export would open instead of launching a program, and points exports at a temporary folder.
 * cleanup deletes the windows before the station they were built from. Prompts are scripted
 * through queued answers and inputs and read back afterwards. Screens refresh after the event loop
 * runs, so results are awaited with QTRY checks.
 */
#include "common/screentest.h"
#include "common/testsupport.h"
#include "reportdata.h"
#include "xlsxreader.h"

#include "app/screenwiring.h"
#include "core/ui/gridview.h"
#include "reports/sheetexport.h"
#include "reports/ui/frmbackup.h"
#include "reports/ui/frmcalldelete.h"
#include "reports/ui/frmreport.h"
#include "reports/ui/sendtoexcel.h"
#include "shell/ui/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// The tokens the grid view shows.
QStringList tokens(ReportScreen* screen) {
    const GridView* view = screen->grid();
    QStringList list;
    // Starts at row 1, so row 0 is never read. Column 4 holds the token, the same column the
    // export writes as sheet column E (E2 is "B1" in sendToExcel).
    for (int r = 1; r < view->rowCount(); ++r)
        list << view->text(r, 4);
    return list;
}

// Stands in for the program that opens spreadsheets: it appends each path to the caller's list and
// reports success, so tests can open the written file themselves. The list is not owned and must
// outlive the opener; here it is a member of the test object.
class RecordingOpener final : public SpreadsheetOpener {
public:
    explicit RecordingOpener(QStringList* opened)
        : m_opened(opened) {}
    Status open(const QString& file) override {
        *m_opened << file;
        return {};
    }

private:
    QStringList* m_opened;
};

// Opener that fails on every call, used to reach the branch where the user is told where the file
// was written.
class FailingOpener final : public SpreadsheetOpener {
public:
    Status open(const QString&) override { return Status::failure("xdg-open: no method available"); }
};

// Creates, shows and activates a screen. If the window is never exposed, qFatal stops the whole
// run, because every later check needs a visible widget.
template <typename Screen> Screen* show(Station& station) {
    auto* screen = new Screen(station);
    screen->show();
    screen->activateWindow();
    if (!QTest::qWaitForWindowExposed(screen))
        qFatal("The screen was not shown");
    return screen;
}

} // namespace

class TestReportScreens final : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so tickets deleted or added by one case never
    // reach the next. The opener is set again because sendToExcel swaps in a failing one.
    void init() {
        m_station = std::make_unique<TestStation>();
        m_data = addReportData(m_station->db());
        m_opened.clear();
        setSpreadsheetOpener(std::make_unique<RecordingOpener>(&m_opened));
        setExportFolder(m_exports.path());
    }
    void cleanup() {
        // Windows go first because each screen was constructed from the station that reset()
        // destroys on the next line.
        deleteTopLevelWindows();
        m_station.reset();
    }

    void sendToExcelWithoutReport();
    void familyOpens_data();
    void familyOpens();
    void refreshTriggers();
    void sendToExcel();
    void clearDataDeletesSelectedRows_data();
    void clearDataDeletesSelectedRows();
    void clearDataNoStillRefreshes();
    void deleteCallData();
    void backupScreen();
    void restoreScreen_data();
    void restoreScreen();
    void mainWindowItems();

private:
    RecordingPrompt& prompt() { return m_station->prompt(); }
    Station& station() { return m_station->station(); }

    std::unique_ptr<TestStation> m_station;
    // Ids created by addReportData, used when a test adds its own ticket or call row.
    ReportData m_data;
    QStringList m_opened;
    // Lives as long as the test object, so files exported earlier stay in the folder and a
    // repeated export needs a new name.
    QTemporaryDir m_exports;
};

// With no report open, the export shows only the error text and opens nothing.
void TestReportScreens::sendToExcelWithoutReport() {
    parlowen::sendToExcel(station());
    QCOMPARE(prompt().last(), QStringLiteral("Error. Cannot Continue "));
    QVERIFY(m_opened.isEmpty());
}

// One row per report screen: the expected caption, label text and visibility of "Show All", the
// tokens listed before any name is chosen, and the combo items. Only the pending screen lists rows
// at opening. Each list has a name with an apostrophe so filtering on quoted text is exercised.
void TestReportScreens::familyOpens_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QStringList>("atOpening");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("department") << "frmReport"
                                << "Report-Department Based"
                                << "Select Department" << true << QStringList{}
                                << QStringList{"All", "General", "O'Brien's Clinic"};
    QTest::newRow("service") << "frmRptServ"
                             << "Report Service Based"
                             << "Select Service" << true << QStringList{} << QStringList{"All", "Consult", "Dr O'Neil"};
    QTest::newRow("counter") << "frmRptCounter"
                             << "Report-Counter Based"
                             << "Select Counter" << false << QStringList{}
                             << QStringList{"All", "O'Hara Desk", "Room 1"};
    QTest::newRow("pending") << "frmPending"
                             << "Pending Reports"
                             << "Select Service" << false << QStringList{"A4", "B3"}
                             << QStringList{"All", "Consult", "Dr O'Neil"};
}

void TestReportScreens::familyOpens() {
    QFETCH(QString, screen);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(bool, showAll);
    QFETCH(QStringList, atOpening);
    QFETCH(QStringList, names);
    ReportScreen* report = nullptr;
    // The screen type is chosen from its object name, since a data row carries strings, not types.
    if (screen == QLatin1String("frmReport"))
        report = show<frmReport>(station());
    else if (screen == QLatin1String("frmRptServ"))
        report = show<frmRptServ>(station());
    else if (screen == QLatin1String("frmRptCounter"))
        report = show<frmRptCounter>(station());
    else
        report = show<frmPending>(station());
    QCOMPARE(report->objectName(), screen);
    QCOMPARE(report->windowTitle(), caption);
    QCOMPARE(child<QLabel>(report, "lblName")->text(), label);
    QCOMPARE(child<QCheckBox>(report, "chkAll")->isVisible(), showAll);
    QCOMPARE(child<QCheckBox>(report, "chkAll")->text(), QStringLiteral("Show All"));
    QCOMPARE(child<QPushButton>(report, "cmdShow")->text(), QStringLiteral("Show"));
    QCOMPARE(child<QPushButton>(report, "cmdClose")->text(), QStringLiteral("Close"));
    QCOMPARE(child<QDateEdit>(report, "dtFrom")->date(), QDate(2026, 3, 2));
    QCOMPARE(child<QDateEdit>(report, "dtTo")->date(), QDate(2026, 3, 2));
    auto* list = child<QComboBox>(report, "cmbName");
    // QTRY because the list fills after the window is shown.
    QTRY_COMPARE(list->count(), names.size());
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    QCOMPARE(items, names);
    QTRY_COMPARE(tokens(report), atOpening);
    QCOMPARE(report->grid()->headerText(9), QStringLiteral("Duration"));
    // The window opens wide enough to show every column up to "Duration" without scrolling.
    QVERIFY2(report->grid()->cellRect(0, 9).right() <= report->grid()->viewport()->width(),
             qPrintable(QString::number(report->width())));
    // Only a screen that lists rows at opening shows an average at once; the others leave the
    // label untouched until a name is chosen.
    if (!atOpening.isEmpty())
        QTRY_COMPARE(child<QLabel>(report, "lblAvg")->text(), QStringLiteral("Average Time : 0"));
    // Typing a name refreshes once typing pauses; the apostrophe is part of the name.
    list->setEditText(QString());
    // Types the last item, the name with the apostrophe, into the emptied edit field. No index is
    // set, so only the typing can trigger the refresh.
    QTest::keyClicks(list, names.constLast());
    QTRY_VERIFY(!tokens(report).isEmpty());
    QCOMPARE(report->filter().name, names.constLast());
}

void TestReportScreens::refreshTriggers() {
    frmReport* report = show<frmReport>(station());
    auto* list = child<QComboBox>(report, "cmbName");
    QTRY_COMPARE(list->count(), 3);
    // Before any name is chosen, the label carries its prefix and no number.
    QCOMPARE(child<QLabel>(report, "lblAvg")->text(), QStringLiteral("Average Time : "));
    // Choosing from the list.
    list->setCurrentIndex(list->findText(QStringLiteral("All")));
    // setCurrentIndex alone does not emit activated, which Qt reserves for user choices, so the
    // signal is emitted by hand.
    emit list->activated(list->currentIndex());
    QTRY_COMPARE(tokens(report), (QStringList{"A1", "A2", "A3", "B1", "B2"}));
    QTRY_COMPARE(child<QLabel>(report, "lblAvg")->text(), QStringLiteral("Average Time : 5.6"));
    // "Show All" clicked: uncalled tickets too, and a blank average.
    QTest::mouseClick(child<QCheckBox>(report, "chkAll"), Qt::LeftButton);
    // The extra tokens A4 and B3 are the uncalled tickets, the same two the pending report lists.
    QTRY_COMPARE(tokens(report), (QStringList{"A1", "A2", "A3", "A4", "B1", "B2", "B3"}));
    QTRY_COMPARE(child<QLabel>(report, "lblAvg")->text(), QString());
    // Clicking again switches "Show All" off, so the following steps see called tickets only.
    QTest::mouseClick(child<QCheckBox>(report, "chkAll"), Qt::LeftButton);
    // A date picked.
    child<QDateEdit>(report, "dtFrom")->setDate(QDate(2026, 3, 1));
    // Moving the start back one day appends the earlier day's A1 after that day's five rows.
    QTRY_COMPARE(tokens(report), (QStringList{"A1", "A2", "A3", "B1", "B2", "A1"}));
    // A range with no rows keeps the average label's text.
    child<QDateEdit>(report, "dtFrom")->setDate(QDate(2026, 3, 5));
    QTRY_VERIFY(tokens(report).isEmpty());
    // The refresh is awaited to finish so the label check below cannot race it.
    QTRY_VERIFY(!report->busy());
    // The label still holds the previous range's six-row average: 5.1666… is 31/6, while the five
    // rows before gave 28/5 = 5.6.
    QCOMPARE(child<QLabel>(report, "lblAvg")->text(), QStringLiteral("Average Time : 5.16666666666667"));
    // "Show" reads rows other stations wrote meanwhile.
    child<QDateEdit>(report, "dtFrom")->setDate(QDate(2026, 3, 2));
    // Written straight to the database, as another station would, after the start date returns to
    // the single day. The earlier day's A1 leaves the list, and A5 appears once "Show" reloads.
    addTicket(m_station->db(), m_data.consult, 5, "A", "2026-03-02", "1", m_data.room1, "12:00:00", "12:10:00");
    QTest::mouseClick(child<QPushButton>(report, "cmdShow"), Qt::LeftButton);
    QTRY_COMPARE(tokens(report), (QStringList{"A1", "A2", "A3", "B1", "B2", "A5"}));
}

void TestReportScreens::sendToExcel() {
    frmRptServ* report = show<frmRptServ>(station());
    // Setting the edit text alone is enough to filter to this service.
    child<QComboBox>(report, "cmbName")->setEditText(QStringLiteral("Dr O'Neil"));
    QTRY_COMPARE(tokens(report), (QStringList{"B1", "B2"}));
    // The export works on the current report, so the test first waits until this screen is it.
    QTRY_COMPARE(ReportScreen::current(), static_cast<ReportScreen*>(report));
    parlowen::sendToExcel(station());
    // On failure, the message lists every prompt text joined by "|".
    QVERIFY2(prompt().shown.isEmpty(), qPrintable(prompt().texts().join(QLatin1Char('|'))));
    QCOMPARE(m_opened.size(), 1);
    // The file is named from the report caption plus the date and time.
    QCOMPARE(QFileInfo(m_opened.constFirst()).fileName(),
             QStringLiteral("Report Service Based 2026-03-02 090000.xlsx"));
    const XlsxBook book(m_opened.constFirst());
    QCOMPARE(book.sheetName(), QStringLiteral("Report Service Based"));
    QCOMPARE(book.text("E2"), QStringLiteral("B1"));
    QCOMPARE(book.text("D3"), QStringLiteral("Dr O'Neil"));
    QCOMPARE(book.style("F2").numFormat, QStringLiteral("yyyy-mm-dd"));
    // A header row and one row each for B1 and B2.
    QCOMPARE(book.rowCount(), 3);
    // SN and Duration are number cells (sums work on them); the token stays text.
    QCOMPARE(book.cell("B3").type, QString());
    QCOMPARE(book.text("B3"), QStringLiteral("2"));
    QCOMPARE(book.cell("J2").type, QString());
    QCOMPARE(book.text("J2"), QStringLiteral("20"));
    QCOMPARE(book.cell("E2").type, QStringLiteral("s"));

    // Without a spreadsheet program the message says where the file was written.
    setSpreadsheetOpener(std::make_unique<FailingOpener>());
    parlowen::sendToExcel(station());
    QCOMPARE(prompt().shown.size(), 1);
    // The same report exported twice gives the second file a " (2)" suffix rather than overwriting
    // the first.
    const QString written = QDir(m_exports.path()).filePath("Report Service Based 2026-03-02 090000 (2).xlsx");
    // The message shows the path with the platform's own separators.
    QVERIFY2(prompt().last().contains(QDir::toNativeSeparators(written)), qPrintable(prompt().last()));
    QVERIFY(QFileInfo::exists(written));
    prompt().clear();
    // A closed report is no longer the current one.
    report->close();
    // Waited for, because the screen stops being current only once the close has been processed.
    QTRY_VERIFY(ReportScreen::current() == nullptr);
    parlowen::sendToExcel(station());
    QCOMPARE(prompt().last(), QStringLiteral("Error. Cannot Continue "));
}

// Rows count from 1, the first ticket row of the grid. A start below the end selects from the
// bottom up, and then nothing is deleted.
void TestReportScreens::clearDataDeletesSelectedRows_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("rows 3 to 5") << 3 << 5 << QStringList{"A1", "A2"};
    QTest::newRow("bottom to top deletes none") << 5 << 3 << QStringList{"A1", "A2", "A3", "B1", "B2"};
    QTest::newRow("one row") << 2 << 2 << QStringList{"A1", "A3", "B1", "B2"};
}

void TestReportScreens::clearDataDeletesSelectedRows() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QStringList, left);
    frmClearData* screen = show<frmClearData>(station());
    QCOMPARE(screen->windowTitle(), QStringLiteral("Clear Data"));
    QCOMPARE(child<QPushButton>(screen, "cmdDelete")->text(), QStringLiteral("Delete Selected"));
    child<QComboBox>(screen, "cmbName")->setEditText(QStringLiteral("All"));
    QTRY_COMPARE(tokens(screen), (QStringList{"A1", "A2", "A3", "B1", "B2"}));
    screen->selectRows(start, end);
    QCOMPARE(screen->selection(), qMakePair(start, end));
    QTest::mouseClick(child<QPushButton>(screen, "cmdDelete"), Qt::LeftButton);
    // No answer is queued, and the selected rows are deleted after this single confirmation.
    QCOMPARE(prompt().texts(), QStringList{QStringLiteral("Are you want to Delete?              ")});
    QTRY_COMPARE(tokens(screen), left);
    // The tickets are gone from the table, not only from the grid.
    auto count = m_station->db().first(QStringLiteral("select count(*) from tblTicket"));
    // Eight tickets exist and five called ones are listed. Rows 3 to 5 leave two, so three are
    // deleted and 8 − 3 = 5 remain.
    QCOMPARE((*count)->number(0), qint64(8 - (5 - left.size())));
}

void TestReportScreens::clearDataNoStillRefreshes() {
    frmClearData* screen = show<frmClearData>(station());
    child<QComboBox>(screen, "cmbName")->setEditText(QStringLiteral("General"));
    QTRY_COMPARE(tokens(screen), (QStringList{"A1", "A2", "A3"}));
    // The user clicks the first row and shift-clicks the third.
    GridView* grid = screen->grid();
    // Clicks land on column 3 in the viewport's coordinates; the shift-click extends the selection
    // to (1, 3).
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(1, 3).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, grid->cellRect(3, 3).center());
    QCOMPARE(screen->selection(), qMakePair(1, 3));
    addTicket(m_station->db(), m_data.consult, 5, "A", "2026-03-02", "1", m_data.room1, "12:00:00", "12:10:00");
    // Declining the deletion still reloads the grid, which is why the ticket added above shows up
    // as A5.
    prompt().answers.enqueue(false);
    QTest::mouseClick(child<QPushButton>(screen, "cmdDelete"), Qt::LeftButton);
    QTRY_COMPARE(tokens(screen), (QStringList{"A1", "A2", "A3", "A5"}));
}

void TestReportScreens::deleteCallData() {
    // One call row per day, all for the same ticket, so only the dates tell them apart.
    for (const char* day : {"2026-02-27", "2026-03-01", "2026-03-02"})
        QVERIFY(m_station->db()
                    .insertRow("tblCall", {{"servAuto", m_data.room1},
                                           {"tikno", "A1"},
                                           {"counter", "Room 1"},
                                           {"status1", "1"},
                                           {"tickAuto", m_data.tickets[0]},
                                           {"tickDate", day}})
                    .ok());
    frmcallDelete* screen = show<frmcallDelete>(station());
    // The screen opened the station's connection afresh.
    Database& db = m_station->db();
    QCOMPARE(screen->windowTitle(), QStringLiteral("Delete Call Data"));
    QCOMPARE(child<QDateEdit>(screen, "DTPicker1")->date(), QDate(2026, 3, 2));
    QVERIFY(screen->findChild<QLabel*>()->text() == QStringLiteral("Select Date"));
    auto* remove = child<QPushButton>(screen, "cmdDelete");
    QCOMPARE(remove->text(), QStringLiteral("Delete "));
    // The first press is declined, and all three rows stay.
    prompt().answers.enqueue(false);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(prompt().texts(), QStringList{QStringLiteral("Do you want to Delete ")});
    QCOMPARE((*db.first("select count(*) from tblCall"))->number(0), qint64(3));
    prompt().clear();
    // With no answer queued the second press goes ahead and reports success.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(prompt().texts(), (QStringList{"Do you want to Delete ", "Successfully Deleted "}));
    // Only the row dated the picker's day is left.
    QCOMPARE(db.texts("select tickDate from tblCall")->join(','), QStringLiteral("2026-03-02"));
    // The screen stays open after deleting.
    QVERIFY(screen->isVisible());
}

void TestReportScreens::backupScreen() {
    frmBackup* screen = show<frmBackup>(station());
    QCOMPARE(screen->windowTitle(), QStringLiteral("Backup & Restore"));
    QCOMPARE(child<QPushButton>(screen, "cmdClose")->text(), QStringLiteral("&Close"));
    QTemporaryDir target;
    screen->setBackupTo(target.path());
    auto* backup = child<QPushButton>(screen, "cmdBackup");
    // Declined, so no copy may appear in the target folder.
    prompt().answers.enqueue(false);
    QTest::mouseClick(backup, Qt::LeftButton);
    QCOMPARE(prompt().texts(), QStringList{QStringLiteral("Do you want to backup")});
    QVERIFY(!QFile::exists(QDir(target.path()).filePath("data.mdb")));
    prompt().clear();
    QTest::mouseClick(backup, Qt::LeftButton);
    // The copy is made aside: the screen goes on at once, its buttons disabled until the copy is done, and a
    // second press meanwhile is no second backup.
    QVERIFY(screen->isBusy());
    QVERIFY(!backup->isEnabled());
    QVERIFY(!child<QPushButton>(screen, "cmdRestore")->isEnabled());
    // A direct call while busy adds no second confirmation prompt.
    screen->backup();
    QCOMPARE(prompt().texts(), QStringList{QStringLiteral("Do you want to backup")});
    // The success message arrives once the background copy ends, and the buttons are enabled
    // again.
    QTRY_COMPARE(prompt().texts(), (QStringList{"Do you want to backup", "Backup Completed Successfully "}));
    QVERIFY(backup->isEnabled());
    QVERIFY(QFile::exists(QDir(target.path()).filePath("data.mdb")));
    // On SQLite only: choosing the live database's own file as the target is refused with a
    // request for another folder.
    if (m_station->db().backend() == Backend::Sqlite) {
        prompt().clear();
        screen->setBackupTo(station().connection().file);
        QTest::mouseClick(backup, Qt::LeftButton);
        QCOMPARE(prompt().texts(), (QStringList{"Do you want to backup", "Select a different folder "}));
    }
    // Closing the screen reconnects the station.
    const Database* before = station().db();
    screen->close();
    QVERIFY(station().db() != before);
}

void TestReportScreens::restoreScreen_data() {
    // "backup" restores a real backup, "text" a plain text file given a database name, "empty" an
    // unset path. An answer of "<cancel>" queues no input at all.
    QTest::addColumn<QString>("source"); // backup, text, empty, database
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("restored");
    // The typed answer is matched without regard to case, so lower case restores too.
    QTest::newRow("yes in lower case") << "backup"
                                       << "yes" << QStringList{"Type 'Yes' to Restore ", "Restore Complete!"} << true;
    QTest::newRow("another answer") << "backup"
                                    << "no" << QStringList{"Type 'Yes' to Restore "} << false;
    QTest::newRow("cancelled") << "backup"
                               << "<cancel>" << QStringList{"Type 'Yes' to Restore "} << false;
    // With no file chosen, the screen still asks for the answer and then does nothing more.
    QTest::newRow("empty field asks, then nothing") << "empty"
                                                    << "Yes" << QStringList{"Type 'Yes' to Restore "} << false;
    QTest::newRow("not a Parlowen database")
        << "text"
        << "YES" << QStringList{"Type 'Yes' to Restore ", "Error \r\nThe file is not a Parlowen database"} << false;
}

void TestReportScreens::restoreScreen() {
    QFETCH(QString, source);
    QFETCH(QString, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, restored);
    QTemporaryDir dir;
    frmBackup* screen = show<frmBackup>(station());
    QString file;
    if (source == QLatin1String("backup")) {
        screen->setBackupTo(dir.path());
        QTest::mouseClick(child<QPushButton>(screen, "cmdBackup"), Qt::LeftButton);
        QTRY_VERIFY(!screen->isBusy());
        file = QDir(dir.path()).filePath("data.mdb");
        QVERIFY(QFile::exists(file));
    } else if (source == QLatin1String("text")) {
        file = QDir(dir.path()).filePath("notes.mdb");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("some notes\n");
    }
    // Emptying the tickets after the backup makes a restore visible as 8 rows coming back rather
    // than 0.
    QVERIFY(m_station->db().exec("delete from tblTicket").ok());
    prompt().clear();
    screen->setRestoreFrom(file);
    if (answer != QLatin1String("<cancel>"))
        prompt().inputs.enqueue(answer);
    QTest::mouseClick(child<QPushButton>(screen, "cmdRestore"), Qt::LeftButton);
    QTRY_COMPARE(prompt().texts(), texts);
    QTRY_VERIFY(!screen->isBusy());
    if (restored) {
        QCOMPARE(prompt().shown.constLast().title, QStringLiteral("RESTORE SUCCESSFUL"));
        QCOMPARE(int(prompt().shown.constLast().icon), int(Prompt::Icon::Information));
    }
    // Reconnects first, because a restore swaps the database file underneath the open connection.
    station().openConnection();
    QCOMPARE((*m_station->db().first("select count(*) from tblTicket"))->number(0), qint64(restored ? 8 : 0));
}

void TestReportScreens::mainWindowItems() {
    frmMain main(station());
    // The actions are only enabled once wired to their screens.
    wireScreens(main, station());
    for (const char* item : {"deptBased", "servBase", "cntBased", "pendRep", "clrTickData", "ClrCall", "sendto"})
        QVERIFY2(main.action(QString::fromLatin1(item))->isEnabled(), item);
    // "Backup & Restore" stays switched off; its screen is there all the same.
    QVERIFY(!main.action("bkup")->isEnabled());
    // openScreen still builds the backup screen although its action is disabled.
    QVERIFY(qobject_cast<frmBackup*>(main.openScreen("frmBackup")));
    main.action("pendRep")->trigger();
    auto* pending = qobject_cast<frmPending*>(main.openedScreen("frmPending"));
    QVERIFY(pending);
    QTRY_COMPARE(tokens(pending), (QStringList{"A4", "B3"}));
    // Triggering the same action again brings back the existing pending window rather than a
    // second one.
    main.action("pendRep")->trigger();
    QCOMPARE(main.openedScreen("frmPending"), pending);
    main.action("clrTickData")->trigger();
    QVERIFY(qobject_cast<frmClearData*>(main.openedScreen("frmClearData")));
    main.action("ClrCall")->trigger();
    QVERIFY(qobject_cast<frmcallDelete*>(main.openedScreen("frmcallDelete")));
    // The clear-data screen, once active, is the current report of "Send to Excel".
    QWidget* clear = main.openedScreen("frmClearData");
    clear->activateWindow();
    // Activating the clear-data window makes it the current report, so the export below writes a
    // sheet named after its caption.
    QTRY_COMPARE(static_cast<QWidget*>(ReportScreen::current()), clear);
    main.action("sendto")->trigger();
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(XlsxBook(m_opened.constFirst()).sheetName(), QStringLiteral("Clear Data"));
}

PARLOWEN_GUI_TEST_MAIN(TestReportScreens)
#include "tst_reportscreens.moc"
