/*
 * Qt Test suite that drives the admin screens through their widgets, as a user would, against a
 * fresh TestStation for each test and each data row. The helpers in the anonymous namespace find
 * widgets by object name, type into boxes or drop-downs, press buttons by caption and click grid
 * rows found by key. init() builds the station. cleanup() closes every top-level window, flushes
 * deferred deletes and only then drops the station, so no screen from one test outlives it or
 * leaks into the next. What the screens say goes to a RecordingPrompt: tests read its texts and
 * icons, and queue answers for its questions. Data-driven cases pair a _data table with a body
 * that fetches the same columns.
 */
#include "common/screentest.h"
#include "common/testsupport.h"

#include "admin/catalogdb.h"
#include "admin/services.h"
#include "admin/ui/frmcntlst.h"
#include "admin/ui/frmcompany.h"
#include "admin/ui/frmcounter.h"
#include "admin/ui/frmdept.h"
#include "admin/ui/frmdeptlst.h"
#include "admin/ui/frmservice.h"
#include "admin/ui/frmservlst.h"
#include "core/password.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "ticketing/waitestimate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// A drop-down with the name wins over a line edit, and gets its edit text, not a chosen item. That
// is how serviceChecks can type a department such as "Nowhere" that matches no entry.
void setText(QWidget* screen, const char* name, const QString& text) {
    if (auto* combo = screen->findChild<QComboBox*>(QString::fromLatin1(name)))
        combo->setEditText(text);
    else
        child<QLineEdit>(screen, name)->setText(text);
}

// Looks for a drop-down, then a label, then a line edit with that name. Labels are needed for
// lblRef, which shows the loaded key and is empty on a new entry.
QString text(QWidget* screen, const char* name) {
    if (auto* combo = screen->findChild<QComboBox*>(QString::fromLatin1(name)))
        return combo->currentText();
    if (auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name)))
        return label->text();
    return child<QLineEdit>(screen, name)->text();
}

// The caption must match exactly, ampersand included. The edit screens differ here: the
// department, service and company screens use "&Save" and the counter screen uses "Save". The
// first matching button is clicked.
void press(QWidget* screen, const QString& caption) {
    const auto buttons = screen->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        if (b->text() == caption) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    // A missing button is a broken test setup rather than a failed check, so it ends the whole run
    // at once.
    qFatal("No button %s on %s", qPrintable(caption), qPrintable(screen->objectName()));
}

// Every list screen keeps its grid in a GridView named "FG".
GridView* gridOf(QWidget* list) {
    return child<GridView>(list, "FG");
}

// The texts of one grid column below the header.
QStringList column(QWidget* list, int c) {
    // Rows start after the fixed header rows, so the header never shows up in the values. Column
    // numbers count the hidden key column 0, so column 2 is the third header.
    const Grid& g = gridOf(list)->grid();
    QStringList values;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        values << g.text(r, c);
    return values;
}

int rowOfKey(QWidget* list, qint64 key) {
    // Keys are stored in the grid as decimal text. A negative row means the key is not listed,
    // which deleteGuards relies on.
    return gridOf(list)->grid().findKey(QString::number(key));
}

void clickRow(QWidget* list, int row) {
    GridView* g = gridOf(list);
    // The click goes to the centre of column 2 in viewport coordinates. Column 0 is hidden at one
    // twip, so a point in it could not be hit.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(row, 2).center());
}

void doubleClickRow(QWidget* list, int row) {
    GridView* g = gridOf(list);
    const QPoint at = g->cellRect(row, 2).center();
    // A single click first makes the row current, then the double-click opens it, as a user's two
    // clicks would.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
}

void activate(QWidget* window) {
    // Sends the activation event directly instead of waiting for the window manager, so the refill
    // on activation runs at once and does not depend on window focus.
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activation);
}

template <typename Screen> Screen* open(Station& station) {
    // Opened with no parent. Opening a screen that is already open returns that same window, which
    // listRefillsWhenOpenedAndActivated checks.
    Screen* s = openScreen<Screen>(station, nullptr);
    // Waiting for exposure makes the widget geometry real before any click at a cell position.
    if (!QTest::qWaitForWindowExposed(s))
        qFatal("Screen not shown");
    return s;
}

bool isOpen(QWidget* screen) {
    // Takes null as well, because findScreen gives null once a screen has closed and been deleted.
    return screen && screen->isVisible();
}

} // namespace

// Each private slot is one test. Slots named *_data feed the slot of the same name, one call per
// row.
class TestAdminScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listLayouts_data();
    void listLayouts();

    void departmentChecks_data();
    void departmentChecks();
    void serviceChecks_data();
    void serviceChecks();
    void counterChecks_data();
    void counterChecks();
    void companyNameRequired();

    void deleteGuards_data();
    void deleteGuards();

    void departmentRoundTrip();
    void serviceRoundTrip();
    void minutesPerVisit_data();
    void minutesPerVisit();
    void counterRoundTrip();
    void companyRoundTrip();
    void companyRowRecreatedWithKeyOne();

    void prefixRules_data();
    void prefixRules();
    void prefixCleanedOnLeavingTheBox();
    void serviceDropDownHoldsActiveDepartments();
    void counterListInNameOrder();

    void listRefillsWhenOpenedAndActivated();
    void saveOpensClosedListAndRefillsIt();
    void addOnOpenEditScreenKeepsIt();
    void enterOpensRowAndTypingIsKept();
    void addOnUnchangedEntryOpensEmptyScreen();
    void refusedInsertShowsDatabaseError();
    void refusedUpdateShowsDatabaseError();
    void entryDeletedElsewhereIsNotSavedSilently();

    void counterPasswordStoredHashed();
    void editScreensOpenWideEnoughForNames();
    void unreadableListSaysWhyOnce();
    void counterBoxesTabInScreenOrder();

private:
    // Shortcuts into the current TestStation. They are valid only between init() and cleanup().
    Station& station() { return m_station->station(); }
    Database& db() { return m_station->db(); }
    RecordingPrompt& prompt() { return m_station->prompt(); }

    std::unique_ptr<TestStation> m_station;
};

// Qt Test calls this before every test function and every data row, so each case starts on a new
// station.
void TestAdminScreens::init() {
    m_station = std::make_unique<TestStation>();
}

void TestAdminScreens::cleanup() {
    // The top-level windows are copied into a list first, because closing them can change the set
    // of top-level widgets.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        w->close();
    // Screens closed this way are destroyed only when deferred deletes are processed. Flushing
    // them before the reset means no screen is still alive when the station it uses goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_station.reset();
}

