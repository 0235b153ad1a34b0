#pragma once

#include "LoginErrorInfo.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class AccountLoginView;
class SmsCountdown;
class ChineseVerifyDialog;
class TriangleTip;
class Ui_LoginDialog;
class myLineEditWithWarning;

// The account half of the login window: sign-in with an account or phone
// number and a password, or with a phone number and an SMS code, and every
// answer of the passport host to them (captcha, two-step check, a new signing
// key, plain errors). It owns no form of its own: it drives the login
// window's form by the children's names. Requests run on the GUI thread.
class AccountLoginWidget : public QWidget
{
    Q_OBJECT
public:
    // Request kinds, the type of the signals and slots below.
    enum RequestKind { kPasswordLogin = 0, kSmsLogin = 1, kSmsCode = 2 };

    explicit AccountLoginWidget(QWidget *parent = nullptr);

    void Init(Ui_LoginDialog *form);
    // After a sign-in that was abandoned at the phone-binding step.
    void ResetSignInState();

signals:
    // type 0: password sign-in with its digest; type 1: SMS sign-in, passwd empty.
    void login_success(int type, QString passwd);
    void signal_two_step_verfy(QString user_id, QString mobile);
    void signal_chinese_verfy(int type);
    void signal_sign_reload(int type);
    // A sign-in starts: the window's own tips make way for this form's.
    void tipHideRequested();

public slots:
    void on_signin_clicked();
    void on_btn_user_clicked();
    void on_showclearpwd_clicked();
    void on_btn_verifycode_clicked();
    void on_msglogin_clicked();
    void on_registeraccount_clicked();
    void on_forgetpasswd_clicked();
    void on_check_protocol_clicked();
    void on_lineEdit_user_textChanged(QString text);
    void on_lineEdit_user_focusIn();
    void on_lineEdit_user_focusOut();
    void on_lineEdit_user_editingFinished();
    void on_lineEdit_password_textChanged(QString text);
    void on_lineEdit_password_textEdited(QString text);
    void on_lineEdit_iphone_textChanged(QString text);
    void on_lineEdit_verifycode_textChanged(QString text);
    void OnUserSelected(QString user_id, QString password);
    void slot_chinese_result(QString code, int type);
    void slot_two_step_verify(QString user_id, QString mobile);
    void slot_chinese_verify(int type);
    void slot_sign_reload(int type);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetupChildren();
    void ConnectChildren();
    bool IsSmsMode() const;
    bool IsAccountForm() const;

    void ClearWarnings();
    void ShowFieldWarning(myLineEditWithWarning *field, const QString &text);
    bool GetAccount(QString *account);
    bool GetPhone(QString *phone);
    bool GetVerifyCode(QString *code);
    bool GetPassword(QString *password);
    QString PasswordDigest(const QString &password) const;

    bool RequestPasswordLogin(const QString &account,
                              const QString &country,
                              const QString &passwd,
                              const QString &codeId,
                              LoginErrorInfo *error);
    bool RequestSmsLogin(const QString &account,
                         const QString &country,
                         const QString &smsCode,
                         const QString &codeId,
                         LoginErrorInfo *error);
    bool RequestSmsCode(const QString &mobile, const QString &code, LoginErrorInfo *error);

    bool DoPasswordLogin(LoginErrorInfo *error, QString *digest, const QString &codeId);
    bool DoSmsLogin(LoginErrorInfo *error, const QString &codeId);
    void SaveAccount(const QString &digest);
    void HandleLoginError(const LoginErrorInfo &error, int type);
    void OnLoginSucceeded();

    void LayoutAccountRow();

    Ui_LoginDialog *m_form = nullptr;
    SmsCountdown *m_countdown = nullptr;
    QString m_countryCode = QStringLiteral("CN");
    TriangleTip *m_warningTip;
    TriangleTip *m_agreementTip;
    ChineseVerifyDialog *m_captchaDialog = nullptr;
    bool m_captchaShown = false;
    // A key reload is repeating the action; a second refusal is shown instead.
    bool m_reloadingKey = false;
    LoginErrorInfo m_lastError;
    AccountLoginView *m_accountView = nullptr;
    QString m_savedPasswordHash;
};
