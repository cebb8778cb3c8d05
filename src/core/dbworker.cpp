#include "core/dbworker.h"

#include "core/logging.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>

namespace parlowen {

namespace {

// A connection unused this long is checked (`select 1`) before the next request runs on it: a request after a
// pause never meets a connection the server closed meanwhile. Requests in a quick row share one check.
constexpr qint64 idleCheckMs = 50;
// The waits between reconnection attempts: the first is made at once, then these, the last repeated.
constexpr int retryDelaysMs[] = {250, 500, 1000};

} // namespace

// The part of the worker that lives on its thread: the connection, the requests waiting for it, the retries.
class DbWorkerEngine final : public QObject {
public:
    DbWorkerEngine(DbWorker* front, ConnectionInfo info, DatabaseLimits limits, QString name)
        : m_front(front)
        , m_info(std::move(info))
        , m_limits(limits)
        , m_name(std::move(name))
        , m_retry(new QTimer(this)) {
        m_retry->setSingleShot(true);
        QObject::connect(m_retry, &QTimer::timeout, this, [this]() { attempt(); });
    }

    ~DbWorkerEngine() override {
        // Requests not started are dropped; their completions are never called.
        m_queue.clear();
        m_db.reset();
    }

    std::atomic<bool> stopping{false};

    void enqueue(DbWorker::Task task, int waitMs) {
        if (stopping)
            return;
        m_queue.push_back({std::move(task), QDeadlineTimer(waitMs)});
        process();
    }

    void connectNow() {
        if (!m_db)
            attempt();
    }

    void setConnection(const ConnectionInfo& info, const DatabaseLimits& limits) {
        m_info = info;
        m_limits = limits;
        m_db.reset();
        m_step = 0;
        if (!m_queue.empty())
            process();
    }

private:
    struct Pending {
        DbWorker::Task task;
        QDeadlineTimer deadline;
    };

    void setState(DbWorker::State state) {
        if (state == m_state)
            return;
        m_state = state;
        if (state == DbWorker::State::Reconnecting)
            qCWarning(lcDb).noquote() << "Worker" << m_name << "lost its database connection; trying again";
        else if (state == DbWorker::State::Connected)
            qCInfo(lcDb).noquote() << "Worker" << m_name << "is connected";
        QMetaObject::invokeMethod(
            m_front, [front = m_front, state]() { front->engineState(state); }, Qt::QueuedConnection);
    }

    // Opens the connection; false (and a retry scheduled) when it cannot be had now.
    bool open() {
        m_lastAttempt.start();
        auto opened = Database::open(m_info, m_limits);
        if (!opened) {
            qCDebug(lcDb).noquote() << "Worker" << m_name << "could not connect:" << opened.error();
            setState(DbWorker::State::Reconnecting);
            return false;
        }
        m_db = std::move(opened).value();
        m_lastUse.start();
        m_step = 0;
        setState(DbWorker::State::Connected);
        return true;
    }

    // A connection to run the next request on, checked when it has been idle or has just failed.
    bool ready() {
        if (m_db) {
            if (!m_suspect && m_lastUse.isValid() && m_lastUse.elapsed() < idleCheckMs)
                return true;
            if (m_db->isAlive()) {
                m_suspect = false;
                m_lastUse.start();
                return true;
            }
            qCDebug(lcDb).noquote() << "Worker" << m_name << "found its connection closed";
            m_db.reset();
        }
        m_suspect = false;
        // A request while the connection is away tries at once, unless an attempt has just been made; the
        // spaced attempts then go on from the shortest wait.
        if (m_lastAttempt.isValid() && m_lastAttempt.elapsed() < retryDelaysMs[0])
            return false;
        m_retry->stop();
        m_step = 0;
        return open();
    }

    void attempt() {
        if (stopping)
            return;
        if (!m_db && !open()) {
            failExpired();
            scheduleRetry();
            return;
        }
        process();
    }

    void scheduleRetry() {
        if (stopping || m_retry->isActive())
            return;
        const int steps = int(std::size(retryDelaysMs));
        int delay = retryDelaysMs[qMin(m_step, steps - 1)];
        ++m_step;
        // A waiting request is answered at its deadline even between two attempts.
        for (const Pending& p : m_queue)
            delay = int(qMin<qint64>(delay, qMax<qint64>(0, p.deadline.remainingTime())));
        m_retry->start(delay);
    }

