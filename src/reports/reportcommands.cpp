/*
 * Defines the report, backup and restore command-line commands and the table that registers them.
 * report checks its options and connects. Without a spreadsheet it streams rows straight from the
 * database. With one, it fills the whole grid in memory, writes the workbook and prints from that
 * grid, with the same columns and average line. backup and restore check their options before
 * connecting, hand the work to DatabaseBackup, and sort its failures into refusals and database
 * errors.
 */
#include "reports/reportcommands.h"

#include "core/station.h"
#include "reports/databasebackup.h"
#include "reports/servicereport.h"
#include "reports/sheetexport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace parlowen {

namespace {

// An absent option means today on the station's clock. A present one must parse as yyyy-MM-dd
// after trimming. Anything else, such as an empty value, gives nullopt, which the caller turns
// into a usage error.
std::optional<QDate> dayOption(CliContext& ctx, const QString& name) {
    if (!ctx.has(name))
        return ctx.station().clock().today();
    const QDate day = QDate::fromString(ctx.option(name).trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// The report written row by row as the database returns it: a year of a busy hall costs the memory of one row.
// The JSON object (its keys in order, the average first) needs the count and the sum of the durations before the
// rows; the database adds them up in a statement of their own.
int streamReport(CliContext& ctx, const ServiceReport& rpt, const ReportFilter& filter) {
    const Database& db = *ctx.station().db();
    const ReportMember& member = rpt.member();
    const BoundQuery q = rpt.query(filter);
    const Grid header = ServiceReport::layout();
    constexpr int firstShown = 1;
    constexpr int lastShown = 9;
    // The duration is the last value of each database row; the text path sums it for the average.
    constexpr int durationColumn = ReportRows::valuesPerRow - 1;
    // showAll gives an empty average that is still present, so JSON gets an empty string and text
    // an empty line. No rows gives none: JSON null and no line. Otherwise it is the mean:
    // durations 4, 5 and 6 sum to 15 over 3 rows, and 5 is formatted by numberText.
    const auto averageOf = [&](qint64 rows, double sum) -> std::optional<QString> {
        if (filter.showAll)
            return QString();
        if (rows == 0)
            return std::nullopt;
        return QStringLiteral("Average Time : ") + ServiceReport::numberText(sum / double(rows));
    };
    QTextStream& out = ctx.out();

    if (ctx.json()) {
        // The report query is wrapped as a CTE so the database counts the rows and sums the
        // durations before any row is streamed. The average must be known first because the keys
        // are written in alphabetical order. Durations are cast to integer here, while the text
        // path parses them as decimals.
        auto totals = db.first(QStringLiteral("with q (k, dept, serv, token, day, counter, fromTime, toTime, minutes) "
                                              "as (%1) select count(*), coalesce(sum(cast(minutes as integer)), 0) "
                                              "from q")
                                   .arg(q.sql),
                               q.params);
        if (!totals)
            return ctx.databaseError(totals.error());
        // A missing result row counts as no rows and a zero sum, which gives a null average.
        const qint64 count = totals->has_value() ? (**totals).number(0) : 0;
        const double sum = totals->has_value() ? (**totals).value(1).toDouble() : 0;
        const std::optional<QString> average = averageOf(count, sum);
        QJsonArray columns;
        for (int c = firstShown; c <= lastShown; ++c)
            columns.append(header.text(0, c));
        // Yields the JSON text of one value, escaped as QJsonDocument writes it. The value is
        // wrapped in a one-element array, serialised compactly and stripped of its brackets, so a
        // string Ab comes out as "Ab" with its quotes.
        const auto compact = [](const QJsonValue& v) {
            return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        };
        out << "{\"average\":" << compact(average ? QJsonValue(*average) : QJsonValue())
            << ",\"caption\":" << compact(member.caption) << ",\"columns\":" << compact(columns)
            << ",\"filter\":" << compact(filter.name)
            << ",\"from\":" << compact(filter.from.toString(QStringLiteral("yyyy-MM-dd"))) << ",\"rows\":[";
        qint64 n = 0;
        const Status read = db.forEach(q.sql, q.params, [&](const Row& r) {
            // Each row is numbered from 1 as its SN cell, followed by the database values from
            // column 1. Column 0, the ticket key, goes out as a number beside the cells, not among
            // them. The row object is stripped of its array brackets in the same way as compact.
            QJsonArray cells{QString::number(++n)};
            for (int c = 1; c < ReportRows::valuesPerRow; ++c)
                cells.append(r.text(c));
            // A comma goes only between rows, so an empty report writes its rows as [].
            if (n > 1)
                out << ',';
            out << QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("cells"), cells},
                                                        {QStringLiteral("ticket"), r.text(0).toLongLong()}}})
                       .toJson(QJsonDocument::Compact)
                       .mid(1)
                       .chopped(1);
            return true;
        });
        if (!read)
            return ctx.databaseError(read.error());
        out << "],\"to\":" << compact(filter.to.toString(QStringLiteral("yyyy-MM-dd"))) << "}\n";
        out.flush();
        return exitcode::Success;
    }

    QStringList titles;
    for (int c = firstShown; c <= lastShown; ++c)
        titles << header.text(0, c);
    out << titles.join(QLatin1Char('\t')) << '\n';
    qint64 n = 0;
    double sum = 0;
    // Text rows are counted and summed as they pass, so no separate totals query is needed. A
    // duration that does not parse as a number still counts as a row but adds nothing to the sum.
    const Status read = db.forEach(q.sql, q.params, [&](const Row& r) {
        out << ++n;
        for (int c = 1; c < ReportRows::valuesPerRow; ++c)
            out << '\t' << r.text(c);
        out << '\n';
        bool ok = false;
        const double minutes = r.text(durationColumn).toDouble(&ok);
        if (ok)
            sum += minutes;
        return true;
    });
    // Rows already written are flushed before a read error is reported, and the average line
    // follows only a complete read.
    out.flush();
    if (!read)
        return ctx.databaseError(read.error());
    if (const std::optional<QString> average = averageOf(n, sum))
        out << *average << Qt::endl;
    return exitcode::Success;
}

