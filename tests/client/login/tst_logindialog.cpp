/*
 * Runs the login window against a fake API and checks what it sends, what it shows and what it
 * leaves in the data model and settings. A test either opens the window directly and works the
 * form, or calls Run, which tries a saved sign-in first and shows the window only if that fails.
 * Dialogs that block the sign-in are answered by handlers registered before the click that opens
 * them. The model, settings and threads are singletons, so init and cleanup bring them back to a
 * signed-out state around each test.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/login/BindMobileDetailDialog.h"
#include "client/login/BindMobileDialog.h"
#include "client/login/CUserInfoThread.h"
#include "client/login/ChineseVerifyDialog.h"
#include "client/login/LoginDialog.h"
#include "client/login/LoginThreads.h"
#include "client/login/SmsCountdown.h"
#include "client/login/twosteplogindialog.h"
#include "client/records/LoginInfo.h"
#include "client/records/LogoutInfo.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/TriangleTip.h"
#include "client/widgets/myLineEditWithWarning.h"
#include "common/Clock.h"
#include "common/widgets/CheckButton.h"
#include "testing/support/CaptchaClicks.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QAbstractEventDispatcher>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

using DialogTest::Child;
using DialogTest::Click;
using DialogTest::WhenModal;

namespace {
constexpr qint64 kUserId = FakeApi::kUserId; // "tester", password "secret"
// These accounts share the password of the first one. Each differs by a setting made in
// initTestCase that sends its sign-in down another branch.
constexpr qint64 kCaptchaUser = 20002;
constexpr qint64 kTwoStepUser = 20003;
constexpr qint64 kBindUser = 20004;
// The countdown's own timer never ticks in these tests: they deliver its ticks.
constexpr int kNeverTickMs = 3600000;
const QString kPassword = QStringLiteral("secret");
const QByteArray kLoginPath = "/app/1.0/windows/1.0/login/login";
const QByteArray kSmsLoginPath = "/app/1.0/windows/1.0/login/sms";
const QByteArray kSmsCodePath = "/app/1.0/windows/1.0/code/sms/mobile";

// Returns a copy, so what a test holds does not follow later changes in the model.
LoginInfo StoredLogin()
{
    LoginInfo info;
    DataCenter::GetInstance()->GetLoginInfo(&info);
    return info;
}

// Counts the times a window is shown.
class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // False lets the event go on to the window, which must still be shown normally.
        return false;
    }
};
} // namespace

class TestLoginDialog : public QObject
{
    Q_OBJECT

private:
    FakeApi m_api;
    std::unique_ptr<LoginDialog> m_dialog;
    // Raised by the hook that initTestCase installs; init sets it back to zero.
    int m_unsignedCloses = 0;

    LoginDialog *Open()
    {
        // Shown without Run, so a saved sign-in is not tried and the test keeps control. The
        // window lives until cleanup or the next one, even after it closes.
        m_dialog = std::make_unique<LoginDialog>();
        m_dialog->show();
        return m_dialog.get();
    }

    template<typename T = QLineEdit>
    T *Field(const char *name) const
    {
        return Child<T>(m_dialog.get(), name);
    }

    // Ticks the agreement too, so a test that needs it unticked must clear it after this call.
    void FillPassword(const QString &account, const QString &password)
    {
        Field("lineEdit_user")->setText(account);
        Field("lineEdit_password")->setText(password);
        Field<CheckButton>("check_protocol")->SetChecked(true);
    }

    void ClickSignIn() { Click(Field<QPushButton>("signin")); }

    // Gives the first visible tip, or an empty text if none is up. Line breaks are taken out so
    // that the expected texts do not depend on how the tip wraps.
    QString WarningText() const
    {
        for (TriangleTip *tip : m_dialog->findChildren<TriangleTip *>()) {
            if (tip->isVisible())
                return tip->GetText().remove(QLatin1Char('\n'));
        }
        return QString();
    }

    // The passport's requests to a path, oldest first.
    QList<FakeRequest> Requests(const QByteArray &path) const
    {
        return m_api.RequestsTo(QStringLiteral("POST"), path);
    }

    void AddAccount(qint64 userId,
                    const QString &name,
                    const std::function<void(FakeUserRecord &)> &edit)
    {
        // Creation and edit happen in one Edit call, so the service does not see the account half
        // set up. The 0 is there because Edit hands back what its function returns.
        m_api.Service().Edit([&](FakeState &state) {
            state.AddAccount(userId, name, kPassword);
            edit(state.Record(userId));
            return 0;
        });
    }

    // Closes the window once Run shows it, from the wait of Run.
    void CloseWhenShown(QTimer *closer, const std::function<void()> &before = {})
    {
        // Run does not return while the window is open, so only a timer firing in its event loop
        // can act on the window. If Run succeeds without showing it, the timer never closes
        // anything.
        connect(closer, &QTimer::timeout, [this, closer, before] {
            if (!m_dialog->isVisible())
                return;
            // Stopped before the callback, which may process events itself and would otherwise let
            // the timer fire again inside it.
            closer->stop();
            if (before)
                before();
            m_dialog->close();
        });
        closer->start(10);
    }

    bool SignedInAs(qint64 userId) const
    {
        // Both parts are needed: the window also closes when the user gives up, and the model can
        // hold a user while the window is still waiting for a further step.
        return !m_dialog->isVisible() && StoredLogin().userId == QString::number(userId);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        // The thread types and test periods have to be in place before the first sign-in, which
        // starts the user-information thread.
        RegisterLoginThreads();
        CUserInfoThread::SetPeriods({100, 600000, 20});
        SmsCountdown::SetTickForTest(kNeverTickMs);
        LoginDialog::SetUnsignedCloseForTest([this] { ++m_unsignedCloses; });
        AddAccount(
            kCaptchaUser, "captcha", [](FakeUserRecord &r) { r.login.captchaCode = 40101002; });
        AddAccount(kTwoStepUser, "twostep", [](FakeUserRecord &r) {
            r.login.twoStep = true;
            r.profile.mobile = QStringLiteral("13800000003");
        });
        AddAccount(kBindUser, "bind", [](FakeUserRecord &r) { r.login.bindMobile = true; });
    }

    void init()
    {
        // The saved sign-in is cleared as well as the current one, or Run would pick up what an
        // earlier test kept. The request log is emptied so that the counts in a test cover that
        // test alone.
        FakeApi::SignOutClient();
        DataCenter::GetInstance()->SetUserInfo(UserInfo(), false, true);
        SettingManager::GetInstance()->SetLoginInfo(QString());
        m_api.Service().ClearRequests();
        m_unsignedCloses = 0;
    }

    void cleanup()
    {
        // The window goes first, while the thread it may have started still exists. The thread is
        // then stopped and waited for, so it cannot write this test's user into the model during
        // the next one. The clock returns to its normal source last.
        m_dialog.reset();
        ThreadManager *threads = ThreadManager::GetInstance();
        threads->StopThread(THREAD_TYPE_USERINFO, QStringLiteral("userinfo"));
        QTRY_VERIFY(threads->IsThreadFinished(THREAD_TYPE_USERINFO, QStringLiteral("userinfo")));
        threads->ClearFinishedThreads();
        Clock::SetSourceForTest({});
    }

    void passwordSignInSendsAnEncodedSignedForm()
    {
        m_api.Service().Edit([](FakeState &state) {
            state.AddAccount(20001, QStringLiteral("a.b-c@vyn.net"), QStringLiteral("p&w d"));
            return 0;
        });
        // The spy looks the signal up by its text because the panel is reached as a plain QObject;
        // it has to exist before the click.
        Open();
        QSignalSpy success(m_dialog->findChild<QObject *>("widget_account"),
                           SIGNAL(login_success(int, QString)));
        // Both spaces typed in the account, the leading one and the one inside, must be gone from
        // the form. Those in the password count, so the digest is taken over the text as typed.
        FillPassword(QStringLiteral(" a.b-c @vyn.net"), QStringLiteral("p&w d"));
        Field<CheckButton>("qrauto_login")->SetChecked(true);
        ClickSignIn();
        QTRY_VERIFY2(SignedInAs(20001), qPrintable(WarningText()));

        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash("p&w d", QCryptographicHash::Sha1).toHex());
        QCOMPARE(success.count(), 1);
        QCOMPARE(success.first().at(0).toInt(), 0);
        QCOMPARE(success.first().at(1).toString(), digest);
        const QList<FakeRequest> logins = Requests(kLoginPath);
        QCOMPARE(logins.size(), 1);
        const QByteArray body = logins.first().plainBody;
        // The at sign is escaped while the dot and hyphen are not, and the password travels only
        // as its SHA-1 in hex. The order of the fields is part of the check.
        QVERIFY2(body.startsWith("account=a.b-c%40vyn.net&passwd=" + digest.toLatin1()
                                 + "&app=windows&network=5&"),
                 body.constData());
        // The doubled ampersand is expected exactly so; joining the parts in another way would
        // change the body.
        QVERIFY(body.contains("&&time="));
        QVERIFY(body.endsWith("&from_browser=0"));
        // The service accepted the signature and the session works.
        QVERIFY(StoredLogin().cookies.value("cookie").contains("user_id=20001;"));
        // "下次自动登录" keeps it for the next start, though the window closed at once.
        LoginInfo saved;
        // The settings hold the sign-in as JSON in Base64, the same form savedSignIn writes for
        // Run to read.
        QVERIFY(saved.FromJson(QString::fromUtf8(
            QByteArray::fromBase64(SettingManager::GetInstance()->GetLoginInfo().toUtf8()))));
        QCOMPARE(saved.cookies, StoredLogin().cookies);
    }

    void agreementIsRequired()
    {
        Open();
        FillPassword(QStringLiteral("10001"), kPassword);
        auto *box = Field<CheckButton>("check_protocol");
        // Cleared after FillPassword, which ticks it.
        box->SetChecked(false);
        ClickSignIn();
        QCOMPARE(WarningText(), QStringLiteral("请先勾选同意后再进行登录"));
        QVERIFY(Requests(kLoginPath).isEmpty());
        // Ticking the box takes the tip away at once, without another try to sign in.
        Click(box);
        QVERIFY(box->IsChecked());
        QVERIFY(WarningText().isEmpty());
    }

    void inputChecks_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("warning");
        QTest::newRow("blank account") << " \t"
                                       << "x"
                                       << "请输入Vyn账号/手机号";
        QTest::newRow("not an account") << "demo"
                                        << "x"
                                        << "请使用正确的邮箱、手机号、数字账号登录！";
        // A password of spaces alone counts as missing, although spaces within a password are
        // kept.
        QTest::newRow("no password") << "10001"
                                     << "  "
                                     << "请输入您的密码";
        // The only row whose input passes the form's own checks, so its warning is the service's
        // answer.
        QTest::newRow("refused") << "10001"
                                 << "wrong"
                                 << "账号或密码错误";
    }

    void inputChecks()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, warning);
        Open();
        FillPassword(account, password);
        ClickSignIn();
        QCOMPARE(WarningText(), warning);
        // The caption is back to its resting text after a failure, so the user can try again.
        QCOMPARE(Field<QPushButton>("signin")->text(), QStringLiteral("登录"));
        QVERIFY(m_dialog->isVisible());
    }

    void captchaBranch()
    {
        Open();
        FillPassword(QString::number(kCaptchaUser), kPassword);
        QString refusal;
        // Registered before the click, because the captcha is modal and the click does not return
        // while it is open.
        WhenModal<ChineseVerifyDialog>([this, &refusal](ChineseVerifyDialog *captcha) {
            const QString right = m_api.Captcha().LastAnswer();
            // Any fixed answer could happen to be the right one, so 3210 is used when the
            // challenge is 0123.
            CaptchaClicks::Answer(*captcha, right == "0123" ? "3210" : "0123");
            QTRY_VERIFY(Child<QLabel>(captcha, "error_tip")->isVisible());
            refusal = Child<QLabel>(captcha, "error_tip")->text();
            // Read again here, since the refused answer was followed by a new challenge.
            CaptchaClicks::Answer(*captcha, m_api.Captcha().LastAnswer());
        });
        ClickSignIn();
        QTRY_VERIFY(SignedInAs(kCaptchaUser));
        QCOMPARE(refusal, QStringLiteral("验证码错误，请重新输入"));
        // The answer went with the captcha's session.
        const FakeRequest last = Requests(kLoginPath).last();
        QVERIFY(!last.form.value("code_id").isEmpty());
        QVERIFY(!last.form.value("sid").isEmpty());
    }

    void twoStepBranch()
    {
        Open();
        FillPassword(QString::number(kTwoStepUser), kPassword);
        WhenModal<twosteplogindialog>([this](twosteplogindialog *check) {
            Click(Child<QPushButton>(check, "btnVerifyCode"));
            // The fake sends no message but keeps the code by user, so it exists only after the
            // button has asked for it.
            const QString code = m_api.TwoStep().SentCode(kTwoStepUser);
            QVERIFY(!code.isEmpty());
            Child<QLineEdit>(check, "editVerifyCode")->setText(code);
            Click(Child<QPushButton>(check, "btnConfirm"));
        });
        ClickSignIn();
        QTRY_VERIFY(SignedInAs(kTwoStepUser));
    }

    void signReloadBranch()
    {
        m_api.Service().Edit([](FakeState &state) {
            state.Record(kUserId).login.signReload = true;
            return 0;
        });
        // Taken before the window opens; the sign-in may fetch only one key beyond this count.
        const int keys = m_api.Signing().KeysIssued();
        Open();
        FillPassword(QString::number(kUserId), kPassword);
        ClickSignIn();
        QTRY_VERIFY(SignedInAs(kUserId));
        QCOMPARE(m_api.Signing().KeysIssued(), keys + 1);
        // The first request is refused for its key and the second repeats the form with the new
        // one.
        QCOMPARE(Requests(kLoginPath).size(), 2);
    }

    void keyRefusedAgainIsShown()
    {
        // Takes the place of the normal login route, so even the repeated request is refused. The
        // client must then stop at two requests and show the text instead of fetching keys again
        // and again.
        m_api.Service().AddRoute(
            "POST",
            "passport",
            kLoginPath,
            [](const FakeRequest &, FakeReply &reply) {
                reply.SetJson(FakePassport::LoginFailure(40101042, QStringLiteral("签名已失效")));
            },
            FakeService::Access::Open);
        Open();
        FillPassword(QString::number(kUserId), kPassword);
        ClickSignIn();
        // The normal routes come back before the checks, because a failing QCOMPARE leaves the
        // test at once and would pass the refusing route on to later tests.
        m_api.Passport().AddRoutes();
        QCOMPARE(Requests(kLoginPath).size(), 2);
        QCOMPARE(WarningText(), QStringLiteral("签名已失效"));
        QCOMPARE(Field<QPushButton>("signin")->text(), QStringLiteral("登录"));
    }

    void phoneBindingBranch()
    {
        Open();
        FillPassword(QString::number(kBindUser), kPassword);
        const QString phone = QStringLiteral("13900000004");
        WhenModal<BindMobileDialog>([this, phone](BindMobileDialog *account) {
            // The inner handler is set from within the outer one, before the click that opens the
            // second dialog. The phone is captured by value because both handlers run later.
            WhenModal<BindMobileDetailDialog>([this, phone](BindMobileDetailDialog *bind) {
                // The password of the sign-in is known, so its row is hidden.
                QCOMPARE(bind->size(), QSize(477, 280));
                Child<QLineEdit>(bind, "lineEdit_iphone")->setText(phone);
                Click(Child<CustomButton>(bind, "btn_verifycode"));
                Child<QLineEdit>(bind, "lineEdit_verifycode")
                    ->setText(m_api.Passport().PendingSmsCode(phone, "bind_mobile"));
                Click(Child<QPushButton>(bind, "confirm"));
            });
            Click(Child<QPushButton>(account, "bindmobile"));
        });
        ClickSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(SignedInAs(kBindUser), 10000);
        const QString bound = m_api.Service().Edit(
            [](FakeState &state) { return state.Record(kBindUser).profile.mobile; });
        QCOMPARE(bound, phone);
        // The number is taken off again, since the next test needs this account without a phone.
        m_api.Service().Edit([](FakeState &state) {
            state.Record(kBindUser).profile.mobile.clear();
            return 0;
        });
    }

    void rejectedBindingUndoesTheSignIn()
    {
        Open();
        // With the QR panel's "next time" box ticked, a sign-in that gave up
        // binding must not be left saved for the next start.
        Field<CheckButton>("qrauto_login")->SetChecked(true);
        // Read after opening, so the token that the panel fetches on its return is the one
        // counted. It marks the end of the undoing, which is why the test waits for it before
        // looking at the rest.
        const int tokens = m_api.Qrcode().TokensIssued();
        FillPassword(QString::number(kBindUser), kPassword);
        bool savedByPanel = false;
        WhenModal<BindMobileDialog>([&savedByPanel](BindMobileDialog *account) {
            // The panel keeps the sign-in it sees, which the refusal must undo.
            savedByPanel = QTest::qWaitFor(
                [] { return !SettingManager::GetInstance()->GetLoginInfo().isEmpty(); }, 10000);
            account->reject();
        });
        ClickSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(m_api.Qrcode().TokensIssued() == tokens + 1, 10000);
        QVERIFY(savedByPanel);
        QVERIFY(m_dialog->isVisible());
        QVERIFY(SettingManager::GetInstance()->GetLoginInfo().isEmpty());
        QVERIFY(StoredLogin().userId.isEmpty());
        QVERIFY(StoredLogin().cookies.isEmpty());
        QCOMPARE(Field<QPushButton>("signin")->text(), QStringLiteral("登录"));
    }

    void smsSignIn()
    {
        const QString phone = QStringLiteral("13800000001");
        m_api.Service().Edit([phone](FakeState &state) {
            state.Record(kUserId).profile.mobile = phone;
            return 0;
        });
        Open();
        Click(Field<QPushButton>("msglogin"));
        QVERIFY(Field<QWidget>("widget_verifycode")->isVisible());
        Field("lineEdit_iphone")->setText(phone);
        auto *codeButton = Field<CustomButton>("btn_verifycode");
        Click(codeButton);
        QVERIFY(!codeButton->isEnabled());
        QCOMPARE(codeButton->text(), QStringLiteral("60秒后重新获取"));
        auto *countdown = m_dialog->findChild<SmsCountdown *>();
        // The countdown's timer is found through the event dispatcher, and the test sends it
        // events with that id. This runs a minute of countdown without waiting.
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(countdown);
        QCOMPARE(timers.size(), 1);
        const auto tick = [&] {
            QTimerEvent event(timers[0].timerId);
            QCoreApplication::sendEvent(countdown, &event);
        };
        // The first of the 61 ticks, from 60 to 59.
        tick();
        QCOMPARE(codeButton->text(), QStringLiteral("59秒后重新获取"));
        Field<CheckButton>("check_protocol")->SetChecked(true);
        Field("lineEdit_verifycode")->setText(QStringLiteral("000000"));
        ClickSignIn();
        QCOMPARE(WarningText(), QStringLiteral("验证码错误"));
        QVERIFY(Field<myLineEditWithWarning>("lineEdit_verifycode")->hasFocus());
        Field("lineEdit_verifycode")
            ->setText(m_api.Passport().PendingSmsCode(phone, "login_from_sms"));
        // Created after the refused try, so its first entry belongs to the sign-in that worked.
        QSignalSpy success(m_dialog->findChild<QObject *>("widget_account"),
                           SIGNAL(login_success(int, QString)));
        ClickSignIn();
        QTRY_VERIFY(SignedInAs(kUserId));
        // 1 marks a sign-in by SMS, where a password sign-in gives 0. There is no password, so the
        // digest is empty.
        QCOMPARE(success.first().at(0).toInt(), 1);
        QVERIFY(success.first().at(1).toString().isEmpty());
        const FakeRequest login = Requests(kSmsLoginPath).first();
        QCOMPARE(login.form.value("passwd"), QStringLiteral("brenq"));
        QCOMPARE(login.form.value("country"), QStringLiteral("CN"));
        // The SMS form leaves out these fields, which the password form does send.
        QVERIFY(!login.form.contains("app") && !login.form.contains("from_browser"));
        // Sixty more ticks: 61 in all end the countdown.
        for (int left = 59; left >= 0; --left) {
            QVERIFY(!codeButton->isEnabled());
            tick();
        }
        QVERIFY(codeButton->isEnabled());
        QCOMPARE(codeButton->text(), QStringLiteral("重新获取验证码"));
        m_api.Service().Edit([](FakeState &state) {
            state.Record(kUserId).profile.mobile.clear();
            return 0;
        });
    }

    void savedSignIn_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("validSession");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("kept");
        QTest::newRow("an hour") << qint64(3600) << true << 1 << true;
        // 30 * 86400 = 2592000 seconds, and the limit itself still counts as recent. One second
        // more is too old.
        QTest::newRow("exactly 30 days") << qint64(2592000) << true << 1 << true;
        // A saved time ahead of the clock gives a negative age, which is below the limit and so
        // accepted.
        QTest::newRow("in the future") << qint64(-86400) << true << 1 << true;
        QTest::newRow("30 days and a second") << qint64(2592001) << true << 0 << false;
        QTest::newRow("refused by the service") << qint64(3600) << false << 0 << false;
    }

    void savedSignIn()
    {
        QFETCH(qint64, age);
        QFETCH(bool, validSession);
        QFETCH(int, result);
        QFETCH(bool, kept);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The clock is frozen at a whole second, in milliseconds. Otherwise a second passing
        // during the test could push the row at exactly 30 days over the limit.
        Clock::SetSourceForTest([now] { return now * 1000; });
        const FakeSession session
            = m_api.Service().Edit([](FakeState &state) { return state.SignIn(kUserId); });
        LoginInfo saved;
        saved.userId = QString::number(kUserId);
        saved.cookies.insert("cookie",
                             validSession ? QString::fromLatin1(session.CookieText())
                                          : QStringLiteral("UID=1;SEID=2;CID=3;"));
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetLoginInfo(QString::fromLatin1(saved.ToJson().toUtf8().toBase64()));
        settings->SetLoginTime(now - age);

        m_dialog = std::make_unique<LoginDialog>();
        ShowCounter counter;
        // Installed before Run, so even a brief appearance is counted: a sign-in that is accepted
        // must not show the window at all.
        m_dialog->installEventFilter(&counter);
        QTimer closer;
        CloseWhenShown(&closer);
        QCOMPARE(m_dialog->Run(), result);
        QCOMPARE(counter.shows, result == 0 ? 1 : 0);
        QCOMPARE(!settings->GetLoginInfo().isEmpty(), kept);
        if (result == 1) {
            // Success renews the time, so the 30 days start again from this use.
            QCOMPARE(settings->GetLoginTime(), now);
            QCOMPARE(StoredLogin().userId, saved.userId);
        } else {
            // Nothing of the refused or expired sign-in stays in the model.
            QVERIFY(StoredLogin().userId.isEmpty());
            QVERIFY(StoredLogin().cookies.isEmpty());
            QCOMPARE(m_unsignedCloses, 1);
        }
        const bool asked = !m_api.RequestsTo("GET", "/pc/user/login_info").isEmpty();
        // A sign-in that is too old is dropped without asking the service; one within the limit is
        // checked there, even if it is then refused.
        QCOMPARE(asked, age <= LoginDialog::kSavedSignInSecs);
    }

    // The refused check ends the old session at the client; the password
    // sign-in after it starts a session that works: the user-information
    // thread fetches the account instead of ending at once.
    void signInAfterARefusedSavedOne()
    {
        LoginInfo saved;
        saved.userId = QString::number(kUserId);
        saved.cookies.insert("cookie", QStringLiteral("UID=1;SEID=2;CID=3;"));
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetLoginInfo(QString::fromLatin1(saved.ToJson().toUtf8().toBase64()));
        settings->SetLoginTime(QDateTime::currentSecsSinceEpoch());
        m_dialog = std::make_unique<LoginDialog>();
        QTimer signIn;
        connect(&signIn, &QTimer::timeout, [this, &signIn] {
            if (!m_dialog->isVisible())
                return;
            // Stopped before the click, which may process events while the request runs, so that
            // the form is not submitted twice.
            signIn.stop();
            FillPassword(QString::number(kUserId), kPassword);
            ClickSignIn();
        });
        signIn.start(10);
        QCOMPARE(m_dialog->Run(), 1);

        // The one request is the check of the saved session; the password sign-in goes another
        // way.
        QCOMPARE(m_api.RequestsTo("GET", "/pc/user/login_info").size(), 1);
        LogoutInfo logout;
        DataCenter::GetInstance()->GetLogoutInfo(&logout);
        QVERIFY(!logout.logout);
        const auto fetchedUserId = [] {
            UserInfo user;
            DataCenter::GetInstance()->GetUserInfo(&user);
            return user.userId;
        };
        // The user information arrives from the thread some time after Run has returned, so the
        // model is read again until it holds the user.
        QTRY_COMPARE_WITH_TIMEOUT(fetchedUserId(), QString::number(kUserId), 15000);
        QCOMPARE(m_unsignedCloses, 0);
    }

    void expiredSignInShowsTheTip()
    {
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetLoginInfo(QStringLiteral("eyJ1aWQiOiIxIn0="));
        // 40 days is well past the limit, so the real clock is precise enough here.
        settings->SetLoginTime(QDateTime::currentSecsSinceEpoch() - 40 * 86400);
        m_dialog = std::make_unique<LoginDialog>();
        QString tip;
        QTimer closer;
        // The tip is read before the window closes, because closing hides it and WarningText looks
        // only at visible ones.
        CloseWhenShown(&closer, [this, &tip] { tip = WarningText(); });
        QCOMPARE(m_dialog->Run(), 0);
        QCOMPARE(tip, QStringLiteral("你已30天未登录，为确保账号安全，请重新登录"));
    }

    void signInTakesTheExpiredTipAway()
    {
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetLoginInfo(QStringLiteral("eyJ1aWQiOiIxIn0="));
        settings->SetLoginTime(QDateTime::currentSecsSinceEpoch() - 40 * 86400);
        m_dialog = std::make_unique<LoginDialog>();
        QStringList shown;
        QTimer closer;
        CloseWhenShown(&closer, [this, &shown] {
            // The agreement is not ticked: the form's own tip replaces the window's.
            ClickSignIn();
            // All visible tips are collected, where WarningText would stop at the first. An
            // expired tip left beside the new one makes the list too long and fails the test.
            for (TriangleTip *tip : m_dialog->findChildren<TriangleTip *>()) {
                if (tip->isVisible())
                    shown.append(tip->GetText().remove(QLatin1Char('\n')));
            }
        });
        QCOMPARE(m_dialog->Run(), 0);
        QCOMPARE(shown, QStringList{QStringLiteral("请先勾选同意后再进行登录")});
    }

    void unreadableSignInStays()
    {
        SettingManager::GetInstance()->SetLoginInfo(QStringLiteral("bm90IGpzb24="));
        // The time is recent, so age cannot be the reason that Run falls back to the window.
        SettingManager::GetInstance()->SetLoginTime(QDateTime::currentSecsSinceEpoch());
        m_dialog = std::make_unique<LoginDialog>();
        QTimer closer;
        CloseWhenShown(&closer);
        QCOMPARE(m_dialog->Run(), 0);
        // Unlike an expired or refused sign-in, a text that cannot be read is neither cleared nor
        // sent to the service.
        QCOMPARE(SettingManager::GetInstance()->GetLoginInfo(), QStringLiteral("bm90IGpzb24="));
        QVERIFY(m_api.RequestsTo("GET", "/pc/user/login_info").isEmpty());
    }

    void forwardedUploadsAreKept()
    {
        QTemporaryDir folder;
        // The arguments live in the shared model, so leftovers from elsewhere would be compared as
        // well.
        DataCenter::GetInstance()->ClearUploadArgs();
        Open();
        m_dialog->hide();
        // The file and the folder are separated by bars, and the closing bar adds no third entry.
        // Backslashes become slashes and the folder gains one at its end.
        m_dialog->onAppMsg(QStringLiteral("--upload_task=C:\\a b\\x.txt|") + folder.path() + "|");
        QCOMPARE(*DataCenter::GetInstance()->GetUploadArgs(),
                 QStringList({"C:/a b/x.txt", folder.path() + "/"}));
        // The message also brings the hidden window back, and it must not count as closing without
        // a sign-in.
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_unsignedCloses, 0);
    }
};

VYN_TEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
