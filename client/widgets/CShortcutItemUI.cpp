/*
 * A card that reports what the user does with it and leaves the changes to its receiver. A press
 * on the body arms a drag, the first move creates the copy, and every further move announces where
 * the copy belongs. Release or cancel deletes the copy and then announces the end. The pin and
 * close areas are computed from the card's size and decide both the cursor and the meaning of a
 * press.
 */
#include "CShortcutItemUI.h"

#include "common/widgets/WidgetHooks.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kHoverFill(233, 241, 254);
const QColor kOutline(204, 204, 204);
const QColor kText(85, 85, 85);
const QColor kHintText(197, 197, 197);
const QColor kSetTopFill(247, 247, 247);
constexpr int kCopyAlpha = 127;
constexpr int kFaceInset = 10;
constexpr int kTextLeft = 15;

QFont PointFont(const QFont &base, int points)
{
    QFont font = base;
    font.setPointSize(points);
    return font;
}
} // namespace

CShortcutItemUI::CShortcutItemUI(QWidget *parent,
                                 const QString &name,
                                 const QString &fileId,
                                 double sort,
                                 QWidget *container,
                                 int index)
    : QWidget(parent)
    , m_name(name)
    , m_fileId(fileId)
    , m_sort(sort)
    , m_container(container)
    , m_index(index)
{
    resize(GetItemWidth(), GetItemHeight());
    setMouseTracking(true);
    setToolTip(name);
    // Until the first paint the buttons are where the paint will put them.
    PlaceHitAreas();
}

CShortcutItemUI::~CShortcutItemUI()
{
    // The copy is not a child of this card, so it would outlive the card if it were not deleted
    // here.
    delete m_dragCopy;
}

void CShortcutItemUI::SetDragging(bool dragging)
{
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    update();
}

void CShortcutItemUI::Swap(CShortcutItemUI *other)
{
    // The index, the dragging flag and a running drag copy stay with the object, so the caller has
    // to move the dragging mark itself.
    std::swap(m_name, other->m_name);
    std::swap(m_fileId, other->m_fileId);
    std::swap(m_sort, other->m_sort);
    setToolTip(m_name);
    other->setToolTip(other->m_name);
    update();
    other->update();
}

void CShortcutItemUI::CancelDrag()
{
    EndDrag();
}

void CShortcutItemUI::EndDrag()
{
    // A press without a move has made no copy and ends silently. The pointer is cleared before the
    // signal, so a cancel from a connected slot does not send it twice; receivers must have
    // dropped the copy by then.
    if (m_pressing && m_dragCopy) {
        delete m_dragCopy;
        m_dragCopy = nullptr;
        emit dragEnd(m_index);
    }
    m_pressing = false;
}

void CShortcutItemUI::PlaceHitAreas()
{
    // For a card of 175 by 50 the pin area starts at (120, 14) and measures 40 by 22; the close
    // area starts at (157, 0).
    m_setTopRect = QRect(width() - 55, 14, 40, height() - 28);
    m_closeRect = QRect(width() - 18, 0, 18, 18);
}

void CShortcutItemUI::UpdateHitArea(QPoint pt)
{
    m_inDragArea = false;
    m_inCloseArea = false;
    m_inSetTopArea = false;
    // The two areas overlap in a few pixels, x 157 to 159 and y 14 to 17 on a standard card, and
    // there the pin wins. Exactly one of the three flags is set afterwards.
    if (m_setTopRect.contains(pt)) {
        m_inSetTopArea = true;
        setCursor(Qt::PointingHandCursor);
    } else if (m_closeRect.contains(pt)) {
        m_inCloseArea = true;
        setCursor(Qt::PointingHandCursor);
    } else {
        m_inDragArea = true;
        setCursor(Qt::SizeAllCursor);
    }
}

void CShortcutItemUI::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    // The enter event carries no position here, so the pointer is asked for it.
    UpdateHitArea(mapFromGlobal(QCursor::pos()));
    m_hovered = true;
    update();
}

