/*
 * Passes the title, button layout, painting and mouse events of a frameless window on to its
 * TitleBar. The title buttons share one slot, which sends the close button to the virtual
 * OnCloseClicked and the others to the title bar. Mouse events go through QWidget before the title
 * bar sees them.
 */
#include "CBaseWnd.h"

#include "CLabelButton.h"
#include "WindowCentring.h"

// Built without a parent, so no other widget deletes it; its creator has to see to that.
CBaseWnd::CBaseWnd()
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
    , m_titleBar(this, true, false)
{
    setStyleSheet(QStringLiteral("background-color: #ffffff;color:#6e6e6e;border:none;"));
    for (CLabelButton *button :
         {m_titleBar.CloseButton(), m_titleBar.MaximizeButton(), m_titleBar.MinimizeButton()}) {
        connect(button, &CLabelButton::clicked, this, &CBaseWnd::OnBtnClick);
    }
}

void CBaseWnd::SetTitle(const QString &text)
{
    m_titleBar.SetTitle(text);
}

void CBaseWnd::SetBackgroundImage(const QString &name)
{
    m_titleBar.SetBackgroundImage(name);
    update();
}

void CBaseWnd::SetCloseButtonStyle(bool popup, bool white)
{
    m_titleBar.SetCloseButtonStyle(popup, white);
}

void CBaseWnd::HideTitleButtons(bool min, bool max, bool close)
{
    m_titleBar.HideButtons(min, max, close);
    LayoutTitleBar();
}

void CBaseWnd::MoveToScreenCenter()
{
    WindowCentring::CentreIn(this, WindowCentring::ScreenArea(this));
}

void CBaseWnd::LayoutTitleBar()
{
    m_titleBar.LayoutTitle();
}

void CBaseWnd::OnCloseClicked()
{
    // close() hides the window; the object lives on unless WA_DeleteOnClose is set.
    close();
}

void CBaseWnd::OnBtnClick()
{
    // sender() is set while a button's signal runs this slot.
    if (sender() == m_titleBar.CloseButton())
        OnCloseClicked();
    else
        m_titleBar.HandleWindowButton(sender());
}

void CBaseWnd::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_titleBar.Press(event);
}

void CBaseWnd::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    m_titleBar.Release(event);
}

void CBaseWnd::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_titleBar.Move(event);
}

void CBaseWnd::paintEvent(QPaintEvent *)
{
    m_titleBar.Paint();
}
