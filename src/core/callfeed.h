#pragma once

#include "core/database.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QFileSystemWatcher;

namespace parlowen {

// Tells its owner, at once, that call rows may have arrived, while costing next to nothing when the hall is
// quiet. It holds a connection of its own, which the owner uses for its queries.
//
// PostgreSQL: the server notifies a channel for every new or recalled call row (a trigger on tblCall); a
// check every 250 ms finds a lost connection, which is opened again by itself at the same pace (never a
// growing wait), followed by a catch-up, since notifications sent meanwhile are lost; every fourth check
// also wakes the owner, in case a notification went missing.
// Embedded database: a change of the database file's write-ahead log (a file-system notification) makes
// the feed read the file's change counter, and only a changed counter wakes the owner; a slower check of
// the counter covers a missed notification.
// The plain mode wakes the owner every 10 ms whatever happened (for comparison in benchmarks only).
//
// The feed blocks while its connection waits for the server: it belongs on a thread of its own (see
// CallWorker), never on a screen's.
class CallFeed final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallFeed)

public:
    enum class Mode { Instant, PlainPoll };

    CallFeed(ConnectionInfo info, Mode mode, QObject* parent = nullptr);
    ~CallFeed() override;

    // Opens the connection and starts listening. A failure to open is retried by the fallback check.
    bool start();
    void stop();

    // The feed's own connection; null while it is not open.
    std::shared_ptr<Database> database() const { return m_db; }
    QString lastError() const { return m_lastError; }

    // Runs the fallback check now (tests drive the feed without waiting for its timers).
    void checkNow();

    static constexpr int postgresFallbackMs = 250;
    static constexpr int sqliteFallbackMs = 250;
    static constexpr int plainPollMs = 10;
    // Seconds an attempt to reach the server may take before the next one.
    static constexpr int connectSeconds = 3;

    bool connected() const { return m_db != nullptr; }

signals:
    // Call rows may have been added or recalled: run the take.
    void callsMayWait();
    // The connection was lost and opened again; everything made meanwhile is to be caught up.
    void reconnected();
    // The connection was found broken; the feed is trying again.
    void connectionLost();

private:
    bool connectDatabase();
    void onFallback();
    void onFileChanged();
    void onNotification();
    bool counterChanged();
    void watchFiles();

    ConnectionInfo m_info;
    Mode m_mode;
    std::shared_ptr<Database> m_db;
    QTimer m_fallback;
    QTimer m_recheck;
    int m_rechecksLeft = 0;
    QFileSystemWatcher* m_watcher = nullptr;
    qint64 m_dataVersion = -1;
    QString m_lastError;
    int m_checks = 0;
    bool m_lost = false;
    bool m_running = false;
};

} // namespace parlowen
