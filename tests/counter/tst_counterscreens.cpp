/*
 * Qt Test suite that drives the counter terminal (frmCall), the admin console (frmCallAdmin) and
 * the counter selection dialog against a test station with its own database, clock, prompt
 * recorder and a sound port that records clips. Each test gets a fresh station from init, with one
 * department, two services and three counters, adds waiting tickets through add, opens a screen,
 * and then clicks buttons or fires timer ticks by calling refreshTick and buttonTick directly.
 * After each step, settle waits until every CounterPanel is idle, and only then does the test read
 * labels, grid columns, settings and rows of tblCall and tblTicket. CounterAlerts holds a
 * pending-key mark shared by every screen in the process, so it is reset before each test and
 * again where a second station's terminal must alert on its own. cleanup deletes ownerless windows
 * before the station, so no screen outlives the database it reads.
 */
#include "app/screenwiring.h"
#include "common/screentest.h"
#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "core/settings.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "counter/counteralerts.h"
#include "counter/ui/counterpanel.h"
#include "counter/ui/frmcall.h"
#include "counter/ui/frmcalladmin.h"
#include "counter/ui/frmselservice.h"
#include "counter/ui/globalhotkeys.h"
#include "shell/ui/frmmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// A sound port that remembers every clip asked for; duringPlay runs while the clip "plays".
class RecordingSound final : public Sound {
public:
    // Records the path and then runs duringPlay synchronously, so a test can act while the clip is
    // "playing" and observe the screen's timers and reactions at that moment.
    void play(const QString& file) override {
        played << file;
        if (duringPlay)
            duringPlay();
    }
    // Every path passed to play, in call order; tests compare its size to count alerts, e.g. a
    // size of 1 after two refreshes means the second refresh raised no alert.
    QStringList played;
    // Empty unless a test sets it; while empty, play only records.
    std::function<void()> duringPlay;
};

// Reads the current text of the QLabel child with the given object name.
QString label(QWidget* screen, const char* name) {
    return child<QLabel>(screen, name)->text();
}

// Tab captions carry counts, such as "Pending : 1" or "Cancelled 1", so tests read them through
// this helper.
QString tabText(QWidget* screen, int tab) {
    return child<QTabWidget>(screen, "SSTab1")->tabText(tab);
}

// Returns the Grid behind a named GridView by reference, so the result reflects whatever the view
// holds at the moment of the read.
const Grid& gridOf(QWidget* screen, const char* name) {
    return child<GridView>(screen, name)->grid();
}

// Column c of the rows below the header.
QStringList column(QWidget* screen, const char* name, int c) {
    // Data starts after the fixedRows header rows: with 1 fixed row and 3 rows in total, the loop
    // reads rows 1 and 2. With no data rows the list is empty.
    const Grid& g = gridOf(screen, name);
    QStringList values;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        values << g.text(r, c);
    return values;
}

QStringList headers(QWidget* screen, const char* name) {
    const Grid& g = gridOf(screen, name);
    QStringList h;
    // Starts at column 1 because column 0 is the key column, which the layout test checks is 1
    // pixel wide; only header row 0 is read.
    for (int c = 1; c < g.columnCount(); ++c)
        h << g.text(0, c);
    return h;
}

// Every counter screen's requests have come back: the screens show what their workers read.
void settle() {
    // Scans every top-level window and returns true while any CounterPanel inside it still reports
    // it is not idle.
    const auto busy = []() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            for (CounterPanel* panel : w->findChildren<CounterPanel*>()) {
                if (!panel->idle())
                    return true;
            }
        }
        return false;
    };
    // Waits up to 20 seconds, processes the events already posted, and waits again; the events
    // processed in between may start further panel work, and the second wait lets that work finish
    // too.
    QTRY_VERIFY_WITH_TIMEOUT(!busy(), 20000);
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(!busy(), 20000);
}

void selectTab(QWidget* screen, int tab) {
    // Switches the page directly on SSTab1, then settles, so anything the switch starts is done
    // before the grid is read.
    child<QTabWidget>(screen, "SSTab1")->setCurrentIndex(tab);
    settle();
}

void doubleClickRow(QWidget* screen, const char* grid, int row) {
    auto* view = child<GridView>(screen, grid);
    // Aims at the centre of column 2 of the row. Row 0 is the header, so the first data row is 1.
    const QPoint at = view->cellRect(row, 2).center();
    // A single click comes first, so the row is selected before the double-click, as it would be
    // with a real mouse.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    settle();
}

// Seven ticks of the one-second timer: the terminal's refresh.
void terminalRefresh(CounterPanel& panel) {
    // refreshTick is called directly instead of waiting for the timer;
    // newTicketArrivesWithOneAlert shows that six ticks leave the list unchanged and the seventh
    // refreshes it.
    for (int i = 0; i < 7; ++i)
        panel.refreshTick();
    settle();
}

} // namespace

// Each private slot is one test. Qt Test calls init before each test and cleanup after it, and
// each _data slot supplies the rows for the test of the same name.
class TestCounterScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void terminalLayoutAndStart();
    void newTicketArrivesWithOneAlert();
    void alertStopsTimersAndDropsTicks();
    void alertMarksSharedByScreens();
    void waitingMinutes_data();
    void waitingMinutes();
    void cancelledAndAttendedLists();
    void doubleClickCallsAgain();
    void nextLockedForFiveSeconds();
    void recallPutsTheCallBack();
    void showBothWritesCounterName();
    void callsSinceReportKeptAcrossReopen();
    void transferOfTicketJustServed();
    void transferRefusals_data();
    void transferRefusals();
    void emptyNoteReplacesOldNote();
    void selectionDialog_data();
    void selectionDialog();

    void consoleOtherService();
    void consoleIgnoresTypeAndDirection();
    void consoleListsTransferAndPending();
    void consoleServiceWithoutTickets();
    void consoleAdminCloseHidesAndCallShows();
    void consoleCounterCloseAsks();
    void consoleHotKeys();
    void keysWorkInTheFocusedWindow_data();
    void keysWorkInTheFocusedWindow();

