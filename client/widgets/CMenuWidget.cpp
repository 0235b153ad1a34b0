/*
 * Draws a menu row by hand from the text and icon stored by SetItem, over a background whose style
 * sheet changes as the pointer enters and leaves.
 */
#include "CMenuWidget.h"

#include "common/widgets/StyledBackground.h"

#include <QPainter>

CMenuWidget::CMenuWidget(QWidget *parent)
    : QWidget(parent)
{}

void CMenuWidget::SetItem(const QString &text, const QPixmap *icon)
{
    m_text = text;
    if (icon)
        m_icon = *icon;
    update();
}

void CMenuWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    setStyleSheet(QStringLiteral("background:#ecf0f2"));
}

void CMenuWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setStyleSheet(QStringLiteral("background:#ffffff"));
}

void CMenuWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStyledBackground(this, painter);
    // An icon fills x 20 to 34, so the text moves to 44 and gets a fixed 90 pixels instead of
    // following the widget's width.
    const QRect textBox = m_icon.isNull() ? QRect(20, 0, width() - 40, 30) : QRect(44, 0, 90, 30);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    if (!m_icon.isNull())
        painter.drawPixmap(QRect(20, 8, 14, 14), m_icon);
}
