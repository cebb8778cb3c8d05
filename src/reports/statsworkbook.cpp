/*
 * Writes a StatsReport to an .xlsx file through libxlsxwriter. StatsWorkbook::write checks that
 * the report holds 24 hourly entries, opens the workbook, lets a Writer fill the two sheets and
 * then closes the workbook; libxlsxwriter produces the file on workbook_close, so a close error
 * fails the write as much as a fill error. Writer creates every cell format once in its
 * constructor, then writes the sheet Figures (title, limits, header, one row per group and a
 * column chart of the counters' service times) and the sheet Hourly (the active hours and two
 * charts). Charts refer to cells by sheet name, so these names serve both for adding the sheets
 * and for the chart ranges.
 */
#include "reports/statsworkbook.h"

#include "core/logging.h"
#include "reports/statspalette.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace parlowen {

namespace {

const char* figuresSheet = "Figures";
const char* hourlySheet = "Hourly";

// libxlsxwriter takes UTF-8 C strings; the returned array lives until the end of the full
// expression, long enough for the call that reads constData().
QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

class Writer final {
public:
    // Formats belong to the workbook and are freed with it; they are made once here and shared by
    // every cell. m_hour's format shows the stored number 9 as 09:00.
    Writer(lxw_workbook* book, const StatsReport& report)
        : m_book(book)
        , m_report(report) {
        m_bold = workbook_add_format(book);
        format_set_bold(m_bold);
        m_header = workbook_add_format(book);
        format_set_bold(m_header);
        format_set_text_wrap(m_header);
        format_set_align(m_header, LXW_ALIGN_VERTICAL_TOP);
        m_count = workbook_add_format(book);
        format_set_num_format(m_count, "0");
        m_minutes = workbook_add_format(book);
        format_set_num_format(m_minutes, "0.0");
        m_share = workbook_add_format(book);
        format_set_num_format(m_share, "0.0%");
        m_hour = workbook_add_format(book);
        format_set_num_format(m_hour, "00\":00\"");
    }

    // Both sheets are added before anything is written, which fixes their order as Figures,
    // Hourly; a null sheet is reported as a memory failure.
    lxw_error fill() {
        lxw_worksheet* figures = workbook_add_worksheet(m_book, figuresSheet);
        lxw_worksheet* hourly = workbook_add_worksheet(m_book, hourlySheet);
        if (!figures || !hourly)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        if (lxw_error e = writeFigures(figures); e != LXW_NO_ERROR)
            return e;
        return writeHourly(hourly);
    }

private:
    // A missing value still gets a blank cell with the format, so the column keeps its number
    // format; scale serves the share: withinTarget 87.5 times 0.01 is 0.875, which the "0.0%"
    // format shows as 87.5%.
    void optionalNumber(lxw_worksheet* sheet, int row, int column, const std::optional<double>& value,
                        lxw_format* format, double scale = 1.0) {
        if (value)
            worksheet_write_number(sheet, row, column, *value * scale, format);
        else
            worksheet_write_blank(sheet, row, column, format);
    }

    // Columns: 0 group (bold only for the total), 1 name, 2 to 6 the counts, 7 to 11 the times, 12
    // the share; the counter chart depends on serviceAvg landing in 10 and serviceMedian in 11.
    void figuresRow(lxw_worksheet* sheet, int row, const QString& group, const StatsFigures& f) {
        worksheet_write_string(sheet, row, 0, utf8(group).constData(),
                               group == QLatin1String("Total") ? m_bold : nullptr);
        worksheet_write_string(sheet, row, 1, utf8(f.name).constData(), nullptr);
        int c = 2;
        for (qint64 n : {f.issued, f.called, f.cancelled, f.transferred, f.waiting})
            worksheet_write_number(sheet, row, c++, double(n), m_count);
        for (const auto& minutes : {f.waitAvg, f.waitMedian, f.waitP90, f.serviceAvg, f.serviceMedian})
            optionalNumber(sheet, row, c++, minutes, m_minutes);
        optionalNumber(sheet, row, c, f.withinTarget, m_share, 0.01);
    }

