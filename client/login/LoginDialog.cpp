/*
 * Signs the user in before the main window opens, with the sign-in kept from an earlier start or
 * through one of two panels. Both panels end in onLoginSuccess, which restarts the user-info
 * thread and, when the phone flag is set, polls for the user record before offering the binding
 * dialog. FinishSignIn then sets m_result and closes the window, which ends the loop Run waits in.
 * m_result must be 1 before a close meant as success, because closeEvent otherwise takes the close
 * as giving up and ends the process.
 */
#include "LoginDialog.h"

#include "AccountLoginWidget.h"
#include "BindMobileDialog.h"
#include "QrcodeLoginWidget.h"
#include "Ui_LoginDialog.h"
#include "client/api/Requester.h"
#include "client/core/CommandLine.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/core/VipLevel.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/TextMeasures.h"
#include "client/widgets/TriangleTip.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/WindowCentring.h"
#include "platform/widgets/BringToFront.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int kWidth = 658;
constexpr int kHeight = 370;
constexpr int kUserInfoPollMs = 1000;
constexpr int kLongTermVip = 5;

// Empty unless a test sets it, in which case closeEvent calls it instead of TerminateSelf.
std::function<void()> &UnsignedClose()
{
    static std::function<void()> action;
    return action;
}
} // namespace

LoginDialog::LoginDialog(QWidget *parent)
    : BaseMainWindow(parent)
    , m_form(new Ui_LoginDialog)
{
    m_form->setupUi(this);
    setFixedSize(kWidth, kHeight);
    WindowCentring::CentreIn(this, WindowCentring::ScreenArea(this));
    setWindowTitle(QStringLiteral("登录"));
    HideTitleButtons(false, true, false);
    SetBackgroundStyle(m_form->centralwidget);
    m_tip = new TriangleTip(this, false);
    m_tip->hide();

    QFont larger = QApplication::font();
    larger.setPointSize(larger.pointSize() + 1);
    m_form->scantip->setFont(larger);
    m_form->accounttip->setFont(larger);

    m_form->widget_account->Init(m_form);
    m_form->widget_qrcode->Init(m_form);
    LayoutAgreement();
    // The account panel also passes on the kind of sign-in and the password text, the QR panel
    // only the success, so each connection names its own overload of onLoginSuccess.
    connect(m_form->widget_account,
            &AccountLoginWidget::login_success,
            this,
            qOverload<int, QString>(&LoginDialog::onLoginSuccess));
    connect(
        m_form->widget_account, &AccountLoginWidget::tipHideRequested, this, &LoginDialog::HideTip);
    connect(m_form->widget_qrcode,
            &QrcodeLoginWidget::login_success,
            this,
            qOverload<>(&LoginDialog::onLoginSuccess));
}

LoginDialog::~LoginDialog()
{
    delete m_form;
}

void LoginDialog::SetUnsignedCloseForTest(std::function<void()> action)
{
    UnsignedClose() = std::move(action);
}

