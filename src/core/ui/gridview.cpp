/*
 * Shows a Grid in a table view. GridModel exposes the grid's rows below its single header row, and
 * optionally the rows of a GridRowSource after them. GridDelegate paints cell pictures, margins
 * and selection, and GridView applies the grid's widths, heights, colours and merged spans.
 * Callers use grid row numbers, header included, and the view shifts by headerRows() wherever it
 * talks to the model, so clicks and selection report grid rows. setGrid keeps the selection by key
 * across refills through replaceGrid, while setRows resets the model.
 */
#include "core/ui/gridview.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace parlowen {

namespace {

// The custom role that carries a cell's picture from the model to the delegate.
constexpr int PictureRole = Qt::UserRole + 1;

} // namespace

// Paints a cell's picture scaled to the cell under its text, keeps the selected row visible over pictures,
// and keeps the text a margin away from the cell's border.
class GridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int margin() const { return m_margin; }
    // Negative margins become 0.
    void setMargin(int pixels) { m_margin = std::max(pixels, 0); }
    // Kept between 0 and 40 percent, so the two end insets together never take more than 80% of a
    // cell's width.
    void setPictureInset(int percent) { m_pictureInset = std::clamp(percent, 0, 40); }

    // The text's room in a cell: the margin on every side, and on a cell with a picture also the share of
    // the width at both ends where a button picture has its marks (an arrow).
    QRect textRect(const QRect& cell, bool withPicture) const {
        // Example: a 200-pixel cell with a 10% inset and a 4-pixel margin leaves text from 24 px
        // in to 24 px short of the right edge, 4 px from top and bottom.
        const int inset = withPicture ? cell.width() * m_pictureInset / 100 : 0;
        return cell.adjusted(m_margin + inset, m_margin, -(m_margin + inset), -m_margin);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QImage picture = index.data(PictureRole).value<QImage>();
        // Without a picture or margin the standard painting is enough.
        if (picture.isNull() && m_margin == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        QStyleOptionViewItem text(background);
        // The background pass draws the cell's colours and selection without text; the text pass
        // below draws only the text, in its narrowed rectangle.
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        text.rect = textRect(option.rect, !picture.isNull());
        // No brush on the text pass, so it does not paint over the background or picture a second
        // time.
        text.backgroundBrush = Qt::NoBrush;
        if (!picture.isNull()) {
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            // Stretched over the whole cell, without keeping its aspect ratio.
            painter->drawImage(option.rect, picture);
            painter->restore();
            // The picture covers the selection colour: lay it over the picture, translucent.
            if (option.state & QStyle::State_Selected) {
                QColor tint = option.palette.color(QPalette::Active, QPalette::Highlight);
                tint.setAlpha(120);
                painter->fillRect(option.rect, tint);
            }
            // Without the selected state, the text pass paints no opaque highlight over the
            // picture and its tint.
            text.state &= ~QStyle::State_Selected;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Wrapped text is measured in the width it is painted in.
        QStyleOptionViewItem narrowed(option);
        narrowed.rect = textRect(option.rect, !index.data(PictureRole).value<QImage>().isNull());
        // Adding back what the margins and insets took keeps the hint the size of the whole cell:
        // text needing 100x20 in a rectangle 8 px narrower and 8 px lower gives 108x28.
        return QStyledItemDelegate::sizeHint(narrowed, index) +
               QSize(option.rect.width() - narrowed.rect.width(), option.rect.height() - narrowed.rect.height());
    }

private:
    int m_margin = 0;
    int m_pictureInset = 0;
};

// The grid as a table model: grid rows below the header row are model rows.
class GridModel final : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent)
        : QAbstractTableModel(parent) {}

    const Grid& grid() const { return m_grid; }
    bool hasRowSource() const { return m_rows != nullptr; }
    // At most one fixed row becomes the horizontal header; any further fixed rows stay model rows,
    // painted with the fixed colours.
    int headerRows() const { return std::min(m_grid.fixedRows(), 1); }

    // A full reset: the view loses its selection, which is why setRows clears the selection after
    // it.
    void setGrid(Grid grid, std::shared_ptr<const GridRowSource> rows = {}) {
        beginResetModel();
        m_grid = std::move(grid);
        m_rows = std::move(rows);
        endResetModel();
    }

    // Takes a refilled grid of the same columns without a reset: rows are changed in place and added or
    // taken away at the end, so the row a person is pressing or double-clicking stays the same index.
    void replaceGrid(Grid grid) {
        // Rows from a source, another column count, or a header row appearing or vanishing cannot
        // be changed in place, so these take the reset path.
        if (m_rows || grid.columnCount() != m_grid.columnCount() || std::min(grid.fixedRows(), 1) != headerRows()) {
            setGrid(std::move(grid));
            return;
        }
        const int before = rowCount();
        const int after = std::max(grid.rowCount() - headerRows(), 0);
        // Example: 10 model rows refilled with 7 removes rows 7 to 9; refilled with 12, rows 10
        // and 11 are inserted. The grid is swapped between the begin and end calls, so the view
        // sees the row count change with it.
        if (after < before) {
            beginRemoveRows({}, after, before - 1);
            m_grid = std::move(grid);
            endRemoveRows();
        } else if (after > before) {
            beginInsertRows({}, before, after - 1);
            m_grid = std::move(grid);
            endInsertRows();
        } else {
            m_grid = std::move(grid);
        }
        // Rows kept in both grids may have new texts or looks, so all their cells are reported
        // changed.
        if (const int kept = std::min(before, after); kept > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    // Grid rows, then the rows of the source.
    int gridRows() const { return m_grid.rowCount() + (m_rows ? m_rows->rowCount() : 0); }
    QString text(int row, int column) const {
        // Rows here count grid rows, header included. Rows past the grid come from the source,
        // offset by the grid's row count, and rows past both are empty: with 5 grid rows and 3
        // source rows, row 6 is source row 1 and row 8 is empty.
        if (row < m_grid.rowCount() || !m_rows)
            return m_grid.text(row, column);
        return row < gridRows() ? m_rows->text(row - m_grid.rowCount(), column) : QString();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // Model rows start under the header: a grid of one header row and 5 others shows 5 rows;
        // the count is never negative.
        return parent.isValid() ? 0 : std::max(gridRows() - headerRows(), 0);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_grid.columnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        // Model rows are grid rows less the header row.
        const int row = index.row() + headerRows();
        const int column = index.column();
        if (m_rows && row >= m_grid.rowCount())
            return sourceData(row, column, role);
        const GridCell& cell = m_grid.cell(row, column);
        // A cell of a fixed row or column falls back to the fixed colours, every other cell to the
        // grid's plain ones; a cell's own value always comes first.
        const bool fixed = row < m_grid.fixedRows() || column < m_grid.fixedColumns();
        switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::ForegroundRole:
            return cell.foreground.value_or(fixed ? m_grid.fixedForeground : m_grid.foreground);
        case Qt::BackgroundRole:
            return cell.background.value_or(fixed ? m_grid.fixedBackground : m_grid.background);
        case Qt::FontRole:
            return cell.font.value_or(m_grid.font);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(cell.alignment.value_or(Qt::AlignLeft | Qt::AlignVCenter));
        case PictureRole:
            return cell.picture;
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the horizontal header has texts, taken from grid row 0; without a header row there
        // are none.
        if (orientation != Qt::Horizontal || headerRows() == 0)
            return {};
        const GridCell& cell = m_grid.cell(0, section);
        switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::FontRole:
            return cell.font.value_or(m_grid.font);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(cell.alignment.value_or(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Cells are selectable but never editable.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    QVariant sourceData(int row, int column, int role) const {
        // Source rows have no cells of their own: only the fixed columns and the grid's colours
        // and font set them apart, and they carry no picture.
        const bool fixed = column < m_grid.fixedColumns();
        switch (role) {
        case Qt::DisplayRole:
            return text(row, column);
        case Qt::ForegroundRole:
            return fixed ? m_grid.fixedForeground : m_grid.foreground;
        case Qt::BackgroundRole:
            return fixed ? m_grid.fixedBackground : m_grid.background;
        case Qt::FontRole:
            return m_grid.font;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
        }
    }

    Grid m_grid;
    std::shared_ptr<const GridRowSource> m_rows;
};

GridView::GridView(QWidget* parent)
    : QTableView(parent)
    , m_model(new GridModel(this))
    , m_delegate(new GridDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    // One whole row at a time, which is what currentRow and selectGridRow work with.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    // Fixed heights, so only applyLayout and fitRows decide row heights.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Wrapped text needs other heights when its column changes width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitRows(); });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit rowClicked(index.row() + headerRows()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowDoubleClicked(index.row() + headerRows()); });
}

GridView::~GridView() = default;

int GridView::headerRows() const {
    return m_model->headerRows();
}

void GridView::setGrid(Grid grid) {
    // A list refilled with what it already shows keeps everything as it is: its selection, its scroll
    // position, and the row under a click that the refill came between (a window activated by the first
    // click of a double-click refills its list).
    if (grid == m_model->grid() && !m_model->hasRowSource())
        return;
    // The key is column 0 of the selected row, read before the refill changes the rows.
    const QString selectedKey = currentKeyText();
    m_model->replaceGrid(std::move(grid));
    applyLayout();
    // Reselects the row with the same key in the new grid; when findKey gives a negative row, the
    // selection is cleared.
    const int row = m_model->grid().findKey(selectedKey);
    if (row >= 0)
        selectGridRow(row);
    else
        clearSelection();
}

void GridView::setRows(Grid layout, std::shared_ptr<const GridRowSource> rows) {
    m_model->setGrid(std::move(layout), std::move(rows));
    applyLayout();
    // After a reset no row is selected, even if a key would still match.
    clearSelection();
}

const Grid& GridView::grid() const {
    return m_model->grid();
}

int GridView::rowCount() const {
    // Grid rows plus source rows, header included, unlike the model's rowCount.
    return m_model->gridRows();
}

QString GridView::text(int row, int column) const {
    return m_model->text(row, column);
}

void GridView::applyLayout() {
    const Grid& g = m_model->grid();
    const double dpi = logicalDpiX();
    QHeaderView* header = horizontalHeader();
    // Without a header row the header is hidden and keeps whatever height it had.
    header->setVisible(headerRows() > 0);
    if (headerRows() > 0)
        header->setFixedHeight(std::max(twipsToPixels(g.rowHeight(0), dpi), 1));
    header->setFont(g.font);
    // Style sheets are parsed again whenever they are set: set them only when the looks change.
    const QString headerStyle =
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; border: 0px; "
                       "border-right: 1px solid %3; border-bottom: 1px solid %3; padding-left: 2px; }")
            .arg(g.fixedBackground.name(), g.fixedForeground.name(), g.lineColor.name());
    if (header->styleSheet() != headerStyle)
        header->setStyleSheet(headerStyle);
    const QString tableStyle = QStringLiteral("QTableView { gridline-color: %1; }").arg(g.lineColor.name());
    if (styleSheet() != tableStyle)
        setStyleSheet(tableStyle);
    // Grid lines are shown only for a positive line width.
    setShowGrid(g.lineWidth > 0);
    setFont(g.font);
    for (int c = 0; c < g.columnCount(); ++c) {
        const int pixels = twipsToPixels(g.columnWidth(c), dpi);
        // A column of zero or fewer pixels is hidden rather than sized.
        setColumnHidden(c, pixels <= 0);
        if (pixels > 0)
            setColumnWidth(c, pixels);
    }
    const int defaultHeight = std::max(twipsToPixels(g.defaultRowHeight(), dpi), 1);
    verticalHeader()->setDefaultSectionSize(defaultHeight);
    // Only rows whose height differs from the default get their own height. The loop counts grid
    // rows, hence the shift by headerRows() to model rows, and source rows keep the default
    // height.
    for (int r = headerRows(); r < g.rowCount(); ++r) {
        if (g.rowHeight(r) != g.defaultRowHeight())
            setRowHeight(r - headerRows(), std::max(twipsToPixels(g.rowHeight(r), dpi), 1));
    }
    // Fitting runs after the set heights, so it can only make rows taller than set.
    fitRows();

    // Spans are rebuilt from nothing each time, so a refill with different texts keeps no stale
    // merges.
    clearSpans();
    if (!g.mergeCells())
        return;
    // Runs of equal, non-empty text along a merging row, then down a merging column where still free.
    QList<QList<bool>> covered(g.rowCount(), QList<bool>(g.columnCount(), false));
    for (int r = headerRows(); r < g.rowCount(); ++r) {
        if (!g.mergeRow(r))
            continue;
        for (int c = 0; c < g.columnCount();) {
            int end = c + 1;
            // Example: "A", "A", "B" merges columns 0 and 1, then the run restarts at column 2; an
            // empty text never merges.
            while (end < g.columnCount() && !g.text(r, c).isEmpty() && g.text(r, end) == g.text(r, c))
                ++end;
            if (end - c > 1) {
                setSpan(r - headerRows(), c, 1, end - c);
                for (int i = c; i < end; ++i)
                    covered[r][i] = true;
            }
            c = end;
        }
    }
    for (int c = 0; c < g.columnCount(); ++c) {
        if (!g.mergeColumn(c))
            continue;
        for (int r = headerRows(); r < g.rowCount();) {
            int end = r + 1;
            // A column run stops at the first cell covered by a row span, or at a different or
            // empty text.
            while (end < g.rowCount() && !covered[r][c] && !covered[end][c] && !g.text(r, c).isEmpty() &&
                   g.text(end, c) == g.text(r, c))
                ++end;
            if (end - r > 1)
                setSpan(r - headerRows(), c, end - r, 1);
            r = end;
        }
    }
}

int GridView::currentRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // The grid row of the selection, or -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.constFirst().row() + headerRows();
}

void GridView::selectGridRow(int row) {
    const int modelRow = row - headerRows();
    // Rows outside the model, the header row included, clear the selection instead.
    if (modelRow < 0 || modelRow >= m_model->rowCount()) {
        clearSelection();
        return;
    }
    selectRow(modelRow);
}

QString GridView::currentKeyText() const {
    const int row = currentRow();
    // Column 0 holds the row's key; no selection gives an empty text.
    return row < 0 ? QString() : m_model->text(row, 0);
}

QString GridView::headerText(int column) const {
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QRect GridView::cellRect(int row, int column) const {
    // The row is a grid row; the header row maps to an invalid index and so to an empty rectangle.
    return visualRect(m_model->index(row - headerRows(), column));
}

int GridView::totalWidth() const {
    // The summed width of the visible columns as the header lays them out.
    return horizontalHeader()->length();
}

void GridView::fitRows() {
    // While fitting is off, row heights stay as applyLayout set them.
    if (!m_rowsFitText)
        return;
    const Grid& g = m_model->grid();
    const double dpi = logicalDpiY();
    for (int r = headerRows(); r < g.rowCount(); ++r) {
        const int set = std::max(twipsToPixels(g.rowHeight(r), dpi), 1);
        // The set height is a minimum: a row grows to its content's size hint, which the delegate
        // measures at the painted text width, but it never shrinks below the set height.
        setRowHeight(r - headerRows(), std::max(set, sizeHintForRow(r - headerRows())));
    }
}

void GridView::setRowsFitText(bool fit) {
    m_rowsFitText = fit;
    // Multi-line texts are shown whole, never cut to their first line.
    setWordWrap(fit);
    // Laid out again so the row heights follow the new wrapping at once.
    applyLayout();
}

void GridView::setStretchLastColumn(bool stretch) {
    horizontalHeader()->setStretchLastSection(stretch);
}

void GridView::setTextMargin(int pixels) {
    m_delegate->setMargin(pixels);
    // Margins change the delegate's size hints, so layout and row fitting run again before the
    // repaint.
    applyLayout();
    viewport()->update();
}

void GridView::setPictureTextInset(int percent) {
    m_delegate->setPictureInset(percent);
    // The picture inset narrows the text in picture cells, so the layout and row fitting run again
    // as well.
    applyLayout();
    viewport()->update();
}

int GridView::textMargin() const {
    return m_delegate->margin();
}

} // namespace parlowen
