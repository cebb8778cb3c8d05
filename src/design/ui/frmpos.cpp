/*
 * Implements the layout designer. The central ModelArea passes left presses, all moves and left
 * releases, in screen pixels, to pressAt, moveTo and releaseAt. Zone boxes in m_layout are kept in
 * twips, and placeZone converts them through cRect into label geometry in model pixels. A press in
 * design mode starts a Sizing drag on a handle of the selected zone or a Moving drag on a zone.
 * The drag works on m_drag in screen pixels, which the Outline overlay mirrors, and endDrag
 * converts it back to twips, clamped inside the model. load and saveLayout go through Zones on the
 * station database, and both do nothing while m_themeKey is 0 or there is no database.
 */
#include "design/ui/frmpos.h"

#include "core/clock.h"
#include "core/station.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

namespace parlowen {

namespace {

// The model: hands its mouse input to the designer.
class ModelArea final : public QWidget {
public:
    // Only the left button starts or ends a drag. Moves are always forwarded so that moveTo can
    // also set the hover cursor.
    ModelArea(frmPos* designer, QWidget* parent)
        : QWidget(parent)
        , m_designer(designer) {
        setObjectName(QStringLiteral("picModel"));
        // Mouse tracking delivers moves with no button held, which the handle hover cursor needs.
        setMouseTracking(true);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_designer->pressAt(event->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override { m_designer->moveTo(event->globalPosition().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_designer->releaseAt(event->globalPosition().toPoint());
    }

private:
    frmPos* m_designer;
};

// The outline of a drag, drawn over the zones by inverting what lies below it.
class Outline final : public QWidget {
public:
    explicit Outline(QWidget* parent)
        : QWidget(parent) {
        // The overlay covers the model, so it must let presses through to the ModelArea beneath
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a system background, only the box outline is painted and the zones stay visible
        // under the rest of the overlay.
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setBox(const QRect& box) {
        m_box = box;
        update();
    }
    QRect box() const { return m_box; }

protected:
    void paintEvent(QPaintEvent*) override {
        // A null box means no drag is running, and endDrag sets one.
        if (m_box.isNull())
            return;
        QPainter p(this);
        // Difference mode with a white pen inverts what lies below it, so the outline shows on
        // both the white labels and the grey model.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        // The box is normalized because an edge can be dragged past the opposite one; the
        // one-pixel inset keeps the 2-pixel pen inside the box.
        p.drawRect(m_box.normalized().adjusted(1, 1, -1, -1));
    }

private:
    QRect m_box;
};

// The index order matches the points in showHandles, clockwise from the top-left corner to the
// middle of the left edge, so the corners get diagonal cursors and the edge middles get straight
// ones. handle must be 0 to 7.
Qt::CursorShape handleCursor(int handle) {
    static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    return shapes[handle];
}

} // namespace

frmPos::frmPos(Station& station, QWidget* parent)
    : QMainWindow(parent, Qt::Window)
    , m_station(station)
    , m_model(new ModelArea(this, this))
    , m_overlay(nullptr)
    , m_layout(ZoneLayout::startingPlaces()) {
    setObjectName(QStringLiteral("frmPos"));
    setWindowTitle(QStringLiteral("Vertical Display"));
    setCentralWidget(m_model);

    QMenu* menu = menuBar()->addMenu(QStringLiteral("Menu"));
    menu->setObjectName(QStringLiteral("mnuMenu"));
    m_designAction = menu->addAction(QStringLiteral("Design"));
    m_designAction->setObjectName(QStringLiteral("mnuDesign"));
    m_designAction->setCheckable(true);
    QAction* save = menu->addAction(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("mnuSave"));
    QAction* exit = menu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(m_designAction, &QAction::triggered, this, [this]() { toggleDesign(); });
    connect(save, &QAction::triggered, this, &frmPos::saveLayout);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // Where "Save" says that it stored the layout.
    statusBar()->setObjectName(QStringLiteral("sbStatus"));

    // Names are indexed by zone; the entry for ZoneLayout::Window is never used because that zone
    // gets no label, which leaves m_zones at that index null.
    static const char* const names[ZoneLayout::Count] = {"CompLogo", "TimeDate", "TokenTable", "Video",
                                                         "",         "Title",    "News"};
    for (int z = 0; z < ZoneLayout::Count; ++z) {
        if (z == ZoneLayout::Window)
            continue;
        auto* label = new QLabel(ZoneLayout::caption(static_cast<ZoneLayout::Zone>(z)), m_model);
        label->setObjectName(QString::fromLatin1(names[z]));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        label->setFont(QFont(QStringLiteral("Arial"), 9));
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, Qt::white);
        label->setPalette(p);
        // Labels ignore the mouse so that presses reach the ModelArea, which finds the zone itself
        // through zoneAt.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_zones[z] = label;
    }
    for (int h = 0; h < 8; ++h) {
        auto* box = new QWidget(m_model);
        box->setObjectName(QStringLiteral("handle%1").arg(h));
        box->setFixedSize(handleSize, handleSize);
        box->setAutoFillBackground(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Window, Qt::black);
        box->setPalette(p);
        box->setCursor(handleCursor(h));
        // Handles also let the mouse through; handleAt hit-tests them by geometry.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->hide();
        m_handles[h] = box;
    }
    // Created after the labels and handles, so the overlay starts above them in the stacking
    // order.
    auto* outline = new Outline(m_model);
    m_overlay = outline;
    // placeZone skips the null Window entry.
    for (int z = 0; z < ZoneLayout::Count; ++z)
        placeZone(z);
    layoutHorizontal();
}

frmPos::~frmPos() = default;

// 1440 twips make one inch, so 96 dpi gives 15 twips per pixel; a DPI of 0 or less falls back to
// 15.
double frmPos::twipsPerPixel() const {
    const int dpi = m_model->logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

QWidget* frmPos::zoneWidget(ZoneLayout::Zone zone) const {
    return m_zones[zone];
}

QRect frmPos::outline() const {
    return static_cast<Outline*>(m_overlay)->box();
}

// The conversion uses a zero origin, so the result is in model-local pixels that fit setGeometry
// directly.
QRect frmPos::pixelsOf(const QRect& twips) const {
    cRect r;
    r.SetRectToCtrl(twips);
    r.TwipsToScreen(twipsPerPixel(), twipsPerPixel(), QPoint());
    return r.SetCtrlToRect();
}

void frmPos::placeZone(int zone) {
    if (QLabel* label = m_zones[zone])
        label->setGeometry(pixelsOf(m_layout.boxes[zone]));
}

void frmPos::load() {
    if (m_themeKey == 0 || !m_station.db())
        return;
    const auto stored = Zones(*m_station.db()).load(m_themeKey, m_layout);
    // The outer result reports a read error, and the inner optional is empty when the theme has no
    // row, in which case the current places stay.
    if (!stored) {
        m_station.prompt().message(QStringLiteral("The layout could not be read: %1").arg(stored.error()), {},
                                   Prompt::Icon::Critical);
        return;
    }
    if (!stored->has_value())
        return;
    // The current window box is kept so that it can be put back after the stored layout replaces
    // m_layout.
    const QRect window = m_layout.boxes[ZoneLayout::Window];
    m_layout = **stored;
    for (int z = 0; z < ZoneLayout::Count; ++z)
        placeZone(z);
    // Only the window's place comes back; its size follows the screen and the theme's orientation.
    const QRect place = pixelsOf(m_layout.boxes[ZoneLayout::Window]);
    m_layout.boxes[ZoneLayout::Window] = window;
    // saveLayout stored frameGeometry in twips, so this converts it back and places the frame at
    // the same screen point.
    move(place.topLeft());
}

void frmPos::layoutHorizontal() {
    // The fallback order is the window's own screen, then the primary screen, then a 1920x1080
    // size when there is no screen at all.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize full = s ? s->geometry().size() : QSize(1920, 1080);
    // For example, a 1920x1080 screen gives a 960x540 window; layoutVertical swaps the sides to
    // 540x960.
    resize(full.width() / 2, full.height() / 2);
    // The overlay is as large as the whole screen, so it covers the model at any window size.
    m_overlay->resize(full);
}

void frmPos::layoutVertical() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize full = s ? s->geometry().size() : QSize(1920, 1080);
    resize(full.height() / 2, full.width() / 2);
    m_overlay->resize(full);
}

void frmPos::toggleDesign() {
    m_design = !m_design;
    m_designAction->setChecked(m_design);
    if (!m_design) {
        m_selected = -1;
        hideHandles();
    }
}

void frmPos::saveLayout() {
    // Design mode flips even when nothing can be stored.
    toggleDesign();
    if (m_themeKey == 0 || !m_station.db())
        return;
    // A copy is stored so that m_layout keeps its own window box. The frame in pixels becomes
    // twips, so x = 100 at 15 twips per pixel is stored as 1500.
    ZoneLayout stored = m_layout;
    const QRect frame = frameGeometry();
    const double tpp = twipsPerPixel();
    stored.boxes[ZoneLayout::Window] = QRect(roundHalfEven(frame.x() * tpp), roundHalfEven(frame.y() * tpp),
                                             roundHalfEven(frame.width() * tpp), roundHalfEven(frame.height() * tpp));
    const Status saved = Zones(*m_station.db()).save(m_themeKey, stored);
    if (!saved) {
        // Clearing the status line keeps an earlier "saved" message from standing beside the
        // error.
        statusBar()->clearMessage();
        m_station.prompt().message(QStringLiteral("The layout could not be saved: %1").arg(saved.error()), {},
                                   Prompt::Icon::Critical);
        return;
    }
    // The time comes from the station's clock, not the system clock.
    statusBar()->showMessage(savedMessage().arg(m_station.clock().time().toString(QStringLiteral("HH:mm:ss"))));
}

void frmPos::showHandles() {
    if (m_selected < 0)
        return;
    const QRect box = m_zones[m_selected]->geometry();
    // Each handle sits on its point of the box, half a pixel towards the inside.
    const int l = box.left();
    const int t = box.top();
    // r and b are the last pixels inside the box. For example, a box at (10, 20) of size 100x50
    // gives l 10, t 20, r 109, b 69, cx 59 and cy 44, and handle 0 moves to (8, 18), centred on
    // the corner pixel.
    const int r = box.left() + box.width() - 1;
    const int b = box.top() + box.height() - 1;
    const int cx = (l + r) / 2;
    const int cy = (t + b) / 2;
    const QPoint points[8] = {{l, t}, {cx, t}, {r, t}, {r, cy}, {r, b}, {cx, b}, {l, b}, {l, cy}};
    for (int h = 0; h < 8; ++h) {
        m_handles[h]->move(points[h] - QPoint(handleSize / 2, handleSize / 2));
        m_handles[h]->show();
        // Handles go above the labels, and then the overlay goes above everything.
        m_handles[h]->raise();
    }
    m_overlay->raise();
}

void frmPos::hideHandles() {
    for (QWidget* h : m_handles)
        h->hide();
}

int frmPos::handleAt(const QPoint& local) const {
    for (int h = 0; h < 8; ++h) {
        // Hidden handles are never hit, so no handle is found during a drag or without a
        // selection. Where handles overlap on a small box, the lowest index wins.
        if (m_handles[h]->isVisible() && m_handles[h]->geometry().contains(local))
            return h;
    }
    return -1;
}

int frmPos::zoneAt(const QPoint& local) const {
    // The zone drawn last lies on top.
    for (int z = ZoneLayout::Count - 1; z >= 0; --z) {
        // The null check skips the Window zone, which has no label.
        if (m_zones[z] && m_zones[z]->geometry().contains(local))
            return z;
    }
    return -1;
}

QPoint frmPos::confined(const QPoint& global) const {
    const QPoint origin = m_model->mapToGlobal(QPoint(0, 0));
    // The clamp allows one pixel past the last column and row, up to origin plus width and origin
    // plus height.
    return QPoint(std::clamp(global.x(), origin.x(), origin.x() + m_model->width()),
                  std::clamp(global.y(), origin.y(), origin.y() + m_model->height()));
}

void frmPos::pressAt(const QPoint& global) {
    // Presses are ignored outside design mode and while a drag is already running.
    if (!m_design || m_dragState != Idle)
        return;
    const QPoint local = m_model->mapFromGlobal(global);
    const QPoint origin = m_model->mapToGlobal(QPoint(0, 0));
    // Handles are tested before zones, so a handle that lies over a neighbouring zone still starts
    // a resize.
    const int handle = m_selected >= 0 ? handleAt(local) : -1;
    if (handle >= 0) {
        m_handle = handle;
        m_dragState = Sizing;
    } else {
        const int zone = zoneAt(local);
        // A press on empty model space clears the selection.
        if (zone < 0) {
            m_selected = -1;
            hideHandles();
            return;
        }
        m_selected = zone;
        m_dragState = Moving;
    }
    // During the drag only the outline shows where the zone is going.
    hideHandles();
    // The box moves from twips to screen pixels, with the model's screen origin added, and
    // m_dragStart keeps a copy for endDrag to compare with.
    m_drag.SetRectToCtrl(m_layout.boxes[m_selected]);
    m_drag.TwipsToScreen(twipsPerPixel(), twipsPerPixel(), origin);
    m_dragStart = m_drag;
    // This keeps the grabbed point of the box under the pointer. For example, a press at x 320 on
    // a box whose left edge is at 300 gives an offset of 20, so a move to 400 puts the left edge
    // at 380.
    m_grabOffset = global - QPoint(m_drag.Left(), m_drag.Top());
    static_cast<Outline*>(m_overlay)->setBox(
        QRect(QPoint(m_drag.Left(), m_drag.Top()) - origin, QSize(m_drag.Width(), m_drag.Height())));
    m_overlay->raise();
    // Grabbing the mouse keeps moves and the release coming to the model when the pointer leaves
    // it.
    m_model->grabMouse();
}

void frmPos::moveTo(const QPoint& global) {
    if (m_dragState == Idle) {
        // With no drag running, a handle under the pointer only changes the cursor, and only in
        // design mode with a zone selected.
        const int h = m_design && m_selected >= 0 ? handleAt(m_model->mapFromGlobal(global)) : -1;
        if (h >= 0)
            m_model->setCursor(handleCursor(h));
        else
            m_model->unsetCursor();
        return;
    }
    const QPoint at = confined(global);
    if (m_dragState == Moving) {
        // Width and height are read first and set again after the left and top change, so the box
        // keeps its size.
        const int w = m_drag.Width();
        const int h = m_drag.Height();
        m_drag.setLeft(at.x() - m_grabOffset.x());
        m_drag.setTop(at.y() - m_grabOffset.y());
        m_drag.setWidth(w);
        m_drag.setHeight(h);
    } else {
        // Each handle moves the edges it sits on, following the point order in showHandles; the
        // default case is handle 7, the middle of the left edge.
        switch (m_handle) {
        case 0:
            m_drag.setLeft(at.x());
            m_drag.setTop(at.y());
            break;
        case 1:
            m_drag.setTop(at.y());
            break;
        case 2:
            m_drag.setRight(at.x());
            m_drag.setTop(at.y());
            break;
        case 3:
            m_drag.setRight(at.x());
            break;
        case 4:
            m_drag.setRight(at.x());
            m_drag.setBottom(at.y());
            break;
        case 5:
            m_drag.setBottom(at.y());
            break;
        case 6:
            m_drag.setLeft(at.x());
            m_drag.setBottom(at.y());
            break;
        default:
            m_drag.setLeft(at.x());
            break;
        }
    }
    const QPoint origin = m_model->mapToGlobal(QPoint(0, 0));
    static_cast<Outline*>(m_overlay)->setBox(
        QRect(QPoint(m_drag.Left(), m_drag.Top()) - origin, QSize(m_drag.Width(), m_drag.Height())).normalized());
}

void frmPos::releaseAt(const QPoint& global) {
    if (m_dragState == Idle)
        return;
    endDrag(global);
}

QRect frmPos::keptInside(QRect box) const {
    const double tpp = twipsPerPixel();
    // Works in twips. For example, at 15 twips per pixel a 600x400 model is 9000x6000 and the
    // least size is 75. A width of 20 becomes 75, a left edge of -300 becomes 0, and a 200-wide
    // box at 8900 moves to 8800. The min and max calls still hold when the model is smaller than
    // one handle or has no size.
    const int modelW = roundHalfEven(m_model->width() * tpp);
    const int modelH = roundHalfEven(m_model->height() * tpp);
    const int least = roundHalfEven(handleSize * tpp);
    box.setWidth(std::clamp(box.width(), std::min(least, modelW), std::max(modelW, 1)));
    box.setHeight(std::clamp(box.height(), std::min(least, modelH), std::max(modelH, 1)));
    box.moveLeft(std::clamp(box.left(), 0, std::max(modelW - box.width(), 0)));
    box.moveTop(std::clamp(box.top(), 0, std::max(modelH - box.height(), 0)));
    return box;
}

void frmPos::endDrag(const QPoint&) {
    static_cast<Outline*>(m_overlay)->setBox(QRect());
    m_model->releaseMouse();
    // A press without movement leaves the twips untouched, so the pixel round trip can't shift the
    // zone by rounding.
    const bool moved = !(m_drag == m_dragStart);
    if (moved) {
        cRect twips = m_drag;
        // The model's screen origin is taken off again before the box is converted to twips.
        twips.ScreenToTwips(twipsPerPixel(), twipsPerPixel(), m_model->mapToGlobal(QPoint(0, 0)));
        m_layout.boxes[m_selected] = keptInside(twips.SetCtrlToRect());
        placeZone(m_selected);
    }
    m_dragState = Idle;
    m_handle = -1;
    // Handles come back around the selected label at its new geometry.
    showHandles();
}

} // namespace parlowen
