#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlowen {

// One cell of a grid: its text and, where set, its own colours, font, alignment and picture.
struct GridCell {
    QString text;
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    std::optional<QFont> font;
    std::optional<Qt::Alignment> alignment;
    QImage picture; // drawn behind the text, scaled to the cell

    bool operator==(const GridCell& other) const = default;
};

// A table as the screens show it and the spreadsheet export writes it: rows and columns with widths and
// heights in twips, fixed header rows, per-cell text and looks, and merge switches. List screens keep the
// row key in column 0, which is 1 twip wide (hidden), and a running number in column 1 ("SN").
class Grid final {
public:
    Grid() = default;
    Grid(int rows, int columns);

    // A list with one fixed header row: the hidden key column, then the given headers and widths (twips).
    // headers[0]/widths[0] describe column 1 onwards; column 0 is added here.
    static Grid list(const QStringList& headers, const QList<int>& widths);

    int rowCount() const { return static_cast<int>(m_cells.size()); }
    int columnCount() const { return m_columns; }
    void resize(int rows, int columns);
    // Appends a row after the last one and returns its index.
    int addRow();
    // Appends a list row: key in column 0, running number ("SN") in column 1, then the values.
    int addListRow(qint64 key, const QStringList& values);
    void removeRows(int from); // keeps rows [0, from)

    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows) { m_fixedRows = rows; }
    int fixedColumns() const { return m_fixedColumns; }
    void setFixedColumns(int columns) { m_fixedColumns = columns; }

    const GridCell& cell(int row, int column) const;
    GridCell& cell(int row, int column);
    QString text(int row, int column) const { return cell(row, column).text; }
    void setText(int row, int column, const QString& text) { cell(row, column).text = text; }
    // The key of a list row (column 0); 0 for a header or out-of-range row.
    qint64 key(int row) const;
    // The first row below the fixed rows whose column 0 holds the key text; -1 when none does.
    int findKey(const QString& key) const;

    int columnWidth(int column) const;
    void setColumnWidth(int column, int twips);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    int defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int twips) { m_defaultRowHeight = twips; }

    // Cells of equal text next to each other are drawn as one where the row or column allows it.
    bool mergeCells() const { return m_merge; }
    void setMergeCells(bool merge) { m_merge = merge; }
    bool mergeRow(int row) const { return m_mergeRows.value(row, false); }
    void setMergeRow(int row, bool merge);
    bool mergeColumn(int column) const { return m_mergeColumns.value(column, false); }
    void setMergeColumn(int column, bool merge);

    // Grid-wide looks; cells may override them.
    QFont font;
    QColor foreground{Qt::black};
    QColor background{Qt::white};
    QColor fixedForeground{Qt::black};
    QColor fixedBackground{QColor(0xe0, 0xe0, 0xe0)};
    QColor lineColor{QColor(0xc0, 0xc0, 0xc0)};
    int lineWidth = 1;

    // Same cells, sizes and looks: a view shown this grid again has nothing to redraw.
    bool operator==(const Grid& other) const = default;

private:
    QList<QList<GridCell>> m_cells;
    int m_columns = 0;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    QList<int> m_widths;
    QList<int> m_heights; // -1: default
    int m_defaultRowHeight = 300;
    bool m_merge = false;
    QList<bool> m_mergeRows;
    QList<bool> m_mergeColumns;
};

// Data rows a view shows below a grid's fixed rows without a cell value for each of them: a long report keeps
// its texts in one block and the view asks only for the cells it paints. Rows count from 0, the first data row;
// the cells take the grid's default looks.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    virtual int rowCount() const = 0;
    virtual QString text(int row, int column) const = 0;
};

// 15 twips to a pixel at 96 dpi, scaled with the screen's logical dpi.
inline int twipsToPixels(int twips, double dpi = 96.0) {
    return static_cast<int>(twips * dpi / 1440.0 + (twips >= 0 ? 0.5 : -0.5));
}
inline int pixelsToTwips(int pixels, double dpi = 96.0) {
    return static_cast<int>(pixels * 1440.0 / dpi + (pixels >= 0 ? 0.5 : -0.5));
}

// Colours are stored as 0x00BBGGRR (red in the low byte).
inline QColor colorFromStored(qint64 value) {
    return QColor(static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff),
                  static_cast<int>((value >> 16) & 0xff));
}
inline qint64 colorToStored(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace parlowen
