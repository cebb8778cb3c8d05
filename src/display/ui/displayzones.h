#pragma once

#include "core/grid.h"
#include "display/newsstrip.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <memory>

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
