#pragma once

#include "core/grid.h"
#include "display/callstore.h"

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
    // A taken call arrives. False when the same token is already on top (a recall of the top token): the
    // board then stays as it is.
    bool arrive(const CallEntry& entry);

    // Column 1 text of an entry: the token followed by one space.
    static QString tokenText(const CallEntry& entry) { return entry.tikno + QLatin1Char(' '); }

private:
    int m_rows = 0;
    int m_columns = 0;
    Grid m_grid;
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
