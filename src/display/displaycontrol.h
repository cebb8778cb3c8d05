#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace parlowen {

class Settings;
struct StationValues;

// Whether this station's public display runs, and its news strip. The main window's "Start Display" item,
// Ctrl+D on the display window and the automatic start all go through toggle(); the window itself is made and
// closed by the functions the program registers (setWindow), so this class needs no widget. Nothing here shows
// a message: toggle() says what happened and the screen that asked reports it.
class DisplayControl final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DisplayControl)

public:
    enum class Outcome { Started, Stopped, NoTheme, NoWindow, NotStarted };

    static inline const QString noThemeMessage =
        QStringLiteral("Go to Module Setting-> Select Theme\nPlease select a theme");

    DisplayControl(Settings& settings, const StationValues& values, QObject* parent = nullptr);
    ~DisplayControl() override;

    // start: opens the display window with the counter filter and returns whether it opened;
    // stop: closes it (its timers, board and zones end with it).
    using Start = std::function<bool(const QList<qint64>& counterFilter)>;
    using Stop = std::function<void()>;
    void setWindow(Start start, Stop stop);
    bool hasWindow() const { return static_cast<bool>(m_start); }

    bool isRunning() const { return m_running; }
    // Starts a stopped display or stops a running one. A station without a theme starts nothing (NoTheme).
    Outcome toggle();
    // The display window closed by itself (or was closed by its own keys): the state follows.
    void setRunning(bool running);

    // A display runs for this settings store: while it runs, the control holds the lock
    // parlowen-display.lock beside the settings file, which other programs of the station (the announcer)
    // can see. A lock left by a program that died is not taken as running.
    static bool runsOnStation(const Settings& settings);
    static QString lockFile(const Settings& settings);

    // The counters shown by displays of the station's theme: empty means all counters. Entries that are not
    // counter keys are left out, so a damaged list never breaks the display's queries.
    QList<qint64> counterFilter() const;

    // "Enable Scroll": the news strip's switch, remembered across runs.
    bool newsOn() const;
    void setNewsOn(bool on);
    void toggleNews() { setNewsOn(!newsOn()); }

signals:
    void runningChanged(bool running);
    void newsChanged(bool on);

private:
    Settings& m_settings;
    const StationValues& m_values;
    Start m_start;
    Stop m_stop;
    bool m_running = false;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace parlowen