void CShortcutItemUI::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void CShortcutItemUI::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressing = false;
    UpdateHitArea(event->pos());
    if (m_inDragArea) {
        m_pressing = true;
        m_pressPos = event->globalPos();
    } else if (m_inCloseArea) {
        emit closeLabel(m_fileId);
    } else if (m_inSetTopArea) {
        emit setTop(m_fileId);
    }
}

void CShortcutItemUI::mouseMoveEvent(QMouseEvent *event)
{
    UpdateHitArea(event->pos());
    if (!m_pressing)
        return;
    // The card's place in the container plus the way the pointer has gone since the press, so the
    // copy keeps its grip point. A card at (20, 60) pressed at (500, 300) with the pointer now at
    // (510, 340) gives (30, 100). The container must be an ancestor of the card, as mapTo
    // requires.
    const QPoint origin = m_container ? mapTo(m_container, QPoint(0, 0)) : pos();
    const QPoint dragPos = origin + (event->globalPos() - m_pressPos);
    // Made on the first move, so a plain click never shows a copy.
    if (!m_dragCopy) {
        m_dragCopy
            = new CShortcutItemUI(m_container, m_name, m_fileId, 0, m_container, kDragCopyIndex);
        m_dragCopy->setFixedSize(GetItemWidth(), GetItemHeight());
        m_dragCopy->show();
        m_dragCopy->raise();
    }
    // Sent for every move, not just the first; the copy is not moved here, so the receiver must
    // place it.
    emit dragStart(m_index, m_dragCopy, dragPos);
    // The card left behind serves as the placeholder and is drawn without the hover controls.
    m_hovered = false;
    update();
}

void CShortcutItemUI::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
}

void CShortcutItemUI::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHoverFill);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    PaintFace(painter);
    // The placeholder shows a hint in place of its name, and the hit areas stay as they were.
    if (m_dragging) {
        painter.drawText(QRect(kFaceInset, 0, width() - 2 * kFaceInset, height()),
                         Qt::AlignCenter,
                         QStringLiteral("拖动这里"));
        return;
    }
    // Placed again because the width may have changed since construction, and the controls below
    // are drawn into these areas.
    PlaceHitAreas();
    // Without hover 15 pixels stay free on each side. With hover the text ends 60 before the right
    // edge, 5 short of the pin button: on a width of 175 it runs from 15 to 115 and the button
    // starts at 120.
    const int textWidth = width() - (m_hovered ? 75 : 30);
    painter.drawText(QRect(kTextLeft, 0, textWidth, height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_name, Qt::ElideRight, textWidth));
    if (m_hovered)
        PaintHoverControls(painter);
}

// Leaves the pen in the text colour.
void CShortcutItemUI::PaintFace(QPainter &painter)
{
    // Only the drag copy, known by its index, lets the slots under it show through.
    const int alpha = m_index == kDragCopyIndex ? kCopyAlpha : 255;
    QColor fill(Qt::white);
    QColor outline = kOutline;
    QColor text = kText;
    fill.setAlpha(alpha);
    outline.setAlpha(alpha);
    text.setAlpha(alpha);
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawRoundedRect(
        QRectF(kFaceInset, kFaceInset, width() - 2 * kFaceInset, height() - 2 * kFaceInset), 4, 4);
    painter.setPen(text);
}

void CShortcutItemUI::PaintHoverControls(QPainter &painter)
{
    // Font, pen, brush and clip change below; the caller gets its painter back as it was.
    painter.save();
    painter.setFont(PointFont(font(), 9));
    painter.setPen(kHintText);
    painter.drawText(QRect(0, 0, width(), 16),
                     Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("拖动框格可调整次序"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSetTopFill);
    painter.drawRoundedRect(QRectF(m_setTopRect), 2, 2);
    painter.setFont(PointFont(font(), 10));
    painter.setPen(kText);
    painter.drawText(m_setTopRect, Qt::AlignCenter, QStringLiteral("置顶"));
    QPainterPath card;
    card.addRect(QRectF(rect()));
    painter.setClipPath(card);
    // The mark is 22 pixels wide but starts 18 before the edge, so its last 4 columns are cut off;
    // the close area is as wide as the visible part.
    painter.drawPixmap(QRect(width() - 18, 0, 22, 22),
                       WidgetHooks::Image(QStringLiteral("guanbi_normal")));
    painter.restore();
}
