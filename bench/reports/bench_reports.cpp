// A month's service report on a year of tickets: the program against the same statement run raw.
//
//   bench_reports [--tickets N] [--runs R] [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--grid-rows N]
//
// PostgreSQL only: PARLOWEN_TEST_PG="host:port;user;password" names a server the benchmark may create a
// database on (figures are meant for a durable server: bench/reports/start-durable-postgres).
// Data: N tickets (default 1 000 000) over the 365 days up to 2026-03-02, 50 services in 10 departments,
// 200 counters (four to a service); about 3 % of the tickets waiting, 2 % called by no counter.
// Measured, as the median of R runs after one warm-up run, on one connection:
//   raw      the report's statement with its bound values, every value of every row read
//   program  ServiceReport::fill (the same statement, the rows made into the report grid) and the average
// for the department report over the month, for all departments and for one; then the plans (EXPLAIN
// ANALYZE) and the time a grid view takes to show a report of --grid-rows rows (default 30 000).
#include "common/testsupport.h"

#include "core/ui/gridview.h"
#include "reports/servicereport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace parlowen;
using namespace parlowen::test;

namespace {

QString arg(const QStringList& args, const QString& name, const QString& fallback) {
    const int i = args.indexOf("--" + name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

void check(const Result<int>& r, const char* what) {
    if (!r)
        qFatal("%s: %s", what, qPrintable(r.error()));
}

// Generated on the server in one statement: a year of a busy hall takes seconds instead of minutes.
void fill(Database& db, int tickets) {
    for (int d = 1; d <= 10; ++d)
        addDept(db, QStringLiteral("Department %1").arg(d));
    for (int s = 1; s <= 50; ++s)
        addService(db, (s - 1) % 10 + 1, QStringLiteral("Service %1").arg(s), QStringLiteral("S%1-").arg(s), 1, 9999);
    for (int c = 1; c <= 200; ++c)
        addCounter(db, (c - 1) % 50 + 1, QStringLiteral("Counter %1").arg(c), QStringLiteral("Counter %1").arg(c),
                   QStringLiteral("user%1").arg(c));
    const int perDay = (tickets + 364) / 365;
    check(
        db.exec(
            QStringLiteral(
                "insert into tblTicket (servAuto, tickno, tickDate, tickTime, call, no_abr, attended, ttype, appTime, "
                "attTime, finished, status) "
                "select s, n, day, t, c, 'S' || s || '-' || n, "
                "case when c = '0' then 0 when i % 50 = 7 then 0 else s + 50 * ((n - 1) % 4) end, 'N', "
                "to_char(t, 'HH24:MI'), case when c = '1' then t + make_interval(secs => (i::bigint * 7919) % 1800) "
                "end, "
                "case when c = '1' and i % 97 <> 3 then t + make_interval(secs => (i::bigint * 7919) % 1800 + 60 + "
                "(i::bigint * 104729) % 900) end, case when c = '1' then 'Finished' end "
                "from (select i, date '2026-03-02' - 364 + i / %1 as day, (i % %1) % 50 + 1 as s, "
                "(i % %1) / 50 + 1 as n, time '07:00' + make_interval(secs => (i % %1) * 12) as t, "
                "case when i % 33 = 5 then '0' else '1' end as c from generate_series(0, %2 - 1) as i) g")
                .arg(perDay)
                .arg(tickets)),
        "fill");
    check(db.exec(QStringLiteral("analyze")), "analyze");
}

// The statement with its values written in, for EXPLAIN (the values are the benchmark's own).
QString literal(const BoundQuery& q) {
    QString sql = q.sql;
    for (const QVariant& v : q.params)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
    return sql;
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

struct Figures {
    int rows = 0;
    double raw = 0;
    double program = 0;
};

Figures measure(const Database& db, const ReportFilter& filter, int runs) {
    const ServiceReport report(db, ReportKind::Department);
    const BoundQuery q = report.query(filter);
    QList<double> raw;
    QList<double> program;
    Figures f;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        // Alternate which of the two goes first, so that neither profits from the other's warm caches.
        std::optional<ServiceReport::Filled> first;
        double firstMs = 0;
        if (run % 2 == 1) {
            timer.start();
            first = report.fill(filter);
            (void)ServiceReport::averageText(*first->rows, filter.showAll);
            firstMs = timer.nsecsElapsed() / 1e6;
        }
        timer.start();
        QSqlQuery query(db.handle());
        query.setForwardOnly(true);
        query.prepare(q.sql);
        for (const QVariant& p : q.params)
            query.addBindValue(p);
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        int rows = 0;
        qsizetype touched = 0;
        while (query.next()) {
            for (int c = 0; c < 9; ++c)
                touched += query.value(c).isNull() ? 0 : 1;
            ++rows;
        }
        query.finish();
        const double rawMs = timer.nsecsElapsed() / 1e6;
        double programMs = firstMs;
        if (!first) {
            timer.restart();
            first = report.fill(filter);
            (void)ServiceReport::averageText(*first->rows, filter.showAll);
            programMs = timer.nsecsElapsed() / 1e6;
        }
        const ServiceReport::Filled& filled = *first;
        const auto average = ServiceReport::averageText(*filled.rows, filter.showAll);
        if (!filled.error.isEmpty())
            qFatal("%s", qPrintable(filled.error));
        if (filled.rows->rowCount() != rows || (rows > 0 && !average) || touched == 0)
            qFatal("The program and the raw statement disagree");
        f.rows = rows;
        if (run == 0)
            continue; // warm-up
        raw << rawMs;
        program << programMs;
    }
    f.raw = median(raw);
    f.program = median(program);
    return f;
}

void plan(const Database& db, const ReportFilter& filter) {
    const QString sql = literal(ServiceReport(db, ReportKind::Department).query(filter));
    auto rows = db.select(QStringLiteral("explain (analyze, buffers) ") + sql);
    if (!rows)
        qFatal("%s", qPrintable(rows.error()));
    for (const Row& r : *rows)
        std::printf("    %s\n", qPrintable(r.text(0)));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    qputenv("PARLOWEN_TEST_BACKEND", "postgres");
    if (!backendAvailable()) {
        std::fprintf(stderr, "Set PARLOWEN_TEST_PG to a PostgreSQL server the benchmark may create a database on\n");
        return 2;
    }
    const int tickets = arg(args, "tickets", "1000000").toInt();
    const int runs = arg(args, "runs", "7").toInt();
    const QDate from = QDate::fromString(arg(args, "from", "2026-02-01"), "yyyy-MM-dd");
    const QDate to = QDate::fromString(arg(args, "to", "2026-02-28"), "yyyy-MM-dd");
    const int gridRows = arg(args, "grid-rows", "30000").toInt();

    TestStation t;
    Database& db = t.db();
    QElapsedTimer timer;
    timer.start();
    fill(db, tickets);
    std::printf("%d tickets over 365 days, 50 services, 200 counters: filled in %.1f s\n", tickets,
                timer.elapsed() / 1000.0);
    auto settings = db.select("select name, setting from pg_settings where name in ('fsync', 'synchronous_commit', "
                              "'full_page_writes', 'shared_buffers', 'server_version') order by name");
    QStringList server;
    for (const Row& r : *settings)
        server << r.text(0) + "=" + r.text(1);
    std::printf("server: %s\n\n", qPrintable(server.join(", ")));

    // The report reads on a connection of its own, as the screen's does.
    auto own = Database::open(t.station().connection());
    if (!own)
        qFatal("%s", qPrintable(own.error()));
    const Database& reportDb = **own;
    const QList<ReportFilter> filters = {{"All", from, to, false}, {"Department 3", from, to, false}};
    if (args.contains("--profile")) {
        // Only the program's report, over and over, for a profiler.
        for (int i = 0; i < runs; ++i)
            (void)ServiceReport(reportDb, ReportKind::Department).fill(filters.first());
        return 0;
    }
    std::printf("%-28s %8s %10s %12s %7s\n", "department report", "rows", "raw ms", "program ms", "ratio");
    for (const ReportFilter& f : filters) {
        const Figures m = measure(reportDb, f, runs);
        std::printf("%-28s %8d %10.1f %12.1f %7.2f\n",
                    qPrintable(f.name + " " + Clock::dayText(from) + ".." + Clock::dayText(to).mid(5)), m.rows, m.raw,
                    m.program, m.program / m.raw);
    }
    for (const ReportFilter& f : filters) {
        std::printf("\nplan, %s:\n", qPrintable(f.name));
        plan(reportDb, f);
    }

    // Showing a big report: the view reads the rows it paints from the grid, no item per cell.
    Grid g = ServiceReport::layout();
    g.resize(gridRows + 1, g.columnCount());
    for (int r = 1; r <= gridRows; ++r) {
        g.setText(r, 0, QString::number(r));
        g.setText(r, 1, QString::number(r));
        for (int c = 2; c < 10; ++c)
            g.setText(r, c, QStringLiteral("cell %1").arg(r));
    }
    GridView view;
    view.resize(1000, 700);
    view.show();
    auto rows = std::make_shared<ReportRows>();
    for (int r = 1; r <= gridRows; ++r) {
        for (int c = 0; c < ReportRows::valuesPerRow; ++c)
            rows->append(c == 0 ? QString::number(r) : QStringLiteral("cell %1").arg(r));
    }
    QElapsedTimer shown;
    shown.start();
    view.setRows(ServiceReport::layout(), rows);
    view.repaint();
    const double rowsMs = shown.nsecsElapsed() / 1e6;
    shown.restart();
    view.setGrid(std::move(g));
    view.repaint();
    std::printf("\ngrid view, %d rows shown and painted: %.1f ms from the report's row block, %.1f ms from a grid "
                "value with a cell for each\n",
                gridRows, rowsMs, shown.nsecsElapsed() / 1e6);
    return 0;
}
