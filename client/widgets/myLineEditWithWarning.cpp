/*
 * Shows a mark inside the field and anchors a tip at it. The mark is a child label placed by hand,
 * so its position is computed anew each time ShowWarning turns it on.
 */
#include "myLineEditWithWarning.h"

#include "TriangleTip.h"

#include <QLabel>

myLineEditWithWarning::myLineEditWithWarning(QWidget *parent)
    : QLineEdit(parent)
    , m_warning(new QLabel(this))
{
    m_warning->setFixedSize(23, 23);
    m_warning->setScaledContents(true);
    m_warning->setStyleSheet(QStringLiteral("border:0px"));
    m_warning->setPixmap(QPixmap(QStringLiteral(":img/icon3X/Warning.png")));
    m_warning->hide();
}

void myLineEditWithWarning::ShowWarning(bool show)
{
    if (!show) {
        m_warning->hide();
        return;
    }
    // In a field of 200 by 30 the mark lands at (176, 3), and GetWarningPos gives (187, 3) before
    // mapping.
    m_warning->move(width() - m_warning->width() - 1, (height() - m_warning->height()) / 2);
    m_warning->show();
}

QPoint myLineEditWithWarning::GetWarningPos() const
{
    return mapToGlobal(QPoint(m_warning->x() + m_warning->width() / 2, m_warning->y()));
}

void myLineEditWithWarning::ShowWarningTip(TriangleTip *tip, const QString &text)
{
    // Comes first because GetWarningPos reads the position set here.
    ShowWarning(true);
    tip->ShowAt(GetWarningPos(), text);
    setFocus();
}

void myLineEditWithWarning::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focusIn();
}

void myLineEditWithWarning::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusOut();
}
