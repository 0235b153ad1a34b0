/*
 * Sizes, places and paints the bubble. ShowAt stores the anchor and text and calls UpdateGeometry,
 * which measures the text, has BreakLines cut it when it does not fit on one line, and sets the
 * widget's size and position; paintEvent then draws from that size alone. Placing and painting
 * share kTipInset, which keeps the tip on the anchor.
 */
#include "TriangleTip.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kBubble(33, 40, 49);
// The triangle's tip lies this far in from the bubble's near edge.
const int kTipInset = 15;
const int kTriangle = 5;
} // namespace

TriangleTip::TriangleTip(QWidget *parent, bool rightAligned)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint)
    , m_rightAligned(rightAligned)
{
    setFixedSize(50, 26);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TriangleTip::ShowAt(QPoint global, const QString &text)
{
    // move() counts from the parent's corner, so the global point is mapped into the parent when
    // there is one.
    const QPoint anchor = parentWidget() ? parentWidget()->mapFromGlobal(global) : global;
    m_anchorX = anchor.x();
    m_anchorY = anchor.y();
    m_text = text;
    UpdateGeometry();
    show();
    raise();
}

void TriangleTip::UpdateGeometry()
{
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(m_text) + 10;
    const int parentWidth = parentWidget() ? parentWidget()->width() : 0;
    // The room ends 5 pixels before the parent's edge: with a parent 300 wide and the anchor at
    // 100, the left edge is 85 and the room 210, which reaches 295.
    int room = m_rightAligned ? m_anchorX + 10 : parentWidth - (m_anchorX - kTipInset + 5);
    QRect box = metrics.boundingRect(
        QRect(0, 0, room - 10, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
    if (box.width() + 10 < room)
        room = box.width() + 10;
    if (room < textWidth) {
        m_text = BreakLines(metrics, room - 10);
        // The hand-made lines decide the height: a word that word wrapping
        // could not break would otherwise be cut off.
        box = metrics.boundingRect(
            QRect(0, 0, room - 10, 10000), Qt::AlignLeft | Qt::AlignTop, m_text);
    }
    const int h = qMax(box.height() + 5, m_minHeight);
    // Right-aligned with the anchor at 200 and a room of 90, left is 125; paintEvent puts the tip
    // at 90 - 15 = 75, which is 200 again.
    const int left = m_rightAligned ? m_anchorX - room + kTipInset : m_anchorX - kTipInset;
    move(left, m_anchorY - h - kTriangle);
    setFixedSize(room, h + kTriangle);
    update();
}

QString TriangleTip::BreakLines(const QFontMetrics &metrics, int lineRoom) const
{
    QString result;
    QString line;
    for (int i = 0; i < m_text.size(); ++i) {
        const QChar ch = m_text.at(i);
        // The last character always joins the current line, so it never starts a new one.
        if (i == m_text.size() - 1 || metrics.horizontalAdvance(line + ch) < lineRoom) {
            line += ch;
        } else {
            result += line + QLatin1Char('\n');
            line = ch;
        }
    }
    return result + line;
}

void TriangleTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBubble);
    const int body = height() - kTriangle;
    painter.drawRoundedRect(QRect(0, 0, width(), body), 2, 2);
    const int x = m_rightAligned ? width() - kTipInset : kTipInset;
    const QPointF triangle[3] = {QPointF(x - 4, body), QPointF(x, height()), QPointF(x + 4, body)};
    painter.drawPolygon(triangle, 3);
    painter.setPen(Qt::white);
    painter.drawText(QRect(5, 0, width(), body), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