// Widths are in twips. The leading 1-twip column is the hidden key column. Titles and headers are
// compared exactly as the screens spell them.
void TestAdminScreens::listLayouts_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("twips");
    QTest::newRow("departments") << "frmDeptLst"
                                 << "Deparment Lst" << QStringList{"", "SN", "Deparment", "Active", ""}
                                 << QList<int>{1, 1000, 2500, 1000, 3000};
    QTest::newRow("services") << "frmServLst"
                              << "Service List"
                              << QStringList{"",       "SN", "Department", "Service Name", "Start", "End", "Prefix",
                                             "Active", ""}
                              << QList<int>{1, 1000, 2000, 2000, 1000, 1000, 1000, 1000, 3000};
    QTest::newRow("counters") << "frmCntLst"
                              << "Counter List"
                              << QStringList{"", "SN", "Department", "Service Name", "Counter Name", "Active", ""}
                              << QList<int>{1, 1000, 2000, 2000, 2000, 1000, 2000};
}

void TestAdminScreens::listLayouts() {
    QFETCH(QString, screen);
    QFETCH(QString, title);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, twips);
    QWidget* list = nullptr;
    // Each screen name in the table maps to its list class. Any name other than the first two
    // opens the counter list.
    if (screen == "frmDeptLst")
        list = open<frmDeptLst>(station());
    else if (screen == "frmServLst")
        list = open<frmServLst>(station());
    else
        list = open<frmCntLst>(station());
    QCOMPARE(list->objectName(), screen);
    QCOMPARE(list->windowTitle(), title);
    GridView* g = gridOf(list);
    QCOMPARE(g->grid().columnCount(), headers.size());
    QStringList shown;
    for (int c = 0; c < headers.size(); ++c) {
        shown << g->headerText(c);
        // The grid's stored width must equal the twips given. The view's pixel width is checked
        // only from column 1 on, because column 0 is hidden and so has no shown width.
        QCOMPARE(g->grid().columnWidth(c), twips.at(c));
        if (c > 0)
            QCOMPARE(g->columnWidth(c), twipsToPixels(twips.at(c)));
    }
    QCOMPARE(shown, headers);
    QVERIFY(g->isColumnHidden(0)); // the key column: 1 twip
    QCOMPARE(g->grid().fixedRows(), 1);
    // Buttons are found by object name, "cmd" plus the caption, not by caption text as press()
    // does.
    for (const char* caption : {"Add", "Delete", "Close"})
        QVERIFY(list->findChild<QPushButton*>(QString("cmd") + QString::fromLatin1(caption)));
}

// type is an index into the drop-down, and -1 leaves nothing selected. The "name checked before
// type" row fails both checks and expects only the name message, so the name is checked first.
void TestAdminScreens::departmentChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type"); // index in the drop-down, -1 for none
    QTest::addColumn<QString>("message");
    QTest::newRow("name blank") << "" << 0 << "Department name should not be blank";
    QTest::newRow("name only blanks") << "   " << 0 << "Department name should not be blank";
    QTest::newRow("name checked before type") << "" << -1 << "Department name should not be blank";
    QTest::newRow("type blank") << "Radiology" << -1 << "Department Type should not be blank";
}

void TestAdminScreens::departmentChecks() {
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, message);
    auto* edit = open<frmDept>(station());
    QCOMPARE(edit->windowTitle(), QString("Department"));
    // A new department starts active, and its type drop-down has four entries.
    QVERIFY(child<QCheckBox>(edit, "chkActive")->isChecked());
    QCOMPARE(child<QComboBox>(edit, "txtDesc")->count(), 4);
    setText(edit, "txtDept", name);
    child<QComboBox>(edit, "txtDesc")->setCurrentIndex(type);
    press(edit, "&Save");
    // Each refused save shows exactly one message, keeps the screen open and writes no row.
    QCOMPARE(prompt().texts(), QStringList{message});
    QVERIFY(isOpen(edit));
    QCOMPARE(db().select("select * from tblDept")->size(), 0);
}

// The rows fix the order of the checks: prefix, then start, then end range, then end above start,
// then department, then name. "prefix first of all" gets every field wrong and still expects only
// the prefix message.
void TestAdminScreens::serviceChecks_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("numeric prefix") << "12"
                                    << "1"
                                    << "100"
                                    << "Lab"
                                    << "Blood"
                                    << "Cannot Save. Prefix Should not be Number";
    QTest::newRow("prefix first of all") << "12"
                                         << "x"
                                         << ""
                                         << "Nowhere"
                                         << ""
                                         << "Cannot Save. Prefix Should not be Number";
    QTest::newRow("start not a number") << "A"
                                        << "x"
                                        << "100"
                                        << "Lab"
                                        << "Blood"
                                        << "Cannot Save. Enter a valid Starting number";
    QTest::newRow("start empty") << "A"
                                 << ""
                                 << "100"
                                 << "Lab"
                                 << "Blood"
                                 << "Cannot Save. Enter a valid Starting number";
    QTest::newRow("start negative") << "A"
                                    << "-5"
                                    << "100"
                                    << "Lab"
                                    << "Blood"
                                    << "Cannot Save. Enter a valid Starting number";
    QTest::newRow("start fraction") << "A"
                                    << "1.5"
                                    << "100"
                                    << "Lab"
                                    << "Blood"
                                    << "Cannot Save. Enter a valid Starting number";
    QTest::newRow("end not a number") << "A"
                                      << "1"
                                      << "ten"
                                      << "Lab"
                                      << "Blood"
                                      << "Cannot Save. Enter a valid Ending number";
    // 32768 is one above the largest allowed ending number. The 23-digit value in the next row
    // must give the same range message, not the "valid Ending number" one.
    QTest::newRow("end beyond token numbers") << "A"
                                              << "1"
                                              << "32768"
                                              << "Lab"
                                              << "Blood"
                                              << "Cannot Save. The Ending number should not be above 32767";
    QTest::newRow("end far beyond") << "A"
                                    << "1"
                                    << "99999999999999999999999"
                                    << "Lab"
                                    << "Blood"
                                    << "Cannot Save. The Ending number should not be above 32767";
    // The end must be strictly above the start. For example, 1 to 1 is refused just like 50 to 10.
    QTest::newRow("end equals start") << "A"
                                      << "1"
                                      << "1"
                                      << "Lab"
                                      << "Blood"
                                      << "Please Check Starting and Ending Number";
    QTest::newRow("end below start") << "A"
                                     << "50"
                                     << "10"
                                     << "Lab"
                                     << "Blood"
                                     << "Please Check Starting and Ending Number";
    QTest::newRow("unknown department") << "A"
                                        << "1"
                                        << "100"
                                        << "Nowhere"
                                        << "Blood"
                                        << "Select a department name";
    // An empty department text is refused with the same message as an unknown name.
    QTest::newRow("department empty") << "A"
                                      << "1"
                                      << "100"
                                      << ""
                                      << "Blood"
                                      << "Select a department name";
    QTest::newRow("name blank") << "A"
                                << "1"
                                << "100"
                                << "Lab"
                                << ""
                                << "Service name should not be blank";
}