    lxw_error writeFigures(lxw_worksheet* sheet) {
        const StatsFilter& filter = m_report.filter;
        QString title = QStringLiteral("Statistics %1 to %2")
                            .arg(filter.from.toString(QStringLiteral("yyyy-MM-dd")),
                                 filter.to.toString(QStringLiteral("yyyy-MM-dd")));
        // Each non-blank narrowing is appended to the title, e.g. ", service NAME", so the sheet
        // states what it covers.
        for (const auto& [label, name] : {std::pair{QStringLiteral("department"), filter.department},
                                          std::pair{QStringLiteral("service"), filter.service},
                                          std::pair{QStringLiteral("counter"), filter.counter}}) {
            if (!name.trimmed().isEmpty())
                title += QStringLiteral(", %1 %2").arg(label, name);
        }
        worksheet_write_string(sheet, 0, 0, utf8(title).constData(), m_bold);
        worksheet_write_string(
            sheet, 1, 0,
            utf8(QStringLiteral("Minutes; a ticket's service time is cut at %1 min; target wait %2 min")
                     .arg(m_report.limits.serviceBoundMinutes)
                     .arg(m_report.limits.targetWaitMinutes))
                .constData(),
            nullptr);
        const char* headers[] = {"Group",
                                 "Name",
                                 "Issued",
                                 "Called",
                                 "Cancelled",
                                 "Transferred",
                                 "Waiting",
                                 "Wait avg (min)",
                                 "Wait median (min)",
                                 "Wait 90% (min)",
                                 "Service avg (min)",
                                 "Service median (min)",
                                 "Called within target"};
        // Row 2 stays empty between the limits note and the header; the 13 headers match the 13
        // columns figuresRow writes.
        constexpr int headerRow = 3;
        for (int c = 0; c < 13; ++c)
            worksheet_write_string(sheet, headerRow, c, headers[c], m_header);
        int row = headerRow + 1;
        figuresRow(sheet, row++, QStringLiteral("Total"), m_report.total);
        for (const StatsFigures& f : m_report.services)
            figuresRow(sheet, row++, QStringLiteral("Service"), f);
        // The counter rows are remembered for the chart's ranges; with no counters lastCounter
        // would lie before firstCounter, which is why the chart is skipped below.
        const int firstCounter = row;
        for (const StatsFigures& f : m_report.counters)
            figuresRow(sheet, row++, QStringLiteral("Counter"), f);
        const int lastCounter = row - 1;
        worksheet_set_column(sheet, 0, 0, 10, nullptr);
        worksheet_set_column(sheet, 1, 1, 24, nullptr);
        worksheet_set_column(sheet, 2, 12, 12, nullptr);
        worksheet_set_row(sheet, headerRow, 32, nullptr);
        // Keeps the header and the group and name columns in view while scrolling.
        worksheet_freeze_panes(sheet, headerRow + 1, 2);

        if (m_report.counters.isEmpty())
            return LXW_NO_ERROR;
        // The counters side by side: average and median service time of each.
        lxw_chart* chart = workbook_add_chart(m_book, LXW_CHART_COLUMN);
        chart_title_set_name(chart, "Service time per counter (min)");
        const struct {
            int column;
            const char* name;
            QRgb colour;
        } series[] = {{10, "Service avg", statspalette::blue}, {11, "Service median", statspalette::orange}};
        for (const auto& s : series) {
            lxw_chart_series* added = chart_add_series(chart, nullptr, nullptr);
            chart_series_set_categories(added, figuresSheet, firstCounter, 1, lastCounter, 1);
            chart_series_set_values(added, figuresSheet, firstCounter, s.column, lastCounter, s.column);
            chart_series_set_name(added, s.name);
            lxw_chart_fill fill{};
            fill.color = s.colour;
            chart_series_set_fill(added, &fill);
        }
        chart_axis_set_name(chart->y_axis, "Minutes");
        chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
        lxw_chart_options options{};
        options.x_scale = 1.6;
        options.y_scale = 1.4;
        // The chart sits two rows below the last group row, from the name column on.
        return worksheet_insert_chart_opt(sheet, row + 2, 1, chart, &options);
    }

