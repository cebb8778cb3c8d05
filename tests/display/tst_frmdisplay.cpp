#include "app/screenwiring.h"
#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "core/settings.h"
#include "core/ui/clockview.h"
#include "display/displaycontrol.h"
#include "display/ui/displayzones.h"
#include "display/ui/frmdisplay.h"
#include "display/ui/videozone.h"
#include "displaydata.h"
#include "shell/ui/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <csignal>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Counts the frames painted of the display's moving zones (the news strip), with the longest gap.
class FrameCounter final : public QObject {
public:
    explicit FrameCounter(QWidget* display) {
        for (NewsView* view : display->findChildren<NewsView*>())
            view->installEventFilter(this);
        m_clock.start();
    }
    void reset() {
        frames = 0;
        m_last = m_clock.elapsed();
    }
    int frames = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++frames;
            m_last = m_clock.elapsed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

void addNews(const Database& db, const QString& text) {
    auto added = db.insert("tblScroll", "scrollAuto",
                           {{"message", text},
                            {"msgrtf", ""},
                            {"msgrtf2", ""},
                            {"active", 1},
                            {"font", "Arial"},
                            {"size", 20},
                            {"color", 0xffffff},
                            {"bold", 1},
                            {"italic", 0},
                            {"direction", "Left"}});
    QVERIFY(added.ok());
}

QStringList tokens(const TokenBoard& board) {
    QStringList texts;
    for (int line = 1; line <= board.rows(); ++line)
        texts << board.text(line, 1);
    return texts;
}

frmDisplay* openDisplay() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<frmDisplay*>(w))
            return d;
    }
    return nullptr;
}

} // namespace

// The display window on the offscreen platform, on both engines: layout from the theme, the board's cells as
// calls arrive, the flash, the moving zones, and the start and stop from the main window.
class TestFrmDisplay : public QObject {
    Q_OBJECT

private slots:
    void init() { m_ts = std::make_unique<TestStation>(); }
    void cleanup();

    void boardFromTheme();
    void callArrivesWithFlash();
    void layoutCases_data();
    void layoutCases();
    void headingAndTime();
    void clockFiles();
    void columnAlternation();
    void brokenCounterListShowsNothing();
    void newsStripOnTheDisplay();
    void startAndStopFromMainWindow();
    void newCallStandsOut();
    void recallMovesItsLine();
    void framesWhileTheDatabaseHangs();
    void boardAfterServerRestart();

private:
    // Starts a display on a theme made with the given values.
    frmDisplay* start(const ThemeValues& values = {});
    Database& db() { return m_ts->db(); }

    std::unique_ptr<TestStation> m_ts;
    std::unique_ptr<DisplayControl> m_control;
    std::unique_ptr<frmDisplay> m_display;
    qint64 m_theme = 0;
};

void TestFrmDisplay::cleanup() {
    m_display.reset();
    m_control.reset();
    m_ts.reset();
}

frmDisplay* TestFrmDisplay::start(const ThemeValues& values) {
    m_theme = addTheme(db(), values);
    m_ts->station().values().currentThemeId = static_cast<qint16>(m_theme);
    m_control = std::make_unique<DisplayControl>(m_ts->station().settings(), m_ts->station().values());
    m_display = std::make_unique<frmDisplay>(m_ts->station(), *m_control);
    m_display->startDisplay();
    m_display->show();
    // The worker lays the window out once the database has answered on its thread.
    [&]() { QTRY_VERIFY_WITH_TIMEOUT(m_display->isReady(), 10000); }();
    return m_display.get();
}