void TestAdminScreens::serviceChecks() {
    QFETCH(QString, prefix);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, department);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // "Lab" is added so that only the rows naming "Nowhere" or nothing fail on the department.
    addDept(db(), "Lab");
    auto* edit = open<frmService>(station());
    QCOMPARE(edit->windowTitle(), QString("Service Details"));
    // A new service starts with both number boxes at "0".
    QCOMPARE(text(edit, "txtNo"), QString("0"));
    QCOMPARE(text(edit, "txtEnd"), QString("0"));
    setText(edit, "txtAbr", prefix);
    setText(edit, "txtNo", start);
    setText(edit, "txtEnd", end);
    setText(edit, "cmbDept", department);
    setText(edit, "txtServ", name);
    press(edit, "&Save");
    QCOMPARE(prompt().texts(), QStringList{message});
    QVERIFY(isOpen(edit));
    QCOMPARE(db().select("select * from tblService")->size(), 0);
}

// The rows show that passwords are compared with case, that two empty boxes count as the same, and
// that the password check comes before all others ("passwords first of all").
void TestAdminScreens::counterChecks_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("message");
    QTest::newRow("passwords differ") << "abc"
                                      << "abd"
                                      << "Blood"
                                      << "C1"
                                      << "u1"
                                      << "Passwords should be same ";
    QTest::newRow("passwords differ in case") << "Secret"
                                              << "secret"
                                              << "Blood"
                                              << "C1"
                                              << "u1"
                                              << "Passwords should be same ";
    QTest::newRow("passwords first of all") << "a"
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "Passwords should be same ";
    QTest::newRow("unknown service") << ""
                                     << ""
                                     << "Nothing"
                                     << "C1"
                                     << "u1"
                                     << "Select a valid service";
    QTest::newRow("no service") << ""
                                << ""
                                << ""
                                << "C1"
                                << "u1"
                                << "Select a valid service";
    QTest::newRow("name blank") << ""
                                << ""
                                << "Blood"
                                << ""
                                << "u1"
                                << "Counter Name should not be blank";
    QTest::newRow("user blank") << ""
                                << ""
                                << "Blood"
                                << "C1"
                                << ""
                                << "User Name should not be blank";
}

void TestAdminScreens::counterChecks() {
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, service);
    QFETCH(QString, name);
    QFETCH(QString, user);
    QFETCH(QString, message);
    // "Blood" exists as a service, so only the "Nothing" and empty rows fail on the service.
    addService(db(), addDept(db(), "Lab"), "Blood");
    auto* edit = open<frmCounter>(station());
    // The title is compared as the screen spells it.
    QCOMPARE(edit->windowTitle(), QString("Couter"));
    setText(edit, "txtPass", password);
    setText(edit, "txtPass1", confirmation);
    setText(edit, "cmbServ", service);
    setText(edit, "txtname", name);
    setText(edit, "txtUser", user);
    // This screen's button caption has no ampersand.
    press(edit, "Save");
    QCOMPARE(prompt().texts(), QStringList{message});
    QVERIFY(isOpen(edit));
    QCOMPARE(db().select("select * from tblCounter")->size(), 0);
}

// The refused save must leave the stored address as it was. The station's company row with key 1
// still has an empty address afterwards.
void TestAdminScreens::companyNameRequired() {
    auto* company = open<frmCompany>(station());
    setText(company, "txtName", "");
    setText(company, "txtAdd", "Main Street 1");
    press(company, "&Save");
    QCOMPARE(prompt().texts(), QStringList{"Company Name should not be blank"});
    QVERIFY(isOpen(company));
    QCOMPARE(db().first("select compAddress from tblcomp where compAuto = 1")->value().text(0), QString());
}

// messages lists every prompt text in the order shown. A department is deleted without asking,
// while services and counters ask first. "Cannot delete " keeps its trailing blank exactly as
// shown.
void TestAdminScreens::deleteGuards_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    // The text of the delete confirmation that services and counters ask.
    const QString ask = "Do you want to delete ";
    QTest::newRow("department, nothing selected") << "dept"
                                                  << "none" << QStringList{"Please select an entry"} << false;
    QTest::newRow("department with a service") << "dept"
                                               << "referenced" << QStringList{"Cannot delete "} << false;
    QTest::newRow("department free, not asked") << "dept"
                                                << "free" << QStringList{} << true;
    QTest::newRow("service, nothing selected") << "service"
                                               << "none" << QStringList{"Please select an entry"} << false;
    QTest::newRow("service answered No") << "service"
                                         << "no" << QStringList{ask} << false;
    QTest::newRow("service with an old ticket") << "service"
                                                << "referenced" << QStringList{ask, "Cannot delete "} << false;
    QTest::newRow("service served by a counter") << "service"
                                                 << "served" << QStringList{ask, "Cannot delete "} << false;
    QTest::newRow("service free") << "service"
                                  << "free" << QStringList{ask} << true;
    QTest::newRow("counter, nothing selected") << "counter"
                                               << "none" << QStringList{"Please select an entry"} << false;
    QTest::newRow("counter answered No") << "counter"
                                         << "no" << QStringList{ask} << false;
    QTest::newRow("counter that called a ticket") << "counter"
                                                  << "referenced" << QStringList{ask, "Cannot delete "} << false;
    QTest::newRow("counter free") << "counter"
                                  << "free" << QStringList{ask} << true;
}

