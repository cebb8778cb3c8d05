#include "app/screenwiring.h"
#include "common/testsupport.h"

#include "core/settings.h"
#include "display/displaycontrol.h"
#include "shell/ui/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// The display's running state and news switch, alone and as the main window uses them.
class TestDisplayControl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startAndStop();
    void noThemeStartsNothing();
    void stopsEvenWithoutTheme();
    void mainWindowFollowsTheControl();
    void automaticStart();
    void newsSwitch();
    void settingsChangesReachRunningScreens();
    void typedDefaults();

private:
    Settings& settings() { return m_t->station().settings(); }
    StationValues& values() { return m_t->station().values(); }
    // Registers a window that records its starts and stops.
    void fakeWindow(DisplayControl& control);

    std::unique_ptr<TestStation> m_t;
    QList<QList<qint64>> m_starts;
    int m_stops = 0;
    bool m_startSucceeds = true;
};

void TestDisplayControl::init() {
    m_t = std::make_unique<TestStation>();
    m_starts.clear();
    m_stops = 0;
    m_startSucceeds = true;
}

void TestDisplayControl::cleanup() {
    m_t.reset();
}

void TestDisplayControl::fakeWindow(DisplayControl& control) {
    control.setWindow(
        [this](const QList<qint64>& filter) {
            m_starts << filter;
            return m_startSucceeds;
        },
        [this]() { ++m_stops; });
}

void TestDisplayControl::startAndStop() {
    values().currentThemeId = 7;
    settings().saveCounterList(7, "3, 7,junk,12");
    DisplayControl control(settings(), values());
    QSignalSpy running(&control, &DisplayControl::runningChanged);
    QCOMPARE(control.toggle(), DisplayControl::Outcome::NoWindow);
    fakeWindow(control);

    QCOMPARE(control.toggle(), DisplayControl::Outcome::Started);
    QVERIFY(control.isRunning());
    // The stored list of the theme, without the entry that is no counter key.
    QCOMPARE(m_starts, (QList<QList<qint64>>{{3, 7, 12}}));
    QCOMPARE(control.toggle(), DisplayControl::Outcome::Stopped);
    QVERIFY(!control.isRunning());
    QCOMPARE(m_stops, 1);
    QCOMPARE(running.size(), 2);

    // An empty list means every counter; a window that cannot open leaves the display stopped.
    settings().saveCounterList(7, "");
    m_startSucceeds = false;
    QCOMPARE(control.toggle(), DisplayControl::Outcome::NotStarted);
    QCOMPARE(m_starts.last(), QList<qint64>());
    QVERIFY(!control.isRunning());
    QCOMPARE(running.size(), 2);
}

void TestDisplayControl::noThemeStartsNothing() {
    values().currentThemeId = 0;
    frmMain main(m_t->station());
    auto* control = new DisplayControl(settings(), values(), &main);
    wireDisplay(main, m_t->station(), *control);
    fakeWindow(*control);
    QAction* item = main.action("display");
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(m_t->prompt().texts(), QStringList{"Go to Module Setting-> Select Theme\nPlease select a theme"});
    QVERIFY(m_starts.isEmpty());
    QCOMPARE(item->text(), QString("Start Display"));
}

void TestDisplayControl::stopsEvenWithoutTheme() {
    values().currentThemeId = 4;
    DisplayControl control(settings(), values());
    fakeWindow(control);
    QCOMPARE(control.toggle(), DisplayControl::Outcome::Started);
    // The Settings screen saved a theme name that does not exist meanwhile: the display can still be stopped.
    values().currentThemeId = 0;
    QCOMPARE(control.toggle(), DisplayControl::Outcome::Stopped);
    QCOMPARE(m_stops, 1);
}