void TestFrmDisplay::boardFromTheme() {
    addCall(db(), 1, "A1", "Room 1", "2026-03-02", {}, {}, {}, "1");
    addCall(db(), 2, "B1", "Room 2");
    addCall(db(), 3, "C1", "Room 3");
    frmDisplay* d = start();
    QCOMPARE(d->windowTitle(), QString("Display Solution"));
    QCOMPARE(d->geometry(), QRect(0, 0, 1920, 1080));
    // The initial fill; the waiting calls it shows are marked taken at once, not shown twice.
    const TokenBoard& b = d->board();
    QCOMPARE(b.grid().rowCount(), 13);
    QCOMPARE(b.text(1, 1), QString("C1 "));
    QCOMPARE(b.text(2, 1), QString("B1 "));
    QCOMPARE(b.text(3, 1), QString("A1 "));
    QCOMPARE(b.text(4, 1), QString());
    QTRY_COMPARE(status1Of(db(), 2), QString("1"));
    QTRY_COMPARE(status1Of(db(), 3), QString("1"));
    QCOMPARE(b.text(4, 1), QString()); // marked, not shown a second time
    const Grid& g = b.grid();
    QCOMPARE(g.text(0, 1), QString("Token"));
    QCOMPARE(g.text(0, 2), QString("Counter"));
    QCOMPARE(g.columnWidth(1), 6000);
    QCOMPARE(g.columnWidth(2), 8000);
    QCOMPARE(g.rowHeight(5), 800);
    QCOMPARE(g.lineWidth, 2);
    QCOMPARE(*g.cell(1, 1).background, colorFromStored(0x202020)); // alternate lines
    QCOMPARE(*g.cell(2, 1).background, colorFromStored(0x000000));
    QCOMPARE(*g.cell(0, 2).background, colorFromStored(0x400000));
    QCOMPARE(g.cell(3, 1).font->family(), QString("Arial Black"));
    QCOMPARE(g.cell(3, 1).font->pointSize(), 26);
    QVERIFY(g.cell(3, 1).font->bold());
    QCOMPARE(*g.cell(3, 2).foreground, colorFromStored(0xffffff));
    // The board zone doubled from the zone row, its frame 10 twips outside and 23 twips larger.
    auto* board = d->findChild<BoardView*>("FG");
    QVERIFY(board);
    QCOMPARE(board->geometry(), QRect(19, 179, 735, 802));
    auto* product = d->findChild<QLabel*>("lblProduct");
    QCOMPARE(product->text(), QString("Corvantis"));
    QCOMPARE(product->x(), 1920 - 333);
}

void TestFrmDisplay::callArrivesWithFlash() {
    m_ts->station().settings().save(keys::FlashEnable, "1");
    ThemeValues v;
    v.enablemovie = 1; // the video zone shows (its playlist is empty)
    frmDisplay* d = start(v);
    QVERIFY(d->board().text(1, 1).isEmpty());
    QVERIFY(!d->flashTimerActive());
    // A counter of another station calls: the board shows it without anyone driving the display.
    auto counter = m_ts->otherStation();
    addCall(*counter->db(), 2, "B7", "Room 2");
    QTRY_COMPARE(d->board().text(1, 1), QString("B7 "));
    QCOMPARE(d->board().text(1, 2), QString("Room 2"));
    VideoZone* zone = d->videoZone();
    QCOMPARE(zone->overlayText(), QString("Token B7 > Room 2"));
    QVERIFY(d->flashTimerActive());
    QStringList seen;
    for (int tick = 0; tick < 10; ++tick) {
        d->flashTick();
        seen << (zone->overlayText().isEmpty() ? "off" : "on");
    }
    QCOMPARE(seen.join(','), QString("off,on,off,on,off,on,off,on,off,on"));
    d->flashTick();
    QVERIFY(zone->overlayText().isEmpty());
    QVERIFY(!d->flashTimerActive());
    // The top token recalled: no move, no flash.
    QVERIFY(db().exec("update tblCall set status1 = '0'").ok());
    d->takeCalls();
    QTRY_COMPARE(status1Of(db(), 1), QString("1"));
    QCOMPARE(d->board().text(2, 1), QString());
    QVERIFY(!d->flashTimerActive());
}

void TestFrmDisplay::layoutCases_data() {
    QTest::addColumn<QString>("colwidth");
    QTest::addColumn<int>("enableH");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("left");
    const int built = TokenBoard(12, 3).grid().columnWidth(2);
    QTest::newRow("all widths") << "3000;4000;2000" << 1 << QStringList() << "Single" << QList<int>{6000, 8000, 4000}
                                << QStringList{"Token", "Counter", "Counter"} << 0;
    QTest::newRow("colwidth short") << "3000" << 1 << QStringList() << "Single" << QList<int>{6000, built, built}
                                    << QStringList{"Token", "Counter", "Counter"} << 0;
    QTest::newRow("enableH 0") << "3000;4000;2000" << 0 << QStringList() << "Single" << QList<int>{6000, 8000, 4000}
                               << QStringList{"", "", ""} << 0;
    QTest::newRow("caption row wins") << "3000;4000;2000" << 0 << QStringList{"No.", "Go to", "Pergi ke"} << "Single"
                                      << QList<int>{6000, 8000, 4000} << QStringList{"No.", "Go to", "Pergi ke"} << 0;
    QTest::newRow("Dual") << "3000;4000;2000" << 1 << QStringList() << "Dual" << QList<int>{6000, 8000, 4000}
                          << QStringList{"Token", "Counter", "Counter"}
                          << QGuiApplication::primaryScreen()->geometry().width();
}

