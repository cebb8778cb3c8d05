#pragma once

#include "core/grid.h"
#include "core/callstore.h"

namespace parlowen {

// The token board: a grid of `rows` + 1 lines (line 0 the header) and `colums` + 1 columns (column 0 hidden).
// Line 1 holds the newest call. The looks (fonts, colours, pictures, sizes) belong to the grid positions and
// stay where they are when entries move down; only the texts move.
class TokenBoard final {
public:
    TokenBoard()
        : TokenBoard(12, 2) {}
    TokenBoard(int rows, int columns);

    // A new shape; texts and looks are reset.
    void reshape(int rows, int columns);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

    Grid& grid() { return m_grid; }
    const Grid& grid() const { return m_grid; }
    QString text(int line, int column) const { return m_grid.text(line, column); }

    // The initial fill: the k-th entry (newest first) into line k.
    void fill(const QList<CallEntry>& newestFirst);
    // Shifts the entries one line down; the last line's entry leaves the board.
    void moveDown();
    // Writes an entry into a line, as the board shows it.
    void write(int line, const CallEntry& entry);
    // A taken call arrives in line 1 and stands out until nowMs + the highlight time. A token the board
    // already shows (a recall, or the same token called again) moves from its line to line 1 instead of
    // being listed twice; the lines above it move one down. False when the token was already on top: the
    // board then does not move (only the line's texts and its highlight are renewed).
    bool arrive(const CallEntry& entry, qint64 nowMs = 0);

    // How long the line of a new call stands out; 0: never.
    void setHighlightMs(qint64 ms) { m_highlightMs = qMax<qint64>(0, ms); }
    qint64 highlightMs() const { return m_highlightMs; }
    // Ends the highlights whose time has come; true when a line changed its looks.
    bool expireHighlights(qint64 nowMs);
    bool highlighted(int line) const { return m_highlightUntil.value(line, 0) > 0; }
    // The earliest time a highlight ends, or 0 when none stands out.
    qint64 nextExpiry() const;

    // Column 1 text of an entry: the token followed by one space.
    static QString tokenText(const CallEntry& entry) { return entry.tikno + QLatin1Char(' '); }

private:
    // The looks of a line's cells as the theme gave them, kept while the line stands out.
    struct LineLooks {
        QList<GridCell> cells;
    };
    void setHighlight(int line, bool on);
    // Moves the texts and highlights of lines [from, to) one line down; line `to` is overwritten.
    void shiftDown(int from, int to);

    int m_rows = 0;
    int m_columns = 0;
    Grid m_grid;
    qint64 m_highlightMs = 0;
    QList<qint64> m_highlightUntil; // per line; 0: not highlighted
    QList<LineLooks> m_looks;       // per line, while highlighted
};

// The call flash over the video zone: on at once, then off and on every 500 ms, last on at 5 s, cleared
// at 5.5 s. A new call restarts it.
class CallFlash final {
public:
    static constexpr int tickMs = 500;

    void start(const QString& text);
    // One tick of the flash; false when the flash has ended with this tick.
    bool tick();
    bool running() const { return m_running; }
    // What the overlay shows now and in which colour (0x00BBGGRR as stored).
    const QString& shownText() const { return m_shown; }
    qint64 color() const { return m_color; }
    const QString& text() const { return m_text; }

    static QString textOf(const CallEntry& entry) {
        return QStringLiteral("Token ") + entry.tikno + QStringLiteral(" > ") + entry.counter;
    }

private:
    QString m_text;
    QString m_shown;
    qint64 m_color = 0x008000;
    int m_counter = 0;
    bool m_running = false;
};

} // namespace parlowen