private:
    frmCall* openTerminal(bool transferOnly = false);
    frmCallAdmin* openConsole();
    // Defaults to a normal ticket ("N") with no target counter (0), issued at 08:30:00.
    qint64 add(qint64 service, int number, const QString& type = "N", qint64 to = 0, const QString& time = "08:30:00");
    qint64 callCount(qint64 ticket);

    // Owns the station and its database; cleanup resets it only after every window is gone.
    std::unique_ptr<TestStation> m_t;
    // Non-owning pointer: after setSound the station owns the object, so this pointer is valid
    // only until m_t is reset.
    RecordingSound* m_sound = nullptr;
    // Keys of the rows init creates; tests compare database columns against them.
    qint64 m_deptA = 0, m_serviceA = 0, m_serviceB = 0, m_room1 = 0, m_room2 = 0, m_lab = 0;
};

void TestCounterScreens::init() {
    // Reset comes first because the last pending key lives in CounterAlerts, not in the station;
    // if it were kept, an earlier test's highest key could silence this test's first alert.
    CounterAlerts::reset();
    m_t = std::make_unique<TestStation>();
    auto sound = std::make_unique<RecordingSound>();
    m_sound = sound.get();
    // Ownership moves to the station here; m_sound was taken before the move, so it still points
    // at the same object.
    m_t->station().setSound(std::move(sound));
    Database& db = m_t->db();
    m_deptA = addDept(db, "Clinic");
    m_serviceA = addService(db, m_deptA, "General", "A");
    m_serviceB = addService(db, m_deptA, "Laboratory", "B");
    // Room 1 and Room 2 serve General (prefix A) and Lab serves Laboratory (prefix B); addCounter
    // takes the room name first and the counter name second, as the title "Room 1 [Counter 1]"
    // shows.
    m_room1 = addCounter(db, m_serviceA, "Room 1", "Counter 1");
    m_room2 = addCounter(db, m_serviceA, "Room 2", "Counter 2");
    m_lab = addCounter(db, m_serviceB, "Lab", "Counter 3");
    StationValues& v = m_t->station().values();
    // The station starts logged in as an administrator at Room 1. Tests that need a counter log-in
    // set isAdmin to false before opening a screen.
    v.isAdmin = true;
    v.counterId = qint32(m_room1);
    v.counterServiceId = qint32(m_serviceA);
}

void TestCounterScreens::cleanup() {
    // Windows without an owner are deleted; a deletion may take owned windows with it.
    QList<QPointer<QWidget>> windows;
    // Takes a snapshot of the windows into QPointers first, because deleting one window may delete
    // others that it owns.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        // A QPointer already cleared by an earlier deletion is skipped, and child windows are left
        // to their owners, so nothing is deleted twice.
        if (w && !w->parentWidget())
            delete w.data();
    }
    // Runs pending deleteLater and WA_DeleteOnClose deletions now, while the station they may
    // still use exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The station goes last, after every screen that referred to it.
    m_t.reset();
}

frmCall* TestCounterScreens::openTerminal(bool transferOnly) {
    // Created without a parent, so cleanup deletes it; transferOnly is passed to the constructor
    // unchanged.
    auto* screen = new frmCall(m_t->station(), nullptr, transferOnly);
    // Showing the screen starts its first loading, and settle waits for it, so the caller sees a
    // filled screen.
    screen->show();
    settle();
    return screen;
}

frmCallAdmin* TestCounterScreens::openConsole() {
    // Also created without a parent, so cleanup owns the deletion; the settle after show lets the
    // startup loading (e.g. Pending) complete.
    auto* screen = new frmCallAdmin(m_t->station());
    screen->show();
    settle();
    return screen;
}

qint64 TestCounterScreens::add(qint64 service, int number, const QString& type, qint64 to, const QString& time) {
    WaitingTicket w;
    w.service = service;
    w.number = number;
    // The prefix follows the service, so numbers become tokens such as "A1" or "B2".
    w.prefix = service == m_serviceA ? "A" : "B";
    w.type = type;
    // attended carries the target counter key; 0 means the ticket is not directed to any counter.
    w.attended = to;
    w.time = time;
    // Returns the new ticket's key, the tickAuto that tests look up later.
    return addTicket(m_t->db(), w);
}

qint64 TestCounterScreens::callCount(qint64 ticket) {
    // Each call of a ticket, including a call-again, adds one tblCall row, so this count shows how
    // often a ticket was called.
    return countOf(m_t->db(), "select count(*) from tblCall where tickAuto = ?", {ticket});
}

void TestCounterScreens::terminalLayoutAndStart() {
    // One ticket is waiting before the screen opens, so the startup count must read 1.
    add(m_serviceA, 1);
    frmCall* screen = openTerminal();
    QCOMPARE(screen->windowTitle(), QString("Room 1 [Counter 1]"));
    QCOMPARE(label(screen, "lblStatus"), QString("Idle"));
    QCOMPARE(label(screen, "lblPending"), QString("Total Pending : 1"));
    QCOMPARE(label(screen, "lblLast"), QString("Last Served : Not Available"));
    // The status label uses a bold 26.25-point font.
    QCOMPARE(child<QLabel>(screen, "lblStatus")->font().pointSizeF(), 26.25);
    QVERIFY(child<QLabel>(screen, "lblStatus")->font().bold());
    QStringList tabs;
    for (int i = 0; i < 7; ++i)
        tabs << tabText(screen, i);
    QCOMPARE(tabs,
             (QStringList{"Call Window", "Attended", "Cancelled", "Transfer", "Transfered", "Pending", "Settings"}));
    // A caption counts as found on any push button, so this checks the captions as written,
    // "Cancell F6" included, not the object names.
    for (const char* caption :
         {"Next   F4", "Recall   F5", "Cancell F6", "Refresh F7", "Exit", "Update", "Change Password"}) {
        bool found = false;
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            found = found || b->text() == QLatin1String(caption);
        QVERIFY2(found, caption);
    }
    QCOMPARE(child<QCheckBox>(screen, "chkShow")->text(), QString("Show Room && Dr. Name"));
    // The terminal reads "Register Shortcuts" with 1 as its default; an administrator gets no keys.
    QVERIFY(child<QCheckBox>(screen, "chkShortcut")->isChecked());
    // As an administrator the terminal creates no GlobalHotKeys object, and no message about keys
    // is shown.
    QVERIFY(!screen->panel().hotKeys());
    QVERIFY(m_t->prompt().shown.isEmpty());

    // Lists keep their documented headers and widths; the key column is hidden.
    selectTab(screen, CounterPanel::PendingTab);
    QCOMPARE(headers(screen, "FGPending"), (QStringList{"SN", "Token", "T.Time", "Waiting", ""}));
    // Width 1 hides the key column; column 3 of the Pending list is 3000 wide and column 6 of
    // Transfer 1800.
    QCOMPARE(gridOf(screen, "FGPending").columnWidth(0), 1);
    QCOMPARE(gridOf(screen, "FGPending").columnWidth(3), 3000);
    QCOMPARE(headers(screen, "FGTrans"), (QStringList{"SN", "Token", "At", "Status", "Time", "Type", ""}));
    QCOMPARE(gridOf(screen, "FGTrans").columnWidth(6), 1800);

    // A check box writes its setting at once.
    child<QCheckBox>(screen, "chkAlert")->click();
    settle();
    QCOMPARE(m_t->station().settings().get(keys::AlertSound), QString("1"));
    child<QCheckBox>(screen, "chkShortcut")->click();
    settle();
    QCOMPARE(m_t->station().settings().get(keys::ShortcutTerminal), QString("0"));
}

