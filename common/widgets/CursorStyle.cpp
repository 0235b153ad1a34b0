/*
 * Compares a global pointer position with a window rectangle and keeps the resulting region until
 * the next HitTest; both must be in screen coordinates.
 */
#include "CursorStyle.h"

namespace {
const int kBorder = 3;
}

CursorStyle::CursorStyle(QObject *parent)
    : QObject(parent)
{}

void CursorStyle::HitTest(QPoint global, QRect geometry)
{
    const int px = global.x();
    const int py = global.y();
    const int x = geometry.x();
    const int y = geometry.y();
    // Both ends count: for x = 100 and width 200, left is 100 to 103 and right is 297 to 300.
    const bool left = x <= px && px <= x + kBorder;
    const bool right = x + geometry.width() - kBorder <= px && px <= x + geometry.width();
    const bool top = y <= py && py <= y + kBorder;
    const bool bottom = y + geometry.height() - kBorder <= py && py <= y + geometry.height();
    // Corners are tested first, because a corner also satisfies its two single edges.
    if (top && left)
        m_region = TopLeft;
    else if (bottom && left)
        m_region = BottomLeft;
    else if (top && right)
        m_region = TopRight;
    else if (bottom && right)
        m_region = BottomRight;
    else if (left)
        m_region = Left;
    else if (right)
        m_region = Right;
    else if (top)
        m_region = Top;
    else if (bottom)
        m_region = Bottom;
    else
        m_region = None;
}
