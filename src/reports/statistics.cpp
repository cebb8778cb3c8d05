/*
 * Computes ticket statistics for a date range: per-service, per-counter and overall figures, plus
 * arrivals and calls per hour. Statistics builds SQL text through the database's SqlDialect, and
 * from() supplies the shared joins and filters. from() also appends its bound values in the order
 * of the placeholders. run() executes each statement, and figures() and hours() turn the rows into
 * StatsFigures and StatsHour values with times in minutes. compute() calls these in turn and stops
 * at the first failure, while the static text helpers format figures for display.
 */
#include "reports/statistics.h"

#include "core/database.h"
#include "core/logging.h"
#include "core/settings.h"

#include <QSqlError>
#include <QSqlQuery>

namespace parlowen {

namespace {

// A statement's rows read forward only, value by value; the grouped results are small.
Result<QList<QVariantList>> run(const Database& db, const BoundQuery& q, int columns) {
    // Forward-only, because the rows are read once in order. Values are bound by position with
    // addBindValue, so params must follow the order of the ? placeholders in q.sql.
    QSqlQuery query(db.handle());
    query.setForwardOnly(true);
    bool ok = query.prepare(q.sql);
    if (ok) {
        for (const QVariant& p : q.params)
            query.addBindValue(p);
        ok = query.exec();
    }
    // A failed prepare and a failed exec both end here. The driver's error and the statement go to
    // the log, while the caller gets only a general message.
    if (!ok) {
        qCWarning(lcReports) << "Statistics statement refused:" << query.lastError().text() << q.sql;
        return Result<QList<QVariantList>>::failure(QStringLiteral("The statistics could not be read"));
    }
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        // Exactly columns values are taken per row, so the caller's count must match the select
        // list.
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        rows << row;
    }
    return rows;
}

std::optional<double> minutesOf(const QVariant& seconds) {
    // A NULL aggregate, such as an average over no measured tickets, gives no value rather than
    // zero minutes.
    if (seconds.isNull() || !seconds.isValid())
        return std::nullopt;
    return seconds.toDouble() / 60.0;
}

// A percentile of the ranked values of each group (row numbers from 0 in rank order, n values in the group),
// interpolated as percentile_cont does: position p * (n - 1), here with p as tenths, in whole-number
// arithmetic that reads the same on every engine.
QString rankedPercentile(int tenths, const QString& value) {
    // The integer quotient gives the rank just below the position, and the remainder over 10 gives
    // how far past that rank the position lies.
    const QString lower = QStringLiteral("(%1 * (n - 1) / 10)").arg(tenths);
    const QString part = QStringLiteral("((%1 * (n - 1)) % 10) / 10.0").arg(tenths);
    // Example: tenths 9 and n 6 give 9*5 = 45, so lower is 4 and the fraction is 5/10 = 0.5, and
    // the result is half of value 4 plus half of value 5. With n 1 both are 0, so the single value
    // is returned.
    return QStringLiteral("sum(case when i = %1 then %2 * (1 - %3) when i = %1 + 1 then %2 * %3 else 0 end)")
        .arg(lower, value, part);
}

} // namespace

StatsLimits StatsLimits::of(const Settings& settings) {
    StatsLimits limits;
    // The service bound is at least one minute and the target wait at least zero, whatever the
    // settings hold.
    limits.serviceBoundMinutes = std::max(1, settings.number(keys::StatsServiceBound));
    limits.targetWaitMinutes = std::max(0, settings.number(keys::StatsTargetWait));
    return limits;
}

Statistics::Statistics(const Database& db)
    : m_db(db) {}

QString Statistics::from(const StatsFilter& filter, QVariantList& params) const {
    const SqlDialect& dialect = m_db.dialect();
    // The tickets are read in the order of their day: the unary plus keeps the embedded engine from walking
    // the tickets service by service through the numbering key, which jumps all over the table for a long span.
    QString sql = QStringLiteral(" from tblTicket"
                                 " inner join tblService on +tblTicket.servAuto = tblService.servAuto"
                                 " inner join tblDept on tblService.deptAuto = tblDept.deptAuto"
                                 " left join tblCounter on tblTicket.attended = tblCounter.cntAuto"
                                 " where tblTicket.tickDate between ? and ?");
    // The two days are bound first, matching the between placeholders, as yyyy-MM-dd text.
    params << filter.from.toString(QStringLiteral("yyyy-MM-dd")) << filter.to.toString(QStringLiteral("yyyy-MM-dd"));
    const QList<QPair<QString, QString>> names = {{QStringLiteral("tblDept.deptName"), filter.department},
                                                  {QStringLiteral("tblService.servName"), filter.service},
                                                  {QStringLiteral("tblCounter.contName"), filter.counter}};
    // A blank name means no filter on that column. Each filter in use adds one bound value after
    // the days, in department, service, counter order.
    for (const auto& [column, name] : names) {
        if (name.trimmed().isEmpty())
            continue;
        sql += QStringLiteral(" and ") + dialect.nameEquals(column);
        params << name;
    }
    return sql;
}

