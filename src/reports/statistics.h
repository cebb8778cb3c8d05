#pragma once

#include "core/result.h"
#include "reports/servicereport.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace parlowen {

class Database;
class Settings;

// What the statistics cover: a span of days, narrowed to one department, service or counter (empty: all).
struct StatsFilter {
    QDate from;
    QDate to;
    QString department;
    QString service;
    QString counter;
};

// The station's measures: a ticket's service time is cut at serviceBound minutes, so the idle time after a
// counter's last ticket (its finish is stamped at the next press) does not pass for service; withinTarget is
// the share of called visitors who waited at most targetWait minutes.
struct StatsLimits {
    int serviceBoundMinutes = 60;
    int targetWaitMinutes = 15;

    static StatsLimits of(const Settings& settings);
};

// The figures of one group of tickets (every ticket, one service or one counter). Times are in minutes;
// no value where there is nothing to measure (no ticket called, none finished).
//   issued       tickets issued in the span
//   called       tickets called (cancelled ones too: they were called, the visitor did not come)
//   cancelled    called and then cancelled at the counter
//   transferred  handed on to another counter (the transfer's note marks them, also once called again)
//   waiting      still waiting at the end of their day
//   wait*        tickTime to attTime of called tickets: average, median, 90th percentile
//   service*     attTime to finished of called tickets that were not cancelled, each cut at the bound
//   withinTarget percent of the called tickets whose wait was at most the target
struct StatsFigures {
    qint64 key = 0;
    QString name;
    qint64 issued = 0;
    qint64 called = 0;
    qint64 cancelled = 0;
    qint64 transferred = 0;
    qint64 waiting = 0;
    std::optional<double> waitAvg;
    std::optional<double> waitMedian;
    std::optional<double> waitP90;
    std::optional<double> serviceAvg;
    std::optional<double> serviceMedian;
    std::optional<double> withinTarget;
};

// One hour of the day over the span: tickets that arrived in it, calls made in it, and the average wait of
// the tickets that arrived in it.
struct StatsHour {
    int hour = 0;
    qint64 arrivals = 0;
    qint64 calls = 0;
    std::optional<double> waitAvg;
};

struct StatsReport {
    StatsFilter filter;
    StatsLimits limits;
    StatsFigures total;
    QList<StatsFigures> services; // by name
    QList<StatsFigures> counters; // by name; tickets no counter attended are in no counter's figures
    QList<StatsHour> hours;       // 24 entries, hour 0 to 23
};

// The statistics a hall manager reads: computed by the database (grouping, averages and percentiles there),
// so a year of a million tickets costs a few grouped statements, never a row for each ticket in the program.
class Statistics final {
public:
    enum class Grouping { Total, Service, Counter };

    explicit Statistics(const Database& db);

    Result<StatsReport> compute(const StatsFilter& filter, const StatsLimits& limits) const;

    // The grouped statement of one grouping (one row per group: key, name, the counts, the averages and
    // percentiles in seconds), for the benchmark.
    BoundQuery figuresQuery(Grouping grouping, const StatsFilter& filter, const StatsLimits& limits) const;
    // The plain grouping of the same tickets without percentiles, the benchmark's baseline.
    BoundQuery groupingQuery(Grouping grouping, const StatsFilter& filter) const;

    // Minutes with one decimal and their unit ("12.5 min"); "–" when there is nothing to measure.
    static QString minutesText(const std::optional<double>& minutes);
    // A share with one decimal ("87.5 %"); "–" when there is nothing to measure.
    static QString percentText(const std::optional<double>& percent);
    // A row of figures as shown and printed: the group, the name, the five counts, the five times in minutes
    // and the share within the target.
    static QStringList figureTexts(const QString& group, const StatsFigures& figures);

private:
    Result<QList<StatsFigures>> figures(Grouping grouping, const StatsFilter& filter, const StatsLimits& limits) const;
    Result<QList<StatsHour>> hours(const StatsFilter& filter) const;
    QString from(const StatsFilter& filter, QVariantList& params) const;

    const Database& m_db;
};

} // namespace parlowen
