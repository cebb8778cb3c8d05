/*
 * Loads a clock file into one of three forms and paints it to fit the widget. The forms are an SVG
 * renderer (with a second renderer of the same text, hands hidden, when the face has hands), a
 * playing movie, or a still image. setFile clears the previous form first. paintEvent draws the
 * movie or still picture, or else the SVG dial with hands turned to the time source's current
 * time. A one-second timer calls refresh, which repaints only an SVG and only once the second has
 * changed; movies repaint on each new frame instead.
 */
#include "core/ui/clockview.h"

#include "core/clockhands.h"

#include <QFile>
#include <QFileInfo>
#include <QMovie>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTimer>

namespace parlowen {

namespace {

// Element ids of the hands, in the same order as the angles paintEvent computes.
const QString handIds[3] = {QStringLiteral("hour"), QStringLiteral("minute"), QStringLiteral("second")};

// The SVG text with the hand elements hidden, whichever quotes the file uses for their ids.
QByteArray withoutHands(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(source.readAll());
    // Matches a whitespace, then id = with either quote, one of the hand names and the same
    // closing quote; \2 makes the closing quote match the opening one.
    static const QRegularExpression handId(QStringLiteral(R"((\sid\s*=\s*(["'])(hour|minute|second)\2))"));
    // Puts display="none" ahead of each matched id and keeps the id itself, because \1 is the
    // whole match with its leading space; the dial renderer then leaves the hands out. An
    // unreadable file gives empty data.
    text.replace(handId, QStringLiteral(" display=\"none\"\\1"));
    return text.toUtf8();
}

} // namespace

ClockView::ClockView(QWidget* parent)
    : QWidget(parent)
    , m_now([]() { return QTime::currentTime(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* tick = new QTimer(this);
    tick->setInterval(1000);
    connect(tick, &QTimer::timeout, this, &ClockView::refresh);
    tick->start();
}

ClockView::~ClockView() = default;

void ClockView::setTimeSource(std::function<QTime()> now) {
    m_now = std::move(now);
    // Forgets the shown second so the next refresh repaints even if the new source gives the same
    // time.
    m_shown = QTime();
    update();
}

void ClockView::setStretched(bool stretched) {
    m_stretched = stretched;
    update();
}

void ClockView::refresh() {
    // Only SVG faces have hands to move; pictures and GIFs need no timed repaint.
    if (!m_svg)
        return;
    const QTime now = m_now();
    // Milliseconds are ignored: a tick at 10:15:30.9 after a paint at 10:15:30.2 does nothing. An
    // invalid m_shown, after clear or a new source, always repaints.
    if (m_shown.isValid() && now.hour() == m_shown.hour() && now.minute() == m_shown.minute() &&
        now.second() == m_shown.second())
        return;
    m_shown = now;
    update();
}

void ClockView::clear() {
    m_svg.reset();
    m_dial.reset();
    m_movie.reset();
    m_still = QImage();
    m_hands = false;
    m_shown = QTime();
    m_file.clear();
}

bool ClockView::setFile(const QString& path) {
    // Because it clears and repaints first, every return of false below leaves an empty view with
    // no file name.
    clear();
    update();
    if (!QFileInfo(path).isFile())
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        auto svg = std::make_unique<QSvgRenderer>(path);
        if (!svg->isValid())
            return false;
        // Hour and minute are enough to count as a face with hands; a missing second hand is
        // simply not drawn.
        m_hands = svg->elementExists(handIds[0]) && svg->elementExists(handIds[1]);
        if (m_hands) {
            // The dial is the file with its hands left out; the hands are drawn turned over it.
            auto dial = std::make_unique<QSvgRenderer>(withoutHands(path));
            // If the stripped text does not parse, m_dial stays empty and only the hands are
            // drawn.
            if (dial->isValid())
                m_dial = std::move(dial);
        } else {
            // A plain dial may be an animated SVG; its repaint requests are forwarded to the
            // widget.
            connect(svg.get(), &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
        }
        m_svg = std::move(svg);
    } else if (suffix == QLatin1String("gif")) {
        auto movie = std::make_unique<QMovie>(path);
        if (!movie->isValid())
            return false;
        connect(movie.get(), &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
        // Frames are painted on frameChanged; refresh does not drive a GIF.
        movie->start();
        m_movie = std::move(movie);
    } else {
        QImage image(path);
        if (image.isNull())
            return false;
        m_still = image;
    }
    m_file = path;
    return true;
}

void ClockView::paintPicture(QPainter& p, const QImage& image) const {
    // Stretched fills the whole box and drops the aspect ratio. Otherwise the picture is scaled to
    // fit and centred: a 200x100 picture in a 300x300 box becomes 300x150 at y = 75.
    if (m_stretched) {
        p.drawImage(rect(), image);
        return;
    }
    const QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
}

void ClockView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A movie comes before a still, and a still before an SVG; setFile leaves only one of them
    // loaded.
    if (m_movie) {
        paintPicture(p, m_movie->currentImage());
        return;
    }
    if (!m_still.isNull()) {
        paintPicture(p, m_still);
        return;
    }
    if (!m_svg)
        return;
    // The face keeps its proportions, centred in the box.
    const QRectF area = rect();
    const QRectF view = m_svg->viewBoxF();
    const QSizeF fitted = view.size().scaled(area.size(), Qt::KeepAspectRatio);
    // Example: a 200x200 view box in a 400x300 box fits as 300x300 at x = 50, y = 0.
    const QRectF target(QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
    const QTime now = m_now();
    // Recording what was painted lets refresh skip ticks within the same second.
    m_shown = now;
    const double angles[3] = {ClockHands::hourAngle(now), ClockHands::minuteAngle(now), ClockHands::secondAngle(now)};
    const QPointF centre = target.center();
    if (!m_hands) {
        // A dial without hands: plain hands are drawn over it.
        m_svg->render(&p, target);
        // Hand lengths and widths are shares of this radius: with r = 100 the hour hand reaches 50
        // px and is 7 px wide. The minimums keep the hands visible on small faces.
        const double r = qMin(target.width(), target.height()) / 2.0;
        auto hand = [&](double angle, double length, double width, const QColor& color) {
            p.save();
            p.translate(centre);
            p.rotate(angle);
            p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
            // Drawn pointing up from slightly behind the centre, so rotate turns a 12 o'clock hand
            // to its time.
            p.drawLine(QPointF(0, r * 0.12), QPointF(0, -r * length));
            p.restore();
        };
        hand(angles[0], 0.5, qMax(2.0, r * 0.07), QColor(30, 30, 30));
        hand(angles[1], 0.75, qMax(2.0, r * 0.045), QColor(30, 30, 30));
        hand(angles[2], 0.85, qMax(1.0, r * 0.02), QColor(200, 30, 30));
        return;
    }
    if (m_dial)
        m_dial->render(&p, target);
    // One factor serves both axes, since the fit keeps the aspect ratio.
    const double scale = fitted.width() / view.width();
    auto place = [&](const QString& id) {
        // The element's bounds in view-box units, including its own transform, then moved and
        // scaled into the target rectangle.
        const QRectF bounds = m_svg->transformForElement(id).mapRect(m_svg->boundsOnElement(id));
        return QRectF(target.topLeft() + (bounds.topLeft() - view.topLeft()) * scale, bounds.size() * scale);
    };
    for (int i = 0; i < 3; ++i) {
        if (!m_svg->elementExists(handIds[i]))
            continue;
        p.save();
        p.translate(centre);
        p.rotate(angles[i]);
        // Rotating about the face's centre rather than the painter's origin turns each hand about
        // the middle of the fitted view box.
        p.translate(-centre);
        m_svg->render(&p, handIds[i], place(handIds[i]));
        p.restore();
    }
}

} // namespace parlowen
