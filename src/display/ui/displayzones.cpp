#include "display/ui/displayzones.h"

#include <QFile>
#include <QFileInfo>
#include <QMovie>
#include <QPainter>
#include <QSvgRenderer>
#include <QTime>

#include <cmath>

namespace parlowen {

namespace {
int px(double twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}
} // namespace

BoardView::BoardView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FG"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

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

DisplayClock::DisplayClock(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("clock"));
    setAttribute(Qt::WA_TranslucentBackground);
}

DisplayClock::~DisplayClock() = default;

bool DisplayClock::load(const QString& file) {
    m_svg.reset();
    m_dial.reset();
    delete m_movie;
    m_movie = nullptr;
    m_picture = QPixmap();
    if (!QFileInfo(file).isFile())
        return false;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        m_svg = std::make_unique<QSvgRenderer>(file);
        if (!m_svg->isValid()) {
            m_svg.reset();
            return false;
        }
        m_ownHands = !(m_svg->elementExists(QStringLiteral("hour")) && m_svg->elementExists(QStringLiteral("minute")));
        if (!m_ownHands) {
            // The dial is the file with its hands left out; the hands are drawn turned over it.
            QFile source(file);
            QByteArray dial = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
            for (const char* id : {"hour", "minute", "second"}) {
                const QByteArray attribute = QByteArray("id=\"") + id + '"';
                dial.replace(attribute, QByteArray("display=\"none\" ") + attribute);
            }
            m_dial = std::make_unique<QSvgRenderer>(dial);
        }
        return true;
    }
    if (suffix == QLatin1String("gif")) {
        m_movie = new QMovie(file, QByteArray(), this);
        if (!m_movie->isValid())
            return false;
        connect(m_movie, &QMovie::frameChanged, this, [this]() { update(); });
        m_movie->start();
        return true;
    }
    m_picture = QPixmap(file);
    return !m_picture.isNull();
}

void DisplayClock::setTime(const QTime& time) {
    if (time.second() == m_time.second() && time.minute() == m_time.minute())
        return;
    m_time = time;
    if (m_svg)
        update();
}

void DisplayClock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_movie) {
        const QPixmap frame = m_movie->currentPixmap();
        p.drawPixmap(rect(), frame);
        return;
    }
    if (!m_picture.isNull()) {
        p.drawPixmap(rect(), m_picture);
        return;
    }
    if (!m_svg)
        return;
    // A square face in the middle of the zone.
    const int side = qMin(width(), height());
    const QRectF face((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const double hourAngle = (m_time.hour() % 12) * 30.0 + m_time.minute() * 0.5;
    const double minuteAngle = m_time.minute() * 6.0 + m_time.second() * 0.1;
    const double secondAngle = m_time.second() * 6.0;
    if (!m_ownHands) {
        if (m_dial && m_dial->isValid())
            m_dial->render(&p, face);
        // Hands drawn pointing at 12 in the file are turned round the face's middle.
        const QRectF box = m_svg->viewBoxF();
        auto hand = [&](const char* id, double angle) {
            const QString name = QString::fromLatin1(id);
            if (!m_svg->elementExists(name))
                return;
            const QRectF bounds = m_svg->transformForElement(name).mapRect(m_svg->boundsOnElement(name));
            const double sx = face.width() / box.width();
            const double sy = face.height() / box.height();
            const QRectF target(face.left() + (bounds.left() - box.left()) * sx,
                                face.top() + (bounds.top() - box.top()) * sy, bounds.width() * sx,
                                bounds.height() * sy);
            p.save();
            p.translate(face.center());
            p.rotate(angle);
            p.translate(-face.center());
            m_svg->render(&p, name, target);
            p.restore();
        };
        hand("hour", hourAngle);
        hand("minute", minuteAngle);
        hand("second", secondAngle);
        return;
    }
    m_svg->render(&p, face);
    const QPointF c = face.center();
    const double r = side / 2.0;
    auto hand = [&](double angle, double length, double width, const QColor& color) {
        p.save();
        p.translate(c);
        p.rotate(angle);
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, r * 0.12), QPointF(0, -r * length));
        p.restore();
    };
    hand(hourAngle, 0.5, qMax(2.0, r * 0.07), QColor(30, 30, 30));
    hand(minuteAngle, 0.75, qMax(2.0, r * 0.045), QColor(30, 30, 30));
    hand(secondAngle, 0.85, qMax(1.0, r * 0.02), QColor(200, 30, 30));
}

LogoView::LogoView(QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("logo"));
    setAlignment(Qt::AlignCenter);
    setScaledContents(true);
}

LogoView::~LogoView() = default;

bool LogoView::load(const QString& file) {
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
            const int side = qMin(height() - 4, m_bullet.height());
            p.drawPixmap(QRectF(x + 4, (height() - side) / 2.0, side, side), m_bullet, m_bullet.rect());
            x += side + 12;
        }
        p.setFont(label.font);
        p.setPen(label.color);
        const QFontMetricsF fm(label.font);
        p.drawText(QPointF(x, (height() + fm.ascent() - fm.descent()) / 2.0), label.text);
    }
}

} // namespace parlowen