void TestFrmDisplay::layoutCases() {
    QFETCH(QString, colwidth);
    QFETCH(int, enableH);
    QFETCH(QStringList, captions);
    QFETCH(QString, screen);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, header);
    QFETCH(int, left);
    m_ts->station().settings().save(keys::ThemeScreen, screen);
    ThemeValues v;
    v.columns = 3;
    v.colwidth = colwidth;
    v.enableH = enableH;
    v.rowheight = 500;
    if (!captions.isEmpty()) {
        // The caption row of the theme about to be made (keys start at 1 in a fresh database).
        addCaptions(db(), 1, captions);
    }
    frmDisplay* d = start(v);
    const Grid& g = d->board().grid();
    QCOMPARE(g.columnCount(), 4);
    QList<int> shown;
    QStringList texts;
    for (int c = 1; c <= 3; ++c) {
        shown << g.columnWidth(c);
        texts << g.text(0, c);
    }
    QCOMPARE(shown, widths);
    QCOMPARE(texts, header);
    QCOMPARE(*g.cell(0, 1).background, colorFromStored(0x400000));
    for (int line = 0; line <= 12; ++line)
        QCOMPARE(g.rowHeight(line), 1000);
    QCOMPARE(d->x(), left);
}

void TestFrmDisplay::headingAndTime() {
    ThemeValues still;
    still.scroll = 0;
    frmDisplay* d = start(still);
    QVERIFY(d->heading()->isVisible());
    QCOMPARE(d->heading()->text(), QString("Welcome"));
    d->animate(100);
    QCOMPARE(d->heading()->position(), 0.0);
    QVERIFY(d->timeLabel()->isVisible());
    QCOMPARE(d->timeLabel()->text(), QString("02-Mar-2026 09:00"));
    m_ts->clock().set(QDateTime(QDate(2026, 3, 2), QTime(9, 1)));
    d->timeTick();
    QCOMPARE(d->timeLabel()->text(), QString("02-Mar-2026 09:01"));
    cleanup();
    init();

    // A running heading moves by the scroll speed per 5 ms of elapsed time, and starts again at the right.
    ThemeValues running;
    running.scroll = 1;
    running.clockfile = "missing.svg";
    d = start(running);
    m_ts->station().values().scrollSpeed = 30;
    // The heading has been running since the layout came (its own frames); the steps count from here.
    const double from = d->heading()->position();
    d->animate(5);
    QCOMPARE(d->heading()->position(), from - 30.0);
    d->animate(16);
    QCOMPARE(d->heading()->position(), from - 30.0 - 96.0);
    d->animate(100000);
    d->animate(5);
    QCOMPARE(d->heading()->position(), double(d->heading()->width() * 15));
    // A clock file, even a missing one, means no time text.
    QVERIFY(!d->timeLabel()->isVisible());
}

