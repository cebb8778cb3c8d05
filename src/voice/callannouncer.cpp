/*
 * Speaks the calls a follower hands over. receive puts the calls whose counter passes the filter
 * into a queue. speakWaiting then drains that queue one call at a time through the announcer and
 * emits spoken after each. Switching on or off empties the queue and tells the follower through
 * followChanged.
 */
#include "voice/callannouncer.h"

#include "core/displaylock.h"

namespace parlowen {

bool announcesCalls(const Settings& settings) {
    if (settings.contains(keys::AnnounceCalls))
        return settings.isOn(keys::AnnounceCalls);
    return settings.displayAuto() || displayRunsOnStation(settings);
}

CallAnnouncer::CallAnnouncer(Announcer& announcer, CounterFilter filter, QObject* parent)
    : QObject(parent)
    , m_announcer(announcer)
    , m_filter(std::move(filter)) {}

void CallAnnouncer::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_queue.clear();
    emit followChanged(on);
}

void CallAnnouncer::receive(const QList<CallEntry>& oldestFirst) {
    if (!m_enabled)
        return;
    for (const CallEntry& call : oldestFirst) {
        if (m_filter.passes(call.counterKey))
            m_queue.enqueue(call);
    }
    speakWaiting();
}

void CallAnnouncer::speakWaiting() {
    // Clips play to their end while events go on; calls received meanwhile only join the queue.
    if (m_speaking)
        return;
    // Guards against re-entry: a receive that arrives while a clip is still playing only queues
    // its calls, and this loop picks them up.
    m_speaking = true;
    while (m_enabled && !m_queue.isEmpty()) {
        const CallEntry call = m_queue.dequeue();
        m_announcer.speekNo(call.tikno, call.counter);
        emit spoken(call);
    }
    m_speaking = false;
}

} // namespace parlowen
