/*
 * Owns the account pop-ups shown over the main window: the captcha for a flagged account, the
 * network-error box and the password-age tip. For the captcha, OnUserAbnormal runs the dialog,
 * whose answers come back to OnVerifyAnswer while exec() is still waiting; the verdict is handed
 * to the dialog, and its acceptance clears the flag. The captcha dialog and the error box are
 * created on first use and kept, while the tip is built anew each time.
 */
#include "AccountNotices.h"

#include "WebPages.h"
#include "client/api/CaptchaRequests.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/login/ChineseVerifyDialog.h"
#include "client/records/AbnormalInfo.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "common/Clock.h"
#include "common/widgets/MyMessageBox.h"

#include <memory>

namespace {
constexpr int kAbnormalCaptchaMode = 2;

// Process-wide: the network-error box shows once per run.
bool s_netErrorShown = false;
} // namespace

AccountNotices::AccountNotices(QWidget *window)
    : QObject(window)
    , m_window(window)
{}

void AccountNotices::ResetForTest()
{
    s_netErrorShown = false;
}

void AccountNotices::OnUserAbnormal()
{
    // A kept dialog gets a fresh code before reuse. If it is already on screen, a repeated report
    // stops here, because a second exec() on it would nest event loops.
    if (m_verifyDialog) {
        m_verifyDialog->ResetVerifyCode();
        if (m_verifyDialog->isVisible())
            return;
    } else {
        m_verifyDialog = new ChineseVerifyDialog(m_window, kAbnormalCaptchaMode);
        connect(m_verifyDialog,
                &ChineseVerifyDialog::signal_get_result,
                this,
                &AccountNotices::OnVerifyAnswer);
    }
    // A dismissed dialog leaves the abnormal flag set and verified() unsent, so the account still
    // counts as unverified.
    if (m_verifyDialog->exec() != QDialog::Accepted)
        return;
    DataCenter::GetInstance()->SetAbnormalInfo(false, QString());
    emit verified();
}

// Fetches a signature first and posts the code with it; if the fetch fails nothing is posted.
// Either way the dialog gets an answer.
void AccountNotices::OnVerifyAnswer(QString code)
{
    QString sign;
    QString error;
    bool ok = false;
    if (CaptchaRequests::FetchSign(Clock::NowSecs(), &sign, &error))
        ok = PostVerify(code, sign, &error);
    // Requests may fail without giving a reason; the general network text makes sure that the user
    // sees one.
    if (!ok && error.isEmpty())
        error = QStringLiteral("网络异常!");
    if (m_verifyDialog)
        m_verifyDialog->slot_get_result(ok, error);
}

// Local checks come first, so an empty code or signature is reported without a request. error must
// not be null.
bool AccountNotices::PostVerify(const QString &code, const QString &sign, QString *error)
{
    if (code.isEmpty()) {
        *error = QStringLiteral("请填写验证码!");
        return false;
    }
    if (sign.isEmpty()) {
        *error = QStringLiteral("获取的验证码签名错误!");
        return false;
    }
    DataCenter *data = DataCenter::GetInstance();
    AbnormalInfo abnormal;
    data->GetAbnormalInfo(&abnormal);
    // The flag may have been cleared in the meantime; nothing is left to verify then, and it
    // counts as success.
    if (!abnormal.abnormal)
        return true;
    return CaptchaRequests::PostVerify(VerifyingUserId(), code, sign, GetMachineId(true), error);
}

// An account flagged at sign-in gets no user record until the captcha is
// solved: the login record knows the id from the start.
QString AccountNotices::VerifyingUserId()
{
    DataCenter *data = DataCenter::GetInstance();
    UserInfo user;
    data->GetUserInfo(&user);
    // Prefers the user record and falls back to the login record when the id is empty.
    if (!user.userId.isEmpty())
        return user.userId;
    LoginInfo login;
    data->GetLoginInfo(&login);
    return login.userId;
}

void AccountNotices::OnNetError(bool error)
{
    // Recovery closes an open box but does not reset the process-wide flag: after a loss, a
    // recovery and a second loss, the box has appeared once.
    if (!error) {
        if (m_netErrorBox && m_netErrorBox->isVisible())
            m_netErrorBox->close();
        return;
    }
    if (s_netErrorShown)
        return;
    // Set before exec(), whose event loop can deliver another error report; that one then returns
    // early instead of opening the box again.
    s_netErrorShown = true;
    if (!m_netErrorBox)
        m_netErrorBox = BuildNetErrorBox(m_window);
    m_netErrorBox->exec();
}

MyMessageBox *AccountNotices::BuildNetErrorBox(QWidget *parent)
{
    auto *box = new MyMessageBox(
        parent, QStringLiteral("网络异常"), QStringLiteral("请检查确认网络设置"));
    box->SetTipText(QStringLiteral("哎呀，数据无法访问，可能网络已断开"));
    return box;
}

MyMessageBox *AccountNotices::BuildPasswordAgeTip(QWidget *parent)
{
    auto *box = new MyMessageBox(
        parent,
        QStringLiteral("信息提示"),
        QStringLiteral("你已90天未修改密码，为了你的账号安全，建议尽快修改密码。"));
    box->SetButtonText(QStringLiteral("立即修改"), QStringLiteral("跳过"));
    return box;
}

void AccountNotices::ShowPasswordAgeTip()
{
    // The tip also has the window as its parent, but the pointer deletes it on return, so tips do
    // not pile up; Qt takes a deleted child off its parent's list.
    std::unique_ptr<MyMessageBox> box(BuildPasswordAgeTip(m_window));
    // Accepting opens the password page, and skipping by the cancel button is reported through
    // Requester. Closing the box in another way does neither.
    if (box->exec() == QDialog::Accepted)
        OpenWebPage(WebPage::PasswordChange);
    else if (box->ClosedByCancel())
        Requester::GetInstance()->SkipResetPasswordTips();
}
