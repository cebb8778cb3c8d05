/*
 * Keeps the ticker's state between frames. start resets the once-only bullet error and the
 * empty-read timers, then lays out the "Left" set. Each tick shifts the anchor and every label by
 * step, and at the end of a pass it lays out the other set. read turns rows from the injected
 * Reader into labels measured by the injected Measure. setNow must be kept current so that empty
 * sets are re-read at most once a second.
 */
#include "display/newsstrip.h"

#include "core/grid.h"

namespace parlowen {

namespace {
constexpr int leftGap = 500;
constexpr int rightGap = 100;
constexpr int leftMargin = 1500;
constexpr qint64 emptyReadMs = 1000;
} // namespace

NewsStrip::NewsStrip(Reader reader, Measure measure, int windowWidth)
    : m_reader(std::move(reader))
    , m_measure(std::move(measure))
    , m_windowWidth(windowWidth) {}

NewsStrip::Reader NewsStrip::readerOf(const Database& db) {
    return [&db](const QString& direction) {
        return db.select(
            QStringLiteral("select * from tblScroll where active = '1' and direction = ? order by scrollAuto"),
            {direction});
    };
}

QString NewsStrip::takeBulletError() {
    if (m_bulletError.isEmpty() || m_bulletShown)
        return {};
    m_bulletShown = true;
    return m_bulletError;
}

QList<NewsStrip::Label> NewsStrip::read(const QString& direction, bool bullet) {
    QList<Label> labels;
    // An empty set is asked for again at most once a second, not at every tick.
    qint64& lastEmpty = bullet ? m_lastEmptyLeft : m_lastEmptyRight;
    if (m_now - lastEmpty < emptyReadMs)
        return labels;
    ++m_reads;
    auto rows = m_reader(direction);
    if (rows) {
        for (const Row& row : std::as_const(*rows)) {
            Label label;
            label.text = row.text(1);
            // An empty font name falls back to Arial and a size of 0 or less keeps the font's
            // default size. Bold or italic apply only when the stored text trims to "1".
            label.font = QFont(row.text(5).isEmpty() ? QStringLiteral("Arial") : row.text(5));
            const int size = row.text(6).toInt();
            if (size > 0)
                label.font.setPointSize(size);
            label.font.setBold(row.text(8).trimmed() == QLatin1String("1"));
            label.font.setItalic(row.text(9).trimmed() == QLatin1String("1"));
            label.color = colorFromStored(row.number(7));
            label.bullet = bullet;
            label.width = m_measure(label.text, label.font) + (bullet ? leftMargin : 0);
            labels.append(label);
        }
    }
    if (labels.isEmpty())
        lastEmpty = m_now;
    return labels;
}

void NewsStrip::start() {
    m_bulletShown = false;
    m_lastEmptyLeft = -1000000;
    m_lastEmptyRight = -1000000;
    loadLeft();
}

void NewsStrip::loadLeft() {
    m_direction = Direction::Left;
    m_anchor = m_windowWidth;
    m_labels = read(QStringLiteral("Left"), true);
    double left = m_anchor;
    for (Label& label : m_labels) {
        label.left = left;
        left += label.width + leftGap;
    }
}

void NewsStrip::loadRight() {
    m_direction = Direction::Right;
    m_anchor = 0;
    m_labels = read(QStringLiteral("Right"), false);
    double left = m_anchor;
    for (Label& label : m_labels) {
        // Right labels are laid out leftwards from the left edge. Widths 4000 and 3000 give lefts
        // -4100 and -7200, so the last label is the one furthest off-screen.
        label.left = left - label.width - rightGap;
        left = label.left;
    }
}

void NewsStrip::tick(double step) {
    if (m_labels.isEmpty()) {
        loadLeft();
        return;
    }
    const Label& last = m_labels.constLast();
    if (m_direction == Direction::Left) {
        if (last.left + last.width > 0) {
            m_anchor -= step;
            for (Label& label : m_labels)
                label.left -= step;
        } else {
            loadRight();
        }
        return;
    }
    if (last.left >= m_windowWidth) {
        loadLeft();
        return;
    }
    m_anchor += step;
    for (Label& label : m_labels)
        label.left += step;
}

} // namespace parlowen
