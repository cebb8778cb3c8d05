/*
 * Registers the command "stats" and runs it: it reads the span of days and at most one narrowing
 * name from the options, refuses names the database does not know, has Statistics compute the
 * report with the station's limits, and writes the report in one of three forms. --xlsx hands it
 * to StatsWorkbook, --json prints one compact object built by figuresJson and number, and
 * otherwise a tab-separated table is printed with rows from Statistics::figureTexts. Every option
 * check comes before ctx.connect(), so a usage error returns without touching the database; the
 * name lookups and the computation run only once the connection succeeds.
 */
#include "reports/statscommands.h"

#include "core/lookups.h"
#include "core/station.h"
#include "reports/statistics.h"
#include "reports/statsworkbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace parlowen {

namespace {

// An absent figure becomes JSON null, so a group with nothing measured reads as null rather than
// zero; a present value is rounded, e.g. 12.34567 minutes becomes 12.346.
QJsonValue number(const std::optional<double>& value) {
    if (!value)
        return QJsonValue();
    // Three decimals: a second is 0.017 minutes; more would only show the arithmetic's noise.
    return std::round(*value * 1000.0) / 1000.0;
}

// The group's key is not written, so JSON entries are told apart by name only; times stay in
// minutes and withinTarget in percent, as StatsFigures holds them.
QJsonObject figuresJson(const StatsFigures& f) {
    return {{QStringLiteral("name"), f.name},
            {QStringLiteral("issued"), f.issued},
            {QStringLiteral("called"), f.called},
            {QStringLiteral("cancelled"), f.cancelled},
            {QStringLiteral("transferred"), f.transferred},
            {QStringLiteral("waiting"), f.waiting},
            {QStringLiteral("waitAvg"), number(f.waitAvg)},
            {QStringLiteral("waitMedian"), number(f.waitMedian)},
            {QStringLiteral("waitP90"), number(f.waitP90)},
            {QStringLiteral("serviceAvg"), number(f.serviceAvg)},
            {QStringLiteral("serviceMedian"), number(f.serviceMedian)},
            {QStringLiteral("withinTarget"), number(f.withinTarget)}};
}

// Without the option, the day is today by the station's clock; nullopt is returned only when the
// option is present but its trimmed text is not a valid yyyy-MM-dd day, and stats turns that into
// a usage error.
std::optional<QDate> day(CliContext& ctx, const QString& name) {
    if (!ctx.has(name))
        return ctx.station().clock().today();
    const QDate d = QDate::fromString(ctx.option(name).trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

int stats(CliContext& ctx) {
    // Both ends default to today, so with neither option the report covers the current day alone.
    const auto from = day(ctx, QStringLiteral("from"));
    const auto to = day(ctx, QStringLiteral("to"));
    if (!from || !to)
        return ctx.usage(QStringLiteral("--from and --to need a day as yyyy-MM-dd"));
    // Counts the narrowing options given: the filter has a field for each, but the command takes
    // only one, e.g. --service together with --counter gives 2 and a usage error.
    const int narrowed = int(ctx.has(QStringLiteral("service"))) + int(ctx.has(QStringLiteral("counter"))) +
                         int(ctx.has(QStringLiteral("department")));
    if (narrowed > 1)
        return ctx.usage(QStringLiteral("Choose one of --service, --counter and --department"));
    // The two are exclusive because the xlsx branch returns before anything is printed.
    if (ctx.json() && ctx.has(QStringLiteral("xlsx")))
        return ctx.usage(QStringLiteral("Choose --json or --xlsx"));
    if (!ctx.connect())
        return exitcode::DatabaseError;
    const Database& db = *ctx.station().db();

    StatsFilter filter{*from, *to, ctx.option(QStringLiteral("department")), ctx.option(QStringLiteral("service")),
                       ctx.option(QStringLiteral("counter"))};
    // A name that names nothing is refused, instead of figures of nothing that read like a quiet day.
    const struct {
        // A reference into filter, so the check looks at exactly the strings that compute
        // receives.
        const QString& name;
        Result<qint32> (*lookup)(const Database&, const QString&);
        const char* refusal;
    } names[] = {{filter.department, &getDeptId, "No such department"},
                 {filter.service, &getServiceId, "No such service"},
                 {filter.counter, &getCounterId, "No such counter"}};
    // A blank name means all and is skipped; a failing lookup is a database error, and a key of 0
    // is taken as not found and refused with the entry's own text.
    for (const auto& n : names) {
        if (n.name.trimmed().isEmpty())
            continue;
        const Result<qint32> key = n.lookup(db, n.name);
        if (!key)
            return ctx.databaseError(key.error());
        if (*key == 0)
            return ctx.refuse(QString::fromLatin1(n.refusal));
    }

    // The same limits are echoed in the text header and in the JSON, so a reader knows which bound
    // and target produced the figures.
    const StatsLimits limits = StatsLimits::of(ctx.station().settings());
    const Result<StatsReport> report = Statistics(db).compute(filter, limits);
    if (!report)
        return ctx.databaseError(report.error());

    if (ctx.has(QStringLiteral("xlsx"))) {
        // A failed write is reported through databaseError even though it concerns the file.
        if (Status written = StatsWorkbook::write(*report, ctx.option(QStringLiteral("xlsx"))); !written)
            return ctx.databaseError(written.error());
        return exitcode::Success;
    }
    if (ctx.json()) {
        QJsonArray services;
        for (const StatsFigures& f : report->services)
            services.append(figuresJson(f));
        QJsonArray counters;
        for (const StatsFigures& f : report->counters)
            counters.append(figuresJson(f));
        QJsonArray hours;
        for (const StatsHour& h : report->hours)
            hours.append(QJsonObject{{QStringLiteral("hour"), h.hour},
                                     {QStringLiteral("arrivals"), h.arrivals},
                                     {QStringLiteral("calls"), h.calls},
                                     {QStringLiteral("waitAvg"), number(h.waitAvg)}});
        // from and to are written back as days, so the output shows the defaulted span as well as
        // a given one.
        const QJsonObject o{{QStringLiteral("from"), from->toString(QStringLiteral("yyyy-MM-dd"))},
                            {QStringLiteral("to"), to->toString(QStringLiteral("yyyy-MM-dd"))},
                            {QStringLiteral("serviceBound"), limits.serviceBoundMinutes},
                            {QStringLiteral("targetWait"), limits.targetWaitMinutes},
                            {QStringLiteral("total"), figuresJson(report->total)},
                            {QStringLiteral("services"), services},
                            {QStringLiteral("counters"), counters},
                            {QStringLiteral("hours"), hours}};
        ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << Qt::endl;
        return exitcode::Success;
    }
    QTextStream& out = ctx.out();
    out << QStringLiteral("Statistics %1 to %2; service time cut at %3 min, target wait %4 min")
               .arg(from->toString(QStringLiteral("yyyy-MM-dd")), to->toString(QStringLiteral("yyyy-MM-dd")))
               .arg(limits.serviceBoundMinutes)
               .arg(limits.targetWaitMinutes)
        << Qt::endl;
    // Thirteen headers in the order figureTexts fills a row: group, name, the five counts, the
    // five times and the share.
    out << QStringList{QStringLiteral("Group"),        QStringLiteral("Name"),        QStringLiteral("Issued"),
                       QStringLiteral("Called"),       QStringLiteral("Cancelled"),   QStringLiteral("Transferred"),
                       QStringLiteral("Waiting"),      QStringLiteral("Wait avg"),    QStringLiteral("Wait median"),
                       QStringLiteral("Wait 90%"),     QStringLiteral("Service avg"), QStringLiteral("Service median"),
                       QStringLiteral("Within target")}
               .join(QLatin1Char('\t'))
        << Qt::endl;
    // Rows come as total, then services, then counters; the hourly figures appear only in the JSON
    // and the spreadsheet.
    out << Statistics::figureTexts(QStringLiteral("Total"), report->total).join(QLatin1Char('\t')) << Qt::endl;
    for (const StatsFigures& f : report->services)
        out << Statistics::figureTexts(QStringLiteral("Service"), f).join(QLatin1Char('\t')) << Qt::endl;
    for (const StatsFigures& f : report->counters)
        out << Statistics::figureTexts(QStringLiteral("Counter"), f).join(QLatin1Char('\t')) << Qt::endl;
    return exitcode::Success;
}

} // namespace

// One entry: the command name, its one-line summary, its help text, its options with value name
// and description, and the handler.
QList<CliCommand> statsCommands() {
    return {
        {QStringLiteral("stats"),
         QStringLiteral("waiting and service times, load and counters of a span of days"),
         QStringLiteral(
             "The figures of the \"Statistics\" screen, for all tickets, per service and per counter: issued,\n"
             "called, cancelled, transferred, still waiting; waiting time (issue to call) average, median and\n"
             "90th percentile; service time (call to finish, each ticket cut at the station's bound) average and\n"
             "median; percent called within the target wait. Minutes; \"-\" or null where nothing was measured.\n"
             "--json: an object with total, services, counters (each entry with name) and hours.\n"
             "--xlsx FILE: the figures, the hourly data and their charts as a spreadsheet."),
         {{QStringLiteral("from"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("first day (default today)")},
          {QStringLiteral("to"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("last day (default today)")},
          {QStringLiteral("service"), QStringLiteral("NAME"), QStringLiteral("only this service's tickets")},
          {QStringLiteral("counter"), QStringLiteral("NAME"), QStringLiteral("only tickets this counter attended")},
          {QStringLiteral("department"), QStringLiteral("NAME"), QStringLiteral("only this department's tickets")},
          {QStringLiteral("xlsx"), QStringLiteral("FILE"), QStringLiteral("write the statistics to this .xlsx file")}},
         &stats},
    };
}

} // namespace parlowen
