#pragma once

#include "common/widgets/CBaseDialog.h"

#include <string>

class TriangleTip;
struct TwoStepLoginForm;

// Finishes a sign-in for which the passport host demands an SMS check: asks
// for a code to the account's phone, takes the code and exchanges it for the
// login, which it stores. Accepted means the login is stored.
class twosteplogindialog : public CBaseDialog
{
    Q_OBJECT
public:
    twosteplogindialog(QWidget *parent, QString user_id, QString mobile);
    ~twosteplogindialog() override;

    void OnReturnPressed() override;
    // The number as the dialog shows it: the ends kept, the middle starred;
    // empty when the number is too short to mask.
    static QString MaskMobile(const QString &mobile);

public slots:
    void onBtnVerifyCodeClicked();
    void on_btnConfirm_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void StartVerifyCode();
    void StopVerifyCode();
    void ShowCountdown();
    bool SendaTextMessage(QString *error);
    // 1 signed in, 0 refused with *message, -1 no usable answer.
    int SendTwoStepRequest(const QString &code, QString *message);
    std::string Trace(const char *name) const;
    void ShowError(const QString &text);

    TwoStepLoginForm *m_form;
    TriangleTip *m_warningTip;
    int m_timerId = 0;
    int m_countdownSeconds = -1;
    QString m_userId;
};