void TestCounterScreens::newTicketArrivesWithOneAlert() {
    // The alert setting is saved before the screen opens, so the terminal starts with alerts on.
    m_t->station().settings().save(keys::AlertSound, "1");
    frmCall* screen = openTerminal();
    // With no tickets yet, the first refresh plays nothing.
    terminalRefresh(screen->panel());
    QCOMPARE(tabText(screen, CounterPanel::PendingTab), QString("Pending : 0"));
    QVERIFY(m_sound->played.isEmpty());

    // A kiosk on another connection issues a ticket of the counter's service.
    auto kiosk = m_t->otherStation();
    WaitingTicket w;
    w.service = m_serviceA;
    w.prefix = "A";
    const qint64 key = addTicket(*kiosk->db(), w);
    for (int i = 0; i < 6; ++i)
        screen->panel().refreshTick();
    settle();
    QCOMPARE(tabText(screen, CounterPanel::PendingTab), QString("Pending : 0")); // not before the seventh second
    screen->panel().refreshTick();
    settle();
    QCOMPARE(tabText(screen, CounterPanel::PendingTab), QString("Pending : 1"));
    QCOMPARE(column(screen, "FGPending", 2), QStringList{"A1"});
    // The alert clip is ding.wav in the station's home directory.
    QCOMPARE(m_sound->played, QStringList{QDir(m_t->home()).filePath("ding.wav")});
    // The highest pending key seen is written to PendingLast; this mark decides whether a later
    // refresh alerts again.
    QCOMPARE(m_t->station().settings().get(keys::PendingLast), QString::number(key));
    // The same highest key on the next refresh gives no second alert.
    terminalRefresh(screen->panel());
    QCOMPARE(m_sound->played.size(), 1);

    // Calling the newest waiting ticket changes the highest key once more.
    add(m_serviceA, 2);
    terminalRefresh(screen->panel());
    QCOMPARE(m_sound->played.size(), 2);
    // Next calls A1, buttonTick unlocks the buttons, and Next calls A2, which leaves Pending
    // empty.
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    screen->panel().buttonTick();
    settle();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    QCOMPARE(label(screen, "lblToken"), QString("A2"));
    terminalRefresh(screen->panel());
    QCOMPARE(m_sound->played.size(), 2); // no rows left: the last value is kept
}

void TestCounterScreens::alertStopsTimersAndDropsTicks() {
    m_t->station().settings().save(keys::AlertSound, "1");
    add(m_serviceA, 1);
    add(m_serviceA, 2);
    frmCall* screen = openTerminal();
    CounterPanel& panel = screen->panel();
    // Next locks the buttons and starts Timer1; Timer2 is the refresh timer and is already
    // running.
    child<QPushButton>(screen, "cmdNext")->click(); // the button timer runs
    auto* buttons = child<QTimer>(screen, "Timer1");
    auto* refresh = child<QTimer>(screen, "Timer2");
    QVERIFY(buttons->isActive() && refresh->isActive());
    QStringList whilePlaying;
    int nested = 0;
    // Records both timers' states while the clip plays, fires 14 refresh ticks, a button tick and
    // a Next click, and notes how many clips have played by then.
    m_sound->duringPlay = [&]() {
        whilePlaying << QString("%1 %2").arg(buttons->isActive()).arg(refresh->isActive());
        // Ticks and a click that come while the clip plays: the ticks are dropped, the click waits.
        for (int i = 0; i < 14; ++i)
            panel.refreshTick();
        panel.buttonTick();
        child<QPushButton>(screen, "cmdNext")->click();
        settle();
        nested = int(m_sound->played.size());
    };
    terminalRefresh(panel);
    // "0 0" means both timers were stopped during the clip.
    QCOMPARE(whilePlaying, QStringList{"0 0"});
    // Only one clip by the time the hook finished: the fourteen ticks caused no refresh and no
    // second alert.
    QCOMPARE(nested, 1);
    QCOMPARE(m_sound->played.size(), 1);                 // no refresh ran inside the clip
    QVERIFY(buttons->isActive() && refresh->isActive()); // both picked up again
    // The first click called A1; the click made inside the clip ran later and called A2.
    QCOMPARE(label(screen, "lblToken"), QString("A2"));  // the click ran after the refresh
    // Two calls in total, one for each Next click.
    QCOMPARE(countOf(m_t->db(), "select count(*) from tblCall"), 2);
}

void TestCounterScreens::alertMarksSharedByScreens() {
    m_t->station().settings().save(keys::AlertSound, "1");
    add(m_serviceA, 1);
    frmCall* terminal = openTerminal();
    terminalRefresh(terminal->panel());
    QCOMPARE(m_sound->played.size(), 1);
    // The shared mark equals the highest ticket key in the database.
    QCOMPARE(CounterAlerts::lastPendingKey(), countOf(m_t->db(), "select max(tickAuto) from tblTicket"));
    // The console of the same program fills Pending as it starts and sees the same highest key: no alert.
    frmCallAdmin* console = openConsole();
    QCOMPARE(tabText(console, CounterPanel::PendingTab), QString("Pending : 1"));
    QCOMPARE(m_sound->played.size(), 1);
    add(m_serviceA, 2);
    // The console's refresh needs 61 ticks: after 60 the count is still 1.
    for (int i = 0; i < 60; ++i)
        console->panel().refreshTick();
    settle();
    QCOMPARE(tabText(console, CounterPanel::PendingTab), QString("Pending : 1")); // not before the 61st second
    console->panel().refreshTick();
    settle();
    QCOMPARE(tabText(console, CounterPanel::PendingTab), QString("Pending : 2"));
    // The console raised the alert for A2 and moved the shared mark.
    QCOMPARE(m_sound->played.size(), 2);
    // The terminal then sees a key that is already marked and plays nothing.
    terminalRefresh(terminal->panel());
    QCOMPARE(m_sound->played.size(), 2);
}

