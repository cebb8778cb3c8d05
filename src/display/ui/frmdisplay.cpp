/*
 * Runs the hall's display window. startDisplay places the window and starts a CallWorkerThread,
 * whose signals bring back the theme layout with the first calls (onReady), later calls (onTaken),
 * news rows and playlist files. Nothing is laid out from the theme until onReady, and m_started
 * and m_ready make the handlers drop signals that come before it or after stopDisplay. Layout
 * positions are in twips, turned into pixels at 15 per pixel. Separate QTimers drive the time
 * text, the call flash, the column alternation and the highlight expiry, and one animation timer
 * moves the heading and news strip by the time elapsed.
 */
#include "display/ui/frmdisplay.h"

#include "core/settings.h"
#include "core/station.h"
#include "core/ui/clockview.h"
#include "display/displaycontrol.h"
#include "display/ui/displayzones.h"
#include "display/ui/videozone.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace parlowen {

namespace {

// Rounds to the nearest pixel at 15 twips per pixel, with halves away from zero: 1500 gives 100,
// 22 gives 1 (1.47) and 23 gives 2 (1.53).
int px(double twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

// Each edge and size is rounded on its own, so the right edge can land one pixel off the rounded x
// + width: x 7 and width 7 give 0 and 0, yet 14 rounds to 1.
QRect pixels(const QRect& twips) {
    return QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
}

// flashX is in twips because setOverlay divides it by 15, and flashSize is a point size.
constexpr int flashX = 100;
const QString flashFont = QStringLiteral("Arial Black");
constexpr int flashSize = 90;
constexpr int alternateMs = 2000;
constexpr int timeMs = 100;

} // namespace

frmDisplay::frmDisplay(Station& station, DisplayControl& control, QWidget* parent)
    : QWidget(parent)
    , m_station(station)
    , m_control(control)
    , m_board(new BoardView(this))
    , m_heading(new MarqueeView(this))
    , m_time(new QLabel(this))
    , m_clock(new ClockView(this))
    , m_logo(new LogoView(this))
    , m_video(new VideoZone(this))
    , m_news(new NewsView(this))
    , m_product(new QLabel(QStringLiteral("Corvantis"), this)) {
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(QStringLiteral("Display Solution"));
    setWindowFlag(Qt::Window, true);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_time->setObjectName(QStringLiteral("lblTime"));
    // The time zone's clock follows the station's clock, and pictures fill the zone.
    m_clock->setObjectName(QStringLiteral("clock"));
    m_clock->setTimeSource([this]() { return m_station.clock().now().time(); });
    m_clock->setStretched(true);
    m_product->setObjectName(QStringLiteral("lblProduct"));
    m_product->setStyleSheet(QStringLiteral("color: rgba(255,255,255,110); font: 9pt 'Arial';"));
    m_product->adjustSize();
    // Only the board and the product label start visible; applyLayout shows the zones the theme
    // uses.
    for (QWidget* w : std::initializer_list<QWidget*>{m_heading, m_time, m_clock, m_logo, m_video, m_news})
        w->hide();

    m_flashTimer.setInterval(CallFlash::tickMs);
    connect(&m_flashTimer, &QTimer::timeout, this, &frmDisplay::flashTick);
    m_alternateTimer.setInterval(alternateMs);
    connect(&m_alternateTimer, &QTimer::timeout, this, &frmDisplay::alternateTick);
    m_timeTimer.setInterval(timeMs);
    connect(&m_timeTimer, &QTimer::timeout, this, &frmDisplay::timeTick);
    // The highlight timer is single-shot because scheduleHighlight sets it again for the next
    // expiry after every tick and arrival.
    m_highlightTimer.setSingleShot(true);
    connect(&m_highlightTimer, &QTimer::timeout, this, &frmDisplay::highlightTick);
    // elapsedMs counts from construction, so arrival times handed to the board and later expiry
    // checks share one origin.
    m_since.start();
    m_animationTimer.setTimerType(Qt::PreciseTimer);
    // Each tick passes the milliseconds since the previous one; updateAnimation resets m_lastFrame
    // with the animation clock, so the first delta runs from the timer's start.
    connect(&m_animationTimer, &QTimer::timeout, this, [this]() {
        const qint64 now = m_animationClock.elapsed();
        animate(static_cast<double>(now - m_lastFrame));
        m_lastFrame = now;
    });
}

frmDisplay::~frmDisplay() {
    // Runs while the child zones still exist, so the video stops and the worker ends before Qt
    // deletes them.
    stopDisplay();
}

// Only the exact value "1" selects PlainPoll; unset or any other value selects Instant.
CallFeed::Mode frmDisplay::feedMode() {
    return qEnvironmentVariable("PARLOWEN_DISPLAY_PLAIN_POLL") == QLatin1String("1") ? CallFeed::Mode::PlainPoll
                                                                                     : CallFeed::Mode::Instant;
}

void frmDisplay::startDisplay() {
    // A second start while running does nothing.
    if (m_started)
        return;
    m_started = true;
    m_ready = false;
    Settings& settings = m_station.settings();
    // Widened to qint64 before multiplying, so large second counts cannot overflow int.
    m_layout.board.setHighlightMs(qint64(settings.highlightSeconds()) * 1000);
    // Until the database answers the window stands in the theme's place with the built-in layout.
    placeWindow();

    CallWorker::Setup setup;
    setup.connection = m_station.connection();
    setup.filter = CounterFilter::forTheme(settings, m_station.values().currentThemeId);
    setup.themeId = m_station.values().currentThemeId;
    setup.home = m_station.home();
    setup.mode = feedMode();
    m_worker = std::make_unique<CallWorkerThread>(QStringLiteral("display feed"), std::move(setup), m_station.clock());
    CallWorker* worker = m_worker->worker();
    connect(worker, &CallWorker::ready, this, &frmDisplay::onReady);
    connect(worker, &CallWorker::taken, this, &frmDisplay::onTaken);
    connect(worker, &CallWorker::newsRead, this,
            [this](const QString& direction, const Rows& rows) { m_newsRows.insert(direction, rows); });
    connect(worker, &CallWorker::playlistRead, this, [this](const QStringList& files) { m_playlist = files; });
    connect(worker, &CallWorker::stateChanged, this, [this](CallWorker::State state) { m_feedState = state; });
    // Started only after every connection is made, so no early signal from the worker is lost.
    m_worker->start();
}

void frmDisplay::onReady(const DisplayLayout& layout, const QList<CallEntry>& newestFirst) {
    // Only the first ready after a start is applied; one that comes after stopDisplay is ignored.
    if (!m_started || m_ready)
        return;
    m_layout = layout;
    // Assigning the worker's layout replaced the board whose highlight time startDisplay set, so
    // it is set again.
    m_layout.board.setHighlightMs(qint64(m_station.settings().highlightSeconds()) * 1000);
    applyLayout();
    // The board is filled after applyLayout has pointed the board view at the grid, and
    // refreshBoard then draws it.
    m_layout.board.fill(newestFirst);
    refreshBoard();
    m_ready = true;
    if (m_station.settings().isOn(keys::SecondLanguageColumn))
        m_alternateTimer.start();
    // A startNews request made before the layout existed is carried out here.
    if (m_newsWanted)
        startNewsNow();
    emit displayReady();
}

void frmDisplay::stopDisplay() {
    // Can run more than once, and stopNews also clears the news request, so a later start shows no
    // strip unless startNews is called again.
    m_flashTimer.stop();
    m_alternateTimer.stop();
    m_timeTimer.stop();
    m_animationTimer.stop();
    m_highlightTimer.stop();
    stopNews();
    m_video->stopAll();
    // The worker ends on its own thread; a server that does not answer does not hold this window.
    m_worker.reset();
    m_started = false;
    m_ready = false;
}

void frmDisplay::placeWindow() {
    // "Dual" opens the window on the monitor to the right of the primary one.
    QPoint origin(0, 0);
    // Any value other than "Single" puts the window at the primary screen's right edge: a
    // 1920-pixel primary gives x = 1920. A 28800 × 16200-twip window becomes 1920 × 1080.
    if (m_station.settings().get(keys::ThemeScreen) != QLatin1String("Single")) {
        if (QScreen* primary = QGuiApplication::primaryScreen())
            origin.setX(primary->geometry().width());
    }
    setGeometry(QRect(origin, QSize(px(m_layout.window.width()), px(m_layout.window.height()))));
}

void frmDisplay::applyLayout() {
    const DisplayLayout& l = m_layout;
    placeWindow();

    // With no image named, the pixmap already held is kept; it starts null, which makes paintEvent
    // use the screen colour.
    if (!l.backgroundImage.isEmpty())
        m_background = QPixmap(DisplayLayout::fileIn(m_station.home(), l.backgroundImage));

    // Heading.
    m_heading->setGeometry(pixels(l.headingZone));
    m_heading->setVisible(l.showHeading);
    if (l.showHeading) {
        m_heading->setText(l.heading, l.headingFont, l.headingColor);
        m_heading->setScrolling(l.headingScroll);
    }

    // Time: the clock file, else the time text.
    m_time->setGeometry(pixels(l.timeZone));
    m_clock->setGeometry(pixels(l.timeZone));
    if (l.showTime) {
        if (!l.clockFile.isEmpty()) {
            const QString file = QDir(m_station.home()).filePath(QStringLiteral("files/clock/") + l.clockFile);
            m_clock->setVisible(m_clock->setFile(file));
            m_clock->raise();
        } else {
            m_time->setFont(l.timeFont);
            m_time->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(l.timeColor.name()));
            m_time->setAlignment(Qt::AlignCenter);
            m_time->show();
        }
        // Called at once so the zone has its text before the first 100 ms tick.
        timeTick();
        m_timeTimer.start();
    }

