// The account notices: the captcha an abnormal account must solve, the
// network-error box and the reminder of an old password.
#include "MainWindow.h"
#include "WebPages.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/login/ChineseVerifyDialog.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/widgets/MyMessageBox.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {
constexpr int kAbnormalCaptchaMode = 2;
// Sends in all, so a failed first one is repeated once.
constexpr int kVerifyAttempts = 2;
const char *const kCaptchaVerifyPath = "/pc/1.0/user/captcha";

// False has two meanings that callers tell apart by the object. It stays empty when the reply is
// no JSON object, and is filled when the server answered with a state other than true. Only a JSON
// boolean counts: "state":1 gives false.
bool ParseState(const QByteArray &reply, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return object->value(QStringLiteral("state")).toBool();
}
} // namespace

// MainCheck can emit userabnormal again while the dialog is open, as exec keeps timers running. A
// visible dialog therefore only gets a fresh code, and no second exec is nested in the first. Any
// end other than Accepted leaves the abnormal flag set.
void MainWindow::onuserabnormal()
{
    if (m_verifyDialog) {
        m_verifyDialog->ResetVerifyCode();
        if (m_verifyDialog->isVisible())
            return;
    } else {
        m_verifyDialog = new ChineseVerifyDialog(this, kAbnormalCaptchaMode);
    }
    if (m_verifyDialog->exec() == QDialog::Accepted)
        DataCenter::GetInstance()->SetAbnormalInfo(false, QString());
}

// Checks a typed code in two requests: one fetches a sign, the other posts code and sign together.
// Without a sign nothing is posted. The dialog gets the outcome either way.
void MainWindow::slot_chinese_result(QString code, int type)
{
    Q_UNUSED(type)
    QString sign;
    QString error;
    bool ok = false;
    if (GetCaptchaSign(&sign, &error))
        ok = PostChineseVerify(code, sign, &error);
    // A failed send leaves error empty, so the network text stands in for it. Texts from the
    // server or from the checks in PostChineseVerify are kept.
    if (!ok && error.isEmpty())
        error = QStringLiteral("网络异常!");
    if (m_verifyDialog)
        m_verifyDialog->slot_get_result(ok, error);
}

bool MainWindow::GetCaptchaSign(QString *sign, QString *error)
{
    Requester::ApiCall call;
    // The host part already ends in "/?", so the query follows directly. The seconds in the last
    // parameter make the address change over time.
    call.url = QStringLiteral("%1t=sign&ac=code&_=%2")
                   .arg(ServiceHosts::Url(ServiceHosts::kCaptcha, QStringLiteral("/?")))
                   .arg(Clock::NowSecs());
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    Logger::GetInstance()->Write(
        LOG_DEBUG, "url is %s\nresponse is %s", qPrintable(call.url), reply.constData());
    if (result != 0)
        return false;
    return ParseCaptchaSign(reply, sign, error);
}

// A reply with a true state but no sign still returns true with an empty sign; PostChineseVerify
// then refuses it with its own text.
bool MainWindow::ParseCaptchaSign(QByteArray reply, QString *sign, QString *error)
{
    QJsonObject object;
    if (ParseState(reply, &object)) {
        *sign = object.value(QStringLiteral("sign")).toString();
        return true;
    }
    if (!object.isEmpty())
        *error = object.value(QStringLiteral("error")).toString();
    return false;
}

bool MainWindow::PostChineseVerify(QString code, QString sign, QString *error)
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
    // The account is no longer marked abnormal, so there is nothing left to verify and the code
    // counts as accepted without a request.
    if (!abnormal.abnormal)
        return true;
    UserInfo user;
    data->GetUserInfo(&user);
    const QJsonObject body{{QStringLiteral("user_id"), user.userId},
                           {QStringLiteral("code"), code},
                           {QStringLiteral("sign"), sign},
                           {QStringLiteral("device_id"), GetMachineId(true)}};
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(kCaptchaVerifyPath));
    call.method = 1;
    call.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    call.encodeBodyAsData = true;
    Logger::GetInstance()->Write(LOG_DEBUG, "strjson = %s", call.body.constData());
    QByteArray reply;
    int result = -1;
    // Only a failed send is repeated. A server that answers with a false state gave result 0,
    // which ends the loop, so a wrong code is posted once. The starting -1 lets the first round
    // run.
    for (int attempt = 0; attempt < kVerifyAttempts && result != 0; ++attempt) {
        // Nothing left from a failed try may reach ParseState.
        reply.clear();
        result = Requester::Send(call, &reply);
        Logger::GetInstance()->Write(
            LOG_DEBUG, "MainWindow::PostChineseVerify response is %s", reply.constData());
    }
    if (result != 0)
        return false;
    QJsonObject object;
    if (ParseState(reply, &object))
        return true;
    if (!object.isEmpty())
        *error = object.value(QStringLiteral("error")).toString();
    return false;
}

// False takes the open box down, true puts it up unless the flag says it was shown. Closing the
// box here does not clear the flag.
void MainWindow::onneterror(bool bNetError)
{
    if (!bNetError) {
        if (m_netErrorBox && m_netErrorBox->isVisible())
            m_netErrorBox->close();
        return;
    }
    if (NetErrorShown())
        return;
    // Set before exec, whose event loop can deliver the next error report while the box is still
    // open.
    NetErrorShown() = true;
    if (!m_netErrorBox)
        m_netErrorBox = BuildNetErrorBox(this);
    m_netErrorBox->exec();
}

// The box is kept in m_netErrorBox for reuse and is deleted with its parent.
MyMessageBox *MainWindow::BuildNetErrorBox(QWidget *parent)
{
    auto *box = new MyMessageBox(
        parent, QStringLiteral("网络异常"), QStringLiteral("请检查确认网络设置"));
    box->SetTipText(QStringLiteral("哎呀，数据无法访问，可能网络已断开"));
    return box;
}

MyMessageBox *MainWindow::BuildPasswordAgeTip(QWidget *parent)
{
    auto *box = new MyMessageBox(
        parent,
        QStringLiteral("信息提示"),
        QStringLiteral("你已90天未修改密码，为了你的账号安全，建议尽快修改密码。"));
    box->SetButtonText(QStringLiteral("立即修改"), QStringLiteral("跳过"));
    return box;
}

// The box has a parent but is deleted here at the end; a deleted child leaves its parent's list,
// so it is not deleted twice. Closing it neither by accepting nor by cancel opens no page and
// sends no skip.
void MainWindow::ShowPasswordAgeTip()
{
    std::unique_ptr<MyMessageBox> box(BuildPasswordAgeTip(this));
    if (box->exec() == QDialog::Accepted)
        OpenWebPage(WebPage::PasswordChange);
    else if (box->ClosedByCancel())
        Requester::GetInstance()->SkipResetPasswordTips();
}
