/*
 * Draws a clickable label in one of two ways: from three pictures, or from style sheet colours
 * once SetColors has been called. The mouse handlers choose the look for normal, hover and
 * pressed, either by changing m_current or by restyling, and paintEvent draws the result. Picture
 * changes pass through SetImages, which also forgets the remembered file names.
 */
#include "CLabelButton.h"

#include "PlayerWindow.h"
#include "common/widgets/StyledBackground.h"
#include "common/widgets/WidgetHooks.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace player {

namespace {
// Gives alpha, red, green and blue in hex, the order a style sheet reads after #. QColor(39, 119,
// 248) becomes ff2777f8; an alpha of 16 or more gives the full eight digits.
QString Hex(const QColor &color)
{
    return QString::number(color.rgba(), 16);
}

QString TypeImage(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("checked");
    case 0:
        return QStringLiteral("uncheck");
    case 11:
        return QStringLiteral("icon3X/on");
    case 10:
        return QStringLiteral("icon3X/off");
    default:
        return QString();
    }
}
} // namespace

CLabelButton::CLabelButton(QWidget *parent)
    : QLabel(parent)
{
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QToolTip{border:1px solid rgb(118, 118, 118); background-color: "
                                 "#ffffff; color:#484848;}"));
}

void CLabelButton::SetBackgroundImages(const QString &normal,
                                       const QString &hover,
                                       const QString &pressed)
{
    // The bars set their buttons' pictures at every tick: the same pictures
    // again neither restyle nor repaint the button, nor the window around a
    // video, and a hovered button keeps its hover picture.
    const QString style = QStringLiteral("background-color:transparent");
    // The style is compared as well as the names, because SetColors or SetTabMarked may have
    // replaced it since the last call.
    const QStringList files{normal, hover, pressed};
    if (files == m_files && styleSheet() == style)
        return;
    setStyleSheet(style);
    SetImages(WidgetHooks::Image(normal), WidgetHooks::Image(hover), WidgetHooks::Image(pressed));
    // The names are stored after SetImages, which clears them; the other way round, the check
    // above would not match and each call would restyle the button.
    m_files = files;
}

void CLabelButton::SetScaledBackgroundImages(const QString &normal,
                                             const QString &hover,
                                             const QString &pressed)
{
    // These names are not remembered, so a later SetBackgroundImages loads its pictures even if it
    // used the same names before.
    SetImages(WidgetHooks::ScaledImage(normal),
              WidgetHooks::ScaledImage(hover),
              WidgetHooks::ScaledImage(pressed));
}

// Turns colour mode on, after which the mouse handlers restyle the button instead of swapping
// pictures. Hover changes both background and text.
void CLabelButton::SetColors(const QColor &normal,
                             const QColor &hover,
                             const QColor &pressed,
                             const QColor &textNormal,
                             const QColor &textHover)
{
    m_colorMode = true;
    m_normalBackground = normal;
    m_hoverBackground = hover;
    m_pressedBackground = pressed;
    m_normalText = textNormal;
    m_hoverText = textHover;
    ApplyColorStyle(normal, textNormal);
}

void CLabelButton::SetTabMarked(bool marked)
{
    setStyleSheet(marked ? QStringLiteral("color:#555555; border-bottom:3px solid #555555;"
                                          "border-top:3px solid #ffffff;")
                         : QStringLiteral("color:#555555; border-bottom:3px solid #ffffff;"
                                          "border-top:3px solid #ffffff;"));
}

// Uses one picture for all three states. A type without a picture is still remembered, but the
// present picture stays.
void CLabelButton::SetType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    const QString name = TypeImage(type);
    if (!name.isEmpty()) {
        const QPixmap image = WidgetHooks::Image(name);
        SetImages(image, image, image);
    }
}

void CLabelButton::SetImages(const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed)
{
    m_files.clear();
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    // The normal picture shows at once, even under the pointer; the hover picture comes back with
    // the next enter event.
    m_current = normal;
    update();
}

void CLabelButton::ApplyColorStyle(const QColor &background, const QColor &text)
{
    setStyleSheet(QStringLiteral("border-radius:3px; background-color:#%1; color:#%2; ")
                      .arg(Hex(background), Hex(text)));
}

void CLabelButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    if (m_colorMode) {
        ApplyColorStyle(m_hoverBackground, m_hoverText);
    } else if (!text().isEmpty()) {
        // A text button outside colour mode has no hover picture to show and leaves here, before
        // the tip.
        return;
    } else {
        m_current = m_hover;
        update();
    }
    PlayerWindow *window = PlayerWindow::Instance();
    // The tip is held back while the player window is in full screen.
    if (!m_tip.isEmpty() && !(window && window->IsFullScreen()))
        QToolTip::showText(mapToGlobal(rect().bottomRight()), m_tip, this);
    QLabel::enterEvent(event);
}

void CLabelButton::leaveEvent(QEvent *event)
{
    QToolTip::hideText();
    m_hovered = false;
    if (m_colorMode) {
        ApplyColorStyle(m_normalBackground, m_normalText);
    } else if (text().isEmpty()) {
        m_current = m_normal;
        update();
    }
    QLabel::leaveEvent(event);
}

void CLabelButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_colorMode) {
            setStyleSheet(QStringLiteral("border-radius:3px; background-color:#%1; color:#ffffff;")
                              .arg(Hex(m_pressedBackground)));
        } else if (text().isEmpty()) {
            m_current = m_pressed;
            update();
        }
    }
    // Accepting the press keeps it from going on to the parent widget.
    event->accept();
}

void CLabelButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The signal comes last, so a slot that opens a menu or dialog runs after the button has
    // finished with the event.
    emit clicked();
}

void CLabelButton::paintEvent(QPaintEvent *event)
{
    // With neither picture nor text of its own to draw, the button leaves painting to QLabel,
    // which can still show a pixmap set on the label.
    if (m_current.isNull() && text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    PaintStyledBackground(this, painter);
    if (!m_current.isNull()) {
        // The picture is stretched over the whole button and replaces the text, while the style's
        // background still shows through its clear parts.
        painter.drawPixmap(rect(), m_current);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_hovered ? m_hoverText : m_normalText);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace player
