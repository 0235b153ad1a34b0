/*
 * Shows a column of label buttons while the pointer is on the anchor or on the menu itself.
 * Entering and leaving either one sets its own flag, and each leave starts a delayed check that
 * hides the menu only if both flags are then off. A click sends the item's ID through triggered
 * and hides the menu at once.
 */
#include "MyMenu.h"

#include "common/widgets/CLabelButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
const int kItemHeight = 26;
// Long enough to move the pointer from the anchor into the menu.
const int kHideDelayMs = 200;
} // namespace

MyMenu::MyMenu(QWidget *parent, CLabelButton *anchor)
    : QWidget(parent)
{
    hide();
    connect(anchor, &CLabelButton::entered, this, &MyMenu::onParentEntered);
    connect(anchor, &CLabelButton::leaved, this, &MyMenu::onParentLeaved);
}

// The same image serves all three button states. The ID travels in the button's data, where
// onItemClicked reads it back.
void MyMenu::AddItem(const QString &text, int id, const QString &image)
{
    auto *item = new CLabelButton(this);
    item->SetText(text);
    item->SetBackgroundImages(image, image, image);
    item->SetColors(Qt::white,
                    QColor(0xE8, 0xE8, 0xE9),
                    QColor(0xE8, 0xE8, 0xE9),
                    QColor(0x55, 0x55, 0x55),
                    QColor(0x55, 0x55, 0x55));
    item->SetData(id);
    item->SetRadius(0);
    item->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_items.append(item);
    connect(item, &CLabelButton::clicked, this, &MyMenu::onItemClicked);
}

// One pixel of border at the top and bottom: three items need 3 * 26 + 2 = 80.
int MyMenu::GetMenuHeight() const
{
    return m_items.size() * kItemHeight + 2;
}

void MyMenu::onItemClicked()
{
    if (auto *item = qobject_cast<CLabelButton *>(sender()))
        emit triggered(item->GetData().toInt());
    hide();
}

void MyMenu::onParentEntered()
{
    m_anchorHovered = true;
    if (isHidden()) {
        show();
        raise();
    }
}

void MyMenu::onParentLeaved()
{
    m_anchorHovered = false;
    HideLater();
}

void MyMenu::onHide()
{
    // Both flags are read again after the delay, so a pointer that has crossed into the menu or
    // returned to the anchor keeps it open.
    if (!m_anchorHovered && !m_menuHovered)
        hide();
}

void MyMenu::HideLater()
{
    // With the menu as context object, a pending check is dropped if the menu is destroyed first.
    QTimer::singleShot(kHideDelayMs, this, &MyMenu::onHide);
}

void MyMenu::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    m_menuHovered = true;
}

void MyMenu::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_menuHovered = false;
    HideLater();
}

// Items get their places only here, so they should be added before the owner sizes the menu.
void MyMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    int y = 1;
    for (CLabelButton *item : qAsConst(m_items)) {
        item->setGeometry(1, y, width() - 2, kItemHeight);
        y += kItemHeight;
    }
}

void MyMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.setPen(QColor(225, 225, 225));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
}
