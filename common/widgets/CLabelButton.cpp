/*
 * Paints a QLabel as a button from its own state in place of the label's drawing. Setters store
 * colours, pictures and flags, the mouse handlers keep the hovered and pressed flags and emit the
 * signals, and paintEvent turns it all into layers: background, leading image, text, trailing
 * icon, badge. The image and text steps return the x position at which the next one starts, so
 * their order matters. PixmapLook picks the picture for the state, while background and text read
 * the flags directly.
 */
#include "CLabelButton.h"

#include "WidgetHooks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
const QColor kDisabledText(153, 153, 153);
const QColor kBottomBar(0x05, 0x55, 0x55);
const QColor kBadge(0xff, 0x00, 0x00);
const int kBadgeSide = 18;
} // namespace

// The point size is read once here, so a later change of the application font changes this
// button's family but not its size.
CLabelButton::CLabelButton(QWidget *parent, bool passMouseEvents)
    : QLabel(parent)
    , m_fontPointSize(QApplication::font().pointSize())
    , m_passMouseEvents(passMouseEvents)
{
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QToolTip{border:1px solid rgb(118, 118, 118); "
                                 "background-color: #ffffff; color:#484848; font-size:12px;}"));
}

void CLabelButton::SetText(const QString &text)
{
    setText(text);
    update();
}

void CLabelButton::SetTextTop(int top)
{
    m_textTop = top;
    update();
}

void CLabelButton::SetData(const QVariant &data)
{
    m_data = data;
}

void CLabelButton::SetTipText(const QString &text)
{
    m_tipText = text;
}

void CLabelButton::SetColors(const QColor &normal,
                             const QColor &hover,
                             const QColor &pressed,
                             const QColor &textNormal,
                             const QColor &textHover)
{
    m_background[Normal] = normal;
    m_background[Hover] = hover;
    m_background[Pressed] = pressed;
    m_textNormal = textNormal;
    m_textHover = textHover;
    // Turns background painting back on after an image setter; pictures already stored stay and
    // are drawn over it.
    m_colorMode = true;
    update();
}

void CLabelButton::SetTextColors(const QColor &normal, const QColor &hover)
{
    m_textNormal = normal;
    m_textHover = hover;
    update();
}

void CLabelButton::SetBorderColors(const QColor &normal, const QColor &hover)
{
    m_borderNormal = normal;
    m_borderHover = hover;
    m_border = true;
    update();
}

void CLabelButton::SetRadius(double radius)
{
    m_radius = radius;
    update();
}

void CLabelButton::SetBottomBar(bool on)
{
    m_bottomBar = on;
    update();
}

void CLabelButton::UseImages()
{
    // Without colour mode paintEvent skips PaintBackground, so neither fill, outline nor bottom
    // bar lies behind the pictures.
    m_colorMode = false;
    setStyleSheet(QStringLiteral("background-color:transparent"));
    update();
}

void CLabelButton::SetBackgroundImages(const QString &normal,
                                       const QString &hover,
                                       const QString &pressed,
                                       const QString &disabled)
{
    m_images[Normal] = WidgetHooks::Image(normal);
    m_images[Hover] = WidgetHooks::Image(hover);
    m_images[Pressed] = WidgetHooks::Image(pressed);
    // Without a disabled picture the entry is null, and drawing a null pixmap leaves that place
    // empty while the button is disabled.
    m_images[Disabled] = disabled.isEmpty() ? QPixmap() : WidgetHooks::Image(disabled);
    UseImages();
}

void CLabelButton::SetBackgroundPixmaps(const QPixmap &normal,
                                        const QPixmap &hover,
                                        const QPixmap &pressed)
{
    // The Disabled entry keeps whatever SetBackgroundImages stored earlier.
    m_images[Normal] = normal;
    m_images[Hover] = hover;
    m_images[Pressed] = pressed;
    UseImages();
}

void CLabelButton::SetIcons(const QString &normal,
                            const QString &hover,
                            const QString &pressed,
                            const QString &disabled)
{
    m_icons[Normal] = WidgetHooks::Image(normal);
    m_icons[Hover] = WidgetHooks::Image(hover);
    m_icons[Pressed] = WidgetHooks::Image(pressed);
    m_icons[Disabled] = disabled.isEmpty() ? QPixmap() : WidgetHooks::Image(disabled);
    UseImages();
}