BoundQuery Statistics::groupingQuery(Grouping grouping, const StatsFilter& filter) const {
    QVariantList params;
    // For the total, the key is the constant 0 and the name is empty, so every ticket falls into
    // one group.
    QString key = QStringLiteral("0");
    QString name = QStringLiteral("''");
    if (grouping == Grouping::Service) {
        key = QStringLiteral("tblTicket.servAuto");
        name = QStringLiteral("tblService.servName");
    } else if (grouping == Grouping::Counter) {
        key = QStringLiteral("tblCounter.cntAuto");
        name = QStringLiteral("tblCounter.contName");
    }
    QString sql =
        QStringLiteral("select %1 as g, max(%2), count(*), sum(case when tblTicket.call = '1' then 1 else 0 end)")
            .arg(key, name) +
        from(filter, params);
    // By counter, tickets with no counter row from the left join are left out instead of forming a
    // null group.
    if (grouping == Grouping::Counter)
        sql += QStringLiteral(" and tblCounter.cntAuto is not null");
    // By the name: a plain number after "group by" would name a column position.
    sql += QStringLiteral(" group by g");
    return {sql, params};
}

BoundQuery Statistics::figuresQuery(Grouping grouping, const StatsFilter& filter, const StatsLimits& limits) const {
    const SqlDialect& dialect = m_db.dialect();
    QVariantList params;
    QString key = QStringLiteral("0");
    QString name = QStringLiteral("''");
    if (grouping == Grouping::Service) {
        key = QStringLiteral("tblTicket.servAuto");
        name = QStringLiteral("tblService.servName");
    } else if (grouping == Grouping::Counter) {
        key = QStringLiteral("tblCounter.cntAuto");
        name = QStringLiteral("tblCounter.contName");
    }
    const QString wait =
        dialect.secondsBetween(QStringLiteral("tblTicket.tickTime"), QStringLiteral("tblTicket.attTime"));
    const QString service =
        dialect.secondsBetween(QStringLiteral("tblTicket.attTime"), QStringLiteral("tblTicket.finished"));
    // The bound in seconds is written into the text, and the 64-bit product keeps a large minute
    // setting from overflowing. Example: 30 minutes give 1800, so a 2400-second service counts as
    // 1800.
    const QString bound = QString::number(qint64(limits.serviceBoundMinutes) * 60);
    // One row per ticket: its group, the state columns, the wait of a called ticket and the service time of a
    // called ticket that was not cancelled, cut at the bound; a time running backwards (a day's end crossed)
    // is nothing to measure.
    QString rows =
        QStringLiteral("select %1 as g, %2 as nm, tblTicket.call as cl, tblTicket.status as st, tblTicket.ref as rf, "
                       "case when tblTicket.call = '1' and %3 >= 0 then %3 end as w, "
                       "case when tblTicket.call = '1' and coalesce(tblTicket.status, '') <> 'Cancelled' and %4 >= 0 "
                       "then case when %4 > %5 then %5 else %4 end end as s")
            .arg(key, name, wait, service, bound) +
        from(filter, params);
    // As in groupingQuery, the counter grouping leaves out tickets without a counter.
    if (grouping == Grouping::Counter)
        rows += QStringLiteral(" and tblCounter.cntAuto is not null");

    // wt counts waits of at most the target. A ticket without a measured wait has a null w, so its
    // comparison fails and it adds 0. wn counts only measured waits, and figures() divides by it.
    const QString target = QString::number(qint64(limits.targetWaitMinutes) * 60);
    // A ticket counts as transferred when it has that status or has any reference set.
    const QString counts =
        QStringLiteral("g, max(nm) as nm, count(*) as issued, sum(case when cl = '1' then 1 else 0 end) as called, "
                       "sum(case when st = 'Cancelled' then 1 else 0 end) as cancelled, "
                       "sum(case when st = 'Transferred' or rf is not null then 1 else 0 end) as transferred, "
                       "sum(case when cl = '0' then 1 else 0 end) as waiting, avg(w) as wa, avg(s) as sa, "
                       "count(w) as wn, sum(case when w <= %1 then 1 else 0 end) as wt")
            .arg(target);
    const QString median = dialect.percentileCont(QStringLiteral("0.5"), QStringLiteral("w"));
    // An empty percentile expression means the dialect has no percentile aggregate.
    if (!median.isEmpty()) {
        // The 14 columns are the 11 counts, then wait median, wait 90th percentile and service
        // median, in the order figures() reads them.
        const QString sql = QStringLiteral("select ") + counts + QStringLiteral(", ") + median + QStringLiteral(", ") +
                            dialect.percentileCont(QStringLiteral("0.9"), QStringLiteral("w")) + QStringLiteral(", ") +
                            dialect.percentileCont(QStringLiteral("0.5"), QStringLiteral("s")) +
                            QStringLiteral(" from (") + rows + QStringLiteral(") b group by g order by nm, g");
        return {sql, params};
    }
    // No percentile aggregate: each group's values ranked with window functions, then the one or two values
    // around each percentile's position taken per group.
    const QString sql =
        QStringLiteral("with b as (") + rows +
        QStringLiteral("), "
                       "wr as (select g, w, row_number() over (partition by g order by w) - 1 as i, "
                       "count(*) over (partition by g) as n from b where w is not null), "
                       "wp as (select g, ") +
        rankedPercentile(5, QStringLiteral("w")) + QStringLiteral(" as med, ") +
        rankedPercentile(9, QStringLiteral("w")) +
        QStringLiteral(" as p90 from wr group by g), "
                       "sr as (select g, s, row_number() over (partition by g order by s) - 1 as i, "
                       "count(*) over (partition by g) as n from b where s is not null), "
                       "sp as (select g, ") +
        rankedPercentile(5, QStringLiteral("s")) +
        QStringLiteral(" as med from sr group by g), "
                       "a as (select ") +
        counts +
        QStringLiteral(" from b group by g) "
                       "select a.g, a.nm, a.issued, a.called, a.cancelled, a.transferred, a.waiting, a.wa, a.sa, "
                       "a.wn, a.wt, wp.med, wp.p90, sp.med from a left join wp on wp.g = a.g "
                       "left join sp on sp.g = a.g order by a.nm, a.g");
    // The fallback's left joins keep groups without measured waits or services, and their medians
    // come out null. Its final select lists the same 14 columns in the same order as the aggregate
    // form.
    return {sql, params};
}

