/*
 * Paints one menu entry by hand and recolours it on hover. The colour travels through the style
 * sheet: Qt carries it into the palette, where paintEvent picks it up as WindowText. The stored
 * hover and normal colours are applied on enter and leave.
 */
#include "CMenuWidget.h"

#include "common/widgets/StyledBackground.h"

#include <QPainter>

namespace player {

CMenuWidget::CMenuWidget(QWidget *parent, int layout)
    : QWidget(parent)
    , m_layout(layout)
{
    SetTextColors(QStringLiteral("#ffffff"), QStringLiteral("#9acdfe"));
}

void CMenuWidget::SetTextColors(const QString &normal, const QString &hover)
{
    m_normalColor = normal;
    m_hoverColor = hover;
    setStyleSheet(QStringLiteral("background:transparent; color:%1;").arg(normal));
}

void CMenuWidget::SetItem(const QString &text, const QString &iconPath, const QString &rightText)
{
    m_text = text;
    // A path that does not load also gives a null pixmap, and the entry is then painted as one
    // without an icon.
    m_icon = iconPath.isEmpty() ? QPixmap() : QPixmap(iconPath);
    m_rightText = rightText;
    update();
}

void CMenuWidget::SetSeparator(bool on, bool light)
{
    m_separator = on;
    if (on)
        setStyleSheet(
            light ? QStringLiteral("background:transparent; border-bottom:1px solid #555555;")
                  : QStringLiteral("background:transparent; border-bottom:1px solid #000000;"));
}

void CMenuWidget::enterEvent(QEvent *event)
{
    // A new style sheet replaces the old one whole, so recolouring a separator would wipe out its
    // border line.
    if (!m_separator && isEnabled())
        setStyleSheet(QStringLiteral("background:transparent; color:%1;").arg(m_hoverColor));
    QWidget::enterEvent(event);
}

void CMenuWidget::leaveEvent(QEvent *event)
{
    if (!m_separator && isEnabled())
        setStyleSheet(QStringLiteral("background:transparent; color:%1;").arg(m_normalColor));
    QWidget::leaveEvent(event);
}

void CMenuWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Comes before the text so that whatever it paints lies beneath.
    PaintStyledBackground(this, painter);
    painter.setPen(palette().color(QPalette::WindowText));
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    // An icon takes precedence over the layout, and the right text is then not drawn.
    if (!m_icon.isNull()) {
        painter.drawPixmap(QRect(20, 8, 14, 14), m_icon);
        painter.drawText(QRect(44, 0, 60, 24), flags | Qt::AlignLeft, m_text);
    } else if (m_layout == 1) {
        // Both texts keep 15 pixels from their edge: at width 200 they start at 15 and end at 185.
        painter.drawText(QRect(15, 0, width() - 15, 24), flags | Qt::AlignLeft, m_text);
        painter.drawText(QRect(0, 0, width() - 15, 24), flags | Qt::AlignRight, m_rightText);
    } else {
        painter.drawText(QRect(0, 0, width(), 24), flags | Qt::AlignHCenter, m_text);
    }
}

} // namespace player