void TestCounterScreens::waitingMinutes_data() {
    QTest::addColumn<bool>("console");
    QTest::addColumn<QString>("issued");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("waiting");
    // The terminal shows bare minutes and the console " N Mins" with a leading space; the row from
    // 09:34:59 to 09:35 shows "1" after one second, so the terminal counts minute marks passed,
    // not full minutes.
    QTest::newRow("terminal 09:10 to 09:35") << false << "09:10:00"
                                             << "09:35"
                                             << "25";
    QTest::newRow("terminal a minute mark passed") << false << "09:34:59"
                                                   << "09:35"
                                                   << "1";
    QTest::newRow("console 09:10 to 09:35") << true << "09:10:00"
                                            << "09:35"
                                            << " 25 Mins";
    QTest::newRow("console just issued") << true << "09:35:00"
                                         << "09:35"
                                         << " 0 Mins";
}

void TestCounterScreens::waitingMinutes() {
    QFETCH(bool, console);
    QFETCH(QString, issued);
    QFETCH(QString, now);
    QFETCH(QString, waiting);
    // The test clock is fixed at the row's time, so the waiting column does not depend on when the
    // test runs.
    m_t->clock().set(QDateTime(QDate(2026, 3, 2), QTime::fromString(now, "HH:mm")));
    add(m_serviceA, 1, "N", 0, issued);
    QWidget* screen = console ? static_cast<QWidget*>(openConsole()) : static_cast<QWidget*>(openTerminal());
    selectTab(screen, CounterPanel::PendingTab);
    QCOMPARE(column(screen, "FGPending", 4), QStringList{waiting});
    if (!console)
        QCOMPARE(column(screen, "FGPending", 3), QStringList{" " + issued});
}

void TestCounterScreens::cancelledAndAttendedLists() {
    const qint64 a1 = add(m_serviceA, 1);
    const qint64 a2 = add(m_serviceA, 2);
    frmCall* screen = openTerminal();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    QCOMPARE(label(screen, "lblStatus"), QString("Calling"));
    QCOMPARE(label(screen, "lblToken"), QString("A1"));
    // Cancel on A1, then buttonTick releases the lock, so the next Next can call A2.
    child<QPushButton>(screen, "cmdCancel")->click();
    settle();
    screen->panel().buttonTick();
    settle();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    QCOMPARE(label(screen, "lblToken"), QString("A2"));
    selectTab(screen, CounterPanel::AttendedTab);
    // Column 0 holds the ticket key, so A2 is in Attended and A1 in Cancelled.
    QCOMPARE(column(screen, "FGAttend", 0), QStringList{QString::number(a2)});
    QCOMPARE(headers(screen, "FGAttend"), (QStringList{"SN", "Token", "At", "Finished", ""}));
    selectTab(screen, CounterPanel::CancelledTab);
    QCOMPARE(column(screen, "FGCancel", 0), QStringList{QString::number(a1)});
    QCOMPARE(column(screen, "FGCancel", 4), QStringList{"09:00:00"}); // finished by the second Next
    QCOMPARE(tabText(screen, CounterPanel::CancelledTab), QString("Cancelled 1"));
}

void TestCounterScreens::doubleClickCallsAgain() {
    const qint64 a1 = add(m_serviceA, 1);
    frmCall* screen = openTerminal();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    // Moves the clock to 09:20 so the second call's time can be told apart from the first.
    m_t->clock().set(QDateTime(QDate(2026, 3, 2), QTime(9, 20)));
    selectTab(screen, CounterPanel::AttendedTab);
    emit child<GridView>(screen, "FGAttend")->rowDoubleClicked(0); // the header row does nothing
    QCOMPARE(callCount(a1), 1);
    // Row 1 is the first data row; the double-click adds a second call for A1.
    doubleClickRow(screen, "FGAttend", 1);
    QCOMPARE(callCount(a1), 2);
    const Row row = ticketRow(m_t->db(), a1);
    // The call-again writes the new time to attTime and leaves the status Finished.
    QCOMPARE(row.text(u"attTime"), QString("09:20:00"));
    QCOMPARE(row.text(u"status"), QString("Finished"));
}

