#pragma once

#include "core/grid.h"
#include "display/newsstrip.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QTime>
#include <QWidget>

#include <memory>

class QMovie;
class QSvgRenderer;

namespace parlowen {

// The token board as the hall sees it: the grid's cells with their own backgrounds, pictures, fonts and
// colours, grid lines of the theme's width and colour, and a frame around the board zone.
class BoardView final : public QWidget {
    Q_OBJECT

public:
    explicit BoardView(QWidget* parent = nullptr);

    // frame: the board zone in pixels within the parent; the frame is drawn around it.
    void setGrid(const Grid* grid) {
        m_grid = grid;
        update();
    }
    // Widths in pixels of each grid column as drawn (column 2 may be 0 while alternating).
    QList<int> columnPixels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Grid* m_grid = nullptr;
};

// The heading: still at the zone's left edge, or running from right to left.
class MarqueeView final : public QWidget {
    Q_OBJECT

public:
    explicit MarqueeView(QWidget* parent = nullptr);

    void setText(const QString& text, const QFont& font, const QColor& color);
    void setScrolling(bool on) { m_scrolling = on; }
    bool scrolling() const { return m_scrolling; }
    // One step of `twips` to the left; back to the right edge once the text has left the zone.
    void step(double twips);
    double position() const { return m_x; } // twips
    int textWidth() const;                  // twips
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    double m_x = 0;
    bool m_scrolling = false;
};

// The time zone's clock file: an SVG clock face (its elements "hour", "minute" and "second", when present,
// are turned as hands round the middle; otherwise the file is the face and the hands are drawn over it),
// an animated GIF, or a still picture.
class DisplayClock final : public QWidget {
    Q_OBJECT

public:
    explicit DisplayClock(QWidget* parent = nullptr);
    ~DisplayClock() override;
    // False when the file cannot be shown (the zone then stays empty).
    bool load(const QString& file);
    void setTime(const QTime& time);
    bool drawsOwnHands() const { return m_ownHands; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QSvgRenderer> m_svg;  // the file as it is: the hands are drawn from it
    std::unique_ptr<QSvgRenderer> m_dial; // the file without its hands
    QMovie* m_movie = nullptr;
    QPixmap m_picture;
    QTime m_time;
    bool m_ownHands = false;
};

// A logo: a picture, an animated GIF or an SVG, fitted into its zone.
class LogoView final : public QLabel {
    Q_OBJECT

public:
    explicit LogoView(QWidget* parent = nullptr);
    ~LogoView() override;
    bool load(const QString& file);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QSvgRenderer> m_svg;
};

// The news strip drawn from the strip's labels.
class NewsView final : public QWidget {
    Q_OBJECT

public:
    explicit NewsView(QWidget* parent = nullptr);
    void setStrip(const NewsStrip* strip) { m_strip = strip; }
    void setBullet(const QPixmap& bullet) { m_bullet = bullet; }
    void setBackground(const QColor& color) { m_background = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const NewsStrip* m_strip = nullptr;
    QPixmap m_bullet;
    QColor m_background{Qt::black};
};

} // namespace parlowen
