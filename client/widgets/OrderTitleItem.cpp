/*
 * Paints a sortable column title and turns a left click into a request for the other order. The
 * mouse handlers keep the hover and press flags, and paintEvent picks the shade from them. A click
 * does not touch m_state: it only emits statechanged, and the mark changes once someone calls
 * SetState. Title, state and hide mode each schedule a repaint when set.
 */
#include "OrderTitleItem.h"

#include "TextMeasures.h"
#include "common/widgets/WidgetHooks.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kTextColor(68, 68, 68);
const QString kHideModeCaption = QStringLiteral("隐藏模式");
} // namespace

OrderTitleItem::OrderTitleItem(QWidget *parent)
    : QLabel(parent)
{
    // The slot is looked up on the grandparent, once, at construction. A cell created without a
    // parent, or moved to another one later, is not connected here.
    QWidget *page = parent ? parent->parentWidget() : nullptr;
    // Asking the meta-object first avoids Qt's warning about a missing slot on pages that do not
    // sort.
    if (page && page->metaObject()->indexOfSlot("onTitleStateChanged(int)") >= 0)
        connect(this, SIGNAL(statechanged(int)), page, SLOT(onTitleStateChanged(int)));
}

void OrderTitleItem::SetTitle(const QString &title)
{
    m_title = title;
    update();
}

void OrderTitleItem::SetState(int state)
{
    m_state = state;
    update();
}

void OrderTitleItem::SetHideMode(bool on)
{
    m_hideMode = on;
    update();
}

void OrderTitleItem::enterEvent(QEvent *event)
{
    m_hovered = true;
    m_pressed = false;
    update();
    QLabel::enterEvent(event);
}

void OrderTitleItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QLabel::leaveEvent(event);
}

void OrderTitleItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_hovered = false;
        update();
    }
}

void OrderTitleItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The shade stays as it is until the pointer leaves and comes back.
    m_pressed = false;
    m_hovered = false;
    if (event->button() != Qt::LeftButton || m_plain)
        return;
    // An unsorted column (-1) and a descending one (0) both ask for 1, ascending; only an
    // ascending one asks for 0.
    emit statechanged(m_state == 1 ? 0 : 1);
    event->accept();
}

QString OrderTitleItem::SortIcon() const
{
    if (m_state == 0)
        return QStringLiteral("paixu_dao");
    if (m_state == 1)
        return QStringLiteral("paixu_zheng");
    return QStringLiteral("paixu_wu");
}

void OrderTitleItem::paintEvent(QPaintEvent *event)
{
    // A cell without a title (the thumbnail and column layouts) sorts nothing.
    if (m_title.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    const int textWidth = GetTextWidth(m_title);
    const int textBox = textWidth + 3;
    // The 14 pixels are what follows the text: 3 spare in the text box, a gap of 5 and the 6-pixel
    // mark. With a width of 200 and a text of 50, x is 68, the mark starts at 126 and ends at 132,
    // leaving 68 on the right as well.
    int x = (width() - textWidth - 14) / 2;
    if (alignment() & Qt::AlignLeft)
        x = 0;
    else if (alignment() & Qt::AlignRight)
        x = width() - (textWidth + 14);
    // A plain cell shows its title where a sorting one does, without the
    // shades and the sort mark of a control.
    painter.setPen(Qt::NoPen);
    if (m_pressed && !m_plain)
        painter.fillRect(rect(), QColor(238, 238, 238));
    else if (m_hovered && !m_plain)
        painter.fillRect(rect(), QColor(240, 240, 240));
    painter.setPen(kTextColor);
    painter.drawText(QRect(x, 0, textBox, height()), int(alignment()), m_title);
    if (m_plain)
        return;
    painter.drawPixmap(QRect(x + textBox + 5, (height() - 12) / 2, 6, 12),
                       WidgetHooks::Image(SortIcon()));
    if (m_hideMode)
        PaintHideMode(painter, x, textBox);
}

void OrderTitleItem::PaintHideMode(QPainter &painter, int x, int textBox)
{
    // Both offsets count from the end of the text box: the icon covers 30 to 44 and the caption
    // starts at 50.
    painter.drawPixmap(QRect(x + textBox + 30, (height() - 14) / 2, 14, 14),
                       WidgetHooks::Image(QStringLiteral("hidemode")));
    if (m_title.isEmpty())
        return;
    const int captionWidth = GetTextWidth(kHideModeCaption) + 10;
    painter.drawText(
        QRect(x + textBox + 50, 0, captionWidth, height()), int(alignment()), kHideModeCaption);
}