void TestAdminScreens::deleteGuards() {
    QFETCH(QString, list);
    QFETCH(QString, situation);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    // "Lab" has no service unless the case adds one. X-Ray belongs to Radiology and is served by
    // Counter 1, which is the counter under test.
    const qint64 dept = addDept(db(), "Lab");
    const qint64 otherDept = addDept(db(), "Radiology");
    const qint64 service = addService(db(), otherDept, "X-Ray", "X");
    const qint64 counter = addCounter(db(), service, "Counter 1");
    // In "referenced" cases, both old tickets below are inserted for the service and counter lists
    // alike.
    const bool referenced = situation == "referenced";

    QWidget* screen = nullptr;
    qint64 key = 0;
    QString table;
    QString keyColumn;
    if (list == "dept") {
        key = dept;
        table = "tblDept";
        keyColumn = "deptAuto";
        if (referenced)
            addService(db(), dept, "Blood");
        screen = open<frmDeptLst>(station());
    } else {
        // An old ticket, of another day, called by the counter under test.
        if (referenced)
            QVERIFY(db().insert("tblTicket", "tickAuto",
                                {{"servAuto", service},
                                 {"tickno", 1},
                                 {"tickDate", "2025-01-15"},
                                 {"tickTime", "10:00:00"},
                                 {"call", "1"},
                                 {"no_abr", "X1"},
                                 {"attended", counter},
                                 {"ttype", "N"}})
                        .ok());
        // The service under test has no counter unless the case says so.
        const qint64 freeService = addService(db(), otherDept, "Ultrasound", "U");
        // Only the "served" case gives Ultrasound a counter, which is then enough to block its
        // deletion.
        if (situation == "served")
            addCounter(db(), freeService, "Counter 2");
        // An old ticket of the service under test, not yet called.
        if (referenced)
            QVERIFY(db().insert("tblTicket", "tickAuto",
                                {{"servAuto", freeService},
                                 {"tickno", 1},
                                 {"tickDate", "2025-01-15"},
                                 {"tickTime", "10:00:00"},
                                 {"call", "1"},
                                 {"no_abr", "U1"},
                                 {"attended", 0},
                                 {"ttype", "N"}})
                        .ok());
        // The service lists test Ultrasound, not X-Ray, because X-Ray is always served by Counter
        // 1.
        key = list == "service" ? freeService : counter;
        table = list == "service" ? "tblService" : "tblCounter";
        keyColumn = list == "service" ? "servAuto" : "cntAuto";
        if (list == "service")
            screen = open<frmServLst>(station());
        else
            screen = open<frmCntLst>(station());
    }
    // "none" leaves no row current, so the delete has nothing to act on.
    if (situation != "none")
        clickRow(screen, rowOfKey(screen, key));
    // Only the "no" case queues an answer. The "free" cases show the question with nothing queued
    // and still delete, so an empty queue answers yes.
    if (situation == "no")
        prompt().answers.enqueue(false);
    // Counted before the delete so the grid can be checked to shrink by exactly one row, and only
    // when the stored row is gone.
    const int rowsBefore = gridOf(screen)->grid().rowCount();
    press(screen, "Delete");
    QCOMPARE(prompt().texts(), messages);
    // Reads the stored row by key. The table and key column names come from this test's own
    // branches.
    const bool gone = !db().first(QString("select 1 from %1 where %2 = ?").arg(table, keyColumn), {key})->has_value();
    QCOMPARE(gone, deleted);
    // The list shows what is stored.
    QCOMPARE(rowOfKey(screen, key) < 0, deleted);
    QCOMPARE(gridOf(screen)->grid().rowCount(), rowsBefore - (deleted ? 1 : 0));
}

// The name mixes single and double quotes to check that it is stored and shown back unchanged.
void TestAdminScreens::departmentRoundTrip() {
    auto* list = open<frmDeptLst>(station());
    press(list, "Add");
    auto* edit = findScreen<frmDept>();
    QVERIFY(isOpen(edit));
    QCOMPARE(text(edit, "lblRef"), QString());
    const QString name = "O'Brien's \"Walk\" Dept";
    setText(edit, "txtDept", name);
    child<QComboBox>(edit, "txtDesc")->setCurrentText("Emergency");
    press(edit, "&Save");
    QVERIFY(prompt().texts().isEmpty());
    QVERIFY(!isOpen(edit));
    QCOMPARE(column(list, 2), QStringList{name});
    // Column 1 numbers the listed rows from 1. Column 3 shows the active flag as "1" or "0".
    QCOMPARE(column(list, 1), QStringList{"1"});
    QCOMPARE(column(list, 3), QStringList{"1"});
    // Row 1 is the first row below the header. Its key is the one the database assigned.
    const qint64 key = gridOf(list)->grid().key(1);
    auto row = db().first("select * from tblDept where deptAuto = ?", {key})->value();
    QCOMPARE(row.text(1), name);
    QCOMPARE(row.text(2), QString("Emergency"));
    QCOMPARE(row.number(3), 1);

    doubleClickRow(list, 1);
    edit = findScreen<frmDept>();
    QVERIFY(isOpen(edit));
    // Opening an entry puts its key in lblRef, and the save then updates that row instead of
    // adding one.
    QCOMPARE(text(edit, "lblRef"), QString::number(key));
    QCOMPARE(text(edit, "txtDept"), name);
    QCOMPARE(text(edit, "txtDesc"), QString("Emergency"));
    QVERIFY(child<QCheckBox>(edit, "chkActive")->isChecked());
    setText(edit, "txtDept", "Lab 'B'");
    child<QComboBox>(edit, "txtDesc")->setCurrentText("Report");
    child<QCheckBox>(edit, "chkActive")->setChecked(false);
    press(edit, "&Save");
    QVERIFY(prompt().texts().isEmpty());
    QVERIFY(!isOpen(edit));
    QCOMPARE(column(list, 2), QStringList{"Lab 'B'"}); // updated, not added
    QCOMPARE(column(list, 3), QStringList{"0"});
    row = db().first("select * from tblDept where deptAuto = ?", {key})->value();
    QCOMPARE(row.text(2), QString("Report"));
    QCOMPARE(row.number(3), 0);
}

// The department name holds a quote, and the description holds a semicolon and quotes.
void TestAdminScreens::serviceRoundTrip() {
    addDept(db(), "Lab's");
    auto* list = open<frmServLst>(station());
    press(list, "Add");
    auto* edit = findScreen<frmService>();
    QVERIFY(isOpen(edit));
    child<QComboBox>(edit, "cmbDept")->setCurrentIndex(0);
    setText(edit, "txtServ", "Blood 'Test'");
    setText(edit, "txtDesc", "Fasting; 'early'");
    setText(edit, "txtNo", "1");
    // 32767 itself is accepted, so the upper bound is inclusive. "1A" is accepted as a prefix
    // because it does not read as a number.
    setText(edit, "txtEnd", "32767");
    setText(edit, "txtAbr", "1A");
    press(edit, "&Save");
    QVERIFY2(prompt().texts().isEmpty(), qPrintable(prompt().texts().join('|')));
    QVERIFY(!isOpen(edit));
    // Two rows means the header plus the one service.
    QCOMPARE(gridOf(list)->grid().rowCount(), 2);
    QStringList shown;
    for (int c = 1; c < 9; ++c)
        shown << column(list, c).value(0);
    QCOMPARE(shown, (QStringList{"1", "Lab's", "Blood 'Test'", "1", "32767", "1A", "1", ""}));

    doubleClickRow(list, 1);
    edit = findScreen<frmService>();
    QVERIFY(isOpen(edit));
    // The edit screen's lblRef matches the hidden key in column 0 of the same row.
    QCOMPARE(text(edit, "lblRef"), gridOf(list)->grid().text(1, 0));
    QCOMPARE(text(edit, "cmbDept"), QString("Lab's"));
    QCOMPARE(text(edit, "txtServ"), QString("Blood 'Test'"));
    QCOMPARE(text(edit, "txtDesc"), QString("Fasting; 'early'"));
    QCOMPARE(text(edit, "txtNo"), QString("1"));
    QCOMPARE(text(edit, "txtEnd"), QString("32767"));
    QCOMPARE(text(edit, "txtAbr"), QString("1A"));
    setText(edit, "txtEnd", "500");
    child<QCheckBox>(edit, "chkActive")->setChecked(false);
    press(edit, "&Save");
    QVERIFY(prompt().texts().isEmpty());
    QCOMPARE(column(list, 5), QStringList{"500"});
    QCOMPARE(column(list, 7), QStringList{"0"});
    // The second save changed the same service, so one row is stored.
    QCOMPARE(db().select("select * from tblService")->size(), 1);
}

