/*
 * Accepts Return only after the base class, which would leave it ignored.
 */
#include "myLineEdit.h"

#include <QKeyEvent>

void myLineEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}
