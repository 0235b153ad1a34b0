/*
 * Paints a button on top of QLabel without using the label's own text or pixmap. The setters store
 * pictures, colours and text and ask for a repaint; the mouse handlers keep the hover and pressed
 * flags. paintEvent then works in layers: the rounded background in colour mode, the picture, and
 * the text in the room the picture leaves. For background and picture, disabled wins over pressed
 * and pressed over hover.
 */
#include "CLabelButton.h"

#include "common/widgets/WidgetHooks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace photo {

CLabelButton::CLabelButton(QWidget *parent)
    : QLabel(parent)
    , m_fontSize(QApplication::font().pointSize())
{
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QToolTip{border:1px solid rgb(118, 118, 118); "
                                 "background-color: #ffffff; color:#484848; font-size:12px;}"));
}

void CLabelButton::SetImages(const QString &normal,
                             const QString &hover,
                             const QString &pressed,
                             const QString &disabled)
{
    m_colorMode = false;
    setStyleSheet(QStringLiteral("background-color:transparent"));
    m_normal = WidgetHooks::ScaledImage(normal);
    m_hoverPixmap = WidgetHooks::ScaledImage(hover);
    m_pressedPixmap = WidgetHooks::ScaledImage(pressed);
    // The null pixmap is what PaintPicture tests before drawing, so a disabled button without such
    // a picture stays bare.
    m_disabled = disabled.isEmpty() ? QPixmap() : WidgetHooks::ScaledImage(disabled);
    update();
}

void CLabelButton::SetColors(const QColor &normal,
                             const QColor &hover,
                             const QColor &pressed,
                             const QColor &textNormal,
                             const QColor &textHover)
{
    m_background = normal;
    m_backgroundHover = hover;
    // Pictures set earlier are kept, so a colour button can also carry an icon. The two text
    // colours are shared with SetTextColors, and the later call wins; the disabled text colour is
    // set only there.
    m_backgroundPressed = pressed;
    m_textNormal = textNormal;
    m_textHover = textHover;
    m_colorMode = true;
    update();
}

void CLabelButton::SetBorderColors(const QColor &normal,
                                   const QColor &hover,
                                   const QColor &disabled)
{
    m_borderNormal = normal;
    m_borderHover = hover;
    m_borderDisabled = disabled;
    // Nothing turns the border off again, and it shows only in colour mode, where PaintBackground
    // runs.
    m_border = true;
    update();
}

void CLabelButton::SetTextColors(const QColor &normal, const QColor &hover, const QColor &disabled)
{
    m_textNormal = normal;
    m_textHover = hover;
    m_textDisabled = disabled;
    update();
}

void CLabelButton::SetText(const QString &text)
{
    m_text = text;
    update();
}

void CLabelButton::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    // leaveEvent returns early while disabled, so a hover left standing here would still show
    // after enabling, even with the pointer gone.
    if (!enabled)
        m_hover = false;
    update();
}

void CLabelButton::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    // Accepting after the base handler keeps the press from going on to the parent widget.
    event->accept();
}

void CLabelButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    // Cleared before the signal, because directly connected slots run inside emit and may repaint
    // the button.
    m_pressed = false;
    emit clicked();
    event->accept();
}

void CLabelButton::enterEvent(QEvent *event)
{
    QLabel::enterEvent(event);
    if (!isEnabled())
        return;
    setCursor(Qt::PointingHandCursor);
    m_hover = true;
    update();
}

void CLabelButton::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (!isEnabled())
        return;
    setCursor(Qt::ArrowCursor);
    m_hover = false;
    update();
}

void CLabelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    if (m_colorMode)
        PaintBackground(painter);
    PaintText(painter, PaintPicture(painter));
}

void CLabelButton::PaintBackground(QPainter &painter)
{
    const QColor brush = !isEnabled() ? m_backgroundDisabled
                         : m_pressed  ? m_backgroundPressed
                         : m_hover    ? m_backgroundHover
                                      : m_background;
    painter.setBrush(brush);
    if (!m_border)
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(QPen(!isEnabled()           ? m_borderDisabled
                            : m_pressed || m_hover ? m_borderHover
                                                   : m_borderNormal,
                            1));
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
    // The pen is centred on the widget's edge, so the clip cuts off the outer half of the border.
    // Clipping is turned off again so that the picture and text are not cut to the rounded shape.
    painter.setClipPath(path);
    painter.drawPath(path);
    painter.setClipping(false);
}

int CLabelButton::PaintPicture(QPainter &painter)
{
    // The normal picture decides whether the button has pictures at all; without it the others are
    // not drawn.
    if (m_normal.isNull())
        return 0;
    const QPixmap &picture = !isEnabled() ? m_disabled
                             : m_pressed  ? m_pressedPixmap
                             : m_hover    ? m_hoverPixmap
                                          : m_normal;
    if (m_text.isEmpty()) {
        if (!picture.isNull())
            painter.drawPixmap(rect(), picture);
        return 0;
    }
    // The icon is 14 pixels square and starts at 7, so it ends at 21 and the text area begins 3
    // pixels later, at 24. That offset is returned even when the state has no picture, so the text
    // does not jump between states.
    if (!picture.isNull())
        painter.drawPixmap(QRect(7, (height() - 14) / 2, 14, 14), picture);
    return 24;
}

void CLabelButton::PaintText(QPainter &painter, int left)
{
    if (m_text.isEmpty())
        return;
    painter.setPen(!isEnabled() ? m_textDisabled : m_hover ? m_textHover : m_textNormal);
    QFont font = QApplication::font();
    if (m_fontSize > 0)
        font.setPointSize(m_fontSize);
    painter.setFont(font);
    // Centred in the remaining width, not the whole button: at width 100 with an icon the text
    // area is 76 wide and its middle lies at 62.
    painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignCenter, m_text);
}

} // namespace photo
