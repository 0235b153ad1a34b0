#include "CustomListWidget.h"

#include "ShortcutManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
// How far beyond an edge a drag still scrolls, and how deep inside the edge it starts.
const int kScrollReach = 500;
const int kScrollBand = 10;

QString EntryAt(const QListWidget *list, const QPoint &pos)
{
    const QListWidgetItem *item = list->itemAt(pos);
    return item ? item->data(Qt::UserRole).toString() : QString();
}
} // namespace

CustomListWidget::CustomListWidget(QWidget *parent)
    : QListWidget(parent)
{}

void CustomListWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressedId = EntryAt(this, event->pos());
    if (!itemAt(event->pos()))
        emit cleanSelection();
    m_pressed = true;
    emit dragEnter();
    QListWidget::mousePressEvent(event);
}

void CustomListWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The list's own move handling would start its rubber band; the view selects instead.
    if (!m_pressed) {
        emit endScroll();
        return;
    }
    const QListWidgetItem *item = itemAt(event->pos());
    if (item && event->modifiers() == Qt::NoModifier)
        emit dragMove(item->data(Qt::UserRole).toString());
    ReportEdge(event->pos());
}

void CustomListWidget::ReportEdge(const QPoint &pos)
{
    // The geometry is in the view's coordinates and the position in the list's;
    // the list sits one pixel inside the view, close enough for an edge band.
    const QRect g = geometry();
    if (QRect(g.left(), g.bottom() - kScrollBand, g.width(), kScrollReach).contains(pos))
        emit beginScroll(true);
    else if (QRect(g.left(), g.top() - kScrollReach, g.width(), kScrollReach + kScrollBand)
                 .contains(pos))
        emit beginScroll(false);
    else
        emit endScroll();
}

void CustomListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    emit dragLeave();
    emit endScroll();
    QListWidget::mouseReleaseEvent(event);
}

void CustomListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click opened a folder (through a row's name) and the row now
    // under the pointer shows one of its entries: the list would take the
    // double-click for a press on it and select it.
    if (m_pressedId.isEmpty() || EntryAt(this, event->pos()) != m_pressedId) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void CustomListWidget::keyPressEvent(QKeyEvent *event)
{
    m_pressed = false;
    const int id = ShortcutManager::GetInstance()->GetShortcutId(QApplication::keyboardModifiers(),
                                                                 event->key());
    if (id == 0) {
        event->ignore();
        return;
    }
    emit shortcutActived(event, id);
}

void CustomListWidget::wheelEvent(QWheelEvent *event)
{
    // The view scrolls its own bar.
    event->ignore();
}