void TestCounterScreens::nextLockedForFiveSeconds() {
    add(m_serviceA, 1);
    add(m_serviceA, 2);
    add(m_serviceA, 3);
    frmCall* screen = openTerminal();
    auto* next = child<QPushButton>(screen, "cmdNext");
    // A real mouse click, so the disabled state of the button applies.
    QTest::mouseClick(next, Qt::LeftButton);
    settle();
    QCOMPARE(label(screen, "lblToken"), QString("A1"));
    // After Next, both Next and Recall are disabled until Timer1 ticks.
    QVERIFY(!next->isEnabled());
    QVERIFY(!child<QPushButton>(screen, "cmdRecall")->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton); // ignored: the button is locked
    QCOMPARE(label(screen, "lblToken"), QString("A1"));
    QVERIFY(child<QObject>(screen, "Timer1")->property("active").toBool());
    // One buttonTick is enough to release the lock.
    screen->panel().buttonTick();
    settle();
    QVERIFY(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    settle();
    QCOMPARE(label(screen, "lblToken"), QString("A2"));
    // The key's action is the button's own and runs while the button is locked.
    screen->panel().hotKey(0);
    settle();
    QCOMPARE(label(screen, "lblToken"), QString("A3"));
}

void TestCounterScreens::recallPutsTheCallBack() {
    frmCall* screen = openTerminal();
    auto* recall = child<QPushButton>(screen, "cmdRecall");
    // Recall with no served ticket does nothing: the button stays enabled and no lock timer
    // starts.
    recall->click(); // nothing served yet: nothing happens and the button stays usable
    QVERIFY(recall->isEnabled());
    QVERIFY(!child<QTimer>(screen, "Timer1")->isActive());

    const qint64 a1 = add(m_serviceA, 1);
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    screen->panel().buttonTick();
    settle();
    // status1 '1' marks that the display has shown the call; Recall sets it back to '0' on the
    // same row instead of adding a call, as the count of 1 shows.
    QVERIFY(m_t->db().exec("update tblCall set status1 = '1'").ok()); // the display has shown it
    recall->click();
    settle();
    QVERIFY(!recall->isEnabled());
    QCOMPARE(callCount(a1), 1);
    QCOMPARE((*m_t->db().first("select status1 from tblCall where tickAuto = ?", {a1}))->text(0), QString("0"));
    // F5 recalls also while the button rests.
    QVERIFY(m_t->db().exec("update tblCall set status1 = '1'").ok());
    // hotKey(1) recalls even though the Recall button is still locked from the click above.
    screen->panel().hotKey(1);
    settle();
    QCOMPARE((*m_t->db().first("select status1 from tblCall where tickAuto = ?", {a1}))->text(0), QString("0"));
    // The tick releases the lock that Recall set.
    screen->panel().buttonTick();
    settle();
    QVERIFY(recall->isEnabled());
}

void TestCounterScreens::showBothWritesCounterName() {
    const qint64 a1 = add(m_serviceA, 1);
    const qint64 a2 = add(m_serviceA, 2);
    frmCall* screen = openTerminal();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    // chkShow is ticked after A1 was called, so only A2's call gets a name.
    child<QCheckBox>(screen, "chkShow")->click();
    settle();
    screen->panel().buttonTick();
    settle();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    auto drName = [&](qint64 ticket) {
        return (*m_t->db().first("select drName from tblCall where tickAuto = ?", {ticket}))->text(0);
    };
    QCOMPARE(drName(a1), QString());
    // The name written is the counter's room name, "Room 1".
    QCOMPARE(drName(a2), QString("Room 1"));
}

void TestCounterScreens::callsSinceReportKeptAcrossReopen() {
    add(m_serviceA, 1);
    add(m_serviceA, 2);
    add(m_serviceA, 3);
    frmCall* screen = openTerminal();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    screen->panel().buttonTick();
    settle();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    QCOMPARE(label(screen, "lblToken1"), QString("2"));
    // With WA_DeleteOnClose, Exit destroys the window, and the test waits until it is gone.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    child<QPushButton>(screen, "cmdExit")->click();
    settle();
    QTRY_VERIFY(!QApplication::topLevelWidgets().contains(screen));
    // The calls count is saved to CallsSinceReport as the terminal exits.
    QCOMPARE(m_t->station().settings().get(keys::CallsSinceReport), QString("2"));
    // Setting the in-memory count to 0 shows that the reopened terminal reads 2 from settings.
    m_t->station().values().callsSinceReport = 0;
    frmCall* again = openTerminal();
    QCOMPARE(label(again, "lblToken1"), QString("2"));
}

void TestCounterScreens::transferOfTicketJustServed() {
    const qint64 a1 = add(m_serviceA, 1);
    frmCall* screen = openTerminal();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    selectTab(screen, CounterPanel::TransferTab);
    auto* token = child<QComboBox>(screen, "cmbToken");
    QCOMPARE(token->currentText(), QString("A1")); // the ticket just served is proposed
    auto* target = child<QComboBox>(screen, "cmbCounter");
    // All three counters of init are listed, this terminal's own included.
    QCOMPARE(target->count(), 3);
    target->setCurrentIndex(target->findText("Lab"));
    settle();
    // textActivated is emitted by hand because setCurrentIndex alone does not emit it, and the
    // service label follows this signal.
    emit target->textActivated("Lab");
    settle();
    QCOMPARE(label(screen, "lblServ"), QString("Service Name  : Laboratory"));
    child<QLineEdit>(screen, "txtNote")->setText("blood test");
    child<QPushButton>(screen, "cmdUpdate")->click();
    settle();
    QCOMPARE(m_t->prompt().last(), QString("Updated"));
    const Row row = ticketRow(m_t->db(), a1);
    // The transfer sets call back to 0, points attended at Lab and stores the note in
    // tblTicket.ref.
    QCOMPARE(row.text(u"call"), QString("0"));
    QCOMPARE(row.number(u"attended"), m_lab);
    QCOMPARE(row.text(u"status"), QString("Transferred"));
    QCOMPARE((*m_t->db().first("select ref from tblTicket where tickAuto = ?", {a1}))->text(0), QString("blood test"));
    // The current ticket is gone: Recall and Cancel act on nothing.
    QCOMPARE(screen->panel().view().currentTicket, QString());
    // The note field keeps its text after the update.
    QCOMPARE(child<QLineEdit>(screen, "txtNote")->text(), QString("blood test"));

    // The target counter's terminal on its own station: caption and one alert at its next refresh.
    auto lab = m_t->otherStation();
    auto labSound = std::make_unique<RecordingSound>();
    RecordingSound* heard = labSound.get();
    lab->setSound(std::move(labSound));
    lab->settings().save(keys::AlertSound, "1");
    lab->values().isAdmin = true;
    lab->values().counterId = qint32(m_lab);
    lab->values().counterServiceId = qint32(m_serviceB);
    CounterAlerts::reset();
    auto* labScreen = new frmCall(*lab, nullptr);
    labScreen->show();
    terminalRefresh(labScreen->panel());
    // The tab and the label spell "Transfred" exactly this way.
    QCOMPARE(tabText(labScreen, CounterPanel::TransferedTab), QString("Transfred 1"));
    QCOMPARE(label(labScreen, "lblTrans"), QString("Transfred 1"));
    QCOMPARE(column(labScreen, "FGTrans", 6), QStringList{"Walk in"});
    QCOMPARE(heard->played.size(), 1);
    // A second refresh finds the same highest key and stays silent.
    terminalRefresh(labScreen->panel());
    QCOMPARE(heard->played.size(), 1);
    // A click shows the row's time column; a double-click calls it.
    selectTab(labScreen, CounterPanel::TransferedTab);
    auto* view = child<GridView>(labScreen, "FGTrans");
    // A single click on row 1 shows that row's time, "08:30" from the issue time 08:30:00.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(1, 2).center());
    settle();
    QCOMPARE(label(labScreen, "lblTime"), QString("08:30"));
    doubleClickRow(labScreen, "FGTrans", 1);
    // The double-click calls the transferred ticket at Lab: call returns to 1 and A1 becomes the
    // current token.
    QCOMPARE(ticketRow(m_t->db(), a1).text(u"call"), QString("1"));
    QCOMPARE(label(labScreen, "lblToken"), QString("A1"));
    // Deleted here, while its station still exists, instead of being left to cleanup.
    delete labScreen;
}

void TestCounterScreens::transferRefusals_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("selectToken");
    QTest::addColumn<QString>("message");
    // Choosing this counter (even as "room 1" in lower case) or a name that matches no counter is
    // refused in silence; only a missing token brings a message.
    QTest::newRow("own counter") << "room 1" << true << "";
    QTest::newRow("unknown counter") << "Nowhere" << true << "";
    QTest::newRow("no token chosen") << "Lab" << false << "Select a token first";
}

