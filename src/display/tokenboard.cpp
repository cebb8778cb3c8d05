#include "display/tokenboard.h"

namespace parlowen {

namespace {
const QString lineBreak = QStringLiteral("\r\n");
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
    const int columns = qMin(3, m_columns);
    for (int line = m_rows; line >= 2; --line) {
        for (int c = 1; c <= columns; ++c)
            m_grid.setText(line, c, m_grid.text(line - 1, c));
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

bool TokenBoard::arrive(const CallEntry& entry) {
    if (m_rows < 1)
        return false;
    if (m_grid.text(1, 1) == tokenText(entry))
        return false;
    moveDown();
    write(1, entry);
    return true;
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
