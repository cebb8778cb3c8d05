#pragma once

#include "core/database.h"
#include "reports/servicereport.h"
#include "reports/statistics.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>

namespace parlowen {

// The rows of one report, with the average label's text (none: the label keeps its text).
struct ReportAnswer {
    quint64 request = 0;
    std::shared_ptr<ReportRows> rows;
    std::optional<QString> average;
    QString error; // empty when the query ran
};

struct StatsAnswer {
    quint64 request = 0;
    std::optional<StatsReport> report;
    QString error;
};

struct NamesAnswer {
    quint64 request = 0;
    QStringList names;
    QString error;
};

struct DeleteAnswer {
    quint64 request = 0;
    int deleted = 0;
    QString error; // empty when the tickets were deleted
};

// The database side of the report screens: lives on a thread of its own with a connection of its own,
// opened there with the station's connection values (and opened again when it stopped answering, for
// example after a server restart). Requests arrive as queued calls; answers leave as signals.
class ReportWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWorker)

public:
    ReportWorker(ConnectionInfo info, DatabaseLimits limits);
    ~ReportWorker() override;

    void fillReport(quint64 request, ReportKind kind, ReportFilter filter);
    void computeStats(quint64 request, StatsFilter filter, StatsLimits limits);
    // The filter list of a report ("All" among the names).
    void reportNames(quint64 request, ReportKind kind);
    // The active names of departments, services and counters, as "table\tname" lines.
    void catalogueNames(quint64 request);
    // "Clear Data": deletes the tickets and their call rows in one transaction.
    void deleteTickets(quint64 request, QList<qint64> keys);

signals:
    void reportFilled(const parlowen::ReportAnswer& answer);
    void statsComputed(const parlowen::StatsAnswer& answer);
    void namesRead(const parlowen::NamesAnswer& answer);
    void ticketsDeleted(const parlowen::DeleteAnswer& answer);

private:
    const Database* database(QString& error);

    ConnectionInfo m_info;
    DatabaseLimits m_limits;
    std::shared_ptr<Database> m_db;
};

// A screen's handle on its worker: starts the thread, hands requests over with a running number (a screen
// shows only the answer to its latest one), and ends the thread when the screen goes. Lives on the screen's
// thread.
class ReportWorkerThread final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWorkerThread)

public:
    ReportWorkerThread(ConnectionInfo info, DatabaseLimits limits, QObject* parent);
    ~ReportWorkerThread() override;

    ReportWorker* worker() const { return m_worker; }

    quint64 fillReport(ReportKind kind, const ReportFilter& filter);
    quint64 computeStats(const StatsFilter& filter, const StatsLimits& limits);
    quint64 reportNames(ReportKind kind);
    quint64 catalogueNames();
    quint64 deleteTickets(const QList<qint64>& keys);

private:
    template <typename Fn> quint64 post(Fn&& fn);

    QThread m_thread;
    ReportWorker* m_worker;
    quint64 m_next = 0;
};

} // namespace parlowen