void CLabelButton::SetIconOnly(const QString &normal, const QString &hover, const QString &pressed)
{
    m_icons[Normal] = WidgetHooks::Image(normal);
    m_icons[Hover] = WidgetHooks::Image(hover);
    m_icons[Pressed] = WidgetHooks::Image(pressed);
    m_icons[Disabled] = QPixmap();
    // Colour mode stays on because the outline set up here is drawn by PaintBackground.
    m_colorMode = true;
    m_border = true;
    m_borderNormal = QColor(238, 238, 238);
    m_borderHover = QColor(153, 153, 153);
    m_iconOnly = true;
    update();
}

void CLabelButton::SetIconSize(int size)
{
    m_iconSize = size;
    update();
}

void CLabelButton::SetIconHidden(bool hidden)
{
    m_imagesHidden = hidden;
    update();
}

void CLabelButton::SetVerticalStyle(const QString &normal,
                                    const QString &hover,
                                    const QString &pressed)
{
    m_vertical = true;
    // Here the image stands above the text, and colour mode is needed for the fill and outline
    // around both.
    m_colorMode = true;
    m_border = true;
    m_images[Normal] = WidgetHooks::Image(normal);
    m_images[Hover] = WidgetHooks::Image(hover);
    m_images[Pressed] = WidgetHooks::Image(pressed);
    update();
}

void CLabelButton::SetChecked(bool checked)
{
    m_checked = checked;
    update();
}

void CLabelButton::SetEnabled(bool enabled)
{
    // m_enabled holds this button's own setting and greys the text; isEnabled(), which also
    // follows the parents, gates the mouse handling and the choice of picture.
    m_enabled = enabled;
    setEnabled(enabled);
    update();
}

void CLabelButton::ResetState()
{
    // The flags are cleared silently: leaved() is not emitted, and the badge and the enabled state
    // stay.
    m_checked = false;
    m_hovered = false;
    m_pressed = false;
    update();
}

void CLabelButton::SetNoHandCursor()
{
    m_noHandCursor = true;
}

void CLabelButton::SetBadgeCount(int count)
{
    m_badgeCount = count;
    update();
}

void CLabelButton::enterEvent(QEvent *event)
{
    QLabel::enterEvent(event);
    if (!isEnabled())
        return;
    if (!m_noHandCursor)
        setCursor(Qt::PointingHandCursor);
    // Emitted before the flag is set, so a slot that calls ResetState does not cancel the hover.
    emit entered();
    m_hovered = true;
    update();
    if (!m_tipText.isEmpty())
        QToolTip::showText(mapToGlobal(rect().bottomRight()), m_tipText, this);
}

void CLabelButton::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (!isEnabled())
        return;
    setCursor(Qt::ArrowCursor);
    emit leaved();
    QToolTip::hideText();
    m_hovered = false;
    update();
}

void CLabelButton::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (isEnabled() && event->button() == Qt::LeftButton)
        m_pressed = true;
    // Set after the base handler so that this choice stands. An event left unaccepted travels on
    // to the parent widget, which can then react to the same press.
    event->setAccepted(!m_passMouseEvents);
}

void CLabelButton::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    event->setAccepted(!m_passMouseEvents);
    if (!isEnabled())
        return;
    m_pressed = false;
    update();
    // Comes last, so slots find the button already released.
    emit clicked();
}

CLabelButton::Look CLabelButton::PixmapLook() const
{
    if (!isEnabled())
        return Disabled;
    // Pressed and checked share a picture and outrank hovering: a checked button under the pointer
    // still shows Pressed. Disabled outranks them both.
    if (m_pressed || m_checked)
        return Pressed;
    return m_hovered ? Hover : Normal;
}

void CLabelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    if (m_colorMode)
        PaintBackground(painter);
    const int textStart = PaintLeadingImage(painter);
    const int iconStart = PaintText(painter, textStart);
    PaintTrailingIcon(painter, iconStart);
    if (m_badgeCount > 0)
        PaintBadge(painter);
}

