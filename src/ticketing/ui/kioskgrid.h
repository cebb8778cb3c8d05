#pragma once

#include "core/grid.h"

#include <QWidget>

namespace parlowen {

// The kiosk's entry list drawn as large touch buttons: one fixed header row, then one button per row
// with the entry's picture scaled to the cell and its text over it (first line large, second smaller).
// Column 0 (the key) is never seen. A touch shows the pressed button until the screen is done with it.
class KioskGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KioskGrid)

public:
    explicit KioskGrid(QWidget* parent = nullptr);

    void setGrid(const Grid& grid);
    const Grid& grid() const { return m_grid; }

    // The widget area of a row; empty for a row out of range.
    QRect rowRect(int row) const;
    int rowAt(const QPoint& point) const;
    // Marks a row as busy (the ticket is printing) until cleared with -1.
    void setBusyRow(int row);
    int busyRow() const { return m_busyRow; }

    // Width the entries need: the grid's column widths, but never narrower than a comfortable touch target.
    int naturalWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int rowPixels(int row) const;
    QFont nameFont() const;
    QFont detailFont() const;
    void paintButton(QPainter& painter, const QRect& rect, const GridCell& cell, bool pressed) const;

    Grid m_grid;
    int m_pressedRow = -1;
    int m_busyRow = -1;
};

} // namespace parlowen
