#pragma once

class QDialog;
class QLabel;
class QPushButton;
class myLineEditWithWarning;

// The two-step dialog's form: its children, named for connection by name.
struct TwoStepLoginForm
{
    QLabel *labelTip = nullptr;
    QLabel *labelMobile = nullptr;
    myLineEditWithWarning *editVerifyCode = nullptr;
    QPushButton *btnVerifyCode = nullptr;
    QPushButton *btnConfirm = nullptr;

    void SetupUi(QDialog *dialog);
};
