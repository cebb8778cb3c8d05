#pragma once

#include "core/grid.h"

#include <QTableView>

#include <memory>

namespace parlowen {

class GridDelegate;
class GridModel;

// Shows a Grid as it is: column widths and row heights from twips (a 1-twip column is hidden), the first
// fixed row as the header, per-cell colours, fonts, alignment and pictures, merged cells where the grid
// asks for them. Rows are reported by their index in the grid (the header row is row 0). The selected row
// stays visible over cell pictures.
class GridView final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridView)

public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    // Shows the grid. The selected row stays selected when a row with the same key is still there.
    void setGrid(Grid grid);
    // Shows the fixed rows and layout of the grid and then the rows of the source, read only as they are painted
    // (tens of thousands of report rows). Rows of the source are grid rows from layout.rowCount() on.
    void setRows(Grid layout, std::shared_ptr<const GridRowSource> rows);
    // The grid as last set (with setRows: the layout only).
    const Grid& grid() const;
    // The number of grid rows shown and the text of any of them, source rows included.
    int rowCount() const;
    QString text(int row, int column) const;

    // The selected grid row, -1 when none is selected.
    int currentRow() const;
    void selectGridRow(int row);
    // Column 0 of the selected row; empty when no row is selected.
    QString currentKeyText() const;
    // The text of a header cell ("" where the grid has no fixed row).
    QString headerText(int column) const;
    // Where a cell of a grid row lies in the viewport, for pointing at it.
    QRect cellRect(int row, int column) const;
    // Width of the columns in pixels, as they are laid out.
    int totalWidth() const;

    // Rows grow to show all lines of their text (their grid height is then the least they get).
    void setRowsFitText(bool fit);
    bool rowsFitText() const { return m_rowsFitText; }
    // The last column takes the width the view has left, so the grid fills the view.
    void setStretchLastColumn(bool stretch);
    // Space in pixels between a cell's border and its text, on every side.
    void setTextMargin(int pixels);
    int textMargin() const;
    // On cells with a picture, the text also keeps clear of this share (percent) of the cell's width at
    // both ends, where a button picture has its arrow.
    void setPictureTextInset(int percent);

signals:
    void rowClicked(int row);
    void rowDoubleClicked(int row);

private:
    int headerRows() const;
    void applyLayout();
    void fitRows();

    GridModel* m_model;
    GridDelegate* m_delegate;
    bool m_rowsFitText = false;
};

} // namespace parlowen
