/*
 * Collects a search text and sends it with a direction, from the buttons through OnBtnClick or
 * from Return through keyPressEvent. BuildForm has to run first in the constructor, since the
 * images, styles and connections go to the widgets it creates. SetCompact only stores the choice
 * of form and UpdateLayout applies it. SetPosition fits its font to the width the label has at
 * that moment, so a change of form should be laid out before the position is set.
 */
#include "CFindWnd.h"

#include "client/core/DataCenter.h"
#include "common/widgets/CLabelButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
const int kSmallestPoint = 5;
const int kCompactWidth = 245;
// Where the form puts the find text and the three buttons; the compact form
// narrows the text to make room for the position between it and the buttons.
const QRect kEdit(9, 5, 146, 20);
const QRect kPosition(164, 5, 90, 20);
const QPoint kLast(268, 7);
const QPoint kNext(292, 7);
const QPoint kClose(314, 7);
// The compact parts follow each other closely: the text fills x 9 to 108, the position 112 to 153,
// and the first button starts at 158. Widening one means moving those after it.
const QRect kCompactEdit(9, 5, 100, 20);
const QRect kCompactPosition(112, 5, 42, 20);
const QPoint kCompactLast(158, 7);
const QPoint kCompactNext(188, 7);
const QPoint kCompactClose(218, 7);
} // namespace

CFindWnd::CFindWnd(QWidget *view)
    : QWidget(view)
{
    BuildForm();
    m_last->SetBackgroundImages(QStringLiteral("down_unselect"),
                                QStringLiteral("down_select"),
                                QStringLiteral("down_select"));
    m_next->SetBackgroundImages(
        QStringLiteral("up_unselect"), QStringLiteral("up_select"), QStringLiteral("up_select"));
    const QString close = QStringLiteral("icon_12x12_Close");
    m_close->SetBackgroundImages(close, close, close);
    // The menu style serves the edit's context menu.
    QString menuStyle;
    DataCenter::GetInstance()->GetMenuStyle(&menuStyle);
    // Both styles go in as one string, because a second setStyleSheet would replace the first.
    m_edit->setStyleSheet(
        menuStyle + QStringLiteral("QLineEdit{border:1px solid #f0f0f0;border-radius:2px;}"));
    for (CLabelButton *button : {m_last, m_next, m_close})
        connect(button, &CLabelButton::clicked, this, &CFindWnd::OnBtnClick);
    // An explicitly hidden child stays hidden when its parent is shown, so the bar waits for its
    // own show call.
    hide();
}

void CFindWnd::BuildForm()
{
    resize(347, 30);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QStringLiteral("background-color: #ffffff;"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("widget"));
    m_frame->setGeometry(0, 0, 341, 31);
    // The selector matches the object name set above and keeps the border off the edit, label and
    // buttons inside.
    m_frame->setStyleSheet(
        QStringLiteral("#widget\n{\nborder:1px solid #999999;\nborder-radius:3px;\n}"));
    m_edit = new QLineEdit(m_frame);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    m_edit->setGeometry(kEdit);
    m_position = new QLabel(m_frame);
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setGeometry(kPosition);
    m_position->setAlignment(Qt::AlignCenter);
    m_last = AddButton("last", QStringLiteral("↑"), QRect(kLast, QSize(18, 18)));
    m_next = AddButton("next", QStringLiteral("↓"), QRect(kNext, QSize(18, 18)));
    m_close = AddButton("close", QStringLiteral("X"), QRect(kClose, QSize(18, 18)));
}

CLabelButton *CFindWnd::AddButton(const char *name, const QString &text, const QRect &geometry)
{
    auto *button = new CLabelButton(m_frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->SetText(text);
    return button;
}

void CFindWnd::OnBtnClick()
{
    const QObject *from = sender();
    // Tested before the text, so that the bar also closes while the edit is empty.
    if (from == m_close) {
        close();
        return;
    }
    const QString text = m_edit->text();
    if (text.isEmpty())
        return;
    if (from == m_last)
        emit find(text, -1);
    else if (from == m_next)
        emit find(text, 1);
}

void CFindWnd::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool confirm = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (confirm || key == Qt::Key_Escape) {
        // The view takes the keys again, so arrows step through its rows.
        if (QWidget *focused = focusWidget())
            focused->clearFocus();
    }
    // Escape closes the bar as its close button does, and nothing around it:
    // not the picker it sits in, nor the main window's full screen.
    if (key == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    if (confirm) {
        if (!m_edit->text().isEmpty())
            emit find(m_edit->text(), 1);
        // Reached for an empty text too: with m_keepsReturn set, Return stops here whether or not
        // a find was sent.
        if (m_keepsReturn) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Showing and hiding send the same signal without a state, so a receiver has to ask the bar
// whether it is visible.
void CFindWnd::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit shownChanged();
}

void CFindWnd::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit shownChanged();
}

// Nothing moves until UpdateLayout is called.
void CFindWnd::SetCompact(bool compact)
{
    m_compact = compact;
}

void CFindWnd::FocusEdit()
{
    m_edit->setFocus();
}

void CFindWnd::UpdateLayout()
{
    m_edit->setGeometry(m_compact ? kCompactEdit : kEdit);
    m_position->setGeometry(m_compact ? kCompactPosition : kPosition);
    m_last->move(m_compact ? kCompactLast : kLast);
    m_next->move(m_compact ? kCompactNext : kNext);
    m_close->move(m_compact ? kCompactClose : kClose);
    // The compact frame has a fixed width, enough for the close button that ends at 236; the wide
    // frame follows the bar.
    m_frame->setGeometry(0, 0, m_compact ? kCompactWidth : width(), height());
}

// Shrinks the font a point at a time until the text fits. Each call starts again from the
// application font, so a short text after a long one gets its full size back.
void CFindWnd::SetPosition(const QString &text)
{
    const int room = m_position->width() - 2;
    QFont font = QApplication::font();
    // A font sized in pixels reports a point size of -1 and so takes the smallest size as well.
    if (font.pointSize() <= kSmallestPoint) {
        font.setPointSize(kSmallestPoint);
    } else {
        while (QFontMetrics(font).horizontalAdvance(text) > room) {
            const int smaller = font.pointSize() - 1;
            // The floor ends the search even if the text is still too wide. From 9 points the loop
            // tries 8, 7 and 6, then settles on 5 without measuring it.
            if (smaller <= kSmallestPoint) {
                font.setPointSize(kSmallestPoint);
                break;
            }
            font.setPointSize(smaller);
        }
    }
    m_position->setFont(font);
    m_position->setText(text);
}
