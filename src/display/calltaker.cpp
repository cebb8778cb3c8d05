/*
 * Wraps the callstore queries with the clock's day and the display's counter filter; an invalid
 * filter makes both methods return nothing.
 */
#include "display/calltaker.h"

namespace parlowen {

CallTaker::Taken CallTaker::takeWaiting(const Database& db, int limit) const {
    Taken taken;
    if (m_filter.kind() == CounterFilter::Kind::Invalid)
        return taken;
    const QString day = m_clock.todayText();
    // Races lost to another display do not count against the limit, but are bounded too.
    for (int attempts = 0; attempts < 4 * limit; ++attempts) {
        // more is set as soon as limit calls are taken, without checking whether any call still
        // waits.
        if (taken.calls.size() >= limit) {
            taken.more = true;
            break;
        }
        auto waiting = callstore::oldestWaiting(db, day, m_filter);
        if (!waiting) {
            taken.error = waiting.error();
            break;
        }
        if (!waiting->has_value())
            break;
        auto took = callstore::take(db, (*waiting)->key);
        if (!took) {
            taken.error = took.error();
            break;
        }
        // A false result means another display marked this call first, so it is not returned and
        // the next pass asks for the oldest again.
        if (*took)
            taken.calls.append(**waiting);
    }
    return taken;
}

Result<QList<CallEntry>> CallTaker::latest(const Database& db, int rows) const {
    if (m_filter.kind() == CounterFilter::Kind::Invalid)
        return QList<CallEntry>();
    return callstore::latest(db, m_clock.todayText(), m_filter, rows);
}

} // namespace parlowen
