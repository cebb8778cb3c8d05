#pragma once

#include "core/clock.h"
#include "core/database.h"
#include "core/callfeed.h"
#include "core/callstore.h"

#include <QObject>

#include <memory>

namespace parlowen {

// Follows the day's new call rows for the announcer, on a thread of its own with a connection of its own
// (see WorkerThread): it never touches what the displays mark, and tells of each call made while it
// follows, oldest first. It reconnects by itself as the display's feed does; calls made while the server was
// away are told once it is back.
class CallFollower final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallFollower)

public:
    // clock: read on the follower's thread for today's calls. themeName: the station's theme, whose key
    // (themeKey) names the counter list the announcer keeps.
    CallFollower(ConnectionInfo connection, const Clock& clock, QString themeName = {});
    ~CallFollower() override;

    // On the follower's thread:
    void start();
    void stop();
    // on: follow the calls made from now on; off: stop telling of calls.
    void follow(bool on);
    // Reads the calls that arrived (also run by the feed's wake-ups).
    void collect();
    bool following() const { return m_following; }
    // The feed's connection (tests).
    std::shared_ptr<Database> database() const { return m_feed ? m_feed->database() : nullptr; }

signals:
    void arrived(const QList<parlowen::CallEntry>& oldestFirst);
    // The key of the station's theme, read at the first connection (0 when there is none); told before any
    // call.
    void themeKey(int key);

private:
    void remember();
    void onConnected();

    ConnectionInfo m_connection;
    const Clock& m_clock;
    QString m_themeName;
    bool m_themeRead = false;
    std::unique_ptr<CallFeed> m_feed;
    qint64 m_lastKey = -1;
    bool m_following = false;
};

} // namespace parlowen
