#include "display/tokenboard.h"

namespace parlowen {

namespace {
const QString lineBreak = QStringLiteral("\r\n");

// Relative luminance of a colour, 0 (black) to 1 (white).
double luminance(const QColor& c) {
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}
} // namespace

TokenBoard::TokenBoard(int rows, int columns) {
    reshape(rows, columns);
}

void TokenBoard::reshape(int rows, int columns) {
    m_rows = qMax(0, rows);
    m_columns = qBound(1, columns, 6);
    m_grid = Grid(m_rows + 1, m_columns + 1);
    m_grid.setFixedRows(1);
    m_grid.setColumnWidth(0, 1);
    m_highlightUntil = QList<qint64>(m_rows + 1, 0);
    m_looks = QList<LineLooks>(m_rows + 1);
}

void TokenBoard::fill(const QList<CallEntry>& newestFirst) {
    for (int line = 1; line <= m_rows; ++line) {
        for (int c = 1; c <= qMin(3, m_columns); ++c)
            m_grid.setText(line, c, QString());
    }
    for (int k = 0; k < newestFirst.size() && k < m_rows; ++k)
        write(k + 1, newestFirst.at(k));
}

void TokenBoard::moveDown() {
    shiftDown(1, m_rows);
}

void TokenBoard::shiftDown(int from, int to) {
    const int columns = qMin(3, m_columns);
    for (int line = to; line > from; --line) {
        for (int c = 1; c <= columns; ++c)
            m_grid.setText(line, c, m_grid.text(line - 1, c));
        // A line that stands out keeps standing out as it moves down, for the rest of its time.
        const qint64 until = m_highlightUntil.at(line - 1);
        setHighlight(line, until > 0);
        m_highlightUntil[line] = until;
    }
}

void TokenBoard::write(int line, const CallEntry& entry) {
    if (line < 1 || line > m_rows)
        return;
    const bool twoLines = !entry.drName.isEmpty();
    m_grid.setText(line, 1, tokenText(entry));
    if (m_columns >= 2)
        m_grid.setText(line, 2, twoLines ? entry.counter + lineBreak + entry.drName : entry.counter);
    if (m_columns >= 3)
        m_grid.setText(line, 3, twoLines ? entry.displayNameA + lineBreak + entry.countNameA : entry.displayNameA);
}

bool TokenBoard::arrive(const CallEntry& entry, qint64 nowMs) {
    if (m_rows < 1)
        return false;
    const QString token = tokenText(entry);
    int shown = 0;
    for (int line = 1; line <= m_rows && shown == 0; ++line) {
        if (m_grid.text(line, 1) == token)
            shown = line;
    }
    // The token's own line makes room (or, when it is not on the board, the last line leaves it).
    if (shown != 1)
        shiftDown(1, shown > 1 ? shown : m_rows);
    write(1, entry);
    if (m_highlightMs > 0) {
        setHighlight(1, true);
        m_highlightUntil[1] = nowMs + m_highlightMs;
    } else {
        setHighlight(1, false);
        m_highlightUntil[1] = 0;
    }
    return shown != 1;
}

void TokenBoard::setHighlight(int line, bool on) {
    if (line < 1 || line > m_rows)
        return;
    const bool was = m_highlightUntil.at(line) > 0;
    if (was == on)
        return;
    if (!on) {
        // Back to the theme's looks of this line.
        const QList<GridCell>& kept = m_looks.at(line).cells;
        for (int c = 1; c < m_grid.columnCount() && c - 1 < kept.size(); ++c) {
            GridCell& cell = m_grid.cell(line, c);
            cell.foreground = kept.at(c - 1).foreground;
            cell.background = kept.at(c - 1).background;
            cell.picture = kept.at(c - 1).picture;
        }
        m_looks[line].cells.clear();
        m_highlightUntil[line] = 0;
        return;
    }
    // The line's colours swapped: its text in the line's background colour on its text colour. A picture
    // behind the text is left out meanwhile, and when the two colours are too close to read, the line
    // stands out in black on amber instead, so the text is never hidden.
    QList<GridCell> kept;
    for (int c = 1; c < m_grid.columnCount(); ++c) {
        GridCell& cell = m_grid.cell(line, c);
        kept.append(cell);
        const QColor fore = cell.foreground.value_or(m_grid.foreground);
        const QColor back = cell.background.value_or(m_grid.background);
        const bool readable = qAbs(luminance(fore) - luminance(back)) >= 0.4;
        cell.foreground = readable ? back : QColor(Qt::black);
        cell.background = readable ? fore : QColor(0xff, 0xc0, 0x00);
        cell.picture = QImage();
    }
    m_looks[line].cells = kept;
    m_highlightUntil[line] = 1; // set by the caller to the end of its time
}

bool TokenBoard::expireHighlights(qint64 nowMs) {
    bool changed = false;
    for (int line = 1; line <= m_rows; ++line) {
        const qint64 until = m_highlightUntil.at(line);
        if (until > 0 && until <= nowMs) {
            setHighlight(line, false);
            changed = true;
        }
    }
    return changed;
}

qint64 TokenBoard::nextExpiry() const {
    qint64 next = 0;
    for (int line = 1; line <= m_rows; ++line) {
        const qint64 until = m_highlightUntil.at(line);
        if (until > 0 && (next == 0 || until < next))
            next = until;
    }
    return next;
}

void CallFlash::start(const QString& text) {
    m_text = text;
    m_shown = text;
    m_color = 0xC0C0C0;
    m_counter = 0;
    m_running = true;
}

bool CallFlash::tick() {
    if (!m_running)
        return false;
    if (m_counter >= 10) {
        m_shown.clear();
        m_color = 0x008000;
        m_running = false;
        return false;
    }
    ++m_counter;
    if (m_counter % 2 == 1) {
        m_shown.clear();
        m_color = 0x008000;
    } else {
        m_shown = m_text;
        m_color = 0xCCCCCC;
    }
    return true;
}

} // namespace parlowen
