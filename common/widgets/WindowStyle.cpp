/*
 * Moves, resizes and maximises a top-level window by watching its mouse and hover events. Attach
 * has to come first: the handlers use m_window and m_target unchecked, and eventFilter calls them
 * just for that window. Hovering picks the edge region and its cursor, a press records where it
 * began, and later moves resize by that region or else drag the window. The region is frozen while
 * the left button is down, so a resize keeps its edge however far the pointer strays.
 */
#include "WindowStyle.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QWidget>

WindowStyle::WindowStyle(QObject *parent)
    : QObject(parent)
{}

void WindowStyle::Attach(QWidget *target)
{
    if (!target)
        return;
    m_target = target;
    m_window = target->window();
    // Qt hides a visible window when its flags change, so it must be shown again after this.
    m_window->setWindowFlags(m_window->windowFlags() | Qt::FramelessWindowHint);
    // Brings HoverMove events while no button is down, which OnHover relies on.
    m_window->setAttribute(Qt::WA_Hover);
    m_window->installEventFilter(this);
}

void WindowStyle::SetDragBand(int left, int top, int rightInset, int height)
{
    m_band = {left, top, rightInset, height};
}

void WindowStyle::SetToggle(std::function<void()> toggle)
{
    m_toggle = std::move(toggle);
}

bool WindowStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            OnPress(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseButtonRelease:
            OnRelease(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseButtonDblClick:
            OnDoubleClick(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseMove:
            OnMove(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::HoverMove:
            OnHover(static_cast<QHoverEvent *>(event));
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// In screen coordinates, to match globalPos. The gap on the right is rightInset - left: with the
// defaults, a window at (100, 50) and 1000 wide has its band from x 220 to 819 and y 53 to 102,
// 280 pixels short of the right edge.
QRect WindowStyle::Band() const
{
    return QRect(m_window->x() + m_band.left,
                 m_window->y() + m_band.top,
                 m_window->width() - m_band.rightInset,
                 m_band.height);
}

bool WindowStyle::IsMaximizedOrFull() const
{
    return m_window->isMaximized() || m_window->isFullScreen();
}

void WindowStyle::OnPress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressInBand = Band().contains(event->globalPos());
    // A top-level window's geometry is in screen coordinates, a child's in its parent's, so the
    // point is taken to match; pos() fits a target placed directly in the window.
    const QPoint at = m_target == m_window ? event->globalPos() : event->pos();
    if (m_target->geometry().contains(at)) {
        m_pressOnTarget = true;
        // A press at (300, 70) in a window at (100, 50) gives (200, 20); a move to (310, 75) then
        // puts the window at (110, 55), keeping the grabbed point under the pointer.
        const QPoint offset = event->globalPos() - m_window->mapToGlobal(QPoint(0, 0));
        m_dragX = offset.x();
        m_dragY = offset.y();
    }
}

void WindowStyle::OnRelease(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        m_pressOnTarget = false;
    }
    m_pressInBand = false;
}

void WindowStyle::OnDoubleClick(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !Band().contains(event->globalPos()))
        return;
    if (m_toggle)
        m_toggle();
    else if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void WindowStyle::OnMove(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    // An edge region wins over dragging, even inside the band.
    if (m_cursorStyle.GetRegion() != CursorStyle::None) {
        Resize(event->globalPos());
        return;
    }
    if (!IsMaximizedOrFull() && m_pressOnTarget && m_pressInBand)
        m_window->move(event->globalPos() - QPoint(m_dragX, m_dragY));
}

void WindowStyle::Resize(QPoint global)
{
    const QRect old = m_window->geometry();
    QRect next = old;
    switch (m_cursorStyle.GetRegion()) {
    case CursorStyle::Left:
        next.setLeft(global.x());
        break;
    case CursorStyle::Right:
        next.setRight(global.x());
        break;
    case CursorStyle::Top:
        next.setTop(global.y());
        break;
    case CursorStyle::Bottom:
        next.setBottom(global.y());
        break;
    case CursorStyle::TopLeft:
        next.setTopLeft(global);
        break;
    case CursorStyle::BottomLeft:
        next.setBottomLeft(global);
        break;
    case CursorStyle::TopRight:
        next.setTopRight(global);
        break;
    case CursorStyle::BottomRight:
        next.setBottomRight(global);
        break;
    default:
        return;
    }
    // An edge dragged past the opposite one leaves no width or height; the window then keeps its
    // last geometry.
    if (!next.isValid())
        return;
    // Too small: the edge that moved stays where it was.
    if (next.width() < m_window->minimumWidth()) {
        // An unchanged left edge means the right one moved. With x from 100 to 499 and a minimum
        // of 300, pulling the left edge to 250 leaves 250, so it returns to 100: the width stays
        // 400 and does not stop at 300.
        if (next.left() == old.left())
            next.setRight(old.right());
        else
            next.setLeft(old.left());
    }
    if (next.height() < m_window->minimumHeight()) {
        if (next.top() != old.top())
            next.setTop(old.top());
        else
            next.setBottom(old.bottom());
    }
    m_window->setGeometry(next);
}

void WindowStyle::OnHover(QHoverEvent *event)
{
    if (m_pressed || IsMaximizedOrFull())
        return;
    m_cursorStyle.HitTest(m_window->mapToGlobal(event->pos()), m_window->geometry());
    switch (m_cursorStyle.GetRegion()) {
    case CursorStyle::Left:
    case CursorStyle::Right:
        m_window->setCursor(Qt::SizeHorCursor);
        break;
    case CursorStyle::Top:
    case CursorStyle::Bottom:
        m_window->setCursor(Qt::SizeVerCursor);
        break;
    case CursorStyle::TopLeft:
    case CursorStyle::BottomRight:
        m_window->setCursor(Qt::SizeFDiagCursor);
        break;
    case CursorStyle::TopRight:
    case CursorStyle::BottomLeft:
        m_window->setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        m_window->unsetCursor();
    }
}