Result<QList<StatsFigures>> Statistics::figures(Grouping grouping, const StatsFilter& filter,
                                                const StatsLimits& limits) const {
    // Must match the 14 columns that both forms of figuresQuery select.
    constexpr int columns = 14;
    auto rows = run(m_db, figuresQuery(grouping, filter, limits), columns);
    if (!rows)
        return Result<QList<StatsFigures>>::failureFrom(rows);
    QList<StatsFigures> list;
    for (const QVariantList& r : std::as_const(*rows)) {
        StatsFigures f;
        f.key = r.at(0).toLongLong();
        f.name = r.at(1).toString();
        f.issued = r.at(2).toLongLong();
        f.called = r.at(3).toLongLong();
        f.cancelled = r.at(4).toLongLong();
        f.transferred = r.at(5).toLongLong();
        f.waiting = r.at(6).toLongLong();
        // Averages and percentiles arrive in seconds and are turned into minutes; a null stays
        // absent.
        f.waitAvg = minutesOf(r.at(7));
        f.serviceAvg = minutesOf(r.at(8));
        // The within-target share counts measured waits only, and with none it is left unset.
        // Example: 8 of 10 measured waits within the target give 80.0.
        const qint64 measured = r.at(9).toLongLong();
        if (measured > 0)
            f.withinTarget = 100.0 * r.at(10).toDouble() / double(measured);
        f.waitMedian = minutesOf(r.at(11));
        f.waitP90 = minutesOf(r.at(12));
        f.serviceMedian = minutesOf(r.at(13));
        list << f;
    }
    return list;
}

