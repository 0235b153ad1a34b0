/*
 * Each paint works out which tabs fit, lays them out from the right and records their rectangles.
 * The mouse handlers look only at those recorded rectangles, and the list of left-out tabs follows
 * from the last index the paint showed. A new list or size drops the rectangles and asks for a
 * paint, which fills them again.
 */
#include "CShortcutBar.h"

#include "TextMeasures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const int kPadding = 10;
const int kMaxText = 200;
const int kMoreWidth = 60;
const QColor kOutline(225, 225, 225);
const QColor kHovered(232, 232, 233);
const QColor kText(39, 119, 248);
} // namespace

const QString CShortcutBar::kMoreId = QStringLiteral("-VynVyn");

CShortcutBar::CShortcutBar(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ToolBar"));
    setWindowTitle(QStringLiteral("Form"));
    resize(544, 28);
    setMouseTracking(true);
}

void CShortcutBar::SetShortcuts(const QList<ShortcutBarItem> &items)
{
    // An equal list leaves the stored items in place, along with the widths already measured for
    // them.
    if (items != m_items)
        m_items = items;
    ForgetRects();
    update();
}

QList<ShortcutBarItem> CShortcutBar::GetMoreItems() const
{
    // When all tabs fit this starts past the end and gives an empty list; when none fits the last
    // shown index is -1 and the whole list comes back.
    return m_items.mid(m_lastShown + 1);
}

void CShortcutBar::ForgetRects()
{
    m_rects.clear();
    m_moreRect = QRect();
}

int CShortcutBar::TabWidth(int index)
{
    ShortcutBarItem &item = m_items[index];
    // Zero means not measured yet. A measured width is at least 20, so each name is measured once:
    // a name of 50 pixels gives 70, one of 300 gives 220.
    if (item.width == 0) {
        item.width = 2 * kPadding;
        if (!item.name.isEmpty())
            item.width += qMin(kMaxText, GetTextWidth(item.name));
    }
    return item.width;
}

int CShortcutBar::LastFitting()
{
    // The first pass leaves out the "更多" entry, which needs room only if the tabs overflow. In a
    // width of 300, three tabs of 100 all fit. With four, the second pass reserves 60: two tabs
    // need 260, three would need 360, so the result is 1.
    int sum = 0;
    bool overflow = false;
    for (int i = 0; i < m_items.size() && !overflow; ++i) {
        sum += TabWidth(i);
        overflow = sum > width();
    }
    if (!overflow)
        return m_items.size() - 1;
    sum = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        sum += TabWidth(i);
        if (sum + kMoreWidth > width())
            return i - 1;
    }
    return m_items.size() - 1;
}

void CShortcutBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    ForgetRects();
    m_lastShown = LastFitting();
    int x = width();
    if (m_lastShown < m_items.size() - 1) {
        m_moreRect = QRect(width() - kMoreWidth, 0, kMoreWidth, height());
        DrawItem(painter, m_moreRect, kMoreIndex);
        x = m_moreRect.left();
    }
    // Runs backwards because the strip is packed to the right: in that example tab 1 starts at 140
    // and tab 0 at 40.
    for (int i = m_lastShown; i >= 0; --i) {
        x -= TabWidth(i);
        m_rects.insert(i, QRect(x, 0, TabWidth(i), height()));
        DrawItem(painter, m_rects[i], i);
    }
    // Nothing was drawn, so there is nothing to outline.
    if (x >= width())
        return;
    painter.setPen(kOutline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(x + 1, 0, width() - x - 2, height() - 2), 4, 4);
}

void CShortcutBar::DrawItem(QPainter &painter, const QRect &rect, int index)
{
    if (index == m_hoverIndex)
        painter.fillRect(rect, kHovered);
    const QString caption = index == kMoreIndex ? QStringLiteral("更多") : m_items[index].name;
    painter.setPen(kText);
    painter.drawText(rect.adjusted(kPadding, 0, -kPadding, 0),
                     Qt::AlignCenter,
                     ElideText(caption, Qt::ElideMiddle, kMaxText));
}

int CShortcutBar::IndexAt(const QPoint &pos) const
{
    // An empty rectangle contains no point, so nothing is hit between a reset and the next paint.
    if (m_moreRect.contains(pos))
        return kMoreIndex;
    for (auto it = m_rects.cbegin(); it != m_rects.cend(); ++it) {
        if (it.value().contains(pos))
            return it.key();
    }
    return -1;
}

void CShortcutBar::mouseMoveEvent(QMouseEvent *event)
{
    const int index = IndexAt(event->pos());
    setCursor(index == -1 ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (index != m_hoverIndex) {
        m_hoverIndex = index;
        update();
    }
    // Left unaccepted so that the parent widget gets the move too.
    event->ignore();
}

void CShortcutBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = IndexAt(event->pos());
    if (index == kMoreIndex)
        emit selected(kMoreId);
    else if (index >= 0)
        emit selected(m_items[index].fileId);
}

void CShortcutBar::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
    m_hoverIndex = -1;
    update();
}

void CShortcutBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ForgetRects();
    update();
}
