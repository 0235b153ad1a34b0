/*
 * Lays out, paints and hit-tests a row of command items without child widgets. Each paint of an
 * active bar measures the items, counts how many fit and stores that count; ItemRects then derives
 * the rectangles that painting and hovering share, so the mouse can hit only what the last paint
 * fitted. A left press refreshes the hover and emits the command found there. While inactive, the
 * bar paints nothing and keeps mouse moves, presses and releases to itself; otherwise it passes
 * them on to the parent.
 */
#include "CToolBar.h"

#include "TextMeasures.h"
#include "common/widgets/WidgetHooks.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const int kIconOnlyWidth = 34;
// 10 before the icon, 14 for it, 4 up to the text and 10 after the text.
const int kTextRoom = 38;
const int kIconSide = 14;
const int kIconLeft = 10;
const int kStar = 5;
const int kUnstar = 6;
const QColor kOutline(225, 225, 225);
const QColor kCurrent(26, 39, 52);
const QColor kHovered(232, 232, 233);
const QColor kSeparator(219, 222, 226);
const QColor kText(39, 119, 248);
} // namespace

CToolBar::CToolBar(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ToolBar"));
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QString());
    resize(544, 28);
    // Without tracking, moves would arrive only while a button is held, and plain hovering would
    // mark nothing.
    setMouseTracking(true);
}

void CToolBar::AddItem(ToolItemInfo item)
{
    m_items.append(item);
}

int CToolBar::ItemWidth(const ToolItemInfo &item)
{
    return item.text.isEmpty() ? kIconOnlyWidth : GetTextWidth(item.text) + kTextRoom;
}

void CToolBar::UpdateWidths()
{
    for (ToolItemInfo &item : m_items) {
        if (!item.hidden)
            item.width = ItemWidth(item);
    }
}

int CToolBar::GetTotalWidth()
{
    // Measured first, so the sum is right even before any paint has happened.
    UpdateWidths();
    int total = 0;
    for (const ToolItemInfo &item : m_items) {
        if (!item.hidden)
            total += item.width;
    }
    return total;
}

void CToolBar::SetItemHidden(int command, bool hidden)
{
    for (ToolItemInfo &item : m_items) {
        if (item.command == command) {
            item.hidden = hidden;
            return;
        }
    }
}

void CToolBar::SetItemText(int command, const QString &text)
{
    for (ToolItemInfo &item : m_items) {
        if (item.command == command) {
            item.hidden = false;
            item.text = text;
            return;
        }
    }
}

void CToolBar::SetCurrentItem(int command)
{
    for (ToolItemInfo &item : m_items)
        item.current = item.command == command;
    update();
}

void CToolBar::SetStarState(int starred)
{
    for (ToolItemInfo &item : m_items) {
        // Either command identifies the item, since an earlier call may have swapped it; only the
        // first match is changed.
        if (item.command != kStar && item.command != kUnstar)
            continue;
        if (starred == 1) {
            item.text = QStringLiteral("取消星标");
            item.command = kUnstar;
            item.icon = QStringLiteral("star_delete_blue");
        } else {
            item.text = QStringLiteral("星标");
            item.command = kStar;
            item.icon = QStringLiteral("Star_blue");
        }
        break;
    }
    update();
}

void CToolBar::SetHasSelection(bool active)
{
    m_active = active;
    update();
}

// Counts leading items, hidden ones included at no width, up to the first that overflows; nothing
// after that one is tried, however narrow. With widths 34, 60 and 34 in a bar 100 wide the sums
// are 34, 94 and 128, so 2 is returned.
int CToolBar::CountFitting() const
{
    int sum = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].hidden)
            sum += m_items[i].width;
        if (sum > width())
            return i;
    }
    return m_items.size();
}

QVector<QRect> CToolBar::ItemRects() const
{
    // Indexes match m_items. Skipped entries stay null, and a null rectangle contains no point, so
    // they cannot be hovered or pressed.
    QVector<QRect> rects(m_items.size());
    int x = 0;
    for (int i = 0; i < m_visibleCount && i < m_items.size(); ++i) {
        if (m_items[i].hidden)
            continue;
        rects[i] = QRect(x, 0, m_items[i].width, height());
        x += m_items[i].width;
    }
    return rects;
}

