/*
 * Styles and drags the subtitle label. ApplyStyle rebuilds the whole style sheet from the stored
 * colour and size, and hovering changes only the alpha of the backdrop. A left press records where
 * label and mouse started, moves place the label relative to that, and the release ends the drag.
 */
#include "CLyricWnd.h"

#include "PlayerWindow.h"
#include "player/SettingManager.h"

#include <QMouseEvent>

namespace player {

CLyricWnd::CLyricWnd(QWidget *parent)
    : QLabel(parent)
{
    SettingManager *settings = SettingManager::GetInstance();
    m_color = settings->GetSubtitleColor();
    m_size = settings->GetSubtitleSize();
    setWordWrap(true);
    ApplyStyle(0);
}

void CLyricWnd::SetColor(const QColor &color)
{
    m_color = color;
    ApplyStyle(0);
}

void CLyricWnd::SetSize(int pixels)
{
    m_size = pixels;
    ApplyStyle(0);
}

void CLyricWnd::ApplyStyle(int backgroundAlpha)
{
    // The colour is written as alpha, red, green, blue in hex, so opaque red becomes #ffff0000.
    setStyleSheet(QStringLiteral("border-radius:5px; background-color:rgba(0, 0, 0, %1);"
                                 "color:#%2; font-size:%3px;")
                      .arg(backgroundAlpha)
                      .arg(QString::number(m_color.rgba(), 16))
                      .arg(m_size));
}

void CLyricWnd::enterEvent(QEvent *event)
{
    ApplyStyle(100);
    QLabel::enterEvent(event);
}

void CLyricWnd::leaveEvent(QEvent *event)
{
    ApplyStyle(0);
    QLabel::leaveEvent(event);
}

QRect CLyricWnd::DragBounds() const
{
    const QWidget *area = parentWidget();
    if (!area)
        return QRect();
    // In an 800x600 parent this is y 56 with height 470, leaving 74 pixels free below.
    return QRect(0, 56, area->width(), area->height() - 130);
}

void CLyricWnd::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_startPos = pos();
        m_startMouse = event->globalPos();
        m_dragging = true;
    }
    event->accept();
}

void CLyricWnd::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging)
        return;
    if (PlayerWindow *window = PlayerWindow::Instance())
        window->RecordSubtitlePosition();
    const QRect bounds = DragBounds();
    // Measured from the press, not the last move, so clamping at an edge adds up no error.
    QPoint target = m_startPos + (event->globalPos() - m_startMouse);
    // A 200-pixel label in an 800-pixel area can reach x 600. If the label is larger than the
    // area, the outer qMax pins it to the left or top.
    target.setX(qMax(bounds.left(), qMin(target.x(), bounds.left() + bounds.width() - width())));
    target.setY(qMax(bounds.top(), qMin(target.y(), bounds.top() + bounds.height() - height())));
    move(target);
}

void CLyricWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->accept();
}

} // namespace player
