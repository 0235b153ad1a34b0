#pragma once

#include <QLineEdit>

// A line edit that keeps Return and Enter to itself, so typing in a dialog
// does not accept the dialog.
class myLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
