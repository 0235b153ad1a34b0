/*
 * Draws one navigation row and turns the pointer's actions on it into signals. Rows form a tree
 * through m_childItems, yet child rows are sibling widgets under the same parent, so
 * LayoutChildren positions them and SetSelected clears them by walking the list. A child's
 * selection climbs the tree as each row's own selected signal. Hover state comes from enter and
 * leave events and is read afresh when the row shows or its window is activated.
 */
#include "NaviatorItem.h"

#include "TextMeasures.h"
#include "common/widgets/WidgetHooks.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const int kHeight = 31;
const int kIconSide = 14;
// Room the edit and delete marks take from the caption in label mode.
const int kMarksRoom = 40;
} // namespace

NaviatorItem::NaviatorItem(QWidget *parent)
    : QLabel(parent)
    , m_pointSize(QApplication::font().pointSize())
{
    setFixedHeight(kHeight);
    // The width is taken from the parent once, so the parent must not be null and a later resize
    // needs LayoutChildren or the owner to pass it on.
    setFixedWidth(parent->width());
}

NaviatorItem::~NaviatorItem()
{
    // The shared parent widget may have deleted a child already; its QPointer is then null and the
    // delete does nothing.
    for (const QPointer<NaviatorItem> &child : m_childItems)
        delete child.data();
}

void NaviatorItem::SetMargins(int left, int gap)
{
    m_leftMargin = left;
    m_gap = gap;
    // Rows with margins of their own also get square corners.
    m_radius = 0;
}

void NaviatorItem::SetSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        if (!selected)
            m_hovered = false;
        update();
    }
    // Runs even when this row's state is unchanged: selecting a row, or deselecting it again,
    // always clears the rows below it.
    for (const QPointer<NaviatorItem> &child : m_childItems) {
        if (child)
            child->SetSelected(false);
    }
}

// Returns the height taken by the row and its descendants, with one pixel after each row. A leaf
// takes 31 + 1 = 32; a row at y = 0 with two leaves puts them at 32 and 64 and returns 31 + 64 + 1
// = 96.
int NaviatorItem::LayoutChildren()
{
    const int below = y() + height() + 1;
    int used = 0;
    for (const QPointer<NaviatorItem> &child : m_childItems) {
        if (!child)
            continue;
        child->move(x(), below + used);
        child->setFixedWidth(width());
        used += child->LayoutChildren();
    }
    return height() + used + 1;
}

void NaviatorItem::AddChildItem(NaviatorItem *child)
{
    // The child needs the same parent widget as this row, because LayoutChildren moves it in that
    // widget's coordinates.
    child->setParent(parentWidget());
    m_childItems.append(child);
    connect(child, &NaviatorItem::selected, this, &NaviatorItem::onChildItemSelected);
}

void NaviatorItem::onChildItemSelected(NaviatorItem *, bool)
{
    // Names this row instead of the child, so a listener on a top row hears about that row however
    // deep the selection was; false marks it as passed up, where a direct click sends true.
    emit selected(this, false);
}

QRect NaviatorItem::EditRect() const
{
    // In a row 200 wide the edit mark covers x 162 to 175 and the delete mark 181 to 194, which
    // leaves five pixels between them.
    return QRect(width() - 38, (height() - kIconSide) / 2 + 2, kIconSide, kIconSide);
}

QRect NaviatorItem::DeleteRect() const
{
    return QRect(width() - 19, (height() - kIconSide) / 2 + 2, kIconSide, kIconSide);
}

QString NaviatorItem::IconName() const
{
    // These two captions win over both icons, so their picture does not change with the active
    // state.
    if (text() == QStringLiteral("工作"))
        return QStringLiteral("Job");
    if (text() == QStringLiteral("个人"))
        return QStringLiteral("Person");
    return Active() && !m_selectedIcon.isEmpty() ? m_selectedIcon : m_icon;
}

void NaviatorItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(background, Active() ? m_activeBackground : m_normalBackground);
    DrawIcon(painter);
    DrawCaption(painter);
    if (m_labelMode && m_hovered) {
        painter.drawPixmap(EditRect(), WidgetHooks::Image(QStringLiteral("edit_blue")));
        painter.drawPixmap(DeleteRect(),
                           WidgetHooks::Image(QStringLiteral("Navigator_Delete_select")));
    }
}

void NaviatorItem::DrawIcon(QPainter &painter)
{
    // The two default labels have pictures of their own, but only where an
    // icon is shown at all.
    if (m_icon.isEmpty())
        return;
    const QPixmap pixmap = WidgetHooks::Image(IconName());
    if (pixmap.isNull() || pixmap.height() == 0)
        return;
    // Scales to a height of 14 and keeps the proportions: a 40 by 20 picture is drawn 28 wide.
    const int width = kIconSide * pixmap.width() / pixmap.height();
    painter.drawPixmap(QRect(m_leftMargin, (height() - kIconSide) / 2, width, kIconSide), pixmap);
}

void NaviatorItem::DrawCaption(QPainter &painter)
{
    if (text().isEmpty())
        return;
    const int x = m_leftMargin + m_gap + kIconSide;
    QFont font = QApplication::font();
    font.setPointSize(m_pointSize);
    // With a left margin of 10 and a gap of 6, the caption of a row 200 wide starts at 30 and has
    // 170 pixels, or 130 while the marks show.
    const int available = width() - x - (m_labelMode && m_hovered ? kMarksRoom : 0);
    painter.setFont(font);
    painter.setPen(Active() ? m_activeText : m_normalText);
    painter.drawText(QRect(x, 0, width() - x, height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     ElideTextWithFont(text(), font, Qt::ElideRight, available));
}

bool NaviatorItem::event(QEvent *event)
{
    // A window that opened over the row kept its leave event from it.
    if (event->type() == QEvent::WindowActivate)
        ReadHover();
    return QLabel::event(event);
}

void NaviatorItem::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // The row may appear under a resting pointer, or have been hidden while hovered.
    ReadHover();
}

void NaviatorItem::ReadHover()
{
    // A hidden row never counts as hovered, wherever the pointer is.
    const bool hovered = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void NaviatorItem::enterEvent(QEvent *event)
{
    QLabel::enterEvent(event);
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
    setCursor(Qt::PointingHandCursor);
}

void NaviatorItem::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (m_hovered) {
        m_hovered = false;
        update();
    }
    setCursor(Qt::ArrowCursor);
    emit moveOut(m_id);
}

void NaviatorItem::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The marks are tested first and return early, so using one neither clicks nor selects the
    // row.
    if (m_labelMode && EditRect().contains(event->pos())) {
        emit editClicked(this);
        return;
    }
    if (m_labelMode && DeleteRect().contains(event->pos())) {
        emit deleteClicked(this);
        return;
    }
    emit clicked(this);
    emit selected(this, true);
}