    // Logo.
    m_logo->setGeometry(pixels(l.logoZone));
    if (!l.logoFile.isEmpty()) {
        m_logo->load(DisplayLayout::fileIn(m_station.home(), l.logoFile));
        m_logo->show();
        m_logo->raise();
    }

    // Board, with its frame 10 twips outside the zone and 23 twips larger.
    const QRect zone = l.boardZone;
    // Zone (1500, 3000, 6000, 4500) twips gives (1490, 2990, 6023, 4523), which becomes (99, 199,
    // 402, 302) pixels.
    m_board->setGeometry(pixels(QRect(zone.x() - 10, zone.y() - 10, zone.width() + 23, zone.height() + 23)));
    m_board->setGrid(&m_layout.board.grid());

    // Video zone: live input, else the playlist when the theme plays movies, else hidden.
    m_video->place(pixels(l.videoZone));
    Settings& settings = m_station.settings();
    // Live input takes precedence, so the playlist only starts when VideoIn is off.
    if (settings.isOn(keys::VideoIn)) {
        m_video->show();
        m_video->startCamera(settings.number(keys::VideoSource));
    } else if (l.enableMovie) {
        m_video->show();
        // Text that is not a number gives 0, and negatives are clamped to 0 before conversion to
        // milliseconds.
        const int seconds = settings.get(keys::PictureDuration).trimmed().toInt();
        // The worker reads the list again every few seconds; the zone takes what it read last.
        m_video->startPlaylist([this]() -> Result<QStringList> { return m_playlist; }, l.volume,
                               qMax(0, seconds) * 1000);
    }

