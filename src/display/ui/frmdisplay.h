#pragma once

#include "display/callworker.h"
#include "display/displaylayout.h"
#include "display/newsstrip.h"
#include "display/tokenboard.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;

namespace parlowen {

class BoardView;
class ClockView;
class DisplayControl;
class LogoView;
class MarqueeView;
class NewsView;
class Station;
class VideoZone;

// The public display "Display Solution": heading, time, logo, token board, video zone and news strip laid
// out from the station's theme, with calls arriving on the board the moment a counter makes them.
//
// Everything that moves (heading, news strip) is driven by one animation tick at the screen's refresh rate
// and moved by the time elapsed, so the movement is smooth whatever the timer's accuracy.
//
// The window runs no query: its call feed, take and media rows come from a CallWorker on a thread of its
// own, so nothing here waits for the database, and the board catches up by itself when the server is back.
class frmDisplay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDisplay)

public:
    frmDisplay(Station& station, DisplayControl& control, QWidget* parent = nullptr);
    ~frmDisplay() override;

    // Starts the display's worker; once the database answers, the window is laid out from the theme, the
    // board filled and the waiting calls taken (isReady()). Showing the window is the caller's part.
    void startDisplay();
    bool isReady() const { return m_ready; }
    // Ends timers, feed and media.
    void stopDisplay();

    // The news strip ("Enable Scroll").
    void startNews();
    void stopNews();
    bool newsRunning() const { return m_newsRunning; }

    // Asks the worker to take the calls waiting now (the feed does so at each wake-up by itself).
    void takeCalls();
    // One tick of the flash, of the column alternation and of the moving zones (tests drive them).
    void flashTick();
    void alternateTick();
    void animate(double elapsedMs);
    void timeTick();

    const TokenBoard& board() const { return m_layout.board; }
    const DisplayLayout& layout() const { return m_layout; }
    const CallFlash& flash() const { return m_flash; }
    NewsStrip* strip() const { return m_strip.get(); }
    CallWorker* worker() const { return m_worker ? m_worker->worker() : nullptr; }
    CallWorker::State feedState() const { return m_feedState; }
    // Ends the highlights whose time has come (the highlight timer runs it; tests drive it).
    void highlightTick();
    // Milliseconds on the display's own monotonic clock, as the board's highlights count them.
    qint64 elapsedMs() const { return m_since.elapsed(); }
    VideoZone* videoZone() const { return m_video; }
    MarqueeView* heading() const { return m_heading; }
    QLabel* timeLabel() const { return m_time; }
    bool flashTimerActive() const { return m_flashTimer.isActive(); }
    bool alternateTimerActive() const { return m_alternateTimer.isActive(); }
    bool alternateSecond() const { return m_alternateSecond; }

    // The plain 10 ms poll instead of instant wake-ups (for benchmarks only): $PARLOWEN_DISPLAY_PLAIN_POLL=1.
    static CallFeed::Mode feedMode();

signals:
    // The board received calls (tests and benchmarks watch the arrival).
    void callsShown(const QList<parlowen::CallEntry>& calls);
    // The theme's layout is applied and the board filled.
    void displayReady();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLayout();
    void placeWindow();
    void onReady(const DisplayLayout& layout, const QList<CallEntry>& newestFirst);
    void onTaken(const QList<CallEntry>& calls);
    void showFlash();
    void startNewsNow();
    void scheduleHighlight();
    void updateAnimation();
    void refreshBoard();

    Station& m_station;
    DisplayControl& m_control;
    DisplayLayout m_layout;
    std::unique_ptr<CallWorkerThread> m_worker;
    CallWorker::State m_feedState = CallWorker::State::Connecting;
    std::unique_ptr<NewsStrip> m_strip;
    CallFlash m_flash;
    QPixmap m_background;
    // The latest news and playlist rows the worker read; the zones read these, never the database.
    QHash<QString, Rows> m_newsRows;
    QStringList m_playlist;
    QElapsedTimer m_since;

    BoardView* m_board;
    MarqueeView* m_heading;
    QLabel* m_time;
    ClockView* m_clock;
    LogoView* m_logo;
    VideoZone* m_video;
    NewsView* m_news;
    QLabel* m_product;

    QTimer m_flashTimer;
    QTimer m_alternateTimer;
    QTimer m_timeTimer;
    QTimer m_animationTimer;
    QTimer m_highlightTimer;
    QElapsedTimer m_animationClock;
    qint64 m_lastFrame = 0;
    bool m_alternateSecond = false;
    int m_alternateTicks = 0;
    bool m_newsRunning = false;
    bool m_newsWanted = false;
    bool m_started = false;
    bool m_ready = false;
};

} // namespace parlowen
