/*
 * Fills the counter-choice grid from the database and keeps each row's choice as the background
 * colour of column 1, so the grid itself is the only record of which counters are chosen.
 * applyStored turns the saved comma list into marks by looking up each key's row, and storedText
 * reads the marks back in grid order, taking the keys from column 0.
 */
#include "design/counterselection.h"

#include "core/database.h"

#include <QStringList>

namespace parlowen {

Grid CounterSelection::layout() {
    return Grid::list({QStringLiteral("SN"), QStringLiteral("Department"), QStringLiteral("Service Name"),
                       QStringLiteral("Counter Name"), QStringLiteral("Active"), QString()},
                      {600, 2000, 2000, 2000, 1000, 2000});
}

Status CounterSelection::addRows(Grid& grid) const {
    auto rows = m_db.select(QStringLiteral(
        "SELECT tblCounter.cntAuto, tblService.ServName, tblDept.deptName, tblCounter.contName, tblCounter.active "
        "FROM (tblCounter INNER JOIN tblService ON tblCounter.servAuto = tblService.servAuto) "
        "INNER JOIN tblDept ON tblService.deptAuto = tblDept.deptAuto order by contName asc"));
    if (!rows)
        return Status::failure(rows.error());
    for (const Row& r : *rows) {
        // The department is placed before the service, although the query selects the service
        // first, so the values follow the layout's column order.
        const int row = grid.addListRow(r.number(0), {r.text(2), r.text(1), r.text(3), r.text(4), QString()});
        setMark(grid, row, false);
    }
    return {};
}

bool CounterSelection::isMarked(const Grid& grid, int row) {
    // Header rows and rows past the end count as unmarked rather than being read outside the grid.
    if (row < grid.fixedRows() || row >= grid.rowCount())
        return false;
    // A mark is a colour match, so a row whose column 1 has any other colour reads as unmarked.
    return grid.cell(row, 1).background == selectedColour();
}

void CounterSelection::setMark(Grid& grid, int row, bool selected) {
    if (row < grid.fixedRows() || row >= grid.rowCount())
        return;
    grid.cell(row, 1).background = selected ? selectedColour() : clearColour();
}

void CounterSelection::flip(Grid& grid, int row) {
    setMark(grid, row, !isMarked(grid, row));
}

void CounterSelection::markAll(Grid& grid, bool selected) {
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
        setMark(grid, r, selected);
}

void CounterSelection::applyStored(Grid& grid, const QString& stored) {
    // Empty pieces, such as those from ",," or a trailing comma, are skipped.
    const QStringList keys = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& key : keys) {
        // Spaces around a key, as in "3, 7", are dropped before the lookup; a key with no row in
        // the grid is ignored.
        const int row = grid.findKey(key.trimmed());
        if (row >= 0)
            setMark(grid, row, true);
    }
}

QString CounterSelection::storedText(const Grid& grid) {
    QStringList keys;
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) {
        if (isMarked(grid, r))
            keys << grid.text(r, 0);
    }
    return keys.join(QLatin1Char(','));
}

} // namespace parlowen
