/*
 * Supplies title bar behaviour to a window without being a widget itself: the window forwards its
 * mouse and paint events and the senders of button clicks. The buttons, title and separator are
 * children of the window, which therefore deletes them. Their hidden flags steer the layout, so
 * LayoutTitle or LayoutButtons has to run after a part is shown, hidden or resized, and after the
 * window's width changes. Press records where a drag began, Move follows it and Release ends it.
 */
#include "TitleBar.h"

#include "CLabelButton.h"
#include "StyledBackground.h"
#include "WidgetHooks.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
const int kButtonSide = 22;
const int kPopupSide = 14;
const int kRightMargin = 20;
const int kButtonGap = 15;
const int kButtonTop = 12;

// The image name is a stem: "guanbi" gives "guanbi_normal", "guanbi_hover" and "guanbi_press".
CLabelButton *MakeButton(QWidget *window, const char *objectName, const QString &image)
{
    auto *button = new CLabelButton(window);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->SetBackgroundImages(image + QStringLiteral("_normal"),
                                image + QStringLiteral("_hover"),
                                image + QStringLiteral("_press"));
    return button;
}

bool IsMaximizedOrFull(const QWidget *window)
{
    return window->isMaximized() || window->isFullScreen();
}
} // namespace

TitleBar::TitleBar(QWidget *window, bool withTitle, bool showAll)
    : m_window(window)
    , m_close(MakeButton(window, "closeButton", QStringLiteral("guanbi")))
    , m_max(MakeButton(window, "maximizeButton", QStringLiteral("zuidahua")))
    , m_min(MakeButton(window, "minimizeButton", QStringLiteral("zuixiaohua")))
{
    // Without a title both pointers stay null, which SetTitle and LayoutTitle check for. With one,
    // the label and line stay hidden until SetTitle receives a text.
    if (withTitle) {
        m_title = new QLabel(window);
        m_title->setObjectName(QStringLiteral("titleLabel"));
        m_title->setTextFormat(Qt::PlainText);
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_title->hide();
        m_separator = new QFrame(window);
        m_separator->setObjectName(QStringLiteral("titleSeparator"));
        m_separator->setStyleSheet(QStringLiteral("border:1px solid #f0f0f0;"));
        m_separator->hide();
    }
    if (!showAll) {
        m_max->hide();
        m_min->hide();
    }
}

void TitleBar::SetTitle(const QString &text)
{
    m_titleText = text;
    if (!m_title)
        return;
    // An empty text hides the label and line but leaves the window's own title as it was. A label
    // that was hidden gets its geometry only at the next LayoutTitle, which skips hidden parts.
    m_title->setText(text);
    m_title->setVisible(!text.isEmpty());
    m_separator->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        m_window->setWindowTitle(text);
}

// White wins over popup when both are set. The popup styles shrink the button from 22 to 14 pixels
// and use the hover picture for the pressed state too; the button is not moved until the next
// LayoutButtons.
void TitleBar::SetCloseButtonStyle(bool popup, bool white)
{
    if (white) {
        m_close->SetBackgroundImages(QStringLiteral("pop_close_white_normal"),
                                     QStringLiteral("pop_close_white_hover"),
                                     QStringLiteral("pop_close_white_hover"));
        m_close->setFixedSize(kPopupSide, kPopupSide);
    } else if (popup) {
        m_close->SetBackgroundImages(QStringLiteral("pop_close_normal"),
                                     QStringLiteral("pop_close_hover"),
                                     QStringLiteral("pop_close_hover"));
        m_close->setFixedSize(kPopupSide, kPopupSide);
    } else {
        m_close->SetBackgroundImages(QStringLiteral("guanbi_normal"),
                                     QStringLiteral("guanbi_hover"),
                                     QStringLiteral("guanbi_press"));
        m_close->setFixedSize(kButtonSide, kButtonSide);
    }
}

// True hides a button and false shows it. The remaining buttons close the gap only at the next
// LayoutButtons.
void TitleBar::HideButtons(bool min, bool max, bool close)
{
    m_min->setHidden(min);
    m_max->setHidden(max);
    m_close->setHidden(close);
}

