#pragma once

#include <QPoint>
#include <QRect>

namespace parlowen {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int roundHalfEven(double value);

// The rectangle the layout designer does its geometry with: edges as whole numbers in twips or pixels,
// and for a line two flags that remember its direction.
class cRect final {
public:
    enum Flag { RightToLeft = 1, BottomToTop = 2 };

    cRect() = default;
    cRect(int left, int top, int right, int bottom)
        : m_left(left)
        , m_top(top)
        , m_right(right)
        , m_bottom(bottom) {}

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Right() const { return m_right; }
    int Bottom() const { return m_bottom; }
    void setLeft(int v) { m_left = v; }
    void setTop(int v) { m_top = v; }
    void setRight(int v) { m_right = v; }
    void setBottom(int v) { m_bottom = v; }
    int Width() const { return m_right - m_left; }
    int Height() const { return m_bottom - m_top; }
    void setWidth(int w) { m_right = m_left + w; }
    void setHeight(int h) { m_bottom = m_top + h; }
    int flags() const { return m_flags; }

    // A control's box: left, top, width and height in its container's units.
    void SetRectToCtrl(const QRect& box);
    // A line control's end points; the flags remember whether it runs right to left or bottom to top.
    void SetRectToLine(const QPoint& from, const QPoint& to);
    // The box to give the control: normalised, as left, top, width and height.
    QRect SetCtrlToRect();
    // The line's end points in the direction they had before normalising.
    QPair<QPoint, QPoint> SetLineToRect();

    // From twips of a container to screen pixels: each coordinate divided by the twips per pixel of its
    // direction and rounded, then moved by the container's client origin on the screen.
    void TwipsToScreen(double twipsPerPixelX, double twipsPerPixelY, const QPoint& clientOrigin);
    // The reverse: screen pixels to the container's client area, then times twips per pixel, rounded.
    void ScreenToTwips(double twipsPerPixelX, double twipsPerPixelY, const QPoint& clientOrigin);

    // Swaps left and right when right is smaller, and top and bottom likewise.
    void NormalizeRect();
    // Left <= x < Right and Top <= y < Bottom.
    bool PtInRect(int x, int y) const { return m_left <= x && x < m_right && m_top <= y && y < m_bottom; }

    bool operator==(const cRect&) const = default;

private:
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    int m_flags = 0;
};

} // namespace parlowen
