/*
 * Draws a grid's rows as a stack of touch buttons under its header rows and reports which button
 * row was tapped. Every row height comes from rowPixels, which rowRect, rowAt, sizeHint and
 * painting all sum from the top, so hit testing matches what is drawn. setGrid replaces the grid,
 * clears the pressed and busy marks and fixes the widget to sizeHint. A press marks a button row,
 * and the release emits rowClicked only on that same row; a row given to setBusyRow stays
 * highlighted until -1 clears it.
 */
#include "ticketing/ui/kioskgrid.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace parlowen {

namespace {

constexpr int Padding = 12;       // pixels around the text of a button
// Added to the height of every button row and left empty above its button, so neighbouring buttons
// never touch.
constexpr int Gap = 6;            // pixels between buttons
// naturalWidth never reports less than this, even when the grid's columns add up to fewer pixels.
constexpr int MinimumWidth = 520; // pixels: a button wide enough to touch without aiming

} // namespace

KioskGrid::KioskGrid(QWidget* parent)
    : QWidget(parent) {
    // Left non-opaque so Qt fills the background before each paint, and the area around the
    // rounded buttons shows it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Fixed both ways: the widget keeps exactly the size setGrid gives it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont KioskGrid::nameFont() const {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(30);
    f.setBold(true);
    return f;
}

QFont KioskGrid::detailFont() const {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(20);
    return f;
}

// The pressed and busy marks are cleared because row numbers of the old grid do not apply to the
// new one.
void KioskGrid::setGrid(const Grid& grid) {
    m_grid = grid;
    m_pressedRow = -1;
    m_busyRow = -1;
    setFixedSize(sizeHint());
    update();
}

// Sums every column, column 0 included, then converts twips with the horizontal logical DPI.
int KioskGrid::naturalWidth() const {
    int twips = 0;
    for (int c = 0; c < m_grid.columnCount(); ++c)
        twips += m_grid.columnWidth(c);
    return std::max(twipsToPixels(twips, logicalDpiX()), MinimumWidth);
}

// Header rows need one detail line plus Padding. Button rows need both text lines with Padding
// above and below, plus the Gap that sits above the button. The grid's own row height wins when it
// is larger.
int KioskGrid::rowPixels(int row) const {
    const int set = twipsToPixels(m_grid.rowHeight(row), logicalDpiY());
    if (row < m_grid.fixedRows())
        return std::max(set, QFontMetrics(detailFont()).height() + Padding);
    // Rows are at least the station's row height, and always tall enough for their two lines of text.
    const int text = QFontMetrics(nameFont()).height() + QFontMetrics(detailFont()).height() + 2 * Padding;
    return std::max(set, text) + Gap;
}

QSize KioskGrid::sizeHint() const {
    int height = 0;
    for (int r = 0; r < m_grid.rowCount(); ++r)
        height += rowPixels(r);
    // An empty grid still gets a height of 1.
    return {naturalWidth(), std::max(height, 1)};
}

QSize KioskGrid::minimumSizeHint() const {
    return sizeHint();
}

QRect KioskGrid::rowRect(int row) const {
    if (row < 0 || row >= m_grid.rowCount())
        return {};
    int top = 0;
    for (int r = 0; r < row; ++r)
        top += rowPixels(r);
    return {0, top, width(), rowPixels(row)};
}

// Only y is tested, so any x maps to the row at that height; a point above the first row or below
// the last gives -1.
int KioskGrid::rowAt(const QPoint& point) const {
    int top = 0;
    for (int r = 0; r < m_grid.rowCount(); ++r) {
        const int h = rowPixels(r);
        if (point.y() >= top && point.y() < top + h)
            return r;
        top += h;
    }
    return -1;
}

void KioskGrid::setBusyRow(int row) {
    m_busyRow = row;
    update();
}

// The button is clipped to a rounded rectangle, and the picture is stretched to fill it.
void KioskGrid::paintButton(QPainter& painter, const QRect& rect, const GridCell& cell, bool pressed) const {
    const QRect button = rect;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(button), 10, 10);
    painter.save();
    painter.setClipPath(shape);
    if (!cell.picture.isNull()) {
        painter.drawImage(button, cell.picture);
    } else {
        // Without the button picture the entry is still a clear button.
        QLinearGradient fill(button.topLeft(), button.bottomLeft());
        fill.setColorAt(0, QColor(0x3b, 0x8f, 0xd9));
        fill.setColorAt(1, QColor(0x17, 0x4a, 0x86));
        painter.fillRect(button, fill);
    }
    // A translucent overlay over the picture or gradient marks a pressed or busy button.
    if (pressed)
        painter.fillRect(button, QColor(255, 200, 0, 110));
    // Restored before the outline is stroked, so the border is not clipped and shows at its full
    // width.
    painter.restore();
    painter.setPen(QPen(pressed ? QColor(0xff, 0xb0, 0x00) : QColor(0x0d, 0x2c, 0x52), pressed ? 4 : 2));
    painter.drawPath(shape);

    // The first line is the name; any further lines are joined with spaces into one detail line.
    const QStringList lines = cell.text.split(QLatin1Char('\n'));
    const QRect text = button.adjusted(Padding + 8, Padding, -Padding, -Padding);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics detailMetrics(detailFont());
    const int total = nameMetrics.height() + (lines.size() > 1 ? detailMetrics.height() : 0);
    int y = text.top() + (text.height() - total) / 2;
    const auto drawLine = [&](const QString& line, const QFont& font, int lineHeight) {
        painter.setFont(font);
        // A line too wide for the text box is cut with an ellipsis, not wrapped.
        const QString shown = QFontMetrics(font).elidedText(line, Qt::ElideRight, text.width());
        const QRect box(text.left(), y, text.width(), lineHeight);
        painter.setPen(QColor(0, 0, 0, 120));
        painter.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += lineHeight;
    };
    drawLine(lines.value(0), nameFont(), nameMetrics.height());
    if (lines.size() > 1)
        drawLine(lines.mid(1).join(QLatin1Char(' ')), detailFont(), detailMetrics.height());
}

void KioskGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Text comes from column 1, or from column 0 when the grid has one column; with no columns
    // nothing is painted.
    const int textColumn = std::min(1, m_grid.columnCount() - 1);
    if (textColumn < 0)
        return;
    for (int r = 0; r < m_grid.rowCount(); ++r) {
        const QRect rect = rowRect(r);
        const GridCell& cell = m_grid.cell(r, textColumn);
        // Header rows are plain text in the grid's fixed colours and cannot be pressed.
        if (r < m_grid.fixedRows()) {
            painter.fillRect(rect, m_grid.fixedBackground);
            painter.setPen(m_grid.fixedForeground);
            painter.setFont(detailFont());
            painter.drawText(rect.adjusted(Padding, 0, -Padding, 0), Qt::AlignLeft | Qt::AlignVCenter, cell.text);
            continue;
        }
        paintButton(painter, rect.adjusted(0, Gap, 0, 0), cell, r == m_pressedRow || r == m_busyRow);
    }
}

void KioskGrid::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    // A press on a header row or outside every row marks nothing.
    m_pressedRow = row >= m_grid.fixedRows() ? row : -1;
    update();
}

void KioskGrid::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    update();
    const int row = rowAt(event->position().toPoint());
    // A release on another row, or after a press that marked nothing, only clears the highlight.
    if (pressed >= 0 && row == pressed)
        emit rowClicked(row);
}

} // namespace parlowen
