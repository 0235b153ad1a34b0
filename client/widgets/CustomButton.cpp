/*
 * Paints a push button by hand as a white rounded box with an optional icon and text. The base
 * class keeps the full text, while m_shownText holds what is painted; AdjustWidth shortens the
 * latter when the width limit is exceeded. Setters that change the look request a repaint, but a
 * new text, icon, margin or limit affects the width only at the next AdjustWidth call.
 */
#include "CustomButton.h"

#include "TextMeasures.h"
#include "common/widgets/WidgetHooks.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

namespace {
const int kIconSide = 12;
const int kDefaultMaxWidth = 1000;
} // namespace

CustomButton::CustomButton(QWidget *parent)
    : QPushButton(parent)
{}

void CustomButton::SetText(const QString &text)
{
    setText(text);
    m_shownText = text;
    update();
}

void CustomButton::SetIcon(const QString &name)
{
    m_iconName = name;
    update();
}

void CustomButton::SetTextColor(const QColor &normal, const QColor &hover)
{
    m_textNormal = normal;
    m_textHover = hover;
    update();
}

void CustomButton::SetHideBorder(bool hide)
{
    m_hideBorder = hide;
    update();
}

void CustomButton::SetMaxWidth(int width)
{
    m_maxWidth = qMax(width, 10);
}

void CustomButton::ResetMaxWidth()
{
    m_maxWidth = kDefaultMaxWidth;
}

void CustomButton::SetMargin(int margin)
{
    m_margin = margin;
}

void CustomButton::SetData(const QVariant &data)
{
    m_data = data;
}

int CustomButton::AdjustWidth()
{
    // Starts from the full text again, so a raised limit brings back what was cut.
    m_shownText = text();
    int width = 0;
    if (text().isEmpty()) {
        width = m_iconName.isEmpty() ? 10 : 12;
    } else {
        width = GetTextWidth(text()) + IconRoom() + 2 * m_margin;
        // With a limit of 100, a margin of 10 and an IconRoom() of 15, text 90 wide needs 125: it
        // is elided to 65 and the button becomes 100 wide.
        if (width > m_maxWidth) {
            m_shownText = ElideText(text(), Qt::ElideRight, m_maxWidth - IconRoom() - 2 * m_margin);
            width = m_maxWidth;
        }
    }
    setFixedWidth(width);
    update();
    return width;
}

void CustomButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    m_hovered = true;
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    // Shown only when the painted text differs from the full one, as after a cut by AdjustWidth.
    if (m_shownText != text())
        QToolTip::showText(mapToGlobal(rect().bottomRight()), text(), this);
    update();
}

void CustomButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    QToolTip::hideText();
    m_hovered = false;
    if (isEnabled())
        setCursor(Qt::ArrowCursor);
    update();
}

void CustomButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, m_radius, m_radius);
    painter.setClipPath(path);
    // A hidden border is still drawn, in the colour of the fill, so the shape stays the same.
    painter.setPen(m_hideBorder ? QColor(Qt::white) : QColor(206, 206, 206));
    painter.setBrush(Qt::white);
    painter.drawPath(path);

    const bool hasIcon = !m_iconName.isEmpty();
    int textStart = m_margin;
    if (hasIcon) {
        const QPixmap icon = WidgetHooks::Image(m_iconName);
        if (text().isEmpty()) {
            painter.drawPixmap(rect(), icon);
        } else {
            const QRect box(m_margin, (height() - kIconSide) / 2, kIconSide, kIconSide);
            // Boxes are computed left to right and mirrored here for right-to-left layouts.
            painter.drawPixmap(QStyle::visualRect(layoutDirection(), rect(), box), icon);
            // With a margin of 10 the icon covers 10 to 21 and the text starts at 25.
            textStart = m_margin + kIconSide + 3;
        }
    }
    if (m_shownText.isEmpty())
        return;
    painter.setFont(QApplication::font());
    painter.setPen(m_hovered && isEnabled() ? m_textHover : m_textNormal);
    const QRect box(textStart, 0, width() - m_margin - textStart, height());
    painter.drawText(
        QStyle::visualRect(layoutDirection(), rect(), box), Qt::AlignCenter, m_shownText);
}
