/*
 * Checks that wiring the built screens into a fresh main window switches their menu actions on,
 * and that each action shows its screen in one visible top-level window which a second trigger
 * reuses. Each test builds its own frmMain on the TestStation made in init. Cleanup deletes the
 * top-level windows before the station is dropped, so no window is still around when the station
 * goes. windowsTitled counts visible windows by exact title, and every test uses it to see what
 * opened. The settings test also saves through the main window, then checks the run values, the
 * stored defaults and the refusal when no theme is chosen.
 */
#include "common/screentest.h"
#include "common/testsupport.h"

#include "admin/ui/frmdeptlst.h"
#include "core/ui/screens.h"
#include "shell/ui/frmmain.h"
#include "app/screenwiring.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// The program's main window with every built screen wired in: each item opens its screen once.
class TestScreenWiring : public QObject {
    Q_OBJECT

private slots:
    void init() { m_station = std::make_unique<TestStation>(); }
    void cleanup() {
        deleteTopLevelWindows();
        m_station.reset();
    }

    void itemsOpenTheirScreenOnce_data();
    void itemsOpenTheirScreenOnce();
    void listOpenedByItsEditorIsReused();
    void startNumberItemStaysOff();
    void settingsSavedAfterAdministratorLogin();

private:
    static int windowsTitled(const QString& title);
    std::unique_ptr<TestStation> m_station;
};

// Adds one for each visible top-level widget whose title matches exactly; the bool from &&
// converts to 0 or 1. A window that was only hidden does not count, so a closed screen reads as 0
// even if it still exists.
int TestScreenWiring::windowsTitled(const QString& title) {
    int n = 0;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        n += w->isVisible() && w->windowTitle() == title;
    return n;
}

void TestScreenWiring::itemsOpenTheirScreenOnce_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    // The second value must match the title the screen sets, character for character, because
    // windowsTitled compares exactly.
    QTest::newRow("Department List") << "deptLst" << "Deparment Lst";
    QTest::newRow("Service List") << "Servlst" << "Service List";
    QTest::newRow("Manage Counter") << "Counter" << "Counter List";
    QTest::newRow("Company Details") << "compdet" << "Company Details";
    QTest::newRow("Theme List") << "thmLst" << "Theme List";
    QTest::newRow("Print Ticket") << "printTicket" << "Print Ticket";
    QTest::newRow("Bulk Printing") << "bulk" << "Print Bulk Token";
    QTest::newRow("Scroll News") << "scrollnews" << "Scroll News";
    QTest::newRow("Video List") << "Videolst" << "Video List";
}

void TestScreenWiring::itemsOpenTheirScreenOnce() {
    QFETCH(QString, item);
    QFETCH(QString, title);
    // The window is created on the heap with no owner and is not deleted here; it is left for
    // cleanup.
    auto* main = new frmMain(m_station->station());
    QAction* action = main->action(item);
    QVERIFY(action);
    // Before wiring, the action already exists but is disabled; only wireScreens switches it on.
    QVERIFY(!action->isEnabled());
    wireScreens(*main, m_station->station());
    QVERIFY(action->isEnabled());
    action->trigger();
    // QTRY_COMPARE keeps processing events until the window shows. The second trigger is compared
    // without waiting and expects the count to stay at 1 rather than a second window appearing.
    QTRY_COMPARE(windowsTitled(title), 1);
    action->trigger();
    QCOMPARE(windowsTitled(title), 1);
}

void TestScreenWiring::listOpenedByItsEditorIsReused() {
    auto* main = new frmMain(m_station->station());
    wireScreens(*main, m_station->station());
    // Opens the list directly with no parent, as an editor screen would. The main-window action
    // must then find and reuse this instance instead of creating another, which findScreen
    // confirms.
    frmDeptLst* list = openScreen<frmDeptLst>(m_station->station(), nullptr);
    QVERIFY(list);
    main->action("deptLst")->trigger();
    QCOMPARE(windowsTitled("Deparment Lst"), 1);
    QCOMPARE(findScreen<frmDeptLst>(), list);
}

void TestScreenWiring::startNumberItemStaysOff() {
    auto* main = new frmMain(m_station->station());
    wireScreens(*main, m_station->station());
    // The start number screens exist, but their main-window item is never switched on.
    QVERIFY(main->action("servStartNo"));
    QVERIFY(!main->action("servStartNo")->isEnabled());
    // bulk being enabled shows that wiring did run, so the disabled servStartNo item is not just
    // an unwired window.
    QVERIFY(main->action("bulk")->isEnabled());
}

void TestScreenWiring::settingsSavedAfterAdministratorLogin() {
    Station& station = m_station->station();
    // The theme is stored as Blue, but the setting below says blue, so the save's theme lookup
    // must match regardless of case to give this key.
    const qint64 blue = *m_station->db().insert("tbltheme", "themeauto", {{"themename", "Blue"}});
    station.settings().save(keys::PrintCopies, "3");
    station.settings().save(keys::ScrollSpeed, "45");
    station.settings().save(keys::ThemeOnSettingsSave, "blue");
    auto* main = new frmMain(station);
    wireScreens(*main, station);
    // The save goes through the settings screen, which takes the stored values: 3 copies, speed 45
    // and the key of Blue end up in the run values.
    main->saveStationSettings();
    QCOMPARE(station.values().printCopies, 3);
    QCOMPARE(station.values().scrollSpeed, 45);
    QCOMPARE(qint64(station.values().currentThemeId), blue);
    // The save closes the screen it opened.
    QTRY_COMPARE(windowsTitled("Settings"), 0);
    QTRY_VERIFY(!main->openedScreen("frmSettings"));
    // Settings never stored are written with the values the screen shows.
    QCOMPARE(station.settings().get(keys::PrinterRow), QString("500"));
    QCOMPARE(station.settings().get(keys::ThemeScreen), QString("Single"));

    // Without a theme the screen refuses, stays open, and the copy count of the run is not touched.
    station.settings().save(keys::ThemeOnSettingsSave, "");
    station.settings().save(keys::PrintCopies, "5");
    main->saveStationSettings();
    QCOMPARE(m_station->prompt().last(), QString("Cannot Save Please select a Theme"));
    QCOMPARE(station.values().printCopies, 3);
    QCOMPARE(windowsTitled("Settings"), 1);
}

PARLOWEN_GUI_TEST_MAIN(TestScreenWiring)
#include "tst_screenwiring.moc"