// stored is the number expected in the database, and 0 marks a refusal. The accepted range is 1 to
// 240, blanks around the number are dropped, and fractions, signs and words are refused.
void TestAdminScreens::minutesPerVisit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored"); // 0: refused
    QTest::newRow("twelve") << "12" << 12;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("longest") << "240" << 240;
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("too long") << "241" << 0;
    QTest::newRow("fraction") << "7.5" << 0;
    QTest::newRow("words") << "ten" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestAdminScreens::minutesPerVisit() {
    QFETCH(QString, typed);
    QFETCH(int, stored);
    addDept(db(), "Lab");
    auto* edit = open<frmService>(station());
    auto* minutes = child<QLineEdit>(edit, "txtMinutes");
    QCOMPARE(minutes->text(), QString("5")); // a new service starts at the usual five minutes
    setText(edit, "cmbDept", "Lab");
    setText(edit, "txtServ", "Blood");
    setText(edit, "txtNo", "1");
    setText(edit, "txtEnd", "100");
    // The box is emptied with select-all and Delete, then the text is typed key by key into the
    // focused box.
    minutes->selectAll();
    QTest::keyClick(minutes, Qt::Key_Delete);
    QTest::keyClicks(minutes, typed);
    press(edit, "&Save");
    auto rows = db().select("select servAuto from tblService");
    QVERIFY(rows);
    // A refused value leaves no service row and no service-time row.
    if (stored == 0) {
        QCOMPARE(prompt().texts(), QStringList{"Cannot Save. Enter the minutes per visit (1 to 240)"});
        QVERIFY(isOpen(edit));
        QCOMPARE(rows->size(), 0);
        QCOMPARE(db().select("select * from tblServiceTime")->size(), 0);
        return;
    }
    QVERIFY2(prompt().texts().isEmpty(), qPrintable(prompt().texts().join('|')));
    QCOMPARE(rows->size(), 1);
    const auto key = static_cast<qint32>(rows->at(0).number(0));
    // What the estimator reads, and what the screen fills in when the service is opened again.
    QCOMPARE(*WaitEstimator::usualMinutes(db(), key), stored);
    auto loaded = Services(station()).load(key);
    QVERIFY(loaded && loaded->has_value());
    QCOMPARE((*loaded)->minutes, QString::number(stored));
}

// The counter and display names in Arabic check that non-Latin text survives the save and the
// reload unchanged.
void TestAdminScreens::counterRoundTrip() {
    addService(db(), addDept(db(), "Lab"), "Blood");
    auto* list = open<frmCntLst>(station());
    press(list, "Add");
    auto* edit = findScreen<frmCounter>();
    QVERIFY(isOpen(edit));
    child<QComboBox>(edit, "cmbServ")->setCurrentIndex(0);
    setText(edit, "txtname", "Desk 'A'");
    setText(edit, "txtDesc", "Window \"1\"");
    setText(edit, "txtUser", "o'neil");
    setText(edit, "txtCountA", QString::fromUtf8("مكتب"));
    setText(edit, "txtDisplayA", QString::fromUtf8("نافذة ١"));
    press(edit, "Save");
    QVERIFY(prompt().texts().isEmpty());
    QVERIFY(!isOpen(edit));
    QCOMPARE(column(list, 2), QStringList{"Lab"});
    QCOMPARE(column(list, 3), QStringList{"Blood"});
    QCOMPARE(column(list, 4), QStringList{"Desk 'A'"});
    // Column 5 is the active flag. A new counter is saved as active.
    QCOMPARE(column(list, 5), QStringList{"1"});

    doubleClickRow(list, 1);
    edit = findScreen<frmCounter>();
    QVERIFY(isOpen(edit));
    QCOMPARE(text(edit, "cmbServ"), QString("Blood"));
    QCOMPARE(text(edit, "txtname"), QString("Desk 'A'"));
    QCOMPARE(text(edit, "txtDesc"), QString("Window \"1\""));
    QCOMPARE(text(edit, "txtUser"), QString("o'neil"));
    QCOMPARE(text(edit, "txtCountA"), QString::fromUtf8("مكتب"));
    QCOMPARE(text(edit, "txtDisplayA"), QString::fromUtf8("نافذة ١"));
    QVERIFY(child<QCheckBox>(edit, "chkActive")->isChecked());
    setText(edit, "txtDesc", "Window 2");
    press(edit, "Save");
    QVERIFY(prompt().texts().isEmpty());
    // Only the description box was changed, and the reload of the Arabic name kept it intact.
    const auto rows = db().select("select displayName, countNameA from tblCounter");
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->at(0).text(0), QString("Window 2"));
    QCOMPARE(rows->at(0).text(1), QString::fromUtf8("مكتب"));
}

void TestAdminScreens::companyRoundTrip() {
    // The station already holds the company row with key 1, which the screen loads.
    QVERIFY(db().update("tblcomp", "compAuto", 1, {{"compName", "Old Name"}, {"compAddress", "Old Street"}}).ok());
    auto* company = open<frmCompany>(station());
    QCOMPARE(company->windowTitle(), QString("Company Details"));
    // The company screen opens at the top-left of the available screen area.
    QCOMPARE(company->pos(), company->screen()->availableGeometry().topLeft());
    QCOMPARE(text(company, "txtName"), QString("Old Name"));
    QCOMPARE(text(company, "txtAdd"), QString("Old Street"));
    QCOMPARE(child<QPushButton>(company, "Command1")->text(), QString("&Save"));
    setText(company, "txtName", "St. Mary's \"Clinic\"");
    // An empty address is allowed and is stored as empty.
    setText(company, "txtAdd", "");
    press(company, "&Save");
    QVERIFY(prompt().texts().isEmpty());
    QVERIFY(!isOpen(company));
    const auto rows = db().select("select compAuto, compName, compAddress from tblcomp");
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->at(0).number(0), 1);
    QCOMPARE(rows->at(0).text(1), QString("St. Mary's \"Clinic\""));
    QCOMPARE(rows->at(0).text(2), QString());
}