Result<QList<StatsHour>> Statistics::hours(const StatsFilter& filter) const {
    const SqlDialect& dialect = m_db.dialect();
    const QString wait =
        dialect.secondsBetween(QStringLiteral("tblTicket.tickTime"), QStringLiteral("tblTicket.attTime"));
    QList<StatsHour> list;
    // All 24 hours are present from the start, so an hour without tickets shows zero arrivals and
    // calls and no wait.
    for (int h = 0; h < 24; ++h)
        list << StatsHour{h, 0, 0, std::nullopt};
    QVariantList params;
    // Arrivals are grouped by the hour the ticket was drawn, each with the average wait of its
    // called tickets.
    const QString arrivals = QStringLiteral("select h, count(*), avg(w) from (select %1 as h, "
                                            "case when tblTicket.call = '1' and %2 >= 0 then %2 end as w")
                                 .arg(dialect.hourOf(QStringLiteral("tblTicket.tickTime")), wait) +
                             from(filter, params) + QStringLiteral(") b where h is not null group by h");
    auto arrived = run(m_db, {arrivals, params}, 3);
    if (!arrived)
        return Result<QList<StatsHour>>::failureFrom(arrived);
    for (const QVariantList& r : std::as_const(*arrived)) {
        const int h = r.at(0).toInt();
        // An hour outside 0 to 23 from the dialect's expression is skipped rather than indexing
        // past the list.
        if (h < 0 || h > 23)
            continue;
        list[h].arrivals = r.at(1).toLongLong();
        list[h].waitAvg = minutesOf(r.at(2));
    }
    // from() appends its bound values again, so the list is emptied before the second statement.
    params.clear();
    // Calls are grouped by the hour of attendance. The call condition is appended after from()'s
    // where clause, which ends the text it returns.
    const QString calls = QStringLiteral("select h, count(*) from (select %1 as h")
                              .arg(dialect.hourOf(QStringLiteral("tblTicket.attTime"))) +
                          from(filter, params) +
                          QStringLiteral(" and tblTicket.call = '1') b where h is not null group by h");
    auto called = run(m_db, {calls, params}, 2);
    if (!called)
        return Result<QList<StatsHour>>::failureFrom(called);
    for (const QVariantList& r : std::as_const(*called)) {
        const int h = r.at(0).toInt();
        if (h >= 0 && h <= 23)
            list[h].calls = r.at(1).toLongLong();
    }
    return list;
}

Result<StatsReport> Statistics::compute(const StatsFilter& filter, const StatsLimits& limits) const {
    StatsReport report;
    report.filter = filter;
    report.limits = limits;
    // The total grouping yields at most one row. With no tickets in range it is empty, and default
    // figures are used instead.
    auto total = figures(Grouping::Total, filter, limits);
    if (!total)
        return Result<StatsReport>::failureFrom(total);
    report.total = total->isEmpty() ? StatsFigures() : total->constFirst();
    // The key and name are set whatever the row held, since the total's key is the constant 0 and
    // its name is empty.
    report.total.key = 0;
    report.total.name = QStringLiteral("Total");
    auto services = figures(Grouping::Service, filter, limits);
    if (!services)
        return Result<StatsReport>::failureFrom(services);
    report.services = *services;
    auto counters = figures(Grouping::Counter, filter, limits);
    if (!counters)
        return Result<StatsReport>::failureFrom(counters);
    report.counters = *counters;
    // Each step returns the first failure, so a report is either complete or not produced at all.
    auto perHour = hours(filter);
    if (!perHour)
        return Result<StatsReport>::failureFrom(perHour);
    report.hours = *perHour;
    return report;
}

QString Statistics::minutesText(const std::optional<double>& minutes) {
    // An absent value shows as a dash; otherwise it has one decimal, so 2.5 minutes reads 2.5 min.
    if (!minutes)
        return QStringLiteral("–");
    return QString::number(*minutes, 'f', 1) + QStringLiteral(" min");
}

QString Statistics::percentText(const std::optional<double>& percent) {
    if (!percent)
        return QStringLiteral("–");
    // Formatted like minutesText, with a percent sign instead of minutes.
    return QString::number(*percent, 'f', 1) + QStringLiteral(" %");
}

QStringList Statistics::figureTexts(const QString& group, const StatsFigures& f) {
    // The texts run in this order: group, name, the five counts, wait average, median and 90th
    // percentile, service average and median, then the within-target share.
    return {group,
            f.name,
            QString::number(f.issued),
            QString::number(f.called),
            QString::number(f.cancelled),
            QString::number(f.transferred),
            QString::number(f.waiting),
            minutesText(f.waitAvg),
            minutesText(f.waitMedian),
            minutesText(f.waitP90),
            minutesText(f.serviceAvg),
            minutesText(f.serviceMedian),
            percentText(f.withinTarget)};
}

} // namespace parlowen
