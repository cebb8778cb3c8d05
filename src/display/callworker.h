#pragma once

#include "core/clock.h"
#include "core/database.h"
#include "core/callfeed.h"
#include "core/callstore.h"
#include "display/calltaker.h"
#include "display/displaylayout.h"
#include "display/workerthread.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <memory>

namespace parlowen {

// The display's whole conversation with the database, on a thread of its own with a connection of its own:
// the theme's layout, the initial fill of the board, the call feed and the take, and the news and playlist
// rows the media zones show. The screen asks with queued calls and receives results as queued signals, so
// clock, video, news strip and board keep moving whatever the server does.
//
// The worker reconnects by itself (see CallFeed) and, once back, takes every call still waiting (status1
// '0'), so nothing made while the server was away is lost; each call is shown once, since it is shown only
// after this display's conditional mark took it.
class CallWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallWorker)

public:
    enum class State { Connecting, Connected, Waiting };
    Q_ENUM(State)

    struct Setup {
        ConnectionInfo connection;
        CounterFilter filter;
        int themeId = 0;
        QString home;
        CallFeed::Mode mode = CallFeed::Mode::Instant;
    };

    // clock: read on the worker's thread for today's calls.
    CallWorker(Setup setup, const Clock& clock);
    ~CallWorker() override;

    // Everything below runs on the worker's thread (call through QMetaObject::invokeMethod when it lives
    // on another).
    // Opens the connection and starts the feed; ready() follows once the database answers.
    void start();
    // Ends the feed and closes the connection, on the worker's thread.
    void stop();
    // Takes the calls waiting now.
    void takeNow();
    // Reads the news of a direction ("Left"/"Right") and the playlist again.
    void refreshMedia();
    // Runs the feed's check now (tests drive it without waiting for its timer).
    void checkNow();

    State state() const { return m_state; }
    // The feed's connection, on the worker's thread only (tests).
    std::shared_ptr<Database> database() const { return m_feed ? m_feed->database() : nullptr; }

signals:
    // The theme's layout and today's latest calls for the initial fill (newest first), once per start.
    void ready(const parlowen::DisplayLayout& layout, const QList<parlowen::CallEntry>& newestFirst);
    // Calls this display took, oldest first; none of them was in the initial fill.
    void taken(const QList<parlowen::CallEntry>& oldestFirst);
    void newsRead(const QString& direction, const parlowen::Rows& rows);
    void playlistRead(const QStringList& files);
    void stateChanged(parlowen::CallWorker::State state);

private:
    void onConnected();
    void setState(State state);
    void readMedia();

    Setup m_setup;
    const Clock& m_clock;
    std::unique_ptr<CallFeed> m_feed;
    std::unique_ptr<CallTaker> m_taker;
    QTimer* m_media = nullptr;
    QSet<qint64> m_filled; // calls the initial fill shows, marked when taken but not shown again
    State m_state = State::Connecting;
    bool m_ready = false;
    bool m_taking = false;
    bool m_stopped = false;
};

// The display's worker on a thread of its own.
using CallWorkerThread = WorkerThread<CallWorker>;

} // namespace parlowen
