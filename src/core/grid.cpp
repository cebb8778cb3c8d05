/*
 * Keeps a table as rows of cells plus separate width, height and merge lists that grow on demand.
 * Writing through the non-const cell, setColumnWidth or setRowHeight enlarges the grid, while
 * out-of-range reads return defaults. List grids reserve column 0 for a row key and column 1 for a
 * running number, both filled by addListRow below the fixed rows.
 */
#include "core/grid.h"

namespace parlowen {

Grid::Grid(int rows, int columns) {
    resize(rows, columns);
}

// For example, headers {Name, Date} with widths {2000} give widths 1, 2000 and 1500, because
// missing widths default to 1500.
Grid Grid::list(const QStringList& headers, const QList<int>& widths) {
    Grid g(1, static_cast<int>(headers.size()) + 1);
    g.setFixedRows(1);
    g.setColumnWidth(0, 1);
    for (int c = 0; c < headers.size(); ++c) {
        g.setText(0, c + 1, headers.at(c));
        g.setColumnWidth(c + 1, widths.value(c, 1500));
    }
    return g;
}

void Grid::resize(int rows, int columns) {
    // Only new rows need their cells unless the column count changes; rows are added one at a time
    // while a list fills, so touching every row each time would make filling quadratic.
    const int unchanged = columns == m_columns ? std::min(rowCount(), rows) : 0;
    m_columns = columns;
    m_cells.resize(rows);
    for (int r = unchanged; r < rows; ++r)
        m_cells[r].resize(columns);
    // New columns get 1500 twips and new rows get height -1, which means the default height.
    m_widths.resize(columns, 1500);
    m_heights.resize(rows, -1);
}

int Grid::addRow() {
    resize(rowCount() + 1, m_columns);
    return rowCount() - 1;
}

int Grid::addListRow(qint64 key, const QStringList& values) {
    const int row = addRow();
    setText(row, 0, QString::number(key));
    if (m_columns > 1)
        setText(row, 1, QString::number(row - m_fixedRows + 1));
    for (int i = 0; i < values.size() && i + 2 < m_columns; ++i)
        setText(row, i + 2, values.at(i));
    return row;
}

void Grid::removeRows(int from) {
    // A negative start clears every row.
    resize(std::max(from, 0), m_columns);
}

const GridCell& Grid::cell(int row, int column) const {
    // Out-of-range reads share one static empty cell, so a read never grows the grid.
    static const GridCell empty;
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return empty;
    return m_cells[row][column];
}

GridCell& Grid::cell(int row, int column) {
    if (row >= rowCount() || column >= m_columns)
        resize(std::max(row + 1, rowCount()), std::max(column + 1, m_columns));
    return m_cells[row][column];
}

qint64 Grid::key(int row) const {
    if (row < m_fixedRows || row >= rowCount())
        return 0;
    // Text that is not a number gives 0, just as a header row does.
    return text(row, 0).toLongLong();
}

int Grid::findKey(const QString& key) const {
    if (key.isEmpty())
        return -1;
    for (int row = m_fixedRows; row < rowCount(); ++row) {
        if (text(row, 0) == key)
            return row;
    }
    return -1;
}

int Grid::columnWidth(int column) const {
    return m_widths.value(column, 0);
}

void Grid::setColumnWidth(int column, int twips) {
    if (column >= m_columns)
        resize(rowCount(), column + 1);
    m_widths[column] = twips;
}

int Grid::rowHeight(int row) const {
    const int h = m_heights.value(row, -1);
    // Rows without a height of their own, and rows beyond the list, take the default height.
    return h < 0 ? m_defaultRowHeight : h;
}

void Grid::setRowHeight(int row, int twips) {
    if (row >= rowCount())
        resize(row + 1, m_columns);
    m_heights[row] = twips;
}

void Grid::setMergeRow(int row, bool merge) {
    if (row >= m_mergeRows.size())
        m_mergeRows.resize(row + 1, false);
    m_mergeRows[row] = merge;
}

void Grid::setMergeColumn(int column, bool merge) {
    if (column >= m_mergeColumns.size())
        m_mergeColumns.resize(column + 1, false);
    m_mergeColumns[column] = merge;
}

} // namespace parlowen
