/*
 * Carries report requests from a screen to a database connection on a thread of their own and
 * brings the answers back. A ReportWorkerThread numbers each request and queues a call onto the
 * worker. The worker method gets its connection from database(), runs one report, statistics, name
 * or delete step, and emits one answer signal carrying that number. The connection is opened
 * lazily on the worker's thread and reopened when it stops answering.
 */
#include "reports/reportworker.h"

#include "core/logging.h"
#include "reports/dataclearing.h"

namespace parlowen {

ReportWorker::ReportWorker(ConnectionInfo info, DatabaseLimits limits)
    : m_info(std::move(info))
    , m_limits(limits) {}

ReportWorker::~ReportWorker() = default;

// Gives null and a generic text in error when no connection can be had; the driver's own reason
// goes only to the log, so every request method answers a failed connection with the same wording.
const Database* ReportWorker::database(QString& error) {
    // Opened on the worker's thread at its first request; a connection that stopped answering is replaced.
    if (m_db && !m_db->isAlive()) {
        qCInfo(lcReports) << "The report connection stopped answering; opening it again";
        m_db.reset();
    }
    if (!m_db) {
        auto opened = Database::open(m_info, m_limits);
        if (!opened) {
            qCWarning(lcReports) << "Report connection failed:" << opened.error();
            error = Database::noConnectionText();
            return nullptr;
        }
        m_db = std::move(opened).value();
    }
    return m_db.get();
}

void ReportWorker::fillReport(quint64 request, ReportKind kind, ReportFilter filter) {
    ReportAnswer answer;
    answer.request = request;
    // The rows start as an empty block so the average below always has rows to read, even when no
    // connection could be opened.
    answer.rows = std::make_shared<ReportRows>();
    if (const Database* db = database(answer.error)) {
        ServiceReport::Filled filled = ServiceReport(*db, kind).fill(filter);
        if (!filled.error.isEmpty()) {
            qCWarning(lcReports) << "Report refused:" << filled.error;
            answer.error = filled.error;
        }
        answer.rows = std::move(filled.rows);
    }
    // Runs even after a failure: with no rows it gives no value, unless Show All is on. For
    // durations 5, 7 and an empty one, the sum 12 over 3 rows gives "Average Time : 4".
    answer.average = ServiceReport::averageText(*answer.rows, filter.showAll);
    emit reportFilled(answer);
}

void ReportWorker::computeStats(quint64 request, StatsFilter filter, StatsLimits limits) {
    StatsAnswer answer;
    answer.request = request;
    if (const Database* db = database(answer.error)) {
        Result<StatsReport> report = Statistics(*db).compute(filter, limits);
        if (report)
            answer.report = std::move(report).value();
        else
            answer.error = report.error();
    }
    emit statsComputed(answer);
}

void ReportWorker::reportNames(quint64 request, ReportKind kind) {
    NamesAnswer answer;
    answer.request = request;
    if (const Database* db = database(answer.error)) {
        auto names = ServiceReport(*db, kind).filterNames();
        if (names)
            answer.names = *names;
        else
            answer.error = names.error();
    }
    emit namesRead(answer);
}

void ReportWorker::deleteTickets(quint64 request, QList<qint64> keys) {
    DeleteAnswer answer;
    answer.request = request;
    if (const Database* db = database(answer.error)) {
        auto deleted = DataClearing(*db).deleteTickets(keys);
        if (deleted)
            answer.deleted = *deleted;
        else
            answer.error = deleted.error();
    }
    emit ticketsDeleted(answer);
}

void ReportWorker::catalogueNames(quint64 request) {
    NamesAnswer answer;
    answer.request = request;
    if (const Database* db = database(answer.error)) {
        const QList<QPair<QString, QString>> sources = {
            {QStringLiteral("department"), QStringLiteral("tblDept.deptName")},
            {QStringLiteral("service"), QStringLiteral("tblService.servName")},
            {QStringLiteral("counter"), QStringLiteral("tblCounter.contName")}};
        // The first source that fails stops the loop; names of earlier sources stay in the answer
        // next to the error.
        for (const auto& [kind, column] : sources) {
            // "tblDept.deptName" gives "tblDept"; each line then reads as "department", a tab and
            // the name.
            const QString table = column.section(QLatin1Char('.'), 0, 0);
            auto names =
                db->texts(QStringLiteral("select %1 from %2 where active = '1' order by %1").arg(column, table));
            if (!names) {
                answer.error = names.error();
                break;
            }
            for (const QString& name : std::as_const(*names))
                answer.names << kind + QLatin1Char('\t') + name;
        }
    }
    emit namesRead(answer);
}

ReportWorkerThread::ReportWorkerThread(ConnectionInfo info, DatabaseLimits limits, QObject* parent)
    : QObject(parent)
    , m_worker(new ReportWorker(std::move(info), limits)) {
    m_thread.setObjectName(QStringLiteral("reports"));
    // The worker has no parent, which moveToThread needs; from here on its queued calls run on
    // m_thread.
    m_worker->moveToThread(&m_thread);
    // The worker, and its connection with it, goes on its own thread.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

ReportWorkerThread::~ReportWorkerThread() {
    // A statement running now ends within the connection's statement limit; its answer goes nowhere.
    m_thread.quit();
    // Blocks the screen's thread until a call running on the worker returns; only then does
    // finished fire and the worker get deleted.
    m_thread.wait();
}

template <typename Fn> quint64 ReportWorkerThread::post(Fn&& fn) {
    // Pre-increment makes the first number 1, so 0, the answers' default, is never handed out.
    const quint64 request = ++m_next;
    // Queued with the worker as context, the lambda runs later on the worker's thread; each public
    // method copies its arguments into the closure, so they outlive the caller's.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, request, fn = std::forward<Fn>(fn)] { fn(*worker, request); },
        Qt::QueuedConnection);
    return request;
}

quint64 ReportWorkerThread::fillReport(ReportKind kind, const ReportFilter& filter) {
    return post([kind, filter](ReportWorker& w, quint64 request) { w.fillReport(request, kind, filter); });
}

quint64 ReportWorkerThread::computeStats(const StatsFilter& filter, const StatsLimits& limits) {
    return post([filter, limits](ReportWorker& w, quint64 request) { w.computeStats(request, filter, limits); });
}

quint64 ReportWorkerThread::reportNames(ReportKind kind) {
    return post([kind](ReportWorker& w, quint64 request) { w.reportNames(request, kind); });
}

quint64 ReportWorkerThread::deleteTickets(const QList<qint64>& keys) {
    return post([keys](ReportWorker& w, quint64 request) { w.deleteTickets(request, keys); });
}

quint64 ReportWorkerThread::catalogueNames() {
    return post([](ReportWorker& w, quint64 request) { w.catalogueNames(request); });
}

} // namespace parlowen
