#pragma once

#include "core/logging.h"

#include <QObject>
#include <QThread>

#include <utility>

namespace parlowen {

// Owns a worker (a QObject with start() and stop()) on a QThread of its own: the worker is made here, moved
// to the thread, started there, and stopped and deleted there, where its connection lives. Ending never
// waits for a server that does not answer: when the thread does not end at once, it finishes on its own
// and deletes itself.
template <typename Worker> class WorkerThread final {
    Q_DISABLE_COPY_MOVE(WorkerThread)

public:
    template <typename... Args>
    explicit WorkerThread(const QString& name, Args&&... args)
        : m_thread(new QThread)
        , m_worker(new Worker(std::forward<Args>(args)...)) {
        m_thread->setObjectName(name);
        m_worker->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }

    ~WorkerThread() {
        Worker* worker = m_worker;
        QThread* thread = m_thread;
        if (!thread->isRunning()) {
            delete worker;
            delete thread;
            return;
        }
        QMetaObject::invokeMethod(worker, [worker, thread]() {
            worker->stop();
            delete worker;
            thread->quit();
        });
        // A worker held in a statement by a server that does not answer ends later, by itself.
        if (!thread->wait(200))
            qCInfo(lcDb) << "A database worker ends in the background (the database does not answer):"
                         << thread->objectName();
    }

    Worker* worker() const { return m_worker; }

    // Starts the thread and the worker on it.
    void start() {
        m_thread->start();
        QMetaObject::invokeMethod(m_worker, &Worker::start);
    }

private:
    QThread* m_thread;
    Worker* m_worker;
};

} // namespace parlowen