void LoginDialog::LayoutAgreement()
{
    Ui_LoginDialog *form = m_form;
    form->check_protocol->SetChecked(false);
    form->check_protocol->update();
    form->check_protocol->setFixedSize(14, 14);
    const QString link = QStringLiteral(
        "<a href=\"%1\" style=\"color:rgb(39,119,248);text-decoration:none;\">%2</a>");
    form->label_protocol->setText(
        QStringLiteral("登录即代表你已阅读并同意")
        + link.arg(ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/agreement.html")),
                   QStringLiteral("《Vyn用户服务协议》"))
        + QStringLiteral("和")
        + link.arg(ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/privacy.html")),
                   QStringLiteral("《Vyn隐私政策》")));
    connect(form->label_protocol, &QLabel::linkActivated, this, [](const QString &url) {
        OpenUrl(url, QString());
    });

    // Box, one pixel and text are centred as one block, so the window's size and the label's text
    // must be set before. With a text 300 wide and the box of 14, x0 is (658 - 300 - 14 - 1) / 2 =
    // 171 and the label starts at 186. Vertically the row is centred between the bottom of the
    // account form and that of the window.
    const int textWidth = GetHtmlTextWidth(form->label_protocol->text());
    const int fontHeight = GetAppFontHeight();
    const int checkWidth = form->check_protocol->width();
    const int bottom = form->widget_account->geometry().bottom();
    const int x0 = (width() - textWidth - checkWidth - 1) / 2;
    form->check_protocol->move(x0,
                               bottom + (height() - bottom - form->check_protocol->height()) / 2);
    const int y = bottom + (height() - fontHeight - bottom) / 2;
    form->label_protocol->setGeometry(x0 + checkWidth + 1, y, textWidth + 5, fontHeight);
    const int lineY = y + form->label_protocol->height() / 2;
    form->line_protocol_left->move(x0 - form->line_protocol_left->width() - 3, lineY);
    form->line_protocol_right->move(x0 + checkWidth + textWidth + 4, lineY);
}

int LoginDialog::Run()
{
    const bool signedIn = TrySavedSignIn();
    // The check above can wait in a nested loop, where onAppMsg may ask for the exit; that wins
    // even over a sign-in that succeeded.
    if (m_exitRequested)
        return 0;
    if (signedIn) {
        m_result = 1;
        close();
        return 1;
    }
    show();
    raise();
    activateWindow();
    delete m_eventLoop;
    m_eventLoop = new QEventLoop(this);
    // Returns once closeEvent or onAppMsg has called exit. The loop's own code is ignored: the two
    // members below give the result.
    m_eventLoop->exec();
    return m_exitRequested ? 0 : m_result;
}

bool LoginDialog::TrySavedSignIn()
{
    SettingManager *settings = SettingManager::GetInstance();
    const QString saved = settings->GetLoginInfo();
    if (saved.isEmpty())
        return false;
    const qint64 now = Clock::NowSecs();
    // The sign of the difference is dropped, so a clock set back by more than 30 days expires the
    // record too; exactly 2592000 seconds still passes. As the record is cleared, the next start
    // stops at the empty check and shows no tip.
    if (qAbs(now - settings->GetLoginTime()) > kSavedSignInSecs) {
        settings->SetLoginInfo(QString());
        ShowExpiredTip();
        return false;
    }
    LoginInfo login;
    if (!login.FromJson(QString::fromUtf8(QByteArray::fromBase64(saved.toUtf8()))))
        return false;
    DataCenter *center = DataCenter::GetInstance();
    // GetUserInfor is handed no cookie, only a place for its result, so the saved record goes into
    // the model before the check.
    center->SetLoginInfo(login.cookies, login.userId, login.passwdReset);
    UserInfo user;
    if (Requester::GetInstance()->GetUserInfor(&user) > 0) {
        // Each accepted start renews the time, so the 30 days count from the last one and not from
        // the first sign-in.
        settings->SetLoginTime(now);
        RestartUserInfoThread();
        return true;
    }
    Logger::GetInstance()->Write(LOG_INFO, "LoginDialog::Run saved sign-in refused");
    settings->SetLoginInfo(QString());
    // A refused sign-in left in the model would read as signed in to the QR
    // panel, and later sign-ins would append to its cookie.
    center->SetLoginInfo(LoginInfo().cookies, QString(), 0);
    // The panel may have seen the refused record while the check waited and
    // stopped polling its code: give it a fresh one.
    m_form->widget_qrcode->Refresh();
    return false;
}

void LoginDialog::ShowExpiredTip()
{
    const QPoint spot(m_form->check_protocol->width() / 2 + 130, 260);
    m_tip->ShowAt(m_form->widget_qrcode->mapToGlobal(spot),
                  QStringLiteral("你已30天未登录，为确保账号安全，请重新登录"));
}

void LoginDialog::HideTip()
{
    if (m_tip->isVisible())
        m_tip->hide();
}

