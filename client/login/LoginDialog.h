#pragma once

#include "client/widgets/BaseMainWindow.h"

#include <functional>

class QEventLoop;
class TriangleTip;
class Ui_LoginDialog;

// The window before the main window: the QR-code panel beside the account
// form, and the agreement row under both. Run first tries the sign-in saved
// at an earlier start; otherwise it shows the window and waits until either
// panel has signed the user in and, for an account without a bound phone, the
// phone-binding step is done.
class LoginDialog : public BaseMainWindow
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

    // 1 once signed in and the window closed; 0 when a later start asked to
    // exit. Closing the window unsigned ends the process instead.
    int Run();
    void HideTip();

    // A saved sign-in is tried when it is at most this old (30 days).
    static constexpr qint64 kSavedSignInSecs = 2592000;
    // What a close without sign-in does in place of ending the process; tests only.
    static void SetUnsignedCloseForTest(std::function<void()> action);

public slots:
    void onLoginSuccess();
    void onLoginSuccess(int type, QString passwd);
    void onAppMsg(QString msg);
    void onGetUserInfo();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void LayoutAgreement();
    bool TrySavedSignIn();
    void ShowExpiredTip();
    void RestartUserInfoThread();
    void FinishSignIn();

    Ui_LoginDialog *m_form;
    QEventLoop *m_eventLoop = nullptr;
    int m_result = 0;
    bool m_exitRequested = false;
    QString m_passwordDigest;
    TriangleTip *m_tip;
};
