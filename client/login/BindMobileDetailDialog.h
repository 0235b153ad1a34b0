#pragma once

#include "common/widgets/CBaseDialog.h"

class CScrollTexLabel;
class ChineseVerifyDialog;
class CustomButton;
class CheckButton;
class QLabel;
class QFrame;
class QPushButton;
class SmsCountdown;
class TriangleTip;
class myLineEditWithWarning;

// "绑定手机": binds a phone number to the signed-in account with an SMS code
// and, unless the caller knows it, the login password. Accepted only after a
// successful binding, which the account record then shows.
class BindMobileDetailDialog : public CBaseDialog
{
    Q_OBJECT
public:
    // password: the password digest, or empty to ask for the password;
    // notice: the short notice of an optional binding instead of the
    // real-name rule's.
    BindMobileDetailDialog(QWidget *parent, QString password, bool notice);

signals:
    void signal_chinese_verfy();
    void signal_sign_reload();

public slots:
    void on_btn_verifycode_clicked();
    void on_btn_user_clicked();
    void on_confirm_clicked();
    void on_showclearpwd_clicked();
    void slot_chinese_result(QString code, int type);
    void slot_chinese_verify();
    void slot_sign_reload();

private:
    void BuildForm();
    void BuildNotice();
    void BuildPasswordRow();
    void BuildPhoneRow();
    void BuildCodeRow();
    void LayoutPhoneRow();

    void ClearWarnings();
    void ShowFieldWarning(myLineEditWithWarning *field, const QString &text);
    bool GetPhone(QString *phone);
    bool GetVerifyCode(QString *code);
    bool SendSmsCode(const QString &mobile, const QString &code, int *errNo, QString *message);
    bool PostBindMobile(const QString &mobile,
                        const QString &code,
                        const QString &digest,
                        int *errNo,
                        QString *message);

    QString m_password;
    QString m_countryCode = QStringLiteral("CN");
    TriangleTip *m_warningTip;
    SmsCountdown *m_countdown = nullptr;
    bool m_captchaShown = false;
    ChineseVerifyDialog *m_captchaDialog = nullptr;
    int m_lastErrno = -1;
    // A key reload is repeating the request; a second refusal is shown instead.
    bool m_reloadingKey = false;

    QWidget *m_noticeBand;
    CScrollTexLabel *m_notice;
    QWidget *m_passwordRow;
    CheckButton *m_showPassword;
    myLineEditWithWarning *m_passwordEdit;
    QLabel *m_phoneCode;
    QFrame *m_phoneLine;
    myLineEditWithWarning *m_phoneEdit;
    CustomButton *m_country;
    myLineEditWithWarning *m_codeEdit;
    CustomButton *m_codeButton;
    QPushButton *m_confirm;
};
