/*
 * Turns raw mouse, wheel and key input on the list into signals. A left press sets a flag, moves
 * report rows while it is set, and the release reports the end and clears it.
 */
#include "CustomListWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace music {
CustomListWidget::CustomListWidget(QWidget *parent)
    : QListWidget(parent)
{}

void CustomListWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QListWidget::mousePressEvent(event);
}

void CustomListWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The list's own move handling would start its rubber band; the view selects instead.
    if (!m_pressed)
        return;
    // There is no item below the last row, so a move there reports nothing.
    if (const QListWidgetItem *item = itemAt(event->pos()))
        emit dragMove(item->data(Qt::UserRole).toString());
}

void CustomListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed)
        emit dragLeave();
    m_pressed = false;
    QListWidget::mouseReleaseEvent(event);
}

void CustomListWidget::wheelEvent(QWheelEvent *event)
{
    // Wheel down gives a negative delta: -120 emits scroll(true). A purely sideways turn gives 0
    // and emits nothing, but is still accepted.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        emit scroll(delta < 0);
    event->accept();
}

void CustomListWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        emit copyRequested();
    else if (event->matches(QKeySequence::Paste))
        emit pasteRequested();
    else
        QListWidget::keyPressEvent(event);
}
} // namespace music
