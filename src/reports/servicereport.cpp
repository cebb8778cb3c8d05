/*
 * Describes the four report screens as rows of one table and turns a screen's choice into one
 * bound query, run into a compact row block. ServiceReport looks up its kind's row; query() builds
 * the statement, and fill() runs it and packs every value into ReportRows. ReportRows serves texts
 * to a grid view on demand, or as one Grid through toGrid(). averageText() derives the label from
 * the duration column of either form.
 */
#include "reports/servicereport.h"

#include "core/database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace parlowen {

namespace {

const QList<ReportMember>& members() {
    // One entry per kind, with the fields in ReportMember's declaration order; the Pending entry
    // filters on the service name and lists only uncalled tickets.
    static const QList<ReportMember> all = {
        {ReportKind::Department, QStringLiteral("frmReport"), QStringLiteral("Report-Department Based"),
         QStringLiteral("Select Department"), QStringLiteral("tblDept"), QStringLiteral("deptName"),
         QStringLiteral("tblDept.deptName"), false, true, false, QStringLiteral("department")},
        {ReportKind::Service, QStringLiteral("frmRptServ"), QStringLiteral("Report Service Based"),
         QStringLiteral("Select Service"), QStringLiteral("tblService"), QStringLiteral("servName"),
         QStringLiteral("tblService.servName"), false, true, false, QStringLiteral("service")},
        {ReportKind::Counter, QStringLiteral("frmRptCounter"), QStringLiteral("Report-Counter Based"),
         QStringLiteral("Select Counter"), QStringLiteral("tblCounter"), QStringLiteral("contName"),
         QStringLiteral("tblCounter.contName"), true, false, false, QStringLiteral("counter")},
        {ReportKind::Pending, QStringLiteral("frmPending"), QStringLiteral("Pending Reports"),
         QStringLiteral("Select Service"), QStringLiteral("tblService"), QStringLiteral("servName"),
         QStringLiteral("tblService.servName"), false, false, true, QStringLiteral("pending")},
    };
    return all;
}

const QString allNames = QStringLiteral("All");

} // namespace

const ReportMember& reportMember(ReportKind kind) {
    for (const ReportMember& m : members()) {
        if (m.kind == kind)
            return m;
    }
    // A kind without an entry falls back to the first one, Department, so callers always get a
    // reference.
    return members().constFirst();
}

std::optional<ReportKind> reportKindOf(const QString& commandName) {
    for (const ReportMember& m : members()) {
        // Case-insensitive after trimming: " Counter " finds the Counter kind; no match gives no
        // value.
        if (m.commandName.compare(commandName.trimmed(), Qt::CaseInsensitive) == 0)
            return m.kind;
    }
    return std::nullopt;
}

ServiceReport::ServiceReport(const Database& db, ReportKind kind)
    : m_db(db)
    , m_member(reportMember(kind)) {}

Result<QStringList> ServiceReport::filterNames() const {
    auto names =
        m_db.texts(QStringLiteral("select %1 from %2 where active = '1'").arg(m_member.nameColumn, m_member.nameTable));
    if (!names)
        return names;
    QStringList list = *names;
    // "All" is sorted in with the names, not put first: "beta", "Alpha" and "All" come out as All,
    // Alpha, beta. The stable sort keeps names that differ only in case in the database's order.
    list << allNames;
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
}

BoundQuery ServiceReport::query(const ReportFilter& filter) const {
    const SqlDialect& dialect = m_db.dialect();
    // Every value comes as the text the grid shows (days 'yyyy-MM-dd', times 'HH:mm:ss', numbers in plain
    // decimal), made by the server: the rows go to the grid without a conversion per cell.
    QString sql =
        QStringLiteral("select cast(tblTicket.tickAuto as text), tblDept.deptName, tblService.servName, "
                       "tblTicket.no_abr, ") +
        dialect.dayText(QStringLiteral("tblTicket.tickDate")) +
        QStringLiteral(", tblCounter.username, cast(tblTicket.attTime as text), cast(tblTicket.finished as text), "
                       "cast(") +
        dialect.minuteDiff(QStringLiteral("tblTicket.attTime"), QStringLiteral("tblTicket.finished")) +
        QStringLiteral(" as text)") +
        QStringLiteral(" from tblTicket"
                       " inner join tblService on tblTicket.servAuto = tblService.servAuto"
                       " inner join tblDept on tblService.deptAuto = tblDept.deptAuto ") +
        (m_member.innerCounterJoin ? QStringLiteral("inner") : QStringLiteral("left")) +
        QStringLiteral(" join tblCounter on tblTicket.attended = tblCounter.cntAuto where ");
    QVariantList params;
    // Compared exactly: only "All" drops the name condition, so "all" would be searched for as a
    // name. The name is bound before the two days, matching the order of the placeholders.
    if (filter.name != allNames) {
        sql += dialect.nameEquals(m_member.filterColumn) + QStringLiteral(" and ");
        params << filter.name;
    }
    sql += QStringLiteral("tblTicket.tickDate between ? and ?");
    params << filter.from.toString(QStringLiteral("yyyy-MM-dd")) << filter.to.toString(QStringLiteral("yyyy-MM-dd"));
    // Pending takes uncalled tickets whatever Show All says. The other kinds take called tickets
    // unless Show All is on, in which case no call condition is added.
    if (m_member.calledOnly)
        sql += QStringLiteral(" and tblTicket.call = '0'");
    else if (!filter.showAll)
        sql += QStringLiteral(" and tblTicket.call = '1'");
    sql += QStringLiteral(" order by tblTicket.tickAuto");
    return {sql, params};
}