// Options are checked before connecting, so a usage error needs no database. Without --xlsx the
// report streams. With it, the whole grid is filled so the same rows can go both to the workbook
// and to the output.
int report(CliContext& ctx) {
    const auto kind = reportKindOf(ctx.option(QStringLiteral("kind")));
    if (!kind)
        return ctx.usage(QStringLiteral("Choose the report with --kind department|service|counter|pending"));
    const ReportMember& member = reportMember(*kind);
    const bool showAll = ctx.has(QStringLiteral("all"));
    // --all is refused, not ignored, for reports whose member does not show the Show All choice.
    if (showAll && !member.showAllShown)
        return ctx.usage(QStringLiteral("--all belongs to the department and service reports"));
    const auto from = dayOption(ctx, QStringLiteral("from"));
    const auto to = dayOption(ctx, QStringLiteral("to"));
    if (!from || !to)
        return ctx.usage(QStringLiteral("--from and --to need a day as yyyy-MM-dd"));
    if (!ctx.connect())
        return exitcode::DatabaseError;

    const ServiceReport rpt(*ctx.station().db(), *kind);
    const ReportFilter filter{ctx.option(QStringLiteral("name"), QStringLiteral("All")), *from, *to, showAll};
    if (!ctx.has(QStringLiteral("xlsx")))
        return streamReport(ctx, rpt, filter);
    // fill reports failure through its error text; an empty text means the grid and rows are
    // usable.
    const ServiceReport::Filled filled = rpt.fill(filter);
    if (!filled.error.isEmpty())
        return ctx.databaseError(filled.error);
    const Grid g = filled.grid();
    const std::optional<QString> average = ServiceReport::averageText(*filled.rows, showAll);

    if (ctx.has(QStringLiteral("xlsx"))) {
        const SheetExport::Report written =
            SheetExport::writeWorkbook(g, member.caption, ctx.option(QStringLiteral("xlsx")), true, true);
        // A workbook that was not written ends the command before any report is printed. Its
        // reason is reported, or its message when the reason is empty.
        if (written.outcome != SheetExport::Outcome::Written)
            return ctx.databaseError(written.reason.isEmpty() ? written.message : written.reason);
    }

    // The columns the screen shows: SN to Duration (the key column is hidden, the last one empty).
    constexpr int firstShown = 1;
    constexpr int lastShown = 9;
    if (ctx.json()) {
        QJsonArray columns;
        for (int c = firstShown; c <= lastShown; ++c)
            columns.append(g.text(0, c));
        QJsonArray rows;
        // Row 0 is the header, so JSON rows start at 1. The text output below starts at 0 and
        // prints the header as its first line.
        for (int r = 1; r < g.rowCount(); ++r) {
            QJsonArray cells;
            for (int c = firstShown; c <= lastShown; ++c)
                cells.append(g.text(r, c));
            rows.append(QJsonObject{{QStringLiteral("ticket"), g.key(r)}, {QStringLiteral("cells"), cells}});
        }
        QJsonObject o{{QStringLiteral("caption"), member.caption},
                      {QStringLiteral("filter"), filter.name},
                      {QStringLiteral("from"), from->toString(QStringLiteral("yyyy-MM-dd"))},
                      {QStringLiteral("to"), to->toString(QStringLiteral("yyyy-MM-dd"))},
                      {QStringLiteral("columns"), columns},
                      {QStringLiteral("rows"), rows},
                      {QStringLiteral("average"), average ? QJsonValue(*average) : QJsonValue()}};
        // QJsonObject writes its keys sorted, so this object has the same key order as the
        // streamed JSON.
        ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << Qt::endl;
        return exitcode::Success;
    }
    QTextStream& out = ctx.out();
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = firstShown; c <= lastShown; ++c)
            cells << g.text(r, c);
        out << cells.join(QLatin1Char('\t')) << Qt::endl;
    }
    if (average)
        out << *average << Qt::endl;
    return exitcode::Success;
}

