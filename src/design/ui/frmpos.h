#pragma once

#include "design/crect.h"
#include "design/zones.h"

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;

namespace parlowen {

class Station;

// "Vertical Display", the layout designer: a half-size model of the display screen with its six zones as
// labelled boxes. With "Design" on, a press on a zone selects it and dragging moves it; the eight handles
// around the selected zone resize it; an outline follows the pointer until the button is released.
// "Save" stores the boxes and the window's own place in the theme's one tblpos row.
// Zones stay inside the model and never get smaller than one handle.
class frmPos final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPos)

public:
    enum DragState { Idle = 0, Moving = 1, Sizing = 2 };
    static constexpr int handleSize = 5; // pixels

    frmPos(Station& station, QWidget* parent = nullptr);
    ~frmPos() override;

    void setThemeKey(qint64 key) { m_themeKey = key; }
    qint64 themeKey() const { return m_themeKey; }
    // Reads the theme's zone row; the zones keep their places where the row has none.
    void load();
    // The model as wide as half the screen and as high as half the screen, or turned for a portrait display.
    void layoutHorizontal();
    void layoutVertical();

    // "Design": flips design mode; turning it off clears the selection.
    void toggleDesign();
    // "Save": flips design mode as "Design" does, then stores the layout.
    void saveLayout();
    // The status line after a save: the time it was stored at fills %1.
    static QString savedMessage() { return QStringLiteral("Layout saved at %1"); }

    bool designMode() const { return m_design; }
    int dragState() const { return m_dragState; }
    // The selected zone, -1 when none.
    int selectedZone() const { return m_selected; }
    QRect zoneBox(ZoneLayout::Zone zone) const { return m_layout.boxes[zone]; }
    QWidget* model() const { return m_model; }
    QWidget* zoneWidget(ZoneLayout::Zone zone) const;
    QWidget* handle(int index) const { return m_handles[index]; }
    // The outline being dragged, in model pixels; empty when no drag runs.
    QRect outline() const;
    // Twips per pixel of the model (15 at 96 dots per inch).
    double twipsPerPixel() const;

    // Mouse input of the model, in screen pixels.
    void pressAt(const QPoint& global);
    void moveTo(const QPoint& global);
    void releaseAt(const QPoint& global);

private:
    QRect pixelsOf(const QRect& twips) const;
    void placeZone(int zone);
    void showHandles();
    void hideHandles();
    int handleAt(const QPoint& local) const;
    int zoneAt(const QPoint& local) const;
    QPoint confined(const QPoint& global) const;
    QRect keptInside(QRect box) const;
    void endDrag(const QPoint& global);

    Station& m_station;
    qint64 m_themeKey = 0;
    QWidget* m_model;
    QWidget* m_overlay;
    QAction* m_designAction;
    std::array<QLabel*, ZoneLayout::Count> m_zones{};
    std::array<QWidget*, 8> m_handles{};
    ZoneLayout m_layout;
    bool m_design = false;
    int m_dragState = Idle;
    int m_selected = -1;
    int m_handle = -1;
    cRect m_drag;      // screen pixels
    cRect m_dragStart; // where the drag began, to leave an unmoved zone exactly where it was
    QPoint m_grabOffset;
};

} // namespace parlowen
