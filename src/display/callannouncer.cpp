/*
 * Follows the feed's wake-ups, reads today's calls after the last key seen, queues those that pass
 * the counter filter and speaks them in order. The last key is seeded from the newest call when
 * speaking is switched on, so earlier calls are never queued.
 */
#include "display/callannouncer.h"

namespace parlowen {

CallAnnouncer::CallAnnouncer(CallFeed& feed, const Clock& clock, Announcer& announcer, CounterFilter filter,
                             QObject* parent)
    : QObject(parent)
    , m_feed(feed)
    , m_clock(clock)
    , m_announcer(announcer)
    , m_filter(std::move(filter)) {
    connect(&m_feed, &CallFeed::callsMayWait, this, &CallAnnouncer::collect);
    connect(&m_feed, &CallFeed::reconnected, this, &CallAnnouncer::collect);
}

void CallAnnouncer::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_queue.clear();
    // Reset so that switching off and on again starts from the newest call instead of replaying
    // the gap.
    m_lastKey = -1;
    if (on)
        remember();
}

void CallAnnouncer::remember() {
    const auto db = m_feed.database();
    if (!db)
        return;
    auto last = callstore::lastKey(*db, m_clock.todayText());
    if (last)
        m_lastKey = *last;
}

void CallAnnouncer::collect() {
    if (!m_enabled)
        return;
    const auto db = m_feed.database();
    if (!db)
        return;
    if (m_lastKey < 0) {
        // The start could not read the last call: start from now.
        remember();
        return;
    }
    // Calls are read unfiltered and filtered here, so the last key also moves past calls of other
    // counters and they are not read again.
    auto calls = callstore::after(*db, m_clock.todayText(), m_lastKey, CounterFilter());
    if (!calls)
        return;
    for (const CallEntry& call : std::as_const(*calls)) {
        m_lastKey = qMax(m_lastKey, call.key);
        if (m_filter.passes(call.counterKey))
            m_queue.enqueue(call);
    }
    speakWaiting();
}

void CallAnnouncer::speakWaiting() {
    // Clips play to their end while events go on; a wake-up meanwhile only adds to the queue.
    if (m_speaking)
        return;
    m_speaking = true;
    while (m_enabled && !m_queue.isEmpty()) {
        const CallEntry call = m_queue.dequeue();
        m_announcer.speekNo(call.tikno, call.counter);
        emit spoken(call);
    }
    m_speaking = false;
}

} // namespace parlowen
