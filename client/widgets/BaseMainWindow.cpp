/*
 * Gives a frameless window its title bar behaviour by relaying button clicks, mouse events and
 * resizes to m_titleBar. The mouse and resize handlers call QMainWindow first and the title bar
 * second. The buttons are laid out again after each resize and after a change of which ones are
 * hidden.
 */
#include "BaseMainWindow.h"

#include "common/widgets/CLabelButton.h"

#include <QIcon>

BaseMainWindow::BaseMainWindow(QWidget *parent)
    : QMainWindow(parent,
                  Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                      | Qt::WindowMaximizeButtonHint)
    , m_titleBar(this, false, true)
{
    setWindowIcon(QIcon(QStringLiteral(":/img/icns/win/app.ico")));
    for (CLabelButton *button :
         {m_titleBar.CloseButton(), m_titleBar.MaximizeButton(), m_titleBar.MinimizeButton()}) {
        connect(button, &CLabelButton::clicked, this, &BaseMainWindow::OnBtnClick);
    }
}

void BaseMainWindow::HideTitleButtons(bool min, bool max, bool close)
{
    m_titleBar.HideButtons(min, max, close);
    LayoutTitleBar();
}

void BaseMainWindow::SetBackgroundStyle(QWidget *w)
{
    // The #name selector limits the style to w itself; without it the border would spread to child
    // widgets too.
    w->setStyleSheet(
        QStringLiteral("#%1{%2}").arg(w->objectName(),
                                      QStringLiteral("background-color: #ffffff;")
                                          + QStringLiteral("border:1px solid #999999;")));
}

void BaseMainWindow::LayoutTitleBar()
{
    m_titleBar.LayoutButtons();
}

// This slot and the next two do nothing here; they are hooks for derived windows to override.
void BaseMainWindow::OnShortcutActived(int) {}

void BaseMainWindow::OnReboot() {}

void BaseMainWindow::onsettingclicked() {}

void BaseMainWindow::OnBtnClick()
{
    // close() sends a close event, so a derived window can still refuse it. Clicks from the other
    // two buttons go to the title bar.
    if (sender() == m_titleBar.CloseButton())
        close();
    else
        m_titleBar.HandleWindowButton(sender());
}

void BaseMainWindow::mousePressEvent(QMouseEvent *event)
{
    QMainWindow::mousePressEvent(event);
    m_titleBar.Press(event);
}

void BaseMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QMainWindow::mouseReleaseEvent(event);
    m_titleBar.Release(event);
}

void BaseMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    QMainWindow::mouseMoveEvent(event);
    m_titleBar.Move(event);
}

void BaseMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    LayoutTitleBar();
}