// With the table emptied, the screen opens blank and the save creates a single row with key 1
// again.
void TestAdminScreens::companyRowRecreatedWithKeyOne() {
    QVERIFY(db().exec("delete from tblcomp").ok());
    auto* company = open<frmCompany>(station());
    QCOMPARE(text(company, "txtName"), QString());
    setText(company, "txtName", "New Clinic");
    setText(company, "txtAdd", "Road 5");
    press(company, "&Save");
    QVERIFY(prompt().texts().isEmpty());
    const auto rows = db().select("select compAuto, compName, compAddress from tblcomp");
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->at(0).number(0), 1); // where every ticket looks
    QCOMPARE(rows->at(0).text(1), QString("New Clinic"));
}

// cleaned is what cleanPrefix returns. Text holding "." or "-" is emptied, so "1.5" becomes "" and
// is then not numeric. isNumeric accepts surrounding blanks and an exponent, so " 7 " and "1e3"
// count as numbers, while "nan" and a lone blank do not.
void TestAdminScreens::prefixRules_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("letters") << "AB"
                             << "AB" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("digit then letter") << "1A"
                                       << "1A" << false;
    QTest::newRow("digits") << "12"
                            << "12" << true;
    QTest::newRow("digits with blanks") << " 7 "
                                        << " 7 " << true;
    QTest::newRow("exponent") << "1e3"
                              << "1e3" << true;
    QTest::newRow("fraction cleaned first") << "1.5"
                                            << "" << false;
    QTest::newRow("minus cleaned first") << "A-1"
                                         << "" << false;
    QTest::newRow("not a number word") << "nan"
                                       << "nan" << false;
    QTest::newRow("blank") << " "
                           << " " << false;
}

void TestAdminScreens::prefixRules() {
    QFETCH(QString, prefix);
    QFETCH(QString, cleaned);
    QFETCH(bool, numeric);
    QCOMPARE(Services::cleanPrefix(prefix), cleaned);
    // The number check runs on the cleaned text, as a save would use it.
    QCOMPARE(Services::isNumeric(Services::cleanPrefix(prefix)), numeric);
}

void TestAdminScreens::prefixCleanedOnLeavingTheBox() {
    addDept(db(), "Lab");
    auto* edit = open<frmService>(station());
    // The window must be active for focus to move between its boxes. Otherwise the focus-out that
    // cleans the prefix would never come.
    edit->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(edit));
    auto* prefix = child<QLineEdit>(edit, "txtAbr");
    // Each of these holds a character that is neither a letter nor a digit, and each must be
    // emptied when focus leaves the box.
    for (const char* typed : {"A-1", "#", "B.2", "C_", "*D", "E,F"}) {
        prefix->setFocus();
        // Focus changes arrive through the event loop, so the check retries until they apply.
        QTRY_VERIFY(prefix->hasFocus());
        prefix->setText(QString::fromLatin1(typed));
        child<QLineEdit>(edit, "txtServ")->setFocus();
        QTRY_VERIFY(!prefix->hasFocus());
        QVERIFY2(prefix->text().isEmpty(), typed);
    }
    prefix->setFocus();
    QTRY_VERIFY(prefix->hasFocus());
    prefix->setText("AB");
    child<QLineEdit>(edit, "txtServ")->setFocus();
    QTRY_VERIFY(!prefix->hasFocus());
    QCOMPARE(prefix->text(), QString("AB"));
    QVERIFY(prompt().texts().isEmpty()); // cleaning says nothing

    // Saved without leaving the box (the keyboard shortcut): the prefix is cleaned all the same.
    setText(edit, "cmbDept", "Lab");
    setText(edit, "txtServ", "Blood");
    setText(edit, "txtNo", "1");
    setText(edit, "txtEnd", "10");
    prefix->setText("A-1");
    // save() is called directly, so the box never loses focus. The stored prefix must still come
    // out cleaned and empty.
    edit->save();
    QVERIFY(prompt().texts().isEmpty());
    QCOMPARE(db().first("select abrno from tblService")->value().text(0), QString());
}

// The drop-down lists only active departments, here "Lab" and "Radiology" in that order. A new
// service starts with none chosen.
void TestAdminScreens::serviceDropDownHoldsActiveDepartments() {
    addDept(db(), "Lab");
    const qint64 closed = addDept(db(), "Closed Dept", "Walk-In", 0);
    addDept(db(), "Radiology");
    const qint64 service = addService(db(), closed, "Old Service");
    auto* list = open<frmServLst>(station());
    press(list, "Add");
    auto* edit = findScreen<frmService>();
    auto* departments = child<QComboBox>(edit, "cmbDept");
    QStringList items;
    for (int i = 0; i < departments->count(); ++i)
        items << departments->itemText(i);
    QCOMPARE(items, (QStringList{"Lab", "Radiology"}));
    QCOMPARE(departments->currentText(), QString());
    // An inactive department still shows for a service that belongs to it.
    doubleClickRow(list, rowOfKey(list, service));
    QCOMPARE(text(edit, "cmbDept"), QString("Closed Dept"));
}

// Counters are listed by name without regard to case, so "counter 3" follows "Counter 2". Column 1
// numbers the rows in the order shown.
void TestAdminScreens::counterListInNameOrder() {
    const qint64 service = addService(db(), addDept(db(), "Lab"), "Blood");
    addCounter(db(), service, "Counter 2");
    addCounter(db(), service, "counter 3");
    addCounter(db(), service, "Counter 1");
    auto* list = open<frmCntLst>(station());
    QCOMPARE(column(list, 4), (QStringList{"Counter 1", "Counter 2", "counter 3"}));
    QCOMPARE(column(list, 1), (QStringList{"1", "2", "3"}));
    press(list, "Add");
    auto* edit = findScreen<frmCounter>();
    setText(edit, "cmbServ", "Blood");
    setText(edit, "txtname", "Counter 0");
    setText(edit, "txtUser", "u");
    press(edit, "Save");
    // A new counter saved from the open list appears in its name place, here first.
    QCOMPARE(column(list, 4), (QStringList{"Counter 0", "Counter 1", "Counter 2", "counter 3"}));
}