void TestCounterScreens::transferRefusals() {
    QFETCH(QString, target);
    QFETCH(bool, selectToken);
    QFETCH(QString, message);
    const qint64 a1 = add(m_serviceA, 1);
    frmCall* screen = openTerminal();
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    selectTab(screen, CounterPanel::TransferTab);
    if (!selectToken)
        child<QComboBox>(screen, "cmbToken")->setEditText(QString());
    child<QComboBox>(screen, "cmbCounter")->setEditText(target);
    settle();
    m_t->prompt().clear();
    child<QPushButton>(screen, "cmdUpdate")->click();
    settle();
    // Either nothing is shown or exactly the expected message.
    QCOMPARE(m_t->prompt().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // After any refusal the ticket keeps its status and stays the current ticket.
    QCOMPARE(ticketRow(m_t->db(), a1).text(u"status"), QString("Finished"));
    QCOMPARE(screen->panel().view().currentTicket, QString::number(a1));
}

void TestCounterScreens::emptyNoteReplacesOldNote() {
    const qint64 a1 = add(m_serviceA, 1);
    auto set = m_t->db().exec("update tblTicket set ref = 'old note' where tickAuto = ?", {a1});
    QVERIFY(set);
    frmCall* screen = openTerminal();
    selectTab(screen, CounterPanel::TransferTab);
    auto* token = child<QComboBox>(screen, "cmbToken");
    QCOMPARE(token->currentText(), QString()); // nothing served yet
    // A1 is picked from the list although it was never called.
    token->setCurrentIndex(token->findText("A1"));
    settle();
    child<QComboBox>(screen, "cmbCounter")->setEditText("Room 2");
    settle();
    child<QPushButton>(screen, "cmdUpdate")->click();
    settle();
    QCOMPARE(m_t->prompt().last(), QString("Updated"));
    const Row row = *(*m_t->db().first("select ref, attTime, attended from tblTicket where tickAuto = ?", {a1}));
    // The empty note overwrites "old note", so ref becomes empty.
    QCOMPARE(row.text(0), QString());
    QVERIFY(row.isNull(1)); // never called: still no call time
    QCOMPARE(row.number(2), m_room2);

    // A ticket another station deleted meanwhile: nothing written, nothing said.
    auto gone = m_t->db().exec("delete from tblTicket where tickAuto = ?", {a1});
    QVERIFY(gone);
    m_t->prompt().clear();
    token->setCurrentIndex(token->findText("A1"));
    settle();
    child<QPushButton>(screen, "cmdUpdate")->click();
    settle();
    QVERIFY(m_t->prompt().shown.isEmpty());
    // The update did not create the ticket again.
    QCOMPARE(countOf(m_t->db(), "select count(*) from tblTicket"), 0);
}

void TestCounterScreens::selectionDialog_data() {
    QTest::addColumn<QString>("configured");
    QTest::addColumn<bool>("opensAtOnce");
    // TicketTransfer names the counter: "Lab" opens the terminal at once, while an empty or
    // unknown name shows a message and keeps the dialog open.
    QTest::newRow("configured counter") << "Lab" << true;
    QTest::newRow("nothing configured") << "" << false;
    QTest::newRow("unknown counter") << "Nowhere" << false;
}

void TestCounterScreens::selectionDialog() {
    QFETCH(QString, configured);
    QFETCH(bool, opensAtOnce);
    m_t->station().settings().save(keys::TicketTransfer, configured);
    auto* dialog = new frmSelService(m_t->station());
    QCOMPARE(dialog->windowTitle(), QString("Select Service"));
    dialog->show();
    if (opensAtOnce) {
        QTRY_VERIFY(findScreen<frmCall>());
    } else {
        QTRY_COMPARE(m_t->prompt().last(), QString("Please enter a valid Counter"));
        QVERIFY(dialog->isVisible());
        // A choice from the list, then Enter.
        auto* list = child<QComboBox>(dialog, "cmbCounter");
        list->setCurrentIndex(list->findText("Lab"));
        settle();
        emit list->textActivated("Lab");
        QCOMPARE(label(dialog, "lblServ"), QString("Service Name  : Laboratory"));
        // Enter in the combo's line edit confirms the choice.
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        settle();
    }
    frmCall* terminal = findScreen<frmCall>();
    QVERIFY(terminal);
    // Either path ends in a transfer-only terminal at Lab with the Laboratory service, where only
    // the Transfer tab is enabled and current.
    QVERIFY(terminal->isTransferOnly());
    QCOMPARE(qint64(m_t->station().values().counterId), m_lab);
    QCOMPARE(qint64(m_t->station().values().counterServiceId), m_serviceB);
    auto* tabs = child<QTabWidget>(terminal, "SSTab1");
    QCOMPARE(tabs->currentIndex(), int(CounterPanel::TransferTab));
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(tabs->isTabEnabled(i), i == CounterPanel::TransferTab);
}

void TestCounterScreens::consoleOtherService() {
    // A counter log-in, not an administrator.
    m_t->station().values().isAdmin = false;
    add(m_serviceA, 1);
    add(m_serviceB, 2);
    add(m_serviceB, 1);
    frmCallAdmin* screen = openConsole();
    QCOMPARE(screen->windowTitle(), QString());
    QVERIFY(m_t->prompt().shown.isEmpty()); // "Register Shortcuts" is off by default on the console
    QVERIFY(!screen->panel().hotKeys());
    auto* service = child<QComboBox>(screen, "cmbService");
    // The console starts on the station's service, General, where one ticket waits.
    QCOMPARE(service->currentText(), QString("General"));
    QCOMPARE(label(screen, "lblPending"), QString("Total Pending : 1"));
    QCOMPARE(child<QPushButton>(screen, "cmdCancel")->text(), QString("Call This F6"));
    QCOMPARE(child<QCheckBox>(screen, "chkShow")->text(), QString("Show Counter && Display"));
    // The console disables the Transfer tab.
    QVERIFY(!child<QTabWidget>(screen, "SSTab1")->isTabEnabled(CounterPanel::TransferTab));

    service->setCurrentIndex(service->findText("Laboratory"));
    settle();
    // Changing the service writes counterServiceId and reloads Pending, which shows the two
    // Laboratory tickets.
    QCOMPARE(qint64(m_t->station().values().counterServiceId), m_serviceB);
    QCOMPARE(label(screen, "lblPending"), QString("Total Pending : 2"));
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    // B1 is called although B2 was added first, so insertion order does not decide which ticket
    // comes next.
    QCOMPARE(label(screen, "lblToken"), QString("B1"));
    QCOMPARE(label(screen, "lblPending"), QString("Total Pending : 1"));
    const Row call = *(*m_t->db().first("select servAuto, counter, drName from tblCall"));
    // The call row stores Room 1's key in servAuto and "Counter 1" as counter; drName stays empty
    // because chkShow is not ticked.
    QCOMPARE(call.number(0), m_room1);
    QCOMPARE(call.text(1), QString("Counter 1"));
    QCOMPARE(call.text(2), QString());
}

void TestCounterScreens::consoleIgnoresTypeAndDirection() {
    add(m_serviceA, 1);
    add(m_serviceA, 2);
    // A3 is type "E" and directed to Room 1, yet the console calls it after A1 and A2 like any
    // other ticket.
    add(m_serviceA, 3, "E", m_room1);
    frmCallAdmin* screen = openConsole();
    QStringList called;
    for (int i = 0; i < 3; ++i) {
        screen->panel().hotKey(0);
        settle();
        called << label(screen, "lblToken");
    }
    QCOMPARE(called, (QStringList{"A1", "A2", "A3"}));
    screen->panel().hotKey(0);
    // A fourth press with nothing left leaves the status Idle.
    settle();
    QCOMPARE(label(screen, "lblStatus"), QString("Idle"));
}

void TestCounterScreens::consoleListsTransferAndPending() {
    m_t->clock().set(QDateTime(QDate(2026, 3, 2), QTime(9, 40)));
    add(m_serviceA, 1, "N", 0, "09:00:00");
    add(m_serviceA, 2, "N", 0, "09:30:00");
    WaitingTicket moved;
    moved.service = m_serviceB;
    moved.prefix = "B";
    moved.attended = m_room1;
    moved.status = "Transferred";
    // A ticket of service B transferred to Room 1; the note is added below.
    const qint64 b1 = addTicket(m_t->db(), moved);
    auto noted = m_t->db().exec("update tblTicket set ref = 'from the lab' where tickAuto = ?", {b1});
    QVERIFY(noted);
    frmCallAdmin* screen = openConsole();
    selectTab(screen, CounterPanel::PendingTab);
    QCOMPARE(headers(screen, "FGPending"), (QStringList{"SN", "Token", "Token Time", "Waiting", ""}));
    QCOMPARE(gridOf(screen, "FGPending").columnWidth(5), 3500);
    // The newest ticket comes first: A2 at 09:30 waits 10 minutes and A1 at 09:00 waits 40 at
    // 09:40.
    QCOMPARE(column(screen, "FGPending", 2), (QStringList{"A2", "A1"}));
    QCOMPARE(column(screen, "FGPending", 4), (QStringList{" 10 Mins", " 40 Mins"}));
    // The console shows the token time in the system locale's long format.
    QCOMPARE(column(screen, "FGPending", 3).first(), QLocale::system().toString(QTime(9, 30), QLocale::LongFormat));
    // No double-click in the console's Pending list.
    doubleClickRow(screen, "FGPending", 1);
    QCOMPARE(countOf(m_t->db(), "select count(*) from tblCall"), 0);

    selectTab(screen, CounterPanel::TransferedTab);
    QCOMPARE(tabText(screen, CounterPanel::TransferedTab), QString("Transfred 1"));
    QCOMPARE(column(screen, "FGTrans", 5), QStringList{"from the lab"});
    // Next of the chosen service does not take it; a double-click does.
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    QCOMPARE(label(screen, "lblToken"), QString("A1"));
    doubleClickRow(screen, "FGTrans", 1);
    QCOMPARE(label(screen, "lblToken"), QString("B1"));
    // The double-click that called B1 also set its status to Finished.
    QCOMPARE(ticketRow(m_t->db(), b1).text(u"status"), QString("Finished"));
    selectTab(screen, CounterPanel::AttendedTab);
    // The console's Attended list has its own headers, including "Att. By".
    QCOMPARE(headers(screen, "FGAttend"), (QStringList{"SN", "Token", "Attended Time  ", "Finished", "Att. By"}));
}

void TestCounterScreens::consoleServiceWithoutTickets() {
    add(m_serviceA, 1);
    frmCallAdmin* screen = openConsole();
    auto* service = child<QComboBox>(screen, "cmbService");
    // A service with no tickets disables Next, Recall and Cancel without starting Timer1.
    service->setCurrentIndex(service->findText("Laboratory"));
    settle();
    for (const char* name : {"cmdNext", "cmdRecall", "cmdCancel"})
        QVERIFY2(!child<QPushButton>(screen, name)->isEnabled(), name);
    QVERIFY(!child<QObject>(screen, "Timer1")->property("active").toBool()); // nothing enables them again
    service->setCurrentIndex(service->findText("General"));
    settle();
    // Back on General, Next is usable again.
    QVERIFY(child<QPushButton>(screen, "cmdNext")->isEnabled());
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    service->setCurrentIndex(service->findText("Laboratory"));
    settle();
    // After calling A1 and switching to Laboratory, Cancel is disabled while the lock from Next is
    // still running.
    QVERIFY(!child<QPushButton>(screen, "cmdCancel")->isEnabled());
    screen->panel().buttonTick();
    settle();
    // The tick enables Next and Recall but leaves Cancel disabled.
    QVERIFY(child<QPushButton>(screen, "cmdNext")->isEnabled());
    QVERIFY(child<QPushButton>(screen, "cmdRecall")->isEnabled());
    QVERIFY(!child<QPushButton>(screen, "cmdCancel")->isEnabled());
    child<QPushButton>(screen, "cmdNext")->click();
    settle();
    // Next on a service without tickets leaves the status Idle.
    QCOMPARE(label(screen, "lblStatus"), QString("Idle"));
}

void TestCounterScreens::consoleAdminCloseHidesAndCallShows() {
    frmMain main(m_t->station());
    // The main window is wired to the screens as the program does, so buttons and menu actions
    // open them.
    wireScreens(main, m_t->station());
    QVERIFY(main.action("call")->isEnabled());
    // Command4 opens the console.
    auto* button = main.findChild<QPushButton*>("Command4");
    QVERIFY(button && button->isEnabled());
    button->click();
    settle();
    auto* console = findScreen<frmCallAdmin>();
    QVERIFY(console && console->isVisible());
    auto* service = child<QComboBox>(console, "cmbService");
    service->setCurrentIndex(service->findText("Laboratory"));
    settle();
    child<QPushButton>(console, "cmdClose")->click();
    settle();
    // An administrator's close only hides the console, with no question asked.
    QVERIFY(!console->isVisible());
    QVERIFY(m_t->prompt().shown.isEmpty());
    button->click();
    settle();
    // Opening it again shows the same instance, which still has the Laboratory service selected.
    QCOMPARE(findScreen<frmCallAdmin>(), console);
    QVERIFY(console->isVisible());
    QCOMPARE(service->currentText(), QString("Laboratory"));
    // The close box never closes it.
    QVERIFY(!console->close());
    QVERIFY(console->isVisible());

    // "Call" in the menu opens the terminal, "Transfer App" the counter selection dialog.
    main.action("call")->trigger();
    QVERIFY(findScreen<frmCall>());
    main.findChild<QPushButton*>("Command3")->click();
    settle();
    QTRY_COMPARE(m_t->prompt().last(), QString("Please enter a valid Counter"));
    delete console;
}

void TestCounterScreens::consoleCounterCloseAsks() {
    m_t->station().values().isAdmin = false;
    frmCallAdmin* screen = openConsole();
    QSignalSpy ended(screen, &frmCallAdmin::programEnd);
    // Queued answers feed the prompt: the first close is refused, the second is accepted.
    m_t->prompt().answers.enqueue(false);
    child<QPushButton>(screen, "cmdClose")->click();
    settle();
    QCOMPARE(m_t->prompt().last(), QString("Do you want to Close"));
    QVERIFY(screen->isVisible());
    // While the close is refused, the console stays visible and programEnd is not emitted.
    QCOMPARE(ended.count(), 0);
    m_t->prompt().answers.enqueue(true);
    child<QPushButton>(screen, "cmdClose")->click();
    settle();
    // After a yes, programEnd is emitted exactly once.
    QCOMPARE(ended.count(), 1);
}

void TestCounterScreens::consoleHotKeys() {
    // A counter log-in with "Register Shortcuts" ticked: where no global grab exists (this offscreen run) the
    // operator is told once that the keys work only in the active window.
    m_t->station().values().isAdmin = false;
    m_t->station().settings().save(keys::ShortcutConsole, "1");
    add(m_serviceA, 1);
    add(m_serviceA, 2);
    add(m_serviceA, 3);
    frmCallAdmin* screen = openConsole();
    GlobalHotKeys* keysOf = screen->panel().hotKeys();
    QVERIFY(keysOf);
    QVERIFY(!keysOf->isGlobal());
    QCOMPARE(m_t->prompt().texts(), QStringList{GlobalHotKeys::focusOnlyMessage()});
    // Ids 0 to 3 are registered; 0 is F4 and runs Next.
    for (int id = 0; id < 4; ++id)
        QVERIFY(keysOf->isRegistered(id));
    // F4 twice runs two Next cycles, the button lock notwithstanding; the action comes after waiting events.
    emit keysOf->activated(0);
    emit keysOf->activated(0);
    settle();
    // The two activations called A1 and then A2.
    QCOMPARE(label(screen, "lblToken"), QString("A2"));
    // The key itself, pressed in the active console window.
    QApplication::setActiveWindow(screen);
    QTRY_VERIFY(screen->isActiveWindow());
    QTest::keyClick(screen, Qt::Key_F4);
    QCOMPARE(label(screen, "lblToken"), QString("A2")); // delivered after the events already waiting
    QTRY_COMPARE(label(screen, "lblToken"), QString("A3"));
    // The console also keeps an object named hotKeyF5.
    auto* f5 = screen->findChild<QObject*>("hotKeyF5");
    QVERIFY(f5);
    // Release at the end of the program, as "Register Shortcuts" is ticked.
    m_t->prompt().answers.enqueue(true);
    child<QPushButton>(screen, "cmdClose")->click();
    settle();
    // Closing the program releases the keys, so id 0 is no longer registered.
    QVERIFY(!keysOf->isRegistered(0));
}

void TestCounterScreens::keysWorkInTheFocusedWindow_data() {
    QTest::addColumn<bool>("console");
    QTest::addColumn<bool>("admin");
    // Rows cover both screens and both log-in kinds.
    QTest::newRow("console, counter log-in") << true << false;
    QTest::newRow("console, administrator") << true << true;
    QTest::newRow("terminal, administrator") << false << true;
}

void TestCounterScreens::keysWorkInTheFocusedWindow() {
    // "Register Shortcuts" off: no system-wide keys and no message, but F4 to F7 act in the screen's own window.
    QFETCH(bool, console);
    QFETCH(bool, admin);
    // Both shortcut settings are saved as "0", so no GlobalHotKeys object is created for either
    // screen.
    m_t->station().values().isAdmin = admin;
    m_t->station().settings().save(keys::ShortcutConsole, "0");
    m_t->station().settings().save(keys::ShortcutTerminal, "0");
    add(m_serviceA, 1);
    add(m_serviceA, 2);
    QWidget* screen = console ? static_cast<QWidget*>(openConsole()) : static_cast<QWidget*>(openTerminal());
    CounterPanel* panel = screen->findChild<CounterPanel*>();
    QVERIFY(panel);
    QVERIFY(!panel->hotKeys());
    QVERIFY(m_t->prompt().shown.isEmpty());
    // One house font on both counter screens.
    QCOMPARE(child<QLabel>(screen, "lblStatus")->font().family(), QString("Century Gothic"));
    QApplication::setActiveWindow(screen);
    QTRY_VERIFY(screen->isActiveWindow());
    // F4 in the active window calls A1 and then A2; the QTRY checks poll because the action runs
    // after events that are already waiting.
    QTest::keyClick(screen, Qt::Key_F4);
    QTRY_COMPARE(label(screen, "lblToken"), QString("A1"));
    settle();
    QTest::keyClick(screen, Qt::Key_F4);
    QTRY_COMPARE(label(screen, "lblToken"), QString("A2"));
    settle();
    // Exactly two calls exist in total, one for each F4 press.
    QCOMPARE(callCount(1) + callCount(2), qint64(2));
}

PARLOWEN_GUI_TEST_MAIN(TestCounterScreens)
#include "tst_counterscreens.moc"
