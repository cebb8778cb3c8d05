#pragma once

#include "core/clock.h"
#include "core/settings.h"
#include "display/announcer.h"
#include "display/callfeed.h"
#include "display/callstore.h"

#include <QObject>
#include <QQueue>

namespace parlowen {

namespace keys {
// "Announce calls" of the announcer program: only the stations that should speak do.
inline constexpr SettingKey AnnounceCalls{"Queue", "Voice", "Announce", "0"};
} // namespace keys

// Speaks the day's new calls one after another: it follows new call rows (never touching what the display
// marks), keeps the counters of the station theme's counter list, and speaks each call with the station's
// voice templates. A call never cuts another off and none is skipped; calls made before it started, or while
// it was switched off, are not replayed.
class CallAnnouncer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallAnnouncer)

public:
    CallAnnouncer(CallFeed& feed, const Clock& clock, Announcer& announcer, CounterFilter filter,
                  QObject* parent = nullptr);

    // Switches speaking on or off; switching on starts from the calls made from now on.
    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }

    // Reads the calls that arrived and speaks them (also run by the feed's wake-ups).
    void collect();
    qint64 lastKey() const { return m_lastKey; }
    int waiting() const { return static_cast<int>(m_queue.size()); }

signals:
    // A call has been spoken completely.
    void spoken(const parlowen::CallEntry& call);

private:
    void remember();
    void speakWaiting();

    CallFeed& m_feed;
    const Clock& m_clock;
    Announcer& m_announcer;
    CounterFilter m_filter;
    QQueue<CallEntry> m_queue;
    qint64 m_lastKey = -1;
    bool m_enabled = false;
    bool m_speaking = false;
};

} // namespace parlowen
