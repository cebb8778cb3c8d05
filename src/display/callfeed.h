#pragma once

#include "core/database.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class QFileSystemWatcher;

namespace parlowen {

// Tells its owner, at once, that call rows may have arrived, while costing next to nothing when the hall is
// quiet. It holds a connection of its own, which the owner uses for its queries.
//
// PostgreSQL: the server notifies a channel for every new or recalled call row (a trigger on tblCall); a
// check every second also covers a lost connection, which is opened again by itself, followed by a
// catch-up, since notifications sent meanwhile are lost.
// Embedded database: a change of the database file's write-ahead log (a file-system notification) makes
// the feed read the file's change counter, and only a changed counter wakes the owner; a slower check of
// the counter covers a missed notification.
// The plain mode wakes the owner every 10 ms whatever happened (for comparison in benchmarks only).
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

    static constexpr int postgresFallbackMs = 1000;
    static constexpr int sqliteFallbackMs = 250;
    static constexpr int plainPollMs = 10;

signals:
    // Call rows may have been added or recalled: run the take.
    void callsMayWait();
    // The connection was lost and opened again; everything made meanwhile is to be caught up.
    void reconnected();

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
    QElapsedTimer m_lastAttempt;
    int m_retryMs = 0;
    bool m_running = false;
};

} // namespace parlowen
