#pragma once

#include "core/grid.h"
#include "core/result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <deque>
#include <memory>
#include <optional>

namespace parlowen {

class Database;

// The four report screens are one family: the same query with another filter, the same grid and average.
enum class ReportKind { Department, Service, Counter, Pending };

// What each member of the family changes.
struct ReportMember {
    ReportKind kind;
    QString screenName;  // frmReport, frmRptServ, frmRptCounter, frmPending
    QString caption;     // window caption, also the sheet name of the export
    QString filterLabel; // "Select Department", ...
    QString nameTable;   // where the filter names come from
    QString nameColumn;
    QString filterColumn;  // the column the filter name is compared with
    bool innerCounterJoin; // the counter report lists only tickets a counter attended
    bool showAllShown;     // "Show All" exists on the screen
    bool calledOnly;       // pending: tickets not yet called, whatever "Show All" says
    QString commandName;   // parlowenctl report --kind ...
};

const ReportMember& reportMember(ReportKind kind);
std::optional<ReportKind> reportKindOf(const QString& commandName);

// The choice on a report screen: filter text ("All" for every name), the two days, "Show All".
struct ReportFilter {
    QString name;
    QDate from;
    QDate to;
    bool showAll = false;
};

// A statement with its bound values.
struct BoundQuery {
    QString sql;
    QVariantList params;
};

// The rows of a report as the grid shows them below its header: column 0 the ticket key, 1 the running number,
// 2 to 9 department, service, token, date, counter, from, to and duration, 10 empty. The texts are kept as UTF-8
// in one growing block with the end of each value beside it (no text object per value, no copy of the whole
// block when it grows), so a year of a busy hall fits in a fraction of the memory and a view makes texts only
// for the rows it paints.
class ReportRows final : public GridRowSource {
public:
    static constexpr int valuesPerRow = 9; // key and the eight values of the query

    int rowCount() const override { return static_cast<int>(m_ends.size() / valuesPerRow); }
    QString text(int row, int column) const override;
    qint64 key(int row) const { return text(row, 0).toLongLong(); }

    void reserve(int) {}
    void append(const QString& value);
    // Bytes held for the texts and their ends.
    qsizetype bytes() const { return qsizetype(m_text.size() + m_ends.size() * sizeof(quint32)); }

    // The report as one grid value: the header row and every row (the spreadsheet export reads it).
    Grid toGrid() const;

private:
    QString value(qsizetype index) const;

    std::deque<char> m_text;
    std::deque<quint32> m_ends;
};

// One report of the family over a database. Rows come in ticket key order, so the same report reads the
// same on every engine. Every value is bound: names with apostrophes work like any other.
class ServiceReport final {
public:
    ServiceReport(const Database& db, ReportKind kind);

    const ReportMember& member() const { return m_member; }

    // The active names of the filter list and "All", in alphabetical order.
    Result<QStringList> filterNames() const;
    BoundQuery query(const ReportFilter& filter) const;

    // The empty grid: the hidden key column, "SN", "Dept.", "Service", "Token", "Date", "Counter", "From",
    // "To", "Duration" and an empty column, with one fixed header row.
    static Grid layout();
    // The report's rows, one per ticket. A refused query gives no rows and the database's reason.
    struct Filled {
        std::shared_ptr<ReportRows> rows;
        QString error; // empty when the query ran
        Grid grid() const { return rows->toGrid(); }
    };
    Filled fill(const ReportFilter& filter) const;

    // The text of the average label after a fill: empty with "Show All", else "Average Time : " and the mean of
    // the durations (an empty duration counts 0); no value when there are no rows (the label keeps its text).
    static std::optional<QString> averageText(const ReportRows& rows, bool showAll);
    static std::optional<QString> averageText(const Grid& grid, bool showAll);
    // The number as the platform writes a double by default: up to 15 significant digits, no fixed decimals.
    static QString numberText(double value);

private:
    const Database& m_db;
    const ReportMember& m_member;
};

} // namespace parlowen
