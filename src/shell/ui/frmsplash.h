#pragma once

#include <QTimer>
#include <QWidget>

namespace parlowen {

class Station;

// The start-up screen: the product picture and version while the connection file is read; after its delay
// (2 seconds) it reports that the log-in screen may open.
class frmSplash final : public QWidget {
    Q_OBJECT

public:
    explicit frmSplash(Station& station, QWidget* parent = nullptr);

    // Milliseconds between showing and timeUp(); tests shorten it.
    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    int delay() const { return m_timer.interval(); }
    // True while the screen waits for its delay to pass.
    bool isWaiting() const { return m_timer.isActive(); }
    // Shows the screen, reads path.txt and starts the one-shot timer.
    void start();

signals:
    void timeUp();

private:
    Station& m_station;
    QTimer m_timer;
};

} // namespace parlowen