void CLabelButton::PaintBackground(QPainter &painter)
{
    const bool down = m_pressed || m_checked;
    // Only three colours exist, so a disabled button is filled by the same rules as an enabled
    // one.
    const QColor fill
        = down ? m_background[Pressed] : (m_hovered ? m_background[Hover] : m_background[Normal]);
    const QColor border = (down || m_hovered) ? m_borderHover : m_borderNormal;
    // Half-pixel inset keeps a one-pixel outline inside the widget.
    const QRectF shape = m_border ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(shape, m_radius, m_radius);
    painter.setPen(m_border ? QPen(border) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawPath(path);
    if (m_bottomBar) {
        // Clipping to the outline makes the bar's ends follow the rounded corners. At a height of
        // 30 the bar covers rows 27 to 29.
        painter.setClipPath(path);
        painter.fillRect(QRect(0, height() - 3, width(), 3), kBottomBar);
        painter.setClipping(false);
    }
}

// Returns the x position where the text may begin, which is 0 when no leading image is shown.
int CLabelButton::PaintLeadingImage(QPainter &painter)
{
    if (m_images[Normal].isNull() || m_imagesHidden)
        return 0;
    const QPixmap &image = m_images[PixmapLook()];
    // With neither text nor icon beside it, the image is the whole button and is stretched over
    // the widget.
    if (text().isEmpty() && m_icons[Normal].isNull()) {
        painter.drawPixmap(rect(), image);
        return 0;
    }
    const int side = m_iconSize;
    // In the vertical style 25 pixels are set aside for the text below: at height 70 and side 14
    // the image starts at y 15 and the text box at y 40.
    const QPoint at = m_vertical ? QPoint((width() - side) / 2, (height() - side - 25) / 2)
                                 : QPoint(7, (height() - side) / 2);
    painter.drawPixmap(QRect(at, QSize(side, side)), image);
    // The image starts at 7, so a side of 14 ends at 21 and the text at 24, three pixels further
    // on.
    return side + 10;
}

int CLabelButton::PaintText(QPainter &painter, int textStart)
{
    // Worked example: at width 100, with a leading image and a trailing icon of side 14, the text
    // starts at 24 and gets 100 - 24 - 24 = 52 pixels. The icon then starts at 24 + 52 + 3 = 79
    // and ends at 93, 7 pixels from the edge.
    const int available = width() - textStart - (TrailingIconShown() ? m_iconSize + 10 : 0);
    if (text().isEmpty())
        return textStart;
    QFont font = QApplication::font();
    // A font sized in pixels reports a point size of -1, which setPointSize does not accept.
    if (m_fontPointSize > 0)
        font.setPointSize(m_fontPointSize);
    painter.setFont(font);
    QColor color = (m_hovered || m_checked) ? m_textHover : m_textNormal;
    // Tested last so that grey wins over the hovered or checked colour.
    if (!m_enabled)
        color = kDisabledText;
    painter.setPen(color);
    // The horizontal box keeps its full height when m_textTop shifts it, so centred text moves
    // down by exactly that many pixels.
    const QRect box = m_vertical ? QRect(0, height() - 30, width(), 25)
                                 : QRect(textStart, m_textTop, available, height());
    painter.drawText(box, int(alignment()), text());
    return textStart + available + 3;
}

void CLabelButton::PaintTrailingIcon(QPainter &painter, int iconStart)
{
    if (!TrailingIconShown())
        return;
    const QPixmap &icon = m_icons[PixmapLook()];
    const int side = m_iconSize;
    // An icon-only button centres its icon at the set size; an icon with no text or image beside
    // it fills the widget; otherwise it goes where PaintText left off.
    if (m_iconOnly)
        painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), icon);
    else if (text().isEmpty() && m_images[Normal].isNull())
        painter.drawPixmap(rect(), icon);
    else
        painter.drawPixmap(QRect(iconStart, (height() - side) / 2, side, side), icon);
}

void CLabelButton::PaintBadge(QPainter &painter)
{
    // 19 is kBadgeSide plus one, which leaves a pixel at the right for the pen's outline; change
    // the two together.
    const QRect circle(width() - 19, 2, kBadgeSide, kBadgeSide);
    painter.setPen(kBadge);
    painter.setBrush(kBadge);
    painter.drawEllipse(circle);
    QFont font = QApplication::font();
    // Guards against a size of zero or less, including the -1 of a font sized in pixels.
    if (font.pointSize() > 2)
        font.setPointSize(font.pointSize() - 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // 99 is still written out; 100 and above become "99+" so that the text stays short enough for
    // the circle.
    const QString count = m_badgeCount > 99 ? QStringLiteral("99+") : QString::number(m_badgeCount);
    painter.drawText(circle, Qt::AlignCenter, count);
}
