/*
 * Frameless dialog that hands its title bar's drawing, dragging and window buttons to a TitleBar,
 * and its placement to WindowCentring. Mouse events go to QDialog first and then to the title bar.
 * Placement hinges on Qt::WA_Moved: while it is clear, showing the dialog puts it over its owner;
 * once a move from elsewhere has set it, the position is left alone.
 */
#include "CBaseDialog.h"

#include "CLabelButton.h"
#include "WindowCentring.h"

#include <QIcon>
#include <QKeyEvent>
#include <QWindow>

CBaseDialog::CBaseDialog(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowMaximizeButtonHint)
    , m_titleBar(this, true, false)
{
    setWindowIcon(QIcon(QStringLiteral(":/img/icns/win/app.ico")));
    setStyleSheet(QStringLiteral("background-color: #ffffff;color:#6e6e6e;border:none;"));
    for (CLabelButton *button :
         {m_titleBar.CloseButton(), m_titleBar.MaximizeButton(), m_titleBar.MinimizeButton()}) {
        // The buttons share one slot, which tells them apart by sender().
        connect(button, &CLabelButton::clicked, this, &CBaseDialog::OnBtnClick);
    }
}

void CBaseDialog::SetTitle(const QString &text)
{
    m_titleBar.SetTitle(text);
}

void CBaseDialog::SetBackgroundImage(const QString &name)
{
    m_titleBar.SetBackgroundImage(name);
    update();
}

void CBaseDialog::SetCloseButtonStyle(bool popup, bool white)
{
    m_titleBar.SetCloseButtonStyle(popup, white);
}

void CBaseDialog::HideTitleButtons(bool min, bool max, bool close)
{
    m_titleBar.HideButtons(min, max, close);
    // Called through the virtual, so a subclass's own layout runs after the buttons change.
    LayoutTitleBar();
}

void CBaseDialog::MoveToScreenCenter()
{
    WindowCentring::CentreIn(this, WindowCentring::ScreenArea(this));
}

void CBaseDialog::PlaceOverOwner()
{
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    // windowHandle() is null until the owner has a native window; the screen under the pointer
    // serves then, as it does without an owner.
    const QScreen *screen = owner && owner->windowHandle() ? owner->windowHandle()->screen()
                                                           : WindowCentring::PointerScreen();
    WindowCentring::CentreIn(this, WindowCentring::Area(owner, screen));
}

void CBaseDialog::KeepOverOwner()
{
    if (!isVisible() || testAttribute(Qt::WA_Moved))
        return;
    PlaceOverOwner();
    // Moving a widget sets WA_Moved. Clearing it keeps the next call from taking this placement
    // for the user's.
    setAttribute(Qt::WA_Moved, false);
}

void CBaseDialog::setVisible(bool visible)
{
    // QDialog's own placement allows for a frame these windows lack and so
    // lands off the middle; a place the dialog chose itself stays.
    const bool place = visible && !isVisible() && !testAttribute(Qt::WA_Moved);
    // The flag was worked out before the base call, since isVisible() is already true after it.
    if (place)
        PlaceOverOwner();
    QDialog::setVisible(visible);
    // As QDialog does: the next show is placed again.
    if (place)
        setAttribute(Qt::WA_Moved, false);
}

void CBaseDialog::LayoutTitleBar()
{
    m_titleBar.LayoutTitle();
}

void CBaseDialog::OnReturnPressed()
{
    accept();
}

void CBaseDialog::OnEscapePressed()
{
    reject();
}

void CBaseDialog::OnBtnClick()
{
    if (sender() == m_titleBar.CloseButton())
        close();
    else
        m_titleBar.HandleWindowButton(sender());
}

void CBaseDialog::onRejected()
{
    reject();
}

void CBaseDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        OnEscapePressed();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return does not reach QDialog, which would click the default button; the virtual decides
        // what happens.
        OnReturnPressed();
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CBaseDialog::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    m_titleBar.Press(event);
}

void CBaseDialog::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    m_titleBar.Release(event);
}

void CBaseDialog::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    m_titleBar.Move(event);
}

void CBaseDialog::paintEvent(QPaintEvent *)
{
    m_titleBar.Paint();
}