void TestDisplayControl::mainWindowFollowsTheControl() {
    values().currentThemeId = 2;
    frmMain main(m_t->station());
    auto* control = new DisplayControl(settings(), values(), &main);
    wireDisplay(main, m_t->station(), *control);
    fakeWindow(*control);
    QAction* item = main.action("display");
    QCOMPARE(item->shortcut(), QKeySequence("Ctrl+D"));

    item->trigger();
    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(item->text(), QString("Stop Display"));
    QVERIFY(main.displayRunning());
    // While it runs the main window stays open.
    main.show();
    QVERIFY(!main.close());
    QCOMPARE(m_t->prompt().last(), QString("Please stop the display first"));

    // Ctrl+D on the display window goes through the same control.
    QCOMPARE(control->toggle(), DisplayControl::Outcome::Stopped);
    QCOMPARE(item->text(), QString("Start Display"));
    QVERIFY(!main.displayRunning());

    // The display window closed by itself: the caption follows.
    control->toggle();
    control->setRunning(false);
    QCOMPARE(item->text(), QString("Start Display"));
    QCOMPARE(m_stops, 1);
}

void TestDisplayControl::automaticStart() {
    QVERIFY(m_t->db().insert("tbltheme", "themeauto", {{"themename", "KU6"}}));
    settings().save(keys::DisplayAuto, "1");
    frmMain main(m_t->station());
    auto* control = new DisplayControl(settings(), values(), &main);
    wireDisplay(main, m_t->station(), *control);
    fakeWindow(*control);
    main.load();
    QCOMPARE(m_starts.size(), 1);
    QVERIFY(control->isRunning());
    QVERIFY(m_t->prompt().shown.isEmpty());
}

void TestDisplayControl::newsSwitch() {
    frmMain main(m_t->station());
    auto* control = new DisplayControl(settings(), values(), &main);
    wireDisplay(main, m_t->station(), *control);
    QSignalSpy news(control, &DisplayControl::newsChanged);
    auto* box = main.findChild<QCheckBox*>("chkStart");
    QVERIFY(box);

    box->setChecked(true);
    QVERIFY(control->newsOn());
    QCOMPARE(settings().get(keys::ThemeScroll), QString("1"));
    // "Start/Stop News" (Ctrl+N) flips it back, and the box follows the control.
    main.action("startNews")->trigger();
    QVERIFY(!control->newsOn());
    QVERIFY(!box->isChecked());
    control->toggleNews();
    QVERIFY(box->isChecked());
    QCOMPARE(settings().get(keys::ThemeScroll), QString("1"));
    // The box's own changes are stored by the main window; only the change made on the display (Ctrl+N)
    // comes through the control.
    QCOMPARE(news.size(), 1);
}

void TestDisplayControl::settingsChangesReachRunningScreens() {
    // A running display listens for the values the Settings screen saves.
    QStringList paths;
    connect(&settings(), &Settings::changed, this, [&](const QString& path) { paths << path; });
    settings().save(keys::ScrollSpeed, "45");
    settings().save(keys::FlashEnable, "1");
    settings().save("Queue", "Flash", "ENABLE", "0");
    QCOMPARE(paths, (QStringList{Settings::pathOf(keys::ScrollSpeed), Settings::pathOf(keys::FlashEnable),
                                 Settings::pathOf(keys::FlashEnable)}));
    QCOMPARE(paths.first(), QString("queue/scroll/speed"));
    QCOMPARE(settings().scrollSpeed(), 45);
    QVERIFY(!settings().flashEnabled());
}

void TestDisplayControl::typedDefaults() {
    const Settings& s = settings();
    QCOMPARE(s.theme(), QString("KU6"));
    QCOMPARE(s.scrollSpeed(), 30);
    QVERIFY(!s.flashEnabled());
    QVERIFY(!s.newsEnabled());
    QVERIFY(!s.displayAuto());
    QVERIFY(!s.secondLanguageColumns());
    QCOMPARE(s.pictureDuration(), 5);
    QCOMPARE(s.screenMode(), QString("Single"));
    QVERIFY(s.shortcutsEnabled(true));
    QVERIFY(!s.shortcutsEnabled(false));
    QVERIFY(s.showBoth(true));
    QVERIFY(!s.showBoth(false));
    QCOMPARE(s.printCopies(), 1);
    QCOMPARE(s.printerRow(), 500);
    QVERIFY(s.counterKeys(3).isEmpty());
    // A value that is not a number reads as the default.
    settings().save(keys::ScrollSpeed, "fast");
    QCOMPARE(s.scrollSpeed(), 30);
}

PARLOWEN_GUI_TEST_MAIN(TestDisplayControl)
#include "tst_displaycontrol.moc"
