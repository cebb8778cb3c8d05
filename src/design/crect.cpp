/*
 * Implements the designer's conversions between control boxes, line end points, twips and screen
 * pixels. A line is stored normalised, with flags for its direction, so SetLineToRect can give
 * back the end points in their first order. The twips and pixel conversions round halves to even
 * through roundHalfEven.
 */
#include "design/crect.h"

#include <cmath>
#include <utility>

namespace parlowen {

int roundHalfEven(double value) {
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest > 0.5)
        return static_cast<int>(down) + 1;
    if (rest < 0.5)
        return static_cast<int>(down);
    // Example: for -2.5, floor is -3 and rest is 0.5; fmod gives -1, so -3 is odd and the result
    // is -2.
    const bool downIsEven = std::fmod(down, 2.0) == 0.0;
    return static_cast<int>(downIsEven ? down : down + 1);
}

void cRect::SetRectToCtrl(const QRect& box) {
    m_left = box.x();
    m_top = box.y();
    m_right = box.x() + box.width();
    m_bottom = box.y() + box.height();
    // A control box has no direction, so flags left from an earlier line are cleared.
    m_flags = 0;
}

void cRect::SetRectToLine(const QPoint& from, const QPoint& to) {
    m_left = from.x();
    m_top = from.y();
    m_right = to.x();
    m_bottom = to.y();
    m_flags = 0;
    // The flags are set before normalising, which would otherwise lose the direction: from (50,10)
    // to (20,40) stores left 20 and right 50, with RightToLeft set.
    if (m_right < m_left)
        m_flags |= RightToLeft;
    if (m_bottom < m_top)
        m_flags |= BottomToTop;
    NormalizeRect();
}

QRect cRect::SetCtrlToRect() {
    NormalizeRect();
    return QRect(m_left, m_top, Width(), Height());
}

QPair<QPoint, QPoint> cRect::SetLineToRect() {
    NormalizeRect();
    const int x1 = (m_flags & RightToLeft) ? m_right : m_left;
    const int x2 = (m_flags & RightToLeft) ? m_left : m_right;
    const int y1 = (m_flags & BottomToTop) ? m_bottom : m_top;
    const int y2 = (m_flags & BottomToTop) ? m_top : m_bottom;
    return {QPoint(x1, y1), QPoint(x2, y2)};
}

void cRect::TwipsToScreen(double twipsPerPixelX, double twipsPerPixelY, const QPoint& clientOrigin) {
    // Example: a left edge of 1500 twips at 15 twips per pixel is 100, and a client origin x of 8
    // gives 108.
    m_left = roundHalfEven(m_left / twipsPerPixelX) + clientOrigin.x();
    m_right = roundHalfEven(m_right / twipsPerPixelX) + clientOrigin.x();
    m_top = roundHalfEven(m_top / twipsPerPixelY) + clientOrigin.y();
    m_bottom = roundHalfEven(m_bottom / twipsPerPixelY) + clientOrigin.y();
}

void cRect::ScreenToTwips(double twipsPerPixelX, double twipsPerPixelY, const QPoint& clientOrigin) {
    m_left = roundHalfEven((m_left - clientOrigin.x()) * twipsPerPixelX);
    m_right = roundHalfEven((m_right - clientOrigin.x()) * twipsPerPixelX);
    m_top = roundHalfEven((m_top - clientOrigin.y()) * twipsPerPixelY);
    m_bottom = roundHalfEven((m_bottom - clientOrigin.y()) * twipsPerPixelY);
}

void cRect::NormalizeRect() {
    if (m_right < m_left)
        std::swap(m_left, m_right);
    if (m_bottom < m_top)
        std::swap(m_top, m_bottom);
}

} // namespace parlowen