// The other station writes through its own database, so the open list cannot know about the change
// until it refills.
void TestAdminScreens::listRefillsWhenOpenedAndActivated() {
    addDept(db(), "Lab");
    auto* list = open<frmDeptLst>(station());
    QCOMPARE(column(list, 2), QStringList{"Lab"});
    // Another station adds a department: the list shows it the next time its window is activated.
    auto other = m_station->otherStation();
    addDept(*other->db(), "Radiology");
    QCOMPARE(column(list, 2), QStringList{"Lab"});
    clickRow(list, 1);
    activate(list);
    QCOMPARE(column(list, 2), (QStringList{"Lab", "Radiology"}));
    // Row 1 was current before the refill and is still current after it.
    QCOMPARE(gridOf(list)->currentRow(), 1); // the selection survives the refill
    // Opening it again brings the same window forward, refilled.
    addDept(*other->db(), "Pharmacy");
    QCOMPARE(open<frmDeptLst>(station()), list);
    // Bringing the window forward refills it through the event loop, so the check retries.
    QTRY_COMPARE(column(list, 2), (QStringList{"Lab", "Radiology", "Pharmacy"}));
    // Closed and opened again: a new list, filled when it opens.
    list->close();
    // Flushing deferred deletes destroys the closed list, so the next open builds a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* again = open<frmDeptLst>(station());
    QCOMPARE(column(again, 2), (QStringList{"Lab", "Radiology", "Pharmacy"}));
}

// The list is closed and destroyed while its add screen is still open.
void TestAdminScreens::saveOpensClosedListAndRefillsIt() {
    auto* list = open<frmServLst>(station());
    addDept(db(), "Lab");
    press(list, "Add");
    auto* edit = findScreen<frmService>();
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!findScreen<frmServLst>());
    // "lab " must match the stored "Lab".
    setText(edit, "cmbDept", "lab "); // names match without regard to case and trailing blanks
    setText(edit, "txtServ", "Blood");
    setText(edit, "txtNo", "1");
    setText(edit, "txtEnd", "10");
    press(edit, "&Save");
    QVERIFY(prompt().texts().isEmpty());
    QVERIFY(!isOpen(edit));
    // A successful save opens the list again when it is closed, already showing the new service.
    auto* reopened = findScreen<frmServLst>();
    QVERIFY(isOpen(reopened));
    QCOMPARE(column(reopened, 3), QStringList{"Blood"});
    QCOMPARE(column(reopened, 2), QStringList{"Lab"});
}

void TestAdminScreens::enterOpensRowAndTypingIsKept() {
    const qint64 lab = addDept(db(), "Lab");
    const qint64 xray = addDept(db(), "X-Ray");
    auto* list = open<frmDeptLst>(station());
    clickRow(list, 1);
    // Return on the current row opens it, just as a double-click does.
    QTest::keyClick(gridOf(list), Qt::Key_Return);
    auto* edit = findScreen<frmDept>();
    QVERIFY(edit);
    QCOMPARE(text(edit, "lblRef"), QString::number(lab));
    setText(edit, "txtDept", "Lab typed");
    // Another entry opened while typing is unsaved: the typing stays and its screen comes forward.
    doubleClickRow(list, 2);
    QCOMPARE(findScreen<frmDept>(), edit);
    QCOMPARE(text(edit, "txtDept"), QString("Lab typed"));
    QCOMPARE(text(edit, "lblRef"), QString::number(lab));
    // Unchanged, it makes way for the entry asked for.
    setText(edit, "txtDept", "Lab");
    doubleClickRow(list, 2);
    QCOMPARE(text(findScreen<frmDept>(), "lblRef"), QString::number(xray));
}

void TestAdminScreens::addOnOpenEditScreenKeepsIt() {
    addDept(db(), "Lab");
    auto* list = open<frmDeptLst>(station());
    doubleClickRow(list, 1);
    auto* edit = findScreen<frmDept>();
    setText(edit, "txtDept", "Lab typed");
    // The edit screen holds unsaved typing, so Add keeps it, and the loaded key stays in lblRef.
    press(list, "Add");
    // Single instance: the open edit screen comes forward with what was typed.
    QCOMPARE(findScreen<frmDept>(), edit);
    QCOMPARE(text(edit, "txtDept"), QString("Lab typed"));
    QVERIFY(!text(edit, "lblRef").isEmpty());
    const auto windows = QApplication::topLevelWidgets();
    // Only one department edit screen is visible.
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* w) { return w->objectName() == "frmDept" && w->isVisible(); }),
             1);
}

void TestAdminScreens::addOnUnchangedEntryOpensEmptyScreen() {
    const qint64 lab = addDept(db(), "Lab");
    auto* list = open<frmDeptLst>(station());
    doubleClickRow(list, rowOfKey(list, lab));
    QVERIFY(findScreen<frmDept>());
    QCOMPARE(text(findScreen<frmDept>(), "txtDept"), QString("Lab"));
    // Nothing typed: "Add" gives an empty screen, so saving adds instead of overwriting "Lab".
    press(list, "Add");
    // The unchanged screen may be replaced by a new one. Flushing deferred deletes makes
    // findScreen see only the one that is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* edit = findScreen<frmDept>();
    QVERIFY(isOpen(edit));
    QCOMPARE(text(edit, "lblRef"), QString());
    QCOMPARE(text(edit, "txtDept"), QString());
    const auto windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* w) { return w->objectName() == "frmDept" && w->isVisible(); }),
             1);
    setText(edit, "txtDept", "Radiology");
    child<QComboBox>(edit, "txtDesc")->setCurrentIndex(0);
    press(edit, "&Save");
    QVERIFY(prompt().texts().isEmpty());
    // The save added a second department instead of overwriting "Lab".
    QCOMPARE(column(list, 2), (QStringList{"Lab", "Radiology"}));
}

void TestAdminScreens::refusedInsertShowsDatabaseError() {
    auto* list = open<frmDeptLst>(station());
    press(list, "Add");
    auto* edit = findScreen<frmDept>();
    // The table is dropped after the screen has opened, so the insert fails at save time.
    QVERIFY(db().exec("drop table tblDept").ok());
    setText(edit, "txtDept", "Lab");
    child<QComboBox>(edit, "txtDesc")->setCurrentIndex(0);
    press(edit, "&Save");
    QCOMPARE(prompt().shown.size(), 1);
    // The database's own error text names the table. It is shown once, as a critical message.
    QVERIFY(prompt().last().contains("tbldept", Qt::CaseInsensitive));
    QCOMPARE(prompt().shown.at(0).icon, Prompt::Icon::Critical);
    // Nothing typed is lost: the screen stays with its text.
    QVERIFY(isOpen(edit));
    QCOMPARE(text(edit, "txtDept"), QString("Lab"));
}

void TestAdminScreens::refusedUpdateShowsDatabaseError() {
    const qint64 service = addService(db(), addDept(db(), "Lab"), "Blood");
    const qint64 counter = addCounter(db(), service, "C1", "One", "u1");
    auto* list = open<frmCntLst>(station());
    doubleClickRow(list, rowOfKey(list, counter));
    auto* edit = findScreen<frmCounter>();
    QCOMPARE(text(edit, "txtname"), QString("C1"));
    // Renaming the table makes the update fail, while the edit screen is already loaded.
    QVERIFY(db().exec("alter table tblCounter rename to tblCounterOld").ok());
    setText(edit, "txtname", "C2");
    press(edit, "Save");
    QCOMPARE(prompt().shown.size(), 1);
    QVERIFY(prompt().last().contains("tblcounter", Qt::CaseInsensitive));
    QVERIFY(isOpen(edit));
    QCOMPARE(text(edit, "txtname"), QString("C2"));
}