Grid ServiceReport::layout() {
    Grid g = Grid::list({QStringLiteral("SN"), QStringLiteral("Dept."), QStringLiteral("Service"),
                         QStringLiteral("Token"), QStringLiteral("Date"), QStringLiteral("Counter"),
                         QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Duration"), QString()},
                        {1200, 1900, 1900, 1200, 1200, 1900, 1200, 1200, 1200, 5000});
    // The hidden key column is the grid's fixed column.
    g.setFixedColumns(1);
    return g;
}

ServiceReport::Filled ServiceReport::fill(const ReportFilter& filter) const {
    // The rows start empty, so each refusal below returns an empty block with the reason rather
    // than null.
    Filled filled{std::make_shared<ReportRows>(), {}};
    const BoundQuery q = query(filter);
    QSqlDatabase handle = m_db.handle();
    if (!handle.isOpen()) {
        filled.error = QStringLiteral("The database connection is not open");
        return filled;
    }
    // The rows go straight from the result into one block of texts: a month of a busy hall is tens of
    // thousands of rows.
    QSqlQuery query(handle);
    // Forward-only lets the driver hand the rows over without keeping the ones already read.
    query.setForwardOnly(true);
    bool ok = query.prepare(q.sql);
    if (ok) {
        for (const QVariant& p : q.params)
            query.addBindValue(p);
        ok = query.exec();
    }
    if (!ok) {
        filled.error = query.lastError().text();
        return filled;
    }
    ReportRows& rows = *filled.rows;
    while (query.next()) {
        // Each result row gives exactly valuesPerRow values, key first, so row n's values sit at
        // indexes 9n to 9n+8 of the block.
        for (int c = 0; c < ReportRows::valuesPerRow; ++c)
            rows.append(query.value(c).toString());
    }
    return filled;
}

// Every value records the block size after it as its end: appending "ab", "" and "cde" gives ends
// 2, 2 and 5.
void ReportRows::append(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // A block beyond 4 GB cannot be addressed; such a report is far past any screen's memory anyway.
    if (m_text.size() + std::size_t(utf8.size()) <= std::numeric_limits<quint32>::max())
        m_text.insert(m_text.end(), utf8.cbegin(), utf8.cend());
    m_ends.push_back(quint32(m_text.size()));
}

QString ReportRows::value(qsizetype index) const {
    // A value starts where the previous one ended. With ends 2, 2 and 5, index 1 is the empty
    // range from 2 to 2, and index 2 is bytes 2 to 5.
    const quint32 begin = index == 0 ? 0 : m_ends.at(std::size_t(index - 1));
    const quint32 end = m_ends.at(std::size_t(index));
    QByteArray utf8(qsizetype(end - begin), Qt::Uninitialized);
    std::copy(m_text.begin() + begin, m_text.begin() + end, utf8.begin());
    return QString::fromUtf8(utf8);
}

QString ReportRows::text(int row, int column) const {
    // Out-of-range rows give an empty text. Column 1 is made from the row number rather than
    // stored. A column c from 2 to 9 reads value c-1 of the row, so row 3, column 9 is value 35,
    // the duration.
    if (row < 0 || row >= rowCount())
        return {};
    if (column == 0)
        return value(qsizetype(row) * valuesPerRow);
    if (column == 1)
        return QString::number(row + 1);
    if (column >= 2 && column <= valuesPerRow)
        return value(qsizetype(row) * valuesPerRow + column - 1);
    return {};
}

Grid ReportRows::toGrid() const {
    // The data rows go below whatever header rows the layout has, filling columns 0 to 9.
    Grid g = ServiceReport::layout();
    const int first = g.rowCount();
    g.resize(first + rowCount(), g.columnCount());
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c <= valuesPerRow; ++c)
            g.setText(first + r, c, text(r, c));
    }
    return g;
}

QString ServiceReport::numberText(double value) {
    // 4.5 gives "4.5", and one third gives "0.333333333333333".
    return QString::number(value, 'g', 15);
}

std::optional<QString> ServiceReport::averageText(const ReportRows& rows, bool showAll) {
    // A duration that does not parse adds nothing but still counts in the divisor: 6 and an empty
    // duration over 2 rows give 3.
    if (showAll)
        return QString();
    if (rows.rowCount() == 0)
        return std::nullopt;
    double sum = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool ok = false;
        const double minutes = rows.text(r, 9).toDouble(&ok);
        if (ok)
            sum += minutes;
    }
    return QStringLiteral("Average Time : ") + numberText(sum / rows.rowCount());
}

std::optional<QString> ServiceReport::averageText(const Grid& grid, bool showAll) {
    if (showAll)
        return QString();
    // Only rows below the fixed header count; a grid holding nothing but its header gives no
    // value.
    const int rows = grid.rowCount() - grid.fixedRows();
    if (rows <= 0)
        return std::nullopt;
    double sum = 0;
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) {
        bool ok = false;
        const double minutes = grid.text(r, 9).toDouble(&ok);
        if (ok)
            sum += minutes;
    }
    return QStringLiteral("Average Time : ") + numberText(sum / rows);
}

} // namespace parlowen
