/*
 * Draws and toggles a tick box by itself: paintEvent replaces the label's own painting, so the box
 * and text appear where this code puts them. A released mouse button flips the state, repaints and
 * then emits clicked(), while SetChecked changes the state silently. The setters only store values
 * and ask for a repaint.
 */
#include "CheckButton.h"

#include "WidgetHooks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {
const int kBoxSide = 13;
// The text starts at 13 + 6 = 19 pixels, and AdjustWidth adds the same amount to the text's width.
const int kTextStart = kBoxSide + 6;
} // namespace

CheckButton::CheckButton(QWidget *parent)
    : QLabel(parent)
{
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("border:none;"));
    setCursor(Qt::PointingHandCursor);
}

void CheckButton::SetChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    update();
}

void CheckButton::SetSelectImage(const QString &name)
{
    // Only the picture now on show needs a repaint; the other is looked up when the state changes.
    m_selectImage = name;
    if (m_checked)
        update();
}

void CheckButton::SetUnselectImage(const QString &name)
{
    m_unselectImage = name;
    if (!m_checked)
        update();
}

void CheckButton::SetBoxVisible(bool visible)
{
    m_boxVisible = visible;
    update();
}

void CheckButton::AdjustWidth()
{
    if (!text().isEmpty())
        setFixedWidth(QFontMetrics(QApplication::font()).horizontalAdvance(text()) + kTextStart);
}

void CheckButton::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from travelling on to the parent widget.
    event->accept();
}

void CheckButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void CheckButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The state flips before the signal, so a slot that calls IsChecked() sees the new value.
    m_checked = !m_checked;
    update();
    emit clicked();
}

void CheckButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const bool hasText = !text().isEmpty();
    // A hidden box is still drawn while ticked; only the unticked picture disappears.
    if (m_boxVisible || m_checked) {
        const QPixmap image = WidgetHooks::Image(m_checked ? m_selectImage : m_unselectImage);
        // With text the picture is 13 pixels square and centred vertically, at y = 3 in a
        // 20-pixel-high widget; without text it fills the widget.
        const QSize size = hasText ? QSize(kBoxSide, kBoxSide) : this->size();
        painter.drawPixmap(QRect(QPoint(0, (height() - size.height()) / 2), size), image);
    }
    if (!hasText)
        return;
    painter.setPen(hasFocus() ? QColor(39, 119, 248) : QColor(110, 110, 110));
    painter.drawText(QRect(kTextStart, 0, width() - kTextStart, height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
