#pragma once

#include "core/settings.h"
#include "core/callstore.h"
#include "core/counterfilter.h"
#include "voice/announcer.h"

#include <QObject>
#include <QQueue>

namespace parlowen {

// Whether the announcer speaks: the stored "Announce calls" switch once it has been set; before that, on a
// station whose display starts by itself ("Queue"/"Display"/"Auto" 1) or runs now, and nowhere else.
bool announcesCalls(const Settings& settings);

// Speaks the day's new calls one after another: it receives them from a CallFollower (which reads them off
// the screen's thread), keeps the counters of the station theme's counter list, and speaks each call with the
// station's voice templates. A call never cuts another off and none is skipped; calls made before it was
// switched on, or while it was off, are not replayed.
class CallAnnouncer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallAnnouncer)

public:
    CallAnnouncer(Announcer& announcer, CounterFilter filter, QObject* parent = nullptr);

    // Switches speaking on or off; switching on starts from the calls made from now on (the follower is told
    // through followChanged).
    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }
    // The counters whose calls are spoken (the station theme's counter list).
    void setFilter(CounterFilter filter) { m_filter = std::move(filter); }

    // Calls the follower read, oldest first.
    void receive(const QList<parlowen::CallEntry>& oldestFirst);
    int waiting() const { return static_cast<int>(m_queue.size()); }

signals:
    // A call has been spoken completely.
    void spoken(const parlowen::CallEntry& call);
    // Speaking was switched on or off: the follower follows from now, or stops.
    void followChanged(bool on);

private:
    void speakWaiting();

    Announcer& m_announcer;
    CounterFilter m_filter;
    QQueue<CallEntry> m_queue;
    bool m_enabled = false;
    bool m_speaking = false;
};

} // namespace parlowen
