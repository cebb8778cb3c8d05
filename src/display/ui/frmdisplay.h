#pragma once

#include "display/callfeed.h"
#include "display/calltaker.h"
#include "display/displaylayout.h"
#include "display/newsstrip.h"
#include "display/tokenboard.h"

#include <QElapsedTimer>
#include <QSet>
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
class frmDisplay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDisplay)

public:
    frmDisplay(Station& station, DisplayControl& control, QWidget* parent = nullptr);
    ~frmDisplay() override;

    // Lays the window out from the theme, fills the board, takes the waiting calls and starts the feed.
    // Showing the window is the caller's part.
    void startDisplay();
    // Ends timers, feed and media.
    void stopDisplay();

    // The news strip ("Enable Scroll").
    void startNews();
    void stopNews();
    bool newsRunning() const { return m_newsRunning; }

    // Takes the calls waiting now (the feed runs this at each wake-up).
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
    CallFeed* feed() const { return m_feed.get(); }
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLayout();
    void placeWindow();
    void fillBoard();
    void showFlash();
    void updateAnimation();
    void refreshBoard();

    Station& m_station;
    DisplayControl& m_control;
    DisplayLayout m_layout;
    std::unique_ptr<CallFeed> m_feed;
    std::unique_ptr<CallTaker> m_taker;
    std::unique_ptr<NewsStrip> m_strip;
    CallFlash m_flash;
    QPixmap m_background;
    QSet<qint64> m_filled; // calls shown by the initial fill and not yet taken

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
    QElapsedTimer m_animationClock;
    qint64 m_lastFrame = 0;
    bool m_alternateSecond = false;
    int m_alternateTicks = 0;
    bool m_newsRunning = false;
    bool m_taking = false;
    bool m_started = false;
};

} // namespace parlowen
