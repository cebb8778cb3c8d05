/*
 * Paints the display's zones from models held elsewhere. BoardView draws a Grid cell by cell with
 * its frame, and MarqueeView scrolls one line of text. LogoView shows an SVG, an animated GIF or a
 * still picture, and NewsView draws the labels of a NewsStrip over its background. Model geometry
 * is in twips and becomes pixels at 15 twips each. The grid and strip pointers are only read;
 * while either is null, nothing of it is drawn.
 */
#include "display/ui/displayzones.h"

#include <QFileInfo>
#include <QMovie>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace parlowen {

namespace {
// Rounds to the nearest pixel: 300 twips give 20, and 10 twips give 1.
int px(double twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}
} // namespace

BoardView::BoardView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FG"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Column 0 is reported as 0 pixels, so the paint loop never draws it.
QList<int> BoardView::columnPixels() const {
    QList<int> widths;
    if (!m_grid)
        return widths;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        widths << (c == 0 ? 0 : px(m_grid->columnWidth(c)));
    return widths;
}

void BoardView::paintEvent(QPaintEvent*) {
    if (!m_grid)
        return;
    const Grid& g = *m_grid;
    QPainter p(this);
    // The board zone lies inside the frame: 10 twips from its left and top.
    const int inset = px(10);
    const QRect zone = rect().adjusted(inset, inset, -px(13), -px(13));
    p.fillRect(zone, g.background);
    const QList<int> widths = columnPixels();
    const int lineWidth = qMax(1, g.lineWidth);
    int y = zone.top();
    for (int r = 0; r < g.rowCount() && y < zone.bottom(); ++r) {
        const int h = px(g.rowHeight(r));
        int x = zone.left();
        for (int c = 1; c < g.columnCount(); ++c) {
            const int w = widths.value(c);
            if (w <= 0)
                continue;
            const QRect cellRect(x, y, w, h);
            const GridCell& cell = g.cell(r, c);
            p.fillRect(cellRect, cell.background.value_or(r == 0 ? g.fixedBackground : g.background));
            if (!cell.picture.isNull())
                p.drawImage(cellRect, cell.picture);
            if (!cell.text.isEmpty()) {
                p.setFont(cell.font.value_or(g.font));
                p.setPen(cell.foreground.value_or(r == 0 ? g.fixedForeground : g.foreground));
                QString text = cell.text;
                // Dropping the carriage return leaves the board's two-line texts split by a plain
                // newline.
                text.remove(QLatin1Char('\r'));
                p.drawText(cellRect.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
            }
            QPen pen(g.lineColor, lineWidth);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(cellRect);
            x += w;
        }
        y += h;
    }
    // The frame around the board zone, in the grid-line colour.
    QPen frame(g.lineColor, lineWidth);
    frame.setJoinStyle(Qt::MiterJoin);
    p.setPen(frame);
    // The rectangle is inset by half the pen width so a wide frame stays inside the widget. A
    // width of 3 moves the edges in by 1 at the top left and 2 at the bottom right.
    p.drawRect(rect().adjusted(lineWidth / 2, lineWidth / 2, -(lineWidth + 1) / 2, -(lineWidth + 1) / 2));
}

MarqueeView::MarqueeView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("picTitle"));
}

void MarqueeView::setText(const QString& text, const QFont& font, const QColor& color) {
    m_text = text;
    setFont(font);
    m_color = color;
    m_x = 0;
    update();
}

int MarqueeView::textWidth() const {
    return fontMetrics().horizontalAdvance(m_text) * 15;
}

void MarqueeView::step(double twips) {
    const int w = textWidth();
    // While part of the text remains on screen, it moves left. Once its start is a whole text
    // width past the left edge, it restarts at the right edge: w of 3000 and m_x of -3000 give m_x
    // = width() * 15.
    if (-w < m_x)
        m_x -= twips;
    else
        m_x = width() * 15;
    update();
}

void MarqueeView::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setPen(m_color);
    p.setFont(font());
    // Drawn at a fractional position, so slow speeds still move smoothly.
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawText(QPointF(m_x / 15.0, fontMetrics().ascent()), m_text);
}

LogoView::LogoView(QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("logo"));
    setAlignment(Qt::AlignCenter);
    setScaledContents(true);
}

LogoView::~LogoView() = default;

bool LogoView::load(const QString& file) {
    // Dropping the renderer first lets paintEvent fall back to the label's own drawing unless the
    // new file is an SVG.
    m_svg.reset();
    if (!QFileInfo(file).isFile())
        return false;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        m_svg = std::make_unique<QSvgRenderer>(file, this);
        if (!m_svg->isValid()) {
            m_svg.reset();
            return false;
        }
        connect(m_svg.get(), &QSvgRenderer::repaintNeeded, this, [this]() { update(); });
        return true;
    }
    if (suffix == QLatin1String("gif")) {
        auto* movie = new QMovie(file, QByteArray(), this);
        if (!movie->isValid()) {
            delete movie;
            return false;
        }
        setMovie(movie);
        movie->start();
        return true;
    }
    const QPixmap picture(file);
    if (picture.isNull())
        return false;
    setPixmap(picture);
    return true;
}

void LogoView::paintEvent(QPaintEvent* event) {
    if (!m_svg) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    m_svg->render(&p, rect());
}

NewsView::NewsView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("picNews"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NewsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (!m_strip)
        return;
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const NewsStrip::Label& label : m_strip->labels()) {
        const double left = label.left / 15.0;
        if (left > width() || left + label.width / 15.0 < 0)
            continue;
        double x = left;
        if (label.bullet && !m_bullet.isNull()) {
            // The bullet is a square no taller than the strip less 4 pixels, centred vertically,
            // and the text starts 12 pixels after it.
            const int side = qMin(height() - 4, m_bullet.height());
            p.drawPixmap(QRectF(x + 4, (height() - side) / 2.0, side, side), m_bullet, m_bullet.rect());
            x += side + 12;
        }
        p.setFont(label.font);
        p.setPen(label.color);
        const QFontMetricsF fm(label.font);
        // This baseline centres the text's ascent and descent within the strip's height.
        p.drawText(QPointF(x, (height() + fm.ascent() - fm.descent()) / 2.0), label.text);
    }
}

} // namespace parlowen
