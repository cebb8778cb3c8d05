#pragma once

#include "core/database.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>

namespace parlowen {

// The news ticker: the active "Left" messages run in from the right edge one behind the other, 500 twips
// apart and each with the bullet picture; when the last has left the screen the "Right" messages run in
// from the left edge, 100 twips apart; then the "Left" set is read again, so edits show on the next pass.
// Positions are in twips; the strip moves by a number of twips per tick (the station's scroll speed per
// 5 ms), which the display spreads over the screen's refresh by elapsed time.
class NewsStrip final {
public:
    struct Label {
        QString text;
        QFont font;
        QColor color;
        double left = 0;
        int width = 0;
        bool bullet = false;
    };
    enum class Direction { Left, Right };

    // Reads the active messages of a direction, in stored order; an error leaves the set empty.
    using Reader = std::function<Result<Rows>(const QString& direction)>;
    // Width of a text in twips in a font.
    using Measure = std::function<int(const QString& text, const QFont& font)>;

    NewsStrip(Reader reader, Measure measure, int windowWidth);

    static Reader readerOf(const Database& db);

    // Starts a pass of the "Left" messages (getSnews).
    void start();
    // One tick: moves every label by `step` twips and switches direction at the end of a pass.
    void tick(double step);

    Direction direction() const { return m_direction; }
    const QList<Label>& labels() const { return m_labels; }
    double anchor() const { return m_anchor; }
    int windowWidth() const { return m_windowWidth; }
    void setWindowWidth(int twips) { m_windowWidth = twips; }
    // The bullet picture could not be loaded: the message of the error, shown once per start of the strip.
    void setBulletMissing(QString error) { m_bulletError = std::move(error); }
    // The error to show now (once per start), or empty.
    QString takeBulletError();
    // How often the table was read; an empty set is not read more than once a second (see setNow).
    int reads() const { return m_reads; }
    // Elapsed milliseconds of the display, so that empty sets are re-read at most once a second.
    void setNow(qint64 ms) { m_now = ms; }

private:
    void loadLeft();
    void loadRight();
    QList<Label> read(const QString& direction, bool bullet);

    Reader m_reader;
    Measure m_measure;
    int m_windowWidth;
    Direction m_direction = Direction::Left;
    QList<Label> m_labels;
    double m_anchor = 0;
    QString m_bulletError;
    bool m_bulletShown = false;
    int m_reads = 0;
    qint64 m_now = 0;
    qint64 m_lastEmptyLeft = -1000000;
    qint64 m_lastEmptyRight = -1000000;
};

} // namespace parlowen
