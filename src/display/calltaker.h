#pragma once

#include "core/clock.h"
#include "core/callstore.h"

namespace parlowen {

// Takes the calls waiting for a display. Oldest first: when several calls wait, the newest is taken last and
// so ends in line 1 of the board (taking the newest first would leave the oldest on top). Each call is
// marked taken by a conditional update, so when two displays race for one call only one of them gets it.
class CallTaker final {
public:
    CallTaker(const Clock& clock, CounterFilter filter)
        : m_clock(clock)
        , m_filter(std::move(filter)) {}

    const CounterFilter& filter() const { return m_filter; }

    // The calls this display took now, oldest first; at most `limit` in one run. An error ends the run; the
    // calls taken before it are returned with it.
    struct Taken {
        QList<CallEntry> calls;
        QString error;
        bool more = false; // the limit was reached: run again
    };
    Taken takeWaiting(const Database& db, int limit = 50) const;

    // Today's latest calls for the initial fill, newest first.
    Result<QList<CallEntry>> latest(const Database& db, int rows) const;

private:
    const Clock& m_clock;
    CounterFilter m_filter;
};

} // namespace parlowen
