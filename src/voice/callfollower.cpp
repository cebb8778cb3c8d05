/*
 * Watches today's call rows over a feed of its own and hands the new ones to the announcer. start
 * opens the feed; each connection or reconnection runs onConnected, which reads the theme key once
 * and then either takes a starting key or collects. follow(true) records today's last key, so only
 * later rows are told. collect reads the rows after m_lastKey, advances it to the highest key seen
 * and emits arrived. A negative m_lastKey means no starting point has been read yet.
 */
#include "voice/callfollower.h"

#include "core/logging.h"
#include "core/lookups.h"

namespace parlowen {

CallFollower::CallFollower(ConnectionInfo connection, const Clock& clock, QString themeName)
    : m_connection(std::move(connection))
    , m_clock(clock)
    , m_themeName(std::move(themeName)) {
    // The registration lets the call list travel through queued signal connections to another
    // thread.
    qRegisterMetaType<QList<parlowen::CallEntry>>();
}

CallFollower::~CallFollower() {
    stop();
}

void CallFollower::start() {
    if (m_feed)
        return;
    m_feed = std::make_unique<CallFeed>(m_connection, CallFeed::Mode::Instant, this);
    connect(m_feed.get(), &CallFeed::callsMayWait, this, &CallFollower::collect);
    connect(m_feed.get(), &CallFeed::reconnected, this, &CallFollower::onConnected);
    if (m_feed->start())
        onConnected();
    else
        qCWarning(lcVoice) << "The announcer cannot reach the database yet:" << m_feed->lastError();
}

void CallFollower::onConnected() {
    const auto db = database();
    if (!db)
        return;
    if (!m_themeRead) {
        m_themeRead = true;
        int key = 0;
        if (!m_themeName.isEmpty()) {
            auto theme = getThemeId(*db, m_themeName);
            if (theme)
                key = int(*theme);
            else
                qCDebug(lcVoice) << "The station's theme was not found:" << theme.error();
        }
        emit themeKey(key);
    }
    // Following without a start key (the database was unreachable when follow ran): today's last
    // key is taken now, so earlier calls are not told. Otherwise it reads what arrived, including
    // calls made while disconnected.
    if (m_following && m_lastKey < 0)
        remember();
    else
        collect();
}

void CallFollower::stop() {
    if (m_feed) {
        m_feed->stop();
        m_feed.reset();
    }
}

void CallFollower::follow(bool on) {
    if (on == m_following)
        return;
    m_following = on;
    m_lastKey = -1;
    if (on)
        remember();
}

void CallFollower::remember() {
    const auto db = database();
    if (!db)
        return;
    auto last = callstore::lastKey(*db, m_clock.todayText());
    if (last)
        m_lastKey = *last;
    else
        qCDebug(lcVoice) << "The last call was not read:" << last.error();
}

void CallFollower::collect() {
    if (!m_following)
        return;
    const auto db = database();
    if (!db)
        return;
    if (m_lastKey < 0) {
        // The start could not read the last call: start from now.
        remember();
        return;
    }
    auto calls = callstore::after(*db, m_clock.todayText(), m_lastKey, CounterFilter());
    if (!calls) {
        qCDebug(lcVoice) << "New calls were not read:" << calls.error();
        return;
    }
    if (calls->isEmpty())
        return;
    // Moves past the highest key in the batch so the next read starts after it.
    for (const CallEntry& call : std::as_const(*calls))
        m_lastKey = qMax(m_lastKey, call.key);
    emit arrived(*calls);
}

} // namespace parlowen
