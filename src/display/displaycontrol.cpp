/*
 * Keeps the display's running flag, starting and stopping the display through the registered
 * window functions. While the display runs it holds a lock file, so other programs of the station
 * can see it. The news switch is kept in the settings store under the theme scroll key.
 */
#include "display/displaycontrol.h"

#include "core/displaylock.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/station.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace parlowen {

DisplayControl::DisplayControl(Settings& settings, const StationValues& values, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_values(values) {}

DisplayControl::~DisplayControl() = default;

void DisplayControl::setWindow(Start start, Stop stop) {
    m_start = std::move(start);
    m_stop = std::move(stop);
}

DisplayControl::Outcome DisplayControl::toggle() {
    // A running display always stops, even when the station's theme was taken away meanwhile.
    if (m_running) {
        if (m_stop)
            m_stop();
        setRunning(false);
        return Outcome::Stopped;
    }
    // The checks run in this order, so a station without a theme reports NoTheme even when no
    // window is registered.
    if (m_values.currentThemeId == 0)
        return Outcome::NoTheme;
    if (!m_start)
        return Outcome::NoWindow;
    if (!m_start(counterFilter()))
        return Outcome::NotStarted;
    setRunning(true);
    return Outcome::Started;
}

void DisplayControl::setRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    if (running) {
        m_lock = std::make_unique<QLockFile>(lockFile(m_settings));
        // tryLock(0) does not wait. If another process holds the lock, this display still runs and
        // only a log line records it.
        if (!m_lock->tryLock(0))
            qCInfo(lcDisplay) << "Another display already runs for this station's settings";
    } else {
        m_lock.reset();
    }
    emit runningChanged(running);
}

QString DisplayControl::lockFile(const Settings& settings) {
    return displayLockFile(settings);
}

bool DisplayControl::runsOnStation(const Settings& settings) {
    return displayRunsOnStation(settings);
}

QList<qint64> DisplayControl::counterFilter() const {
    return m_settings.counterKeys(m_values.currentThemeId);
}

bool DisplayControl::newsOn() const {
    return m_settings.newsEnabled();
}

void DisplayControl::setNewsOn(bool on) {
    // Returning when nothing changes keeps newsChanged from firing for a repeated value.
    if (on == newsOn())
        return;
    m_settings.save(keys::ThemeScroll, on ? QStringLiteral("1") : QStringLiteral("0"));
    emit newsChanged(on);
}

} // namespace parlowen
