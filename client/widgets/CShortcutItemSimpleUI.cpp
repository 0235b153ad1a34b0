/*
 * Paints one clickable row and reports its folder id when the left button is released. Hovering
 * only changes the fill; the selected state is fixed at construction, so a new selection needs new
 * rows.
 */
#include "CShortcutItemSimpleUI.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const int kTextLeft = 10;
const int kMaxText = 80;
} // namespace

CShortcutItemSimpleUI::CShortcutItemSimpleUI(QWidget *parent,
                                             const QString &name,
                                             const QString &fileId,
                                             bool selected)
    : QWidget(parent)
    , m_name(name)
    , m_fileId(fileId)
    , m_selected(selected)
{
    setMouseTracking(true);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("QToolTip { color: #555555; background-color: #ffffff; border: 0px; }"));
}

int CShortcutItemSimpleUI::GetItemWidth() const
{
    // Padding on both sides plus the capped name: 50 pixels of text give 70, 130 give 100.
    return 2 * kTextLeft + qMin(kMaxText, fontMetrics().horizontalAdvance(m_name));
}

void CShortcutItemSimpleUI::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QColor fill = Qt::white;
    // Selection is tested first, so the open folder stays blue under the pointer.
    if (m_selected)
        fill = QColor(40, 120, 251);
    else if (m_hovered)
        fill = QColor(233, 241, 254);
    painter.setPen(QColor(204, 204, 204));
    painter.setBrush(fill);
    // Set in by a pixel so that the outline is not cut at the widget's edge.
    painter.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 4, 4);
    painter.setPen(m_selected ? QColor(Qt::white) : QColor(85, 85, 85));
    // Cut to the row's real width, not to the 80-pixel cap, so a row stretched by its parent shows
    // more of the name.
    const QString shown = fontMetrics().elidedText(m_name, Qt::ElideRight, width() - 2 * kTextLeft);
    painter.drawText(QRect(kTextLeft, 0, width() - kTextLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
}

void CShortcutItemSimpleUI::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void CShortcutItemSimpleUI::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void CShortcutItemSimpleUI::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clickLabel(m_fileId);
}