    // News strip, behind the other zones.
    m_news->setGeometry(pixels(l.newsZone));
    if (l.newsBackground)
        m_news->setBackground(*l.newsBackground);
    // Lowered so the other zones paint over the strip where they overlap.
    m_news->lower();
    // Keeps the product label 333 pixels (5000 twips) left of the window's right edge; resizeEvent
    // does the same.
    m_product->move(width() - px(5000), 0);
    m_product->raise();
    // The heading's visibility and scrolling may have changed, which decides whether the animation
    // timer runs.
    updateAnimation();
    update();
}

void frmDisplay::refreshBoard() {
    m_board->update();
}

void frmDisplay::takeCalls() {
    // invokeMethod runs takeNow in the worker's own thread, queued when it lives on another
    // thread; with no worker nothing is asked.
    if (CallWorker* w = worker())
        QMetaObject::invokeMethod(w, &CallWorker::takeNow);
}

void frmDisplay::onTaken(const QList<CallEntry>& calls) {
    if (!m_ready)
        return;
    bool flash = false;
    const qint64 now = elapsedMs();
    // The flash is started for each call that arrive accepts while FlashEnable is on, in list
    // order, and shown once after the loop.
    for (const CallEntry& call : calls) {
        if (m_layout.board.arrive(call, now) && m_station.settings().isOn(keys::FlashEnable)) {
            m_flash.start(CallFlash::textOf(call));
            flash = true;
        }
    }
    if (flash)
        showFlash();
    // New arrivals may expire sooner than the highlight already scheduled.
    scheduleHighlight();
    refreshBoard();
    emit callsShown(calls);
}