void LoginDialog::closeEvent(QCloseEvent *event)
{
    // exit only asks the loop to return; the rest of this handler still runs first. There is no
    // loop yet when Run closes the window after a saved sign-in.
    if (m_eventLoop)
        m_eventLoop->exit(0);
    event->accept();
    if (m_result == 1)
        return;
    if (UnsignedClose())
        UnsignedClose()();
    else
        TerminateSelf();
}

void LoginDialog::onAppMsg(QString msg)
{
    // Counted before the message is applied, so the log tells what it added: 2 paths before and 5
    // after give 3.
    const int pending = DataCenter::GetInstance()->GetUploadArgs()->size();
    if (ApplyForwardedMessage(msg)) {
        // Run returns 0. Only the dialog's own loop ends: a request waiting in
        // a nested loop (the saved sign-in check) still finishes properly.
        m_exitRequested = true;
        // Null while the saved sign-in is being checked; Run then finds the flag when the check
        // returns.
        if (m_eventLoop)
            m_eventLoop->exit(0);
        return;
    }
    Logger::GetInstance()->Write(LOG_INFO,
                                 "LoginDialog::onAppMsg %d upload paths added",
                                 int(DataCenter::GetInstance()->GetUploadArgs()->size() - pending));
    BringToFront(this);
}

void LoginDialog::onLoginSuccess(int type, QString passwd)
{
    if (type == AccountLoginWidget::kPasswordLogin)
        m_passwordDigest = passwd;
    onLoginSuccess();
}

void LoginDialog::onLoginSuccess()
{
    RestartUserInfoThread();
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // A clear flag finishes at once. A set one needs the full user record, so onGetUserInfo looks
    // for it a second later.
    if (!user.bindMobile) {
        FinishSignIn();
        return;
    }
    QTimer::singleShot(kUserInfoPollMs, this, &LoginDialog::onGetUserInfo);
}

void LoginDialog::onGetUserInfo()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // ReadLoginReply sets only the name and the phone flag in the user record, so an empty user id
    // means that the full record has not come yet. The look is repeated every second with no limit
    // on the number of tries.
    if (user.userId.isEmpty()) {
        QTimer::singleShot(kUserInfoPollMs, this, &LoginDialog::onGetUserInfo);
        return;
    }
    if (GetVipLevel(user.vipMark, user.vipExpire) == kLongTermVip) {
        FinishSignIn();
        return;
    }
    BindMobileDialog dialog(this, m_passwordDigest);
    if (dialog.exec() == QDialog::Accepted) {
        FinishSignIn();
        return;
    }
    // Giving up the binding undoes the sign-in but keeps the window and Run's loop. The model is
    // cleared before the QR panel is refreshed, because a record left there reads as signed in to
    // that panel.
    DataCenter::GetInstance()->SetLoginInfo(LoginInfo().cookies, QString(), 0);
    // The QR panel may already have saved this sign-in; an account that gave
    // up binding its phone must not sign in without the window next time.
    SettingManager::GetInstance()->SetLoginInfo(QString());
    m_form->widget_account->ResetSignInState();
    m_form->widget_qrcode->Refresh();
}

void LoginDialog::RestartUserInfoThread()
{
    ThreadManager *threads = ThreadManager::GetInstance();
    // The thread ends by itself once the service has signed the user out, so a new sign-in has to
    // start it again; the stop comes first because both calls use the same type and id.
    threads->StopThread(THREAD_TYPE_USERINFO, QStringLiteral("userinfo"));
    threads->StartThread(THREAD_TYPE_USERINFO, QStringLiteral("userinfo"));
}

void LoginDialog::FinishSignIn()
{
    // The QR panel keeps the sign-in for the next start when its box is
    // ticked, which its timer would do too late for a window about to go.
    m_form->widget_qrcode->CheckSignedIn();
    // Set before close, since closeEvent reads it during that call.
    m_result = 1;
    close();
}
