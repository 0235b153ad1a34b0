#pragma once

#include <QObject>
#include <QString>

class ChineseVerifyDialog;
class MyMessageBox;
class QWidget;

// The notices of the signed-in account over the main window: the captcha an
// abnormal account must solve, the network-error box and the reminder of an
// old password. An owner apart from the window, so that each can be driven
// with nothing but a parent for its boxes.
class AccountNotices : public QObject
{
    Q_OBJECT
public:
    // window: the parent of the boxes.
    explicit AccountNotices(QWidget *window);

    // The boxes, not yet shown.
    static MyMessageBox *BuildNetErrorBox(QWidget *parent);
    static MyMessageBox *BuildPasswordAgeTip(QWidget *parent);
    // Forgets that the network-error box was shown in this process.
    static void ResetForTest();

    // Opens the captcha, or loads a new one into the captcha still open.
    void OnUserAbnormal();
    // An answer of the captcha, verified at the service; the verdict goes
    // back to the dialog.
    void OnVerifyAnswer(QString code);
    // The box shows once per run; the end of the error closes it.
    void OnNetError(bool error);
    void ShowPasswordAgeTip();

signals:
    // The captcha passed: what the service refused while the account was
    // flagged can be loaded now.
    void verified();

private:
    static bool PostVerify(const QString &code, const QString &sign, QString *error);
    static QString VerifyingUserId();

    QWidget *m_window;
    ChineseVerifyDialog *m_verifyDialog = nullptr;
    MyMessageBox *m_netErrorBox = nullptr;
};