void frmDisplay::scheduleHighlight() {
    const qint64 next = m_layout.board.nextExpiry();
    // A next expiry of 0 means no highlight is pending.
    if (next == 0) {
        m_highlightTimer.stop();
        return;
    }
    // The delay is clamped to 0–60000 ms: expiry at 125000 with now at 120000 waits 5000 ms, an
    // overdue one fires at once, and one further off is checked again after 60 s.
    m_highlightTimer.start(int(qBound(qint64(0), next - elapsedMs(), qint64(60000))));
}

void frmDisplay::highlightTick() {
    if (m_layout.board.expireHighlights(elapsedMs()))
        refreshBoard();
    scheduleHighlight();
}

void frmDisplay::showFlash() {
    // A video zone 4800 twips high gives y = 400 twips, which setOverlay turns into about 27
    // pixels.
    const int y = static_cast<int>(std::lround(m_layout.videoZone.height() / 12.0));
    m_video->setOverlay(m_flash.shownText(), flashX, y, flashFont, flashSize, m_flash.color());
    m_flashTimer.start();
}

void frmDisplay::flashTick() {
    const bool goesOn = m_flash.tick();
    const int y = static_cast<int>(std::lround(m_layout.videoZone.height() / 12.0));
    // The overlay is set even on the last tick, so the final text stays after the timer stops.
    m_video->setOverlay(m_flash.shownText(), flashX, y, flashFont, flashSize, m_flash.color());
    if (!goesOn)
        m_flashTimer.stop();
}

void frmDisplay::alternateTick() {
    Grid& g = m_layout.board.grid();
    // With fewer than three columns there is nothing to alternate.
    if (g.columnCount() < 3)
        return;
    // First state: column 2 at its kept width; second: hidden, so column 3 takes its place.
    ++m_alternateTicks;
    // Odd ticks give the first state and even ticks the second, so each 2000 ms tick switches.
    m_alternateSecond = m_alternateTicks % 2 == 0;
    g.setColumnWidth(2, m_alternateSecond ? 0 : m_layout.column2Width);
    refreshBoard();
}

void frmDisplay::timeTick() {
    // A visible clock picture is refreshed on its own and the text label is left alone.
    if (m_clock->isVisible()) {
        m_clock->refresh();
        return;
    }
    const QDateTime now = m_station.clock().now();
    // The C locale keeps the formatted names independent of the system language.
    const QString text = QLocale::c().toString(now, m_layout.timeFormat);
    // Setting only on change spares a relayout and repaint every 100 ms.
    if (text != m_time->text())
        m_time->setText(text);
}

void frmDisplay::startNews() {
    // Before the theme is laid out the strip waits for it.
    m_newsWanted = true;
    if (m_ready)
        startNewsNow();
}