    // The header is row 0 and hour h of the active span goes to the next row, e.g. active hours 8
    // to 17 fill rows 1 to 10 and lastRow is 10; hours.at(h) relies on the list being indexed by
    // hour, which write checks by its size.
    lxw_error writeHourly(lxw_worksheet* sheet) {
        const char* headers[] = {"Hour", "Arrivals", "Calls", "Average wait (min)"};
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(sheet, 0, c, headers[c], m_header);
        const auto [first, last] = StatsWorkbook::activeHours(m_report);
        int row = 1;
        for (int h = first; h <= last; ++h, ++row) {
            const StatsHour& hour = m_report.hours.at(h);
            worksheet_write_number(sheet, row, 0, h, m_hour);
            worksheet_write_number(sheet, row, 1, double(hour.arrivals), m_count);
            worksheet_write_number(sheet, row, 2, double(hour.calls), m_count);
            optionalNumber(sheet, row, 3, hour.waitAvg, m_minutes);
        }
        const int lastRow = row - 1;
        worksheet_set_column(sheet, 0, 3, 14, nullptr);

        // Both charts take rows 1 to lastRow, with the hour column as categories shown as hh:00.
        lxw_chart* load = workbook_add_chart(m_book, LXW_CHART_COLUMN);
        chart_title_set_name(load, "Arrivals and calls per hour");
        const struct {
            int column;
            const char* name;
            QRgb colour;
        } bars[] = {{1, "Arrivals", statspalette::skyBlue}, {2, "Calls", statspalette::vermillion}};
        for (const auto& b : bars) {
            lxw_chart_series* s = chart_add_series(load, nullptr, nullptr);
            chart_series_set_categories(s, hourlySheet, 1, 0, lastRow, 0);
            chart_series_set_values(s, hourlySheet, 1, b.column, lastRow, b.column);
            chart_series_set_name(s, b.name);
            lxw_chart_fill fill{};
            fill.color = b.colour;
            chart_series_set_fill(s, &fill);
        }
        chart_axis_set_name(load->x_axis, "Hour of the day");
        chart_axis_set_name(load->y_axis, "Tickets");
        chart_legend_set_position(load, LXW_CHART_LEGEND_BOTTOM);

        // Hours without an average wait are blank cells.
        lxw_chart* wait = workbook_add_chart(m_book, LXW_CHART_LINE);
        chart_title_set_name(wait, "Waiting time per hour of arrival (min)");
        lxw_chart_series* s = chart_add_series(wait, nullptr, nullptr);
        chart_series_set_categories(s, hourlySheet, 1, 0, lastRow, 0);
        chart_series_set_values(s, hourlySheet, 1, 3, lastRow, 3);
        chart_series_set_name(s, "Average wait");
        lxw_chart_line line{};
        line.color = statspalette::bluishGreen;
        line.width = 2.25;
        chart_series_set_line(s, &line);
        chart_axis_set_name(wait->x_axis, "Hour of the day");
        chart_axis_set_name(wait->y_axis, "Minutes");
        chart_legend_set_position(wait, LXW_CHART_LEGEND_BOTTOM);

        lxw_chart_options options{};
        options.x_scale = 1.5;
        options.y_scale = 1.3;
        // Both charts sit from column 5 on, right of the four table columns, the waiting chart 21
        // rows below the load chart; the first insert error stops the rest.
        if (lxw_error e = worksheet_insert_chart_opt(sheet, 1, 5, load, &options); e != LXW_NO_ERROR)
            return e;
        return worksheet_insert_chart_opt(sheet, 22, 5, wait, &options);
    }

    lxw_workbook* m_book;
    const StatsReport& m_report;
    lxw_format* m_bold;
    lxw_format* m_header;
    lxw_format* m_count;
    lxw_format* m_minutes;
    lxw_format* m_share;
    lxw_format* m_hour;
};

} // namespace

// Scans the hours in list order and keeps the hour numbers of the first and last with an arrival
// or a call; hours between them stay in even when empty, e.g. activity only at 8 and 17 gives (8,
// 17). With no activity at all the whole day (0, 23) is returned, so the sheet and charts still
// get a range.
QPair<int, int> StatsWorkbook::activeHours(const StatsReport& report) {
    int first = -1;
    int last = -1;
    for (const StatsHour& h : report.hours) {
        if (h.arrivals > 0 || h.calls > 0) {
            if (first < 0)
                first = h.hour;
            last = h.hour;
        }
    }
    if (first < 0)
        return {0, 23};
    return {first, last};
}

Status StatsWorkbook::write(const StatsReport& report, const QString& file) {
    // writeHourly indexes the hours by hour number, so anything but 24 entries is refused before a
    // file is made.
    if (report.hours.size() != 24)
        return Status::failure(QStringLiteral("The statistics hold no hourly figures"));
    // encodeName gives the path in the file system's local encoding, as workbook_new expects.
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book)
        return Status::failure(
            QStringLiteral("The spreadsheet %1 could not be made").arg(QDir::toNativeSeparators(file)));
    // workbook_close runs even after a failed fill, so the workbook is always freed; the fill's
    // error is preferred, as the close error usually follows from it.
    const lxw_error filled = Writer(book, report).fill();
    const lxw_error closed = workbook_close(book);
    const lxw_error failed = filled != LXW_NO_ERROR ? filled : closed;
    if (failed != LXW_NO_ERROR) {
        // The library's own message goes to the log, while the user gets the absolute path and
        // what to check.
        qCWarning(lcReports) << "Statistics workbook" << file << "not written:" << lxw_strerror(failed);
        return Status::failure(QStringLiteral("The spreadsheet could not be written to %1; check that the folder "
                                              "can be written and try again")
                                   .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
    }
    return {};
}

} // namespace parlowen
