/*
 * Shows a loaded clock file as one of three kinds of content, chosen by the file's suffix in
 * setFile: an SVG renderer, a playing QMovie, or a still QImage. setFile clears whatever was
 * loaded before, so only one of m_svg, m_movie and m_still is ever set. paintEvent checks the
 * movie first, then the still image, then the SVG, and draws it scaled to fit and centred. An SVG
 * with both "hour" and "minute" elements is drawn piece by piece, with each hand turned to the
 * time that m_now returns. A one-second timer repaints only that case; other content repaints
 * through the signals connected in setFile.
 */
#include "design/ui/clockview.h"

#include "design/clockfiles.h"

#include <QFileInfo>
#include <QMovie>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>

namespace parlowen {

namespace {

// The order matters: index 0, 1 and 2 pair with the hour, minute and second angles built in
// paintEvent.
const QString handIds[3] = {QStringLiteral("hour"), QStringLiteral("minute"), QStringLiteral("second")};

} // namespace

ClockView::ClockView(QWidget* parent)
    : QWidget(parent)
    , m_now([]() { return QTime::currentTime(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* tick = new QTimer(this);
    tick->setInterval(1000);
    // The timer runs for the widget's whole life, but it repaints only for a face with hands; GIFs
    // and animated SVGs repaint through their own signals.
    connect(tick, &QTimer::timeout, this, [this]() {
        if (m_hands)
            update();
    });
    tick->start();
}

ClockView::~ClockView() = default;

void ClockView::clear() {
    // Resetting the unique_ptrs destroys the previous renderer or movie, and Qt drops their
    // connections to update with them.
    m_svg.reset();
    m_movie.reset();
    m_still = QImage();
    m_hands = false;
    m_file.clear();
}

bool ClockView::setFile(const QString& path) {
    // Clearing first means that a failed load leaves an empty view and an empty file().
    clear();
    update();
    // The suffix is lower-cased, so "Face.SVG" loads as SVG; any other suffix, including none, is
    // tried as a still image.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        auto svg = std::make_unique<QSvgRenderer>(path);
        if (!svg->isValid())
            return false;
        // Only hour and minute are required; a missing "second" element is skipped when the hands
        // are drawn.
        m_hands = svg->elementExists(handIds[0]) && svg->elementExists(handIds[1]);
        if (!m_hands)
            connect(svg.get(), &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
        m_svg = std::move(svg);
    } else if (suffix == QLatin1String("gif")) {
        auto movie = std::make_unique<QMovie>(path);
        if (!movie->isValid())
            return false;
        // Each new frame schedules a repaint, and paintEvent draws currentPixmap.
        connect(movie.get(), &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
        movie->start();
        m_movie = std::move(movie);
    } else {
        QImage image(path);
        if (image.isNull())
            return false;
        m_still = image;
    }
    // The path is stored only after a successful load.
    m_file = path;
    return true;
}

void ClockView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    // Movie frames and still images keep their aspect ratio and are centred by halving the space
    // left over. For example, a 100x100 frame in a 300x200 widget scales to 200x200 and is drawn
    // at (50, 0).
    if (m_movie) {
        const QPixmap frame = m_movie->currentPixmap();
        const QSize size = frame.size().scaled(area.size().toSize(), Qt::KeepAspectRatio);
        p.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), frame);
        return;
    }
    if (!m_still.isNull()) {
        const QSize size = m_still.size().scaled(area.size().toSize(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), m_still);
        return;
    }
    if (!m_svg)
        return;
    // The face keeps its proportions, centred in the box.
    const QRectF view = m_svg->viewBoxF();
    const QSizeF fitted = view.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
    if (!m_hands) {
        m_svg->render(&p, target);
        return;
    }
    // Because fitted keeps the view box's aspect ratio, this one factor serves for both width and
    // height.
    const double scale = fitted.width() / view.width();
    auto place = [&](const QString& id) {
        // Maps an element's bounds, after its own transform, from view-box units into widget
        // pixels. For example, with a 100x100 view box in a 400x200 widget, fitted is 200x200,
        // target starts at (100, 0) and scale is 2, so an element at (40, 10) of size 20x40 lands
        // at (180, 20) with size 40x80.
        const QRectF bounds = m_svg->transformForElement(id).mapRect(m_svg->boundsOnElement(id));
        return QRectF(target.topLeft() + (bounds.topLeft() - view.topLeft()) * scale, bounds.size() * scale);
    };
    // The face is the element "face"; each hand is drawn over it, turned about the centre of the view box.
    if (m_svg->elementExists(QStringLiteral("face")))
        m_svg->render(&p, QStringLiteral("face"), place(QStringLiteral("face")));
    // The time is read once per paint, so all three hands show the same moment.
    const QTime now = m_now();
    const double angles[3] = {ClockFiles::hourAngle(now), ClockFiles::minuteAngle(now), ClockFiles::secondAngle(now)};
    const QPointF centre = target.center();
    for (int i = 0; i < 3; ++i) {
        if (!m_svg->elementExists(handIds[i]))
            continue;
        // save and restore keep each hand's rotation from adding to the next; the angles go to
        // QPainter::rotate, which takes degrees clockwise on screen.
        p.save();
        p.translate(centre);
        p.rotate(angles[i]);
        p.translate(-centre);
        m_svg->render(&p, handIds[i], place(handIds[i]));
        p.restore();
    }
}

} // namespace parlowen