void TestAdminScreens::entryDeletedElsewhereIsNotSavedSilently() {
    const qint64 dept = addDept(db(), "Lab");
    auto* list = open<frmDeptLst>(station());
    doubleClickRow(list, rowOfKey(list, dept));
    auto* edit = findScreen<frmDept>();
    QCOMPARE(text(edit, "txtDept"), QString("Lab"));
    // The row is deleted behind the open screen. Saving must show entryGone() and must not insert
    // the row anew.
    QVERIFY(db().remove("tblDept", "deptAuto", dept).ok());
    setText(edit, "txtDept", "Laboratory");
    press(edit, "&Save");
    QCOMPARE(prompt().last(), CatalogTable::entryGone());
    QVERIFY(isOpen(edit));
    QCOMPARE(text(edit, "txtDept"), QString("Laboratory"));
    QCOMPARE(db().select("select * from tblDept")->size(), 0);
}

// The password is stored only as a hash that password::verify accepts. The stored text does not
// contain the typed password.
void TestAdminScreens::counterPasswordStoredHashed() {
    addService(db(), addDept(db(), "Lab"), "Blood");
    auto* list = open<frmCntLst>(station());
    press(list, "Add");
    auto* edit = findScreen<frmCounter>();
    setText(edit, "cmbServ", "Blood");
    setText(edit, "txtname", "C1");
    setText(edit, "txtUser", "op1");
    setText(edit, "txtPass", "Secret'1");
    setText(edit, "txtPass1", "Secret'1");
    press(edit, "Save");
    QVERIFY(prompt().texts().isEmpty());
    const QString firstHash = db().first("select pass from tblCounter")->value().text(0);
    QVERIFY(password::isHash(firstHash));
    QVERIFY(!firstHash.contains("Secret"));
    QVERIFY(password::verify("Secret'1", firstHash));

    // Loading leaves both boxes empty; saving so keeps the stored password.
    doubleClickRow(list, 1);
    edit = findScreen<frmCounter>();
    QCOMPARE(text(edit, "txtPass"), QString());
    QCOMPARE(text(edit, "txtPass1"), QString());
    // The empty boxes say what leaving them empty does.
    QVERIFY(!child<QLineEdit>(edit, "txtPass")->placeholderText().isEmpty());
    QVERIFY(!child<QLineEdit>(edit, "txtPass1")->placeholderText().isEmpty());
    setText(edit, "txtDesc", "Window 1");
    press(edit, "Save");
    QVERIFY(prompt().texts().isEmpty());
    QCOMPARE(db().first("select pass from tblCounter")->value().text(0), firstHash);

    // A new password typed twice replaces it.
    doubleClickRow(list, 1);
    edit = findScreen<frmCounter>();
    setText(edit, "txtPass", "other");
    setText(edit, "txtPass1", "other");
    press(edit, "Save");
    QVERIFY(prompt().texts().isEmpty());
    const QString secondHash = db().first("select pass from tblCounter")->value().text(0);
    QVERIFY(password::verify("other", secondHash));
    QVERIFY(!password::verify("Secret'1", secondHash));

    // A new counter saved with both boxes empty signs on with the empty password.
    press(list, "Add");
    edit = findScreen<frmCounter>();
    setText(edit, "cmbServ", "Blood");
    setText(edit, "txtname", "C2");
    setText(edit, "txtUser", "op2");
    press(edit, "Save");
    QVERIFY(prompt().texts().isEmpty());
    // The query picks the second counter by its name, C2.
    const QString emptyHash = db().first("select pass from tblCounter where contName = 'C2'")->value().text(0);
    QVERIFY(password::isHash(emptyHash));
    QVERIFY(password::verify("", emptyHash));
}

// All three edit screens are open at once, and each is closed after its width is checked.
void TestAdminScreens::editScreensOpenWideEnoughForNames() {
    // A few controls alone would open the screens too narrow to read a typed name.
    const QList<QWidget*> screens = {open<frmDept>(station()), open<frmService>(station()),
                                     open<frmCounter>(station())};
    for (QWidget* screen : screens) {
        QVERIFY2(screen->width() >= EditScreen::minimumEditWidth, qPrintable(screen->objectName()));
        screen->close();
    }
}

void TestAdminScreens::unreadableListSaysWhyOnce() {
    addDept(db(), "Lab");
    // The rename makes the list unreadable before it first opens.
    QVERIFY(db().exec("alter table tblDept rename to tblDeptOld").ok());
    auto* list = open<frmDeptLst>(station());
    QCOMPARE(prompt().shown.size(), 1);
    // The failure is reported with this fixed opening and the database's text, which names the
    // table.
    QVERIFY(prompt().last().startsWith("The list could not be read: "));
    QVERIFY(prompt().last().contains("tbldept", Qt::CaseInsensitive));
    QCOMPARE(prompt().shown.at(0).icon, Prompt::Icon::Critical);
    QVERIFY(column(list, 2).isEmpty());
    // Every activation refills the list; the same failure is not shown again and again.
    activate(list);
    activate(list);
    QCOMPARE(prompt().shown.size(), 1);
    // Readable again: the rows come back; a later failure is shown again.
    QVERIFY(db().exec("alter table tblDeptOld rename to tblDept").ok());
    // A successful read clears the remembered failure. That is why the failure after it shows a
    // second message.
    activate(list);
    QCOMPARE(column(list, 2), QStringList{"Lab"});
    QCOMPARE(prompt().shown.size(), 1);
    QVERIFY(db().exec("alter table tblDept rename to tblDeptOld").ok());
    activate(list);
    QCOMPARE(prompt().shown.size(), 2);
}

void TestAdminScreens::counterBoxesTabInScreenOrder() {
    auto* edit = open<frmCounter>(station());
    // The boxes the Tab key visits, from the service drop-down on.
    QStringList visited;
    // The walk starts at the service drop-down and follows the focus chain.
    QWidget* w = child<QComboBox>(edit, "cmbServ");
    for (int i = 0; i < 8; ++i) {
        // The walk skips widgets that Tab cannot reach, hidden widgets, and widgets without an
        // object name. What is left is the order of the named boxes.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || w->objectName().isEmpty());
        visited << w->objectName();
    }
    QCOMPARE(visited, (QStringList{"txtname", "txtCountA", "txtDesc", "txtDisplayA", "txtUser", "txtPass", "txtPass1",
                                   "chkActive"}));
}

PARLOWEN_GUI_TEST_MAIN(TestAdminScreens)
#include "tst_adminscreens.moc"