void frmDisplay::startNewsNow() {
    // The guard keeps one strip per run and none while the display is stopped.
    if (!m_started || m_newsRunning)
        return;
    const auto measure = [](const QString& text, const QFont& font) {
        // Pixel advances are multiplied by 15 so the strip measures in twips, like the window
        // width it is given.
        return QFontMetrics(font).horizontalAdvance(text) * 15;
    };
    // The worker reads the messages again every few seconds; a pass shows what it read last.
    const auto reader = [this](const QString& direction) -> Result<Rows> { return m_newsRows.value(direction); };
    m_strip = std::make_unique<NewsStrip>(reader, measure, m_layout.window.width());
    const QString bulletFile = m_station.homeFile(QStringLiteral("bullet.gif"));
    const QPixmap bullet(bulletFile);
    if (bullet.isNull())
        m_strip->setBulletMissing(QStringLiteral("The picture %1 cannot be loaded").arg(bulletFile));
    m_news->setBullet(bullet);
    // Before the animation clock first starts, the strip's time is 0.
    m_strip->setNow(m_animationClock.isValid() ? m_animationClock.elapsed() : 0);
    m_strip->start();
    m_news->setStrip(m_strip.get());
    if (m_layout.newsBackground)
        m_news->setBackground(*m_layout.newsBackground);
    m_news->show();
    m_news->lower();
    m_newsRunning = true;
    updateAnimation();
    // Once per start of the strip, and outside any tick.
    const QString error = m_strip->takeBulletError();
    if (!error.isEmpty())
        QTimer::singleShot(0, this, [this, error]() { m_station.prompt().message(error); });
}

void frmDisplay::stopNews() {
    m_newsWanted = false;
    m_newsRunning = false;
    // The view drops its pointer before the strip is destroyed, so it never paints a freed strip.
    m_news->setStrip(nullptr);
    m_news->hide();
    m_strip.reset();
    updateAnimation();
}

void frmDisplay::updateAnimation() {
    // Needed only while started and either the news runs or a visible heading scrolls.
    const bool needed = m_started && (m_newsRunning || (m_heading->isVisible() && m_heading->scrolling()));
    if (needed && !m_animationTimer.isActive()) {
        // One tick per frame of the screen.
        double rate = 60.0;
        if (QScreen* s = screen())
            rate = qBound(24.0, s->refreshRate(), 240.0);
        m_animationTimer.setInterval(qMax(4, static_cast<int>(std::lround(1000.0 / rate))));
        // A timer already running is not restarted, so the animation clock is not reset in
        // mid-movement.
        m_animationClock.start();
        m_lastFrame = 0;
        m_animationTimer.start();
    } else if (!needed) {
        m_animationTimer.stop();
    }
}

void frmDisplay::animate(double elapsedMs) {
    // The speed is the station's scroll speed in twips per 5 ms, whatever the frame rate.
    const double step = m_station.values().scrollSpeed * elapsedMs / 5.0;
    if (m_heading->isVisible() && m_heading->scrolling())
        m_heading->step(step);
    if (m_newsRunning && m_strip) {
        // The strip gets the current time before it moves.
        m_strip->setNow(m_animationClock.isValid() ? m_animationClock.elapsed() : 0);
        m_strip->tick(step);
        m_news->update();
    }
}

void frmDisplay::keyPressEvent(QKeyEvent* event) {
    // The modifiers must be exactly Control, so Ctrl+Shift+D and Ctrl+Shift+N fall through to
    // QWidget.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_D) {
        (void)m_control.toggle();
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_N) {
        m_control.toggleNews();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmDisplay::closeEvent(QCloseEvent* event) {
    // Closed by the window system while it runs: stopped as "Stop Display" does, so the state stays true.
    if (m_control.isRunning() && m_started) {
        event->ignore();
        (void)m_control.toggle();
        return;
    }
    QWidget::closeEvent(event);
}

void frmDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_product->move(width() - px(5000), 0);
    if (m_strip)
        m_strip->setWindowWidth(width() * 15);
}

void frmDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The window is opaque-painted, so every paint covers the whole rect: the pixmap stretched to
    // it, or the screen colour.
    if (!m_background.isNull())
        p.drawPixmap(rect(), m_background);
    else
        p.fillRect(rect(), m_layout.screenColor);
}

} // namespace parlowen