void TitleBar::LayoutTitle()
{
    // isHidden() tests the part's own flag, so the layout also works before the window is shown,
    // when isVisible() would still be false.
    if (m_title && !m_title->isHidden())
        m_title->setGeometry(20, 11, 150, 24);
    if (m_separator && !m_separator->isHidden())
        m_separator->setGeometry(5, 40, m_window->width() - 10, 1);
    LayoutButtons();
}

void TitleBar::LayoutButtons()
{
    const int width = m_window->width();
    // Works leftwards from the right margin. In an 800-pixel window with 22-pixel buttons, close
    // sits at x = 758, maximise at 721 and minimise at 684; a hidden button leaves no hole, as the
    // next one takes its place.
    int right = width - kRightMargin;
    if (!m_close->isHidden()) {
        // Centred on the 22-pixel row, so a 14-pixel popup close sits at y = 16.
        m_close->move(right - m_close->width(), (kButtonSide - m_close->height()) / 2 + kButtonTop);
        m_close->raise();
        right = width - m_close->width() - kRightMargin - kButtonGap;
    }
    for (CLabelButton *button : {m_max, m_min}) {
        if (button->isHidden())
            continue;
        button->move(right - button->width(), kButtonTop);
        // Raising keeps the button above other children of the window that cover the same spot.
        button->raise();
        right = button->x() - kButtonGap;
    }
}

// Buttons are recognised by pointer, so the caller passes the object that sent the click.
bool TitleBar::HandleWindowButton(QObject *sender)
{
    if (sender == m_max) {
        ToggleMaximized();
        return true;
    }
    if (sender == m_min) {
        m_window->setWindowState(Qt::WindowMinimized);
        return true;
    }
    return false;
}

void TitleBar::ToggleMaximized()
{
    const Qt::WindowStates state = m_window->windowState();
    // Full screen counts as enlarged too, so the button leads from either state back to normal.
    // The pictures change along with the state to show what the next click does.
    if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
        m_window->showNormal();
        m_max->SetBackgroundImages(QStringLiteral("zuidahua_normal"),
                                   QStringLiteral("zuidahua_hover"),
                                   QStringLiteral("zuidahua_press"));
    } else {
        m_window->setWindowState(Qt::WindowMaximized);
        m_max->SetBackgroundImages(QStringLiteral("chuangkouhua_normal"),
                                   QStringLiteral("chuangkouhua_hover"),
                                   QStringLiteral("chuangkouhua_press"));
    }
}

void TitleBar::Press(QMouseEvent *event)
{
    // Cleared first, so a press that may not start a drag leaves none running. Maximised and
    // full-screen windows are not dragged.
    m_dragging = false;
    if (event->button() != Qt::LeftButton || IsMaximizedOrFull(m_window))
        return;
    m_windowPos = m_window->pos();
    // The press and the window position are both in screen coordinates, as is the band: a window
    // at (100, 50) and 800 wide can be dragged from x 110 to 789 and y 53 to 89.
    m_pressPos = event->globalPos();
    // The buttons' corner is left out of the band.
    const QRect band(m_windowPos + QPoint(10, 3), QSize(m_window->width() - 120, 37));
    m_dragging = band.contains(m_pressPos);
}

void TitleBar::Move(QMouseEvent *event)
{
    if (m_dragging)
        m_window->move(event->globalPos() + m_windowPos - m_pressPos);
}

void TitleBar::Release(QMouseEvent *event)
{
    // Releasing another button in the middle of a drag does not end it.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

// Opens its own painter on the window, so it must be called from the window's paint event. The
// frame comes last because the image or white fill covers the whole area.
void TitleBar::Paint()
{
    QPainter painter(m_window);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    PaintStyledBackground(m_window, painter);
    const QRect area = m_window->rect();
    if (!m_backgroundImage.isEmpty())
        painter.drawPixmap(area, WidgetHooks::Image(m_backgroundImage));
    else
        painter.fillRect(area, Qt::white);
    // Without antialiasing, and inset by one, so all four sides land on pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(153, 153, 153));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}
