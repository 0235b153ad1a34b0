/*
 * Ends an inline edit through Finish, which sends the id and rename flag that SetId stored.
 */
#include "CEdit.h"

#include <QKeyEvent>
#include <QTimer>

CEdit::CEdit(QWidget *parent, int hideOnFinish)
    : QLineEdit(parent)
    , m_hideOnFinish(hideOnFinish)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

void CEdit::SetId(const QString &id, bool rename)
{
    m_id = id;
    m_rename = rename;
}

void CEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    // The base class runs first, and a slot it triggers may already have hidden the editor.
    if (!isVisible())
        return;
    if (event->key() == Qt::Key_Escape) {
        hide();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Finish();
        event->accept();
    }
}

void CEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The click or key that gave the focus would undo an immediate select-all.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void CEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (isVisible())
        Finish();
}

void CEdit::Finish()
{
    // Hiding must come before the signal: the focus loss it causes then finds the editor hidden
    // and does not finish again.
    if (m_hideOnFinish)
        hide();
    emit finished(m_id, m_rename);
}
