/*
 * Draws a container that reacts to the pointer and can be marked as a find match. Entering and
 * leaving switch the check button's box and, if enabled, a border set through the style sheet. The
 * match shade is painted separately in paintEvent, so hovering does not remove it.
 */
#include "CCustomContainer.h"

#include "common/widgets/CheckButton.h"
#include "common/widgets/StyledBackground.h"

#include <QPainter>

namespace {
// A find's match: amber, apart from the blue of the selection.
const QColor kMatchShade(255, 243, 207);
const QColor kMatchEdge(245, 192, 74);
} // namespace

CCustomContainer::CCustomContainer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customContainer"));
}

void CCustomContainer::SetCheckButton(CheckButton *button)
{
    m_checkButton = button;
}

void CCustomContainer::SetHoverBorder(bool on)
{
    m_hoverBorder = on;
}

void CCustomContainer::SetMatched(bool matched)
{
    // Setting the same value again causes no repaint.
    if (matched == m_matched)
        return;
    m_matched = matched;
    update();
}

void CCustomContainer::enterEvent(QEvent *event)
{
    if (m_checkButton)
        m_checkButton->SetBoxVisible(true);
    if (m_hoverBorder)
        setStyleSheet(
            QStringLiteral("#customContainer{border-radius:4px; border:1px solid #e8f0fc;}"));
    QWidget::enterEvent(event);
}

void CCustomContainer::leaveEvent(QEvent *event)
{
    if (m_checkButton)
        m_checkButton->SetBoxVisible(false);
    // Depends on the object name set in the constructor; renaming the widget would stop the
    // selector from matching.
    if (m_hoverBorder)
        setStyleSheet(QStringLiteral("#customContainer{border:none;}"));
    QWidget::leaveEvent(event);
}

void CCustomContainer::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass draws no style-sheet background on its own.
    QPainter painter(this);
    if (m_matched) {
        painter.setPen(kMatchEdge);
        painter.setBrush(kMatchShade);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both
        // shrink by 1 to keep the right and bottom edges inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // Comes after the match shade, so a hover border lies on top of it.
    PaintStyledBackground(this, painter);
}
