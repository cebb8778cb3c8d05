#pragma once

#include "core/database.h"
#include "core/result.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QThread;

namespace parlowen {

class DbWorkerEngine;

// A station role's database conversation, off the screen's thread. The worker owns a QThread and, on that
// thread, a connection of its own opened from a copy of the station's connection values and limits. Requests
// are posted from the thread that made the worker (a screen's), run one after another in posting order, and
// their results come back on that thread as queued calls, never inside the caller's own code.
//
//     m_worker->post(this, [ticket](Database& db) { return engine.callThis(db, ticket); },
//                    [this](Status done) { showOutcome(done); });
//
// The job runs on the worker thread and must touch nothing of the screen (copy what it needs into the
// lambda); the completion runs on the caller's thread, and only while `context` still exists. A job returns a
// Result<T> or a Status; the completion receives the same type, with its ErrorKind as the job gave it.
//
// Connection and reconnection:
// - The connection is opened on the worker thread at the first request (or with connectNow()).
// - A connection unused for 50 ms, or after a failed request, is checked (`select 1`) before the next
//   request runs; a connection that no longer answers is dropped and opened again, so the first request after
//   a server restart runs on a fresh connection without anyone logging in again.
// - While the connection is away the worker says so (State::Reconnecting) and tries again by itself: at once,
//   then after 250 ms, 500 ms and every second from then on, until it is back (State::Connected).
// - A request made while the connection is away WAITS for it, at most requestWaitMs (default 5 s) from its
//   posting; it runs as soon as a reconnection succeeds within that time, otherwise it fails with
//   ErrorKind::NoConnection and the text "No database connection". A request is never run twice: a request
//   whose statement failed because the connection broke under it fails (its outcome is reported, not retried).
// - A busy database (another station holding a lock) is not a lost connection: the request waits on the
//   worker thread as long as the connection's lock limit says and then fails with ErrorKind::Timeout; the
//   caller's thread goes on painting meanwhile.
//
// Destroying the worker (or stop()) drops the requests not yet started (their completions are not called),
// lets the running one end, closes the connection on its own thread and joins the thread.
class DbWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DbWorker)

public:
    enum class State {
        Connecting,   // no connection has been opened yet
        Connected,    // the last attempt or request found the database answering
        Reconnecting, // the connection is away; the worker is trying again ("Waiting for the database…")
        Stopped,      // stop() was called; requests fail at once with NoConnection
    };
    Q_ENUM(State)

    // name: for the log and the thread's name (for example "counter 3").
    DbWorker(ConnectionInfo info, DatabaseLimits limits, const QString& name = QString(), QObject* parent = nullptr);
    ~DbWorker() override;

    // The plain sentence a screen shows for a state: "Waiting for the database…" while reconnecting, empty when
    // connected.
    static QString stateText(State state);

    State state() const { return m_state; }
    // Requests posted and not yet completed.
    int inFlight() const { return m_inFlight; }

    // How long a request waits for a connection that is away (see above).
    void setRequestWaitMs(int ms);
    int requestWaitMs() const { return m_requestWaitMs; }

    // Opens the connection now (in the background), without a request.
    void connectNow();
    // The station's connection values changed: the next request runs on a connection opened with these.
    void setConnection(const ConnectionInfo& info, const DatabaseLimits& limits);

    // Posts a job; see the class comment. Job: Result<T>(Database&) or Status(Database&); Done: void(that type).
    template <typename Job, typename Done> void post(QObject* context, Job job, Done done) {
        using Out = std::decay_t<std::invoke_result_t<Job&, Database&>>;
        static_assert(std::is_invocable_v<Done&, Out>, "the completion takes what the job returns");
        if (m_state == State::Stopped) {
            QMetaObject::invokeMethod(
                this,
                [guard = QPointer<QObject>(context), done = std::move(done)]() mutable {
                    if (guard)
                        done(Out::failure(Database::noConnectionText(), ErrorKind::NoConnection));
                },
                Qt::QueuedConnection);
            return;
        }
        ++m_inFlight;
        // The completion travels back through this object, which outlives the thread, and is dropped when the
        // caller's context has gone meanwhile.
        auto deliver = [this, guard = QPointer<QObject>(context),
                        done = std::make_shared<Done>(std::move(done))](Out out) {
            QMetaObject::invokeMethod(
                this,
                [this, guard, done, out = std::move(out)]() mutable {
                    --m_inFlight;
                    if (guard)
                        (*done)(std::move(out));
                },
                Qt::QueuedConnection);
        };
        enqueue([job = std::make_shared<Job>(std::move(job)), deliver](Database* db) -> ErrorKind {
            Out out = db ? (*job)(*db) : Out::failure(Database::noConnectionText(), ErrorKind::NoConnection);
            const ErrorKind kind = out.errorKind();
            deliver(std::move(out));
            return kind;
        });
    }

    // Drops the requests not yet started, waits for the running one and ends the thread. Safe to call twice.
    void stop();

signals:
    void stateChanged(parlowen::DbWorker::State state);

private:
    friend class DbWorkerEngine;
    // The erased job: runs with the connection, or with null when none could be had in time; returns the kind
    // of its outcome.
    using Task = std::function<ErrorKind(Database*)>;
    void enqueue(Task task);
    void engineState(State state);

    QThread* m_thread = nullptr;
    DbWorkerEngine* m_engine = nullptr; // lives on m_thread
    State m_state = State::Connecting;
    int m_inFlight = 0;
    int m_requestWaitMs = 5000;
};

} // namespace parlowen
