#pragma once

#include <QObject>

namespace parlowen {

// The running state of the station's display and the requests that change it: the main window's
// "Start Display"/"Stop Display" item, Ctrl+D on the display window and the automatic start all ask here,
// and the one place that opens and closes the display window answers.
class DisplayControl final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DisplayControl)

public:
    explicit DisplayControl(QObject* parent = nullptr)
        : QObject(parent) {}

    bool running() const { return m_running; }
    void setRunning(bool running) {
        if (running == m_running)
            return;
        m_running = running;
        emit runningChanged(running);
    }

    // Start when stopped, stop when running.
    void requestToggle() { emit toggleRequested(); }
    // "Start/Stop News": flip the "Enable Scroll" switch.
    void requestNewsToggle() { emit newsToggleRequested(); }

signals:
    void toggleRequested();
    void newsToggleRequested();
    void runningChanged(bool running);

private:
    bool m_running = false;
};

} // namespace parlowen