    void failExpired() {
        while (!m_queue.empty() && m_queue.front().deadline.hasExpired()) {
            Pending p = std::move(m_queue.front());
            m_queue.pop_front();
            p.task(nullptr);
        }
        // Later requests may have shorter waits than earlier ones.
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (it->deadline.hasExpired()) {
                Pending p = std::move(*it);
                it = m_queue.erase(it);
                p.task(nullptr);
            } else {
                ++it;
            }
        }
    }

    void process() {
        if (m_running)
            return;
        m_running = true;
        while (!m_queue.empty() && !stopping) {
            if (!ready()) {
                failExpired();
                scheduleRetry();
                break;
            }
            Pending p = std::move(m_queue.front());
            m_queue.pop_front();
            const ErrorKind kind = p.task(m_db.get());
            m_lastUse.start();
            if (kind == ErrorKind::None || kind == ErrorKind::UniqueViolation)
                continue;
            // A failure may be the connection breaking under the request: the request is not run again (its
            // outcome is reported), but the connection is checked now so the screen can say it is away.
            if (!m_db->isAlive()) {
                qCInfo(lcDb).noquote() << "Worker" << m_name << "lost its connection during a request";
                m_db.reset();
                setState(DbWorker::State::Reconnecting);
                m_step = 0;
                if (m_queue.empty())
                    scheduleRetry();
            }
        }
        m_running = false;
    }

    DbWorker* m_front;
    ConnectionInfo m_info;
    DatabaseLimits m_limits;
    QString m_name;
    QTimer* m_retry;
    std::shared_ptr<Database> m_db;
    std::deque<Pending> m_queue;
    QElapsedTimer m_lastUse;
    QElapsedTimer m_lastAttempt;
    DbWorker::State m_state = DbWorker::State::Connecting;
    int m_step = 0;
    bool m_suspect = false;
    bool m_running = false;
};

DbWorker::DbWorker(ConnectionInfo info, DatabaseLimits limits, const QString& name, QObject* parent)
    : QObject(parent)
    , m_thread(new QThread(this)) {
    m_thread->setObjectName(name.isEmpty() ? QStringLiteral("db worker") : QStringLiteral("db ") + name);
    m_engine = new DbWorkerEngine(this, std::move(info), limits, name);
    m_engine->moveToThread(m_thread);
    m_thread->start();
}

DbWorker::~DbWorker() {
    stop();
}

QString DbWorker::stateText(State state) {
    switch (state) {
    case State::Reconnecting:
        return QStringLiteral("Waiting for the database…");
    case State::Stopped:
        return QStringLiteral("Not connected to the database");
    case State::Connecting:
    case State::Connected:
        break;
    }
    return {};
}

void DbWorker::setRequestWaitMs(int ms) {
    m_requestWaitMs = qMax(0, ms);
}

void DbWorker::enqueue(Task task) {
    QMetaObject::invokeMethod(
        m_engine,
        [engine = m_engine, task = std::move(task), wait = m_requestWaitMs]() { engine->enqueue(task, wait); },
        Qt::QueuedConnection);
}

void DbWorker::connectNow() {
    if (m_state == State::Stopped)
        return;
    QMetaObject::invokeMethod(
        m_engine, [engine = m_engine]() { engine->connectNow(); }, Qt::QueuedConnection);
}

void DbWorker::setConnection(const ConnectionInfo& info, const DatabaseLimits& limits) {
    if (m_state == State::Stopped)
        return;
    QMetaObject::invokeMethod(
        m_engine, [engine = m_engine, info, limits]() { engine->setConnection(info, limits); }, Qt::QueuedConnection);
}

void DbWorker::engineState(State state) {
    if (m_state == State::Stopped || m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void DbWorker::stop() {
    if (!m_engine)
        return;
    m_state = State::Stopped;
    m_engine->stopping = true;
    // The engine (and its connection) ends on its own thread, after the request that runs now.
    QMetaObject::invokeMethod(
        m_engine,
        [engine = m_engine]() {
            delete engine;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    m_engine = nullptr;
}

} // namespace parlowen