int CToolBar::NextShown(int index) const
{
    for (int i = index + 1; i < m_visibleCount && i < m_items.size(); ++i) {
        if (!m_items[i].hidden)
            return i;
    }
    return -1;
}

void CToolBar::UpdateHover(const QPoint &pos)
{
    const QVector<QRect> rects = ItemRects();
    m_hoverIndex = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        // Once an item is found the rest are cleared, so at most one is hovered.
        m_items[i].hovered = m_hoverIndex < 0 && rects[i].contains(pos);
        if (m_items[i].hovered)
            m_hoverIndex = i;
    }
}

void CToolBar::paintEvent(QPaintEvent *)
{
    if (!isVisible() || !m_active)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setClipPath(outline);

    // The order matters: the count needs fresh widths, and the rectangles need the count.
    UpdateWidths();
    m_visibleCount = CountFitting();
    const QVector<QRect> rects = ItemRects();
    for (int i = 0; i < m_visibleCount; ++i) {
        if (!rects[i].isNull())
            DrawItem(painter, rects[i], i);
    }
    // Drawn last so that a filled item does not cover the rounded edge.
    painter.setPen(kOutline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void CToolBar::DrawItem(QPainter &painter, const QRect &rect, int index)
{
    const ToolItemInfo &item = m_items[index];
    const bool marked = item.current || item.hovered;
    const QColor color = item.current ? kCurrent : (item.hovered ? kHovered : kSeparator);

    const int next = NextShown(index);
    // The line is drawn only between two unfilled items, so none follows the last one or touches a
    // fill.
    if (!marked && next >= 0 && !m_items[next].current && !m_items[next].hovered) {
        painter.setPen(QPen(color, 1));
        // right() and bottom() name the last pixel inside: for an item at 0 of width 34 the line
        // runs at 33.5, the middle of its last column.
        painter.drawLine(QPointF(rect.right() + 0.5, rect.top()),
                         QPointF(rect.right() + 0.5, rect.bottom() + 1));
    }
    if (marked)
        painter.fillRect(rect, color);

    QRect icon(rect.left() + kIconLeft, (height() - kIconSide) / 2, kIconSide, kIconSide);
    if (item.text.isEmpty())
        icon.moveLeft(rect.left() + (rect.width() - kIconSide) / 2);
    const QString name = item.current && !item.currentIcon.isEmpty() ? item.currentIcon : item.icon;
    painter.drawPixmap(icon, WidgetHooks::Image(name));

    if (item.text.isEmpty())
        return;
    painter.setPen(kText);
    painter.setFont(font());
    // For text 60 wide the item is 98 wide; at left 0 the icon starts at 10 and the text at 28,
    // leaving 10 free after 88.
    const QRect text(
        icon.left() + kIconSide + 4, rect.top(), rect.width() - kTextRoom, rect.height());
    painter.drawText(text, Qt::AlignCenter, item.text);
}

void CToolBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_active) {
        event->accept();
        return;
    }
    UpdateHover(event->pos());
    update();
    event->ignore();
}

void CToolBar::mousePressEvent(QMouseEvent *event)
{
    if (!m_active) {
        event->accept();
        return;
    }
    // A press can come without a move before it, so the hover is worked out again here.
    UpdateHover(event->pos());
    // A press beside the items selects nothing: the last hovered item is
    // no longer under the pointer.
    if (event->button() == Qt::LeftButton && m_hoverIndex >= 0)
        emit selected(m_items[m_hoverIndex].command);
    event->ignore();
}

void CToolBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_active) {
        event->accept();
        return;
    }
    event->ignore();
}

void CToolBar::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    setCursor(Qt::PointingHandCursor);
}

void CToolBar::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
    for (ToolItemInfo &item : m_items)
        item.hovered = false;
    m_hoverIndex = -1;
    update();
}
