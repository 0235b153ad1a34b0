/*
 * Draws a text label that acts as a link. Mouse moves set m_hover through ActiveArea and SetHover,
 * a left press made while hovering sets m_pressed, and the release emits clicked() if the pointer
 * is still over the active area. Events the label does not use are ignored so that they reach the
 * parent.
 */
#include "CTextLabel.h"

#include <QMouseEvent>

namespace player {

CTextLabel::CTextLabel(QWidget *parent)
    : QLabel(parent)
{
    SetTextColors(QStringLiteral("#ffffff"), QString());
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
}

void CTextLabel::SetTextColors(const QString &normal, const QString &hover)
{
    m_normalColor = normal;
    m_hoverColor = hover;
    setStyleSheet(QStringLiteral("player--CTextLabel{color:%1;}").arg(normal));
}

QRect CTextLabel::ActiveArea() const
{
    // Left-aligned text is active only across its own width, so the empty space after it does not
    // react.
    if (alignment() & Qt::AlignLeft)
        return QRect(0, 0, fontMetrics().horizontalAdvance(text()), height());
    return rect();
}

void CTextLabel::SetHover(bool hover)
{
    m_hover = hover;
    const QString color = hover && !m_hoverColor.isEmpty() ? m_hoverColor : m_normalColor;
    setStyleSheet(QStringLiteral("player--CTextLabel{color:%1;}").arg(color));
    if (hover)
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void CTextLabel::mouseMoveEvent(QMouseEvent *event)
{
    const bool inside = ActiveArea().contains(event->pos());
    if (inside != m_hover)
        SetHover(inside);
    if (!inside && !m_pressed)
        event->ignore();
}

void CTextLabel::mousePressEvent(QMouseEvent *event)
{
    // A press counts only after a move has set m_hover.
    if (event->button() == Qt::LeftButton && m_hover)
        m_pressed = true;
    else
        event->ignore();
}

void CTextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    if (m_hover)
        emit clicked();
}

void CTextLabel::leaveEvent(QEvent *event)
{
    SetHover(false);
    QLabel::leaveEvent(event);
}

} // namespace player
