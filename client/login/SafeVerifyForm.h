#pragma once

class CLabelButton;
class QDialog;
class QLabel;
class QLineEdit;

// The security-key dialog's form: its children, named for connection by name.
struct SafeVerifyForm
{
    QLabel *oldcode = nullptr;
    QLineEdit *oldlineEdit = nullptr;
    QLabel *warning = nullptr;
    CLabelButton *cancel = nullptr;
    CLabelButton *ok = nullptr;

    void SetupUi(QDialog *dialog);
};