// The folder is made absolute against the working directory before DatabaseBackup sees it. The
// written path is printed with the platform's separators.
int backup(CliContext& ctx) {
    const QString folder = ctx.option(QStringLiteral("to"));
    if (folder.trimmed().isEmpty())
        return ctx.usage(QStringLiteral("Name the folder with --to DIR"));
    if (!ctx.connect())
        return exitcode::DatabaseError;
    const DatabaseBackup backup(ctx.station().connection(), ctx.station().limits());
    auto written = backup.backup(QDir(folder).absolutePath());
    if (!written) {
        // Only an error whose text is exactly this string, trailing space included, counts as a
        // refusal; every other failure is reported as a database error.
        if (written.error() == QLatin1String("Select a different folder "))
            return ctx.refuse(written.error());
        return ctx.databaseError(written.error());
    }
    ctx.out() << "Backup Completed Successfully: " << QDir::toNativeSeparators(*written) << Qt::endl;
    return exitcode::Success;
}

int restore(CliContext& ctx) {
    const QString file = ctx.option(QStringLiteral("from"));
    if (file.trimmed().isEmpty())
        return ctx.usage(QStringLiteral("Name the backup file with --from FILE"));
    // Confirmation is demanded before connecting, so a restore without --yes touches nothing.
    if (!ctx.has(QStringLiteral("yes")))
        return ctx.usage(QStringLiteral("Restoring replaces every row of the database; add --yes to go ahead"));
    if (!ctx.connect())
        return exitcode::DatabaseError;
    const DatabaseBackup backup(ctx.station().connection(), ctx.station().limits());
    const QString path = QDir(file).absolutePath();
    // The path is compared with the live database file, as typed or as the same file on disk,
    // before any check reads it.
    if (backup.isDatabaseFile(path))
        return ctx.refuse(QStringLiteral("Source file should not be same"));
    // check runs before restore, so an unsuitable file is refused with nothing changed. A failure
    // inside restore itself is a database error instead.
    if (Status checked = backup.check(path); !checked)
        return ctx.refuse(checked.error());
    if (Status restored = backup.restore(path); !restored)
        return ctx.databaseError(restored.error());
    ctx.out() << "Restore Complete!" << Qt::endl;
    return exitcode::Success;
}

} // namespace

// Each entry lists the command name, a short summary, longer help, its options (name, value
// placeholder, description) and its handler. report's extra predicate is true only when --xlsx is
// among the given options.
QList<CliCommand> reportCommands() {
    return {
        {QStringLiteral("report"),
         QStringLiteral("a service report: its rows, columns and average as the report screen shows them"),
         QStringLiteral("Rows in ticket key order; tab-separated columns SN, Dept., Service, Token, Date, Counter,\n"
                        "From, To, Duration, then the average line (none when there are no rows). --json: caption,\n"
                        "filter, from, to, columns, rows (ticket key and cells) and average.\n"
                        "--xlsx FILE also writes the report as a spreadsheet, as \"Send to Excel\" does."),
         {{QStringLiteral("kind"), QStringLiteral("department|service|counter|pending"), QStringLiteral("the report")},
          {QStringLiteral("name"), QStringLiteral("NAME"),
           QStringLiteral("department, service or counter name; All (the default) for every one")},
          {QStringLiteral("from"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("first day (default today)")},
          {QStringLiteral("to"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("last day (default today)")},
          {QStringLiteral("all"), QString(),
           QStringLiteral("\"Show All\": tickets not yet called too (department and service reports)")},
          {QStringLiteral("xlsx"), QStringLiteral("FILE"), QStringLiteral("also write the report to this .xlsx file")}},
         &report,
         // The spreadsheet's column widths are measured in the real fonts.
         [](const QHash<QString, QString>& options) { return options.contains(QStringLiteral("xlsx")); }},
        {QStringLiteral("backup"),
         QStringLiteral("write a consistent backup copy data.mdb of the database into a folder"),
         QStringLiteral("Embedded database: SQLite's online backup, safe while stations work. PostgreSQL: pg_dump\n"
                        "in custom format of the server in path.txt. An existing data.mdb is replaced only once\n"
                        "the new copy is complete and reads back whole; a damaged database is refused (exit 4) and\n"
                        "the previous backup kept."),
         {{QStringLiteral("to"), QStringLiteral("DIR"), QStringLiteral("the folder for data.mdb")}},
         &backup},
        {QStringLiteral("restore"),
         QStringLiteral("replace the database's content with a backup copy"),
         QStringLiteral("The file must be a Parlowen backup of this kind of database and of a schema version this\n"
                        "program knows, and read back whole; anything else is refused (exit 3) and nothing changes."),
         {{QStringLiteral("from"), QStringLiteral("FILE"), QStringLiteral("the backup file (data.mdb)")},
          {QStringLiteral("yes"), QString(), QStringLiteral("confirm that every row is to be replaced")}},
         &restore},
    };
}

} // namespace parlowen