void TestFrmDisplay::clockFiles() {
    const auto writeClock = [this](const QString& name, const QByteArray& hands) {
        QDir(m_ts->home()).mkpath("files/clock");
        QFile file(m_ts->home() + "/files/clock/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                   "<circle cx='50' cy='50' r='48' fill='white'/>" +
                   hands + "</svg>");
    };
    writeClock("hands.svg", "<rect id='hour' x='48' y='25' width='4' height='25' fill='black'/>"
                            "<rect id='minute' x='49' y='10' width='2' height='40' fill='black'/>");
    ThemeValues v;
    v.clockfile = "hands.svg";
    frmDisplay* d = start(v);
    auto* clock = d->findChild<ClockView*>("clock");
    QVERIFY(clock->isVisible());
    QVERIFY(!d->timeLabel()->isVisible());
    QVERIFY(!clock->drawsOwnHands());
    // At 3 o'clock the hour hand of the file points right, the minute hand up, and nothing is left at 9.
    m_ts->clock().set(QDateTime(QDate(2026, 3, 2), QTime(3, 0)));
    d->timeTick();
    const QImage at3 = clock->grab().toImage();
    const QPoint middle(at3.width() / 2, at3.height() / 2);
    const int side = qMin(at3.width(), at3.height());
    QVERIFY(qGray(at3.pixel(middle + QPoint(side / 6, 0))) < 100);
    QVERIFY(qGray(at3.pixel(middle - QPoint(0, side / 6))) < 100);
    QVERIFY(qGray(at3.pixel(middle - QPoint(side / 6, 0))) > 200);
    QVERIFY(qGray(at3.pixel(middle + QPoint(0, side / 6))) > 200);
    // At half past nine the minute hand points down and no hand is left at 12, whatever quotes the ids use.
    m_ts->clock().set(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    d->timeTick();
    const QImage at930 = clock->grab().toImage();
    QVERIFY(qGray(at930.pixel(middle + QPoint(0, side / 6))) < 100);
    QVERIFY(qGray(at930.pixel(middle - QPoint(0, side / 6))) > 200);
    QVERIFY(qGray(at930.pixel(middle + QPoint(side / 6, 0))) > 200);
    cleanup();
    init();
    // A dial without hands of its own gets drawn hands.
    writeClock("plain.svg", "");
    v.clockfile = "plain.svg";
    d = start(v);
    QVERIFY(d->findChild<ClockView*>("clock")->isVisible());
    QVERIFY(d->findChild<ClockView*>("clock")->drawsOwnHands());
}

void TestFrmDisplay::columnAlternation() {
    m_ts->station().settings().save(keys::SecondLanguageColumn, "1");
    ThemeValues v;
    v.columns = 3;
    frmDisplay* d = start(v);
    QVERIFY(d->alternateTimerActive());
    const Grid& g = d->board().grid();
    QCOMPARE(g.columnWidth(2), 8000);
    QList<int> widths;
    for (int tick = 0; tick < 4; ++tick) {
        d->alternateTick();
        widths << g.columnWidth(2);
    }
    QCOMPARE(widths, QList<int>({8000, 0, 8000, 0}));
    cleanup();
    init();
    start();
    QVERIFY(!m_display->alternateTimerActive());
}

void TestFrmDisplay::brokenCounterListShowsNothing() {
    m_ts->station().settings().saveCounterList(1, "3,x");
    addCall(db(), 3, "A1", "Room 3");
    frmDisplay* d = start();
    QTest::qWait(500); // the worker's first take has run
    QCOMPARE(d->board().text(1, 1), QString());
    QCOMPARE(status1Of(db(), 1), QString("0"));
}

void TestFrmDisplay::newsStripOnTheDisplay() {
    auto added = db().insert("tblScroll", "scrollAuto",
                             {{"message", "Welcome"},
                              {"msgrtf", ""},
                              {"msgrtf2", ""},
                              {"active", 1},
                              {"font", "Arial"},
                              {"size", 20},
                              {"color", 0xffffff},
                              {"bold", 1},
                              {"italic", 0},
                              {"direction", "Left"}});
    QVERIFY(added.ok());
    frmDisplay* d = start();
    QVERIFY(!d->newsRunning());
    d->startNews();
    QVERIFY(d->newsRunning());
    QVERIFY(d->strip());
    QCOMPARE(d->strip()->labels().size(), 1);
    QCOMPARE(d->strip()->labels()[0].left, 28800.0);
    m_ts->station().values().scrollSpeed = 30;
    d->animate(10);
    QCOMPARE(d->strip()->labels()[0].left, 28800.0 - 60);
    // Without bullet.gif in the program folder the message comes once, after the start.
    QTRY_COMPARE(m_ts->prompt().texts().size(), 1);
    QVERIFY(m_ts->prompt().last().contains("bullet.gif"));
    d->stopNews();
    QVERIFY(!d->newsRunning());
    QVERIFY(!d->strip());
}

void TestFrmDisplay::startAndStopFromMainWindow() {
    frmMain main(m_ts->station());
    auto* control = new DisplayControl(m_ts->station().settings(), m_ts->station().values(), &main);
    wireDisplay(main, m_ts->station(), *control);
    QAction* display = main.action("display");
    QVERIFY(display->isEnabled());
    display->trigger();
    QCOMPARE(m_ts->prompt().texts(), QStringList({"Go to Module Setting-> Select Theme\nPlease select a theme"}));
    QVERIFY(!openDisplay());
    QCOMPARE(display->text(), QString("Start Display"));

    m_ts->station().values().currentThemeId = static_cast<qint16>(addTheme(db()));
    display->trigger();
    frmDisplay* d = openDisplay();
    QVERIFY(d);
    QCOMPARE(display->text(), QString("Stop Display"));
    QTRY_VERIFY_WITH_TIMEOUT(d->isReady(), 10000);
    QVERIFY(!d->newsRunning());
    // Ctrl+N on the display flips "Enable Scroll", which is stored and starts the strip.
    auto* scroll = main.findChild<QCheckBox*>("chkStart");
    QTest::keyClick(d, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(scroll->isChecked());
    QCOMPARE(m_ts->station().settings().get(keys::ThemeScroll), QString("1"));
    QVERIFY(d->newsRunning());
    QTest::keyClick(d, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(!scroll->isChecked());
    QCOMPARE(m_ts->station().settings().get(keys::ThemeScroll), QString("0"));
    QVERIFY(!d->newsRunning());
    // The main window refuses to close while the display runs.
    m_ts->prompt().clear();
    QVERIFY(!main.close());
    QCOMPARE(m_ts->prompt().texts(), QStringList({"Please stop the display first"}));
    // Ctrl+D on the display stops it.
    QTest::keyClick(d, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(display->text(), QString("Start Display"));
    QTRY_VERIFY(!openDisplay());
    // Closed by the window system, it stops the same way.
    display->trigger();
    QVERIFY(openDisplay());
    QCOMPARE(display->text(), QString("Stop Display"));
    openDisplay()->close();
    QCOMPARE(display->text(), QString("Start Display"));
    QTRY_VERIFY(!openDisplay());
}

void TestFrmDisplay::newCallStandsOut() {
    Settings& settings = m_ts->station().settings();
    settings.save(keys::FlashEnable, "1");
    settings.save(keys::DisplayHighlight, "1");
    ThemeValues v;
    v.enablemovie = 1;
    frmDisplay* d = start(v);
    const Grid& g = d->board().grid();
    const auto looks = [&g](int line) {
        QList<QPair<QColor, QColor>> cells;
        for (int c = 1; c < g.columnCount(); ++c)
            cells << qMakePair(g.cell(line, c).foreground.value_or(g.foreground),
                               g.cell(line, c).background.value_or(g.background));
        return cells;
    };
    const auto swapped = [](QList<QPair<QColor, QColor>> cells) {
        for (auto& cell : cells)
            cell = qMakePair(cell.second, cell.first);
        return cells;
    };
    const auto line1 = looks(1);
    const auto line2 = looks(2);
    QVERIFY(line1 != line2); // the theme's alternate lines
    QVERIFY(!d->board().highlighted(1));

    auto counter = m_ts->otherStation();
    addCall(*counter->db(), 2, "B7", "Room 2");
    QTRY_COMPARE(d->board().text(1, 1), QString("B7 "));
    // The new call's line stands out in the line's own colours swapped: the text stays readable.
    QVERIFY(d->board().highlighted(1));
    QCOMPARE(looks(1), swapped(line1));
    for (const auto& cell : looks(1))
        QVERIFY(cell.first != cell.second);
    // The flash over the video zone goes on as before.
    QCOMPARE(d->videoZone()->overlayText(), QString("Token B7 > Room 2"));
    QVERIFY(d->flashTimerActive());

    // The next call stands out on top; the first keeps standing out on line 2, in line 2's colours swapped.
    addCall(*counter->db(), 3, "C3", "Room 3");
    QTRY_COMPARE(d->board().text(1, 1), QString("C3 "));
    QVERIFY(d->board().highlighted(1));
    QVERIFY(d->board().highlighted(2));
    QCOMPARE(looks(2), swapped(line2));
    QVERIFY(!d->board().highlighted(3));

    // After the station's time (1 s here) the lines wear the theme's looks again.
    QTRY_VERIFY_WITH_TIMEOUT(!d->board().highlighted(1) && !d->board().highlighted(2), 5000);
    QCOMPARE(looks(1), line1);
    QCOMPARE(looks(2), line2);
}

void TestFrmDisplay::recallMovesItsLine() {
    frmDisplay* d = start();
    auto counter = m_ts->otherStation();
    const qint64 a = addCall(*counter->db(), 1, "A1", "Room 1");
    addCall(*counter->db(), 2, "B1", "Room 2");
    addCall(*counter->db(), 3, "C1", "Room 3");
    QTRY_COMPARE(tokens(d->board()).mid(0, 4), QStringList({"C1 ", "B1 ", "A1 ", ""}));
    QTRY_VERIFY_WITH_TIMEOUT(!d->board().highlighted(3), 15000);

    // The counter recalls A1: its line moves to the top and stands out again; nothing is listed twice.
    QVERIFY(counter->db()->exec("update tblCall set status1 = '0' where callAuto = ?", {a}).ok());
    QTRY_COMPARE(tokens(d->board()).mid(0, 4), QStringList({"A1 ", "C1 ", "B1 ", ""}));
    QCOMPARE(d->board().text(1, 2), QString("Room 1"));
    QVERIFY(d->board().highlighted(1));
    QVERIFY(!d->board().highlighted(2));
    QCOMPARE(tokens(d->board()).count("A1 "), 1);
}

void TestFrmDisplay::framesWhileTheDatabaseHangs() {
    // The news strip moves a frame at a time; its frames must go on whatever the database does.
    addNews(db(), "Welcome to the hall");
    frmDisplay* d = start();
    m_ts->station().values().scrollSpeed = 30;
    d->startNews();
    QVERIFY(d->newsRunning());
    FrameCounter frames(d);
    auto counter = m_ts->otherStation();
    const bool hang = db().backend() == Backend::Postgres && !testServerDir().isEmpty();
    if (hang) {
        // The server's processes stop, as a dead link or a hung machine looks: every statement waits.
        QVERIFY(signalTestServer(SIGSTOP));
    } else {
        // Another station holds the database in a transaction meanwhile.
        QVERIFY(counter->db()->exec(counter->db()->backend() == Backend::Sqlite ? "begin immediate" : "begin").ok());
        QVERIFY(counter->db()->exec("lock table tblCall in exclusive mode").ok() ||
                counter->db()->backend() == Backend::Sqlite);
    }
    frames.reset();
    const QString timeBefore = d->timeLabel()->text();
    QTest::qWait(2000);
    const int painted = frames.frames;
    if (hang)
        QVERIFY(signalTestServer(SIGCONT));
    else
        QVERIFY(counter->db()->exec("commit").ok());
    QVERIFY2(painted >= 10, qPrintable(QString("%1 frames painted while the database hung").arg(painted)));
    QCOMPARE(d->timeLabel()->text(), timeBefore); // the station's clock stands still in the tests

    // Once it is back, a call made then reaches the board once.
    const qint64 call = addCall(*counter->db(), 2, "B9", "Room 2");
    QTRY_COMPARE_WITH_TIMEOUT(d->board().text(1, 1), QString("B9 "), 10000);
    QTRY_COMPARE(status1Of(db(), call), QString("1"));
    QCOMPARE(tokens(d->board()).count("B9 "), 1);
}

void TestFrmDisplay::boardAfterServerRestart() {
    if (db().backend() != Backend::Postgres || testServerDir().isEmpty())
        QSKIP("restarts the PostgreSQL test server named by PARLOWEN_TEST_PGDIR");
    frmDisplay* d = start();
    addCall(db(), 1, "A1", "Room 1");
    QTRY_COMPARE(d->board().text(1, 1), QString("A1 "));
    QVERIFY(restartTestServer());
    // The counters work again at once; the display comes back by itself and shows each call once.
    QVERIFY(m_ts->station().openConnection());
    Database& now = *m_ts->station().db();
    for (int n = 1; n <= 5; ++n)
        addCall(now, 2, QString("B%1").arg(n), "Room 2");
    QTRY_COMPARE_WITH_TIMEOUT(tokens(d->board()).mid(0, 7), QStringList({"B5 ", "B4 ", "B3 ", "B2 ", "B1 ", "A1 ", ""}),
                              10000);
    QCOMPARE(countOf(now, "select count(*) from tblCall where status1 = '0'"), 0);
    QTest::qWait(500);
    QCOMPARE(tokens(d->board()).mid(0, 7), QStringList({"B5 ", "B4 ", "B3 ", "B2 ", "B1 ", "A1 ", ""}));
}

PARLOWEN_GUI_TEST_MAIN(TestFrmDisplay)

#include "tst_frmdisplay.moc"
