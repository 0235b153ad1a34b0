/*
 * Draws a label chip by hand and turns mouse input into signals. UpdateCursor tests the pointer
 * against BodyRect and CloseRect and leaves the answer in m_overBody and m_overClose, which a
 * press reads straight after. A press on the body of a draggable chip stores the starting
 * positions, moves then shift the widget as far as Clamped allows and report the new rectangle,
 * and the release ends the drag.
 */
#include "CFileLable.h"

#include "LabelDragArea.h"
#include "common/widgets/WidgetHooks.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const char *const kColorPictures[] = {"label_red",
                                      "label_orange",
                                      "label_yellow",
                                      "label_green",
                                      "label_blue",
                                      "label_purple",
                                      "label_gray"};
} // namespace

CFileLable::CFileLable(QWidget *parent)
    : QLabel(parent)
{
    // Moves must arrive without a button held, so that the cursor can change between the body and
    // the cross.
    setAttribute(Qt::WA_MouseTracking);
}

void CFileLable::SetFlags(bool closable, bool draggable)
{
    m_closable = closable;
    m_draggable = draggable;
}

int CFileLable::GetWidth() const
{
    // Text starts at x 31 in paintEvent, so 40 leaves 9 pixels behind it; the cross takes 20 more.
    // A name 50 pixels wide gives 90, or 110 when closable.
    return fontMetrics().horizontalAdvance(m_name) + (m_closable ? 60 : 40);
}

QRect CFileLable::BodyRect() const
{
    // At a width of 110 the body covers x 0 to 79 and the cross 86 to 99; the strip between
    // belongs to neither and shows the arrow.
    return m_closable ? QRect(0, 0, width() - 30, height()) : rect();
}

QRect CFileLable::CloseRect() const
{
    return m_closable ? QRect(width() - 24, 8, 14, 14) : QRect();
}

void CFileLable::UpdateCursor(const QPoint &pos)
{
    m_overBody = false;
    m_overClose = false;
    if (BodyRect().contains(pos)) {
        setCursor(m_draggable ? Qt::SizeAllCursor : Qt::PointingHandCursor);
        m_overBody = true;
    } else if (CloseRect().contains(pos)) {
        setCursor(Qt::PointingHandCursor);
        m_overClose = true;
    } else if (m_closable) {
        setCursor(Qt::ArrowCursor);
    }
}

void CFileLable::enterEvent(QEvent *event)
{
    QLabel::enterEvent(event);
    UpdateCursor(mapFromGlobal(QCursor::pos()));
}

void CFileLable::mousePressEvent(QMouseEvent *event)
{
    m_dragging = false;
    if (event->button() != Qt::LeftButton)
        return;
    UpdateCursor(event->pos());
    if (m_overBody && m_draggable) {
        m_dragging = true;
        m_startPos = pos();
        // Global, because the chip itself moves during the drag and local positions would shift
        // with it.
        m_pressGlobal = event->globalPos();
    } else if (m_overClose) {
        emit closeLabel(this);
    }
}

QPoint CFileLable::Clamped(QPoint topLeft) const
{
    QWidget *owner = parentWidget();
    if (!owner)
        return topLeft;
    const auto *host = dynamic_cast<const LabelDragArea *>(owner);
    const QRect area = host ? host->GetDragArea() : owner->rect();
    // right() is the last pixel inside: for an area 200 wide from 0 it is 199, so a chip of 50
    // asked to go to 170 stops at 149.
    if (topLeft.x() + width() > area.right())
        topLeft.setX(area.right() - width());
    else if (topLeft.x() < area.left())
        topLeft.setX(area.left());
    if (topLeft.y() + height() > area.bottom())
        topLeft.setY(area.bottom() - height());
    else if (topLeft.y() < area.top())
        topLeft.setY(area.top());
    return topLeft;
}

void CFileLable::mouseMoveEvent(QMouseEvent *event)
{
    UpdateCursor(event->pos());
    if (!m_dragging || !m_draggable)
        return;
    const QPoint topLeft = Clamped(m_startPos + event->globalPos() - m_pressGlobal);
    move(topLeft);
    emit dragStart(m_name, m_type, QRect(topLeft, size()));
    raise();
}

void CFileLable::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_draggable) {
        emit clicked(m_name, m_type, m_data.toString());
        return;
    }
    if (m_dragging)
        emit dragEnd();
    m_dragging = false;
}

QString CFileLable::PictureName() const
{
    // These two names win over the colour, whatever the type is.
    if (m_name == QStringLiteral("工作"))
        return QStringLiteral("Job");
    if (m_name == QStringLiteral("个人"))
        return QStringLiteral("Person");
    // Types count from 1 and the table from 0: type 3 reads index 2, "label_yellow". The range
    // test keeps the index inside the table.
    if (m_type >= 1 && m_type <= 7)
        return QString::fromLatin1(kColorPictures[m_type - 1]);
    return QStringLiteral("label_white");
}

void CFileLable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(chip);
    painter.setBrush(QColor(255, 255, 255));
    painter.setPen(QColor(204, 204, 204));
    // Half a pixel inwards puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

    painter.drawPixmap(QRect(10, (height() - 10) / 2, 11, 11), WidgetHooks::Image(PictureName()));
    painter.setPen(QColor(85, 85, 85));
    const int textWidth = width() - (m_closable ? 20 : 0);
    painter.drawText(QRect(31, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, m_name);
    if (m_closable)
        painter.drawPixmap(QRect(width() - 25, 6, 18, 18),
                           WidgetHooks::Image(QStringLiteral("guanbi_normal")));
}
