// The account notices against the fake service with the real codec: the
// captcha of an abnormal account, the network-error box and the reminder of
// an old password, through the main window and, for the captcha's answers,
// their owner alone.
#include "client/api/Requester.h"
#include "client/browser/CFileLabelWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/browser/FolderBrowser.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/login/CUserInfoThread.h"
#include "client/login/ChineseVerifyDialog.h"
#include "client/login/LoginDialog.h"
#include "client/login/LoginThreads.h"
#include "client/records/AbnormalInfo.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "client/shell/AccountNotices.h"
#include "client/shell/CTopCtrlBar.h"
#include "client/shell/MainWindow.h"
#include "client/shell/PeriodicChecks.h"
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/WidgetSetup.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/FakeCaptcha.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/CaptchaClicks.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include <functional>
#include <memory>

using namespace DialogTest;

namespace {
const QByteArray kVerifyPath = "/pc/1.0/user/captcha";

// The mark on the service's side. The client keeps its own copy, read by ClientSeesAbnormal, and
// the two change at different moments, so the tests check both.
bool ServiceMarksAbnormal(FakeApi &api)
{
    return api.Service().Edit(
        [](FakeState &state) { return state.Record(FakeApi::kUserId).profile.abnormal; });
}

// Edit hands back what its lambda returns, as ServiceMarksAbnormal shows; the 0 here is only a
// filler that nobody reads.
void EditProfile(FakeApi &api, const std::function<void(FakeProfile &)> &edit)
{
    api.Service().Edit([&edit](FakeState &state) {
        edit(state.Record(FakeApi::kUserId).profile);
        return 0;
    });
}

void MarkAbnormal(FakeApi &api, bool abnormal)
{
    EditProfile(api, [abnormal](FakeProfile &profile) { profile.abnormal = abnormal; });
}

// MarkAbnormal alone does not change this. The client learns of the mark from a refused request,
// such as the one MeetSecurityCheck sends, or from a test that calls SetAbnormalInfo itself.
bool ClientSeesAbnormal()
{
    AbnormalInfo info;
    DataCenter::GetInstance()->GetAbnormalInfo(&info);
    return info.abnormal;
}

// The texts in the panel's row order, taken from the widgets, so a label counts only once its row
// exists and not when its reply has merely arrived.
QStringList LabelNames(CFileLabelWidget *panel)
{
    QStringList names;
    for (NaviatorItem *row : panel->GetRows())
        names.append(row->text());
    return names;
}

// Empty means that the user sees no error. A label inside a closed dialog is not visible either,
// so an accepted dialog also gives an empty text; read it before closing the dialog with Escape.
QString ErrorTip(ChineseVerifyDialog *dialog)
{
    QLabel *tip = Child<QLabel>(dialog, "error_tip");
    return tip->isVisible() ? tip->text() : QString();
}

// What the account's information replies say of its phone.
void SetServiceMobile(FakeApi &api, const QString &mobile)
{
    EditProfile(api, [&mobile](FakeProfile &profile) { profile.mobile = mobile; });
}

// StartSignIn empties the record, so in the sign-in tests an id here means that the account's
// information was read successfully, and an empty one that the read is still refused or held.
QString StoredUserId()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    return user.userId;
}

// Counts the bind-phone prompts as they show, and dismisses each.
class BindPrompts : public QObject
{
public:
    // Installed on the application, the filter sees the events of the widgets before they do, so
    // the prompt is caught without knowing which widget opens it.
    BindPrompts() { qApp->installEventFilter(this); }
    ~BindPrompts() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<MyMessageBox *>(watched);
        // Other widgets and other events pass through untouched; one Show event of a message box
        // is one prompt on the screen.
        if (!box || event->type() != QEvent::Show)
            return false;
        for (QLabel *label : box->findChildren<QLabel *>()) {
            // The exact text tells the bind prompt from other message boxes, which are neither
            // counted nor closed.
            if (label->text() == QStringLiteral("为了确保你的账号安全，请绑定手机号。")) {
                ++shown;
                // The box is still handling its show event here, so the rejection is queued until
                // its event loop runs. With the box as context the call is dropped if the box is
                // deleted first.
                QTimer::singleShot(0, box, [box] { box->reject(); });
                break;
            }
        }
        // The filter only watches: returning true would swallow the event before the box gets it.
        return false;
    }
};
} // namespace

// One fake service serves all the tests, and init puts the account, the marks on both sides, the
// faults and the recorded requests back before each. A modal dialog blocks the call that opens it,
// so a test arms WhenModal with its answers first and triggers the dialog afterwards; every such
// handler must leave the dialog closed, or the triggering call does not return.
class TestAccountNotices : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Addresses the client asked the desktop to open, in order; emptied before each test.
    QStringList m_opened;

    std::unique_ptr<MainWindow> NewWindow()
    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        return window;
    }

    // The account's sign-in through the login window, from a client without
    // a login or a record; wait for the window to close.
    static std::unique_ptr<LoginDialog> StartSignIn()
    {
        // With login and record both gone, whatever the record holds later comes from this sign-in
        // and is not left over from init.
        FakeApi::SignOutClient();
        DataCenter::GetInstance()->SetUserInfo(UserInfo(), false, true);
        auto login = std::make_unique<LoginDialog>();
        login->show();
        Child<QLineEdit>(login.get(), "lineEdit_user")->setText(QString::number(FakeApi::kUserId));
        Child<QLineEdit>(login.get(), "lineEdit_password")->setText(QStringLiteral("secret"));
        Child<CheckButton>(login.get(), "check_protocol")->SetChecked(true);
        Click(Child<QPushButton>(login.get(), "signin"));
        // The click only sets the sign-in going. The caller owns the dialog and has to keep it
        // until it has closed itself, since the sign-in is still running when this returns.
        return login;
    }

    // The captcha's pictures come from the same host, so the parameter t is what singles out the
    // sign requests. The list reaches back to the last ClearRequests.
    QList<FakeRequest> SignRequests() const
    {
        QList<FakeRequest> signs;
        for (const FakeRequest &request : m_api->Service().Requests()) {
            if (request.label == QLatin1String(ServiceHosts::kCaptcha)
                && request.params.value(QStringLiteral("t")) == QLatin1String("sign"))
                signs.append(request);
        }
        return signs;
    }

    // A request of the account that the service answers with the security check.
    void MeetSecurityCheck()
    {
        // Sent and answered before this returns, so the tests can read the client's flag on the
        // next line. The reply itself is ignored: what counts is its effect on the flag, and for
        // an unmarked account there is none.
        Requester::ApiCall call;
        call.url = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/user/login_info"));
        QByteArray reply;
        Requester::Send(call, &reply);
    }

public slots:
    void OpenInBrowser(const QUrl &url) { m_opened.append(url.toString()); }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        // Qt calls the handler by its name, so OpenInBrowser has to stay a slot and this string
        // has to match it. With both schemes caught, the pages land in m_opened and no browser
        // starts.
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "OpenInBrowser");
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        RegisterLoginThreads();
        // A retry a second after the refusals of the flagged account, which log each.
        CUserInfoThread::SetPeriods({1000, 600000, 20});
        LoginDialog::SetUnsignedCloseForTest([] {});
        MainWindowEnvironment &env = MainWindow::Environment();
        env.passwordTipMs = 0;
        env.terminate = [] {
        };
        // Only the tests run the checks.
        env.mainCheckMs = 3600000;
        env.logoutCheckMs = 3600000;
    }

    // Client and service are reset together. If only the client's flag were lowered, the next
    // request of an account still marked would raise it again, and a phone missing at the service
    // would bring the bind prompt back after a sign-in.
    void init()
    {
        UserInfo user;
        user.userId = QString::number(FakeApi::kUserId);
        user.userName = QStringLiteral("云端小站");
        user.mobile = QStringLiteral("13800000001"); // no phone-binding prompt
        DataCenter::GetInstance()->SetUserInfo(user, false, true);
        MainWindow::ResetProcessStateForTest();
        CTopCtrlBar::ResetBindPromptForTest();
        // The user-information thread of a sign-in reads a phone: no prompt.
        SetServiceMobile(*m_api, QStringLiteral("13800000001"));
        MarkAbnormal(*m_api, false);
        DataCenter::GetInstance()->SetAbnormalInfo(false, QString());
        m_api->Service().ClearFaults();
        m_opened.clear();
        // From here on the recorded requests belong to the test itself.
        m_api->Service().ClearRequests();
    }

    // The sign-in's user-information thread, where a test signed in.
    void cleanup()
    {
        // A read a failed test left held would keep the thread in its exchange.
        m_api->Service().ReleaseHolds();
        ThreadManager *threads = ThreadManager::GetInstance();
        // StopThread only asks the thread to end. The wait keeps a late reply from overwriting the
        // record that the next init stores, and clearing the registry makes room for the next
        // sign-in's thread under the same id. Where no thread was started, the wait is over at
        // once.
        threads->StopThread(THREAD_TYPE_USERINFO, QStringLiteral("userinfo"));
        QTRY_VERIFY(threads->IsThreadFinished(THREAD_TYPE_USERINFO, QStringLiteral("userinfo")));
        threads->ClearFinishedThreads();
    }

    // The service marks the account, the next check opens the captcha, a
    // wrong answer shows the service's text and a new captcha, and the right
    // one lifts the mark on both sides.
    void abnormalAccountSolvesTheCaptcha()
    {
        MarkAbnormal(*m_api, true);
        MeetSecurityCheck();
        QVERIFY(ClientSeesAbnormal());
        auto window = NewWindow();
        // Drops the refused request and whatever the window sent at its start, so the counts below
        // begin with the check.
        m_api->Service().ClearRequests();
        QString errorAfterWrong;
        int challengesBeforeWrong = 0;
        int challengesAfterWrong = 0;
        WhenModal<ChineseVerifyDialog>([&](ChineseVerifyDialog *dialog) {
            challengesBeforeWrong = m_api->Captcha().ChallengesIssued();
            // The wrong answer is made from the right one of the current challenge, which
            // guarantees that it differs from it.
            CaptchaClicks::Answer(*dialog, FakeCaptcha::WrongAnswer(m_api->Captcha().LastAnswer()));
            errorAfterWrong = ErrorTip(dialog);
            challengesAfterWrong = m_api->Captcha().ChallengesIssued();
            // LastAnswer is read again because the refusal has issued a new challenge; the answer
            // known before it belongs to the old picture.
            CaptchaClicks::Answer(*dialog, m_api->Captcha().LastAnswer());
        });
        window->Checks()->MainCheck();

        QCOMPARE(errorAfterWrong, QStringLiteral("验证码错误，请重新验证"));
        QCOMPARE(challengesAfterWrong, challengesBeforeWrong + 1);
        QVERIFY(!ClientSeesAbnormal());
        QVERIFY(!ServiceMarksAbnormal(*m_api));
        // Each answer fetches its own sign and sends its own verification: one wrong and one right
        // answer make two of each.
        QCOMPARE(SignRequests().size(), 2);
        const QList<FakeRequest> verifications = m_api->RequestsTo("POST", kVerifyPath);
        QCOMPARE(verifications.size(), 2);
        const FakeRequest &last = verifications.last();
        // The body travels encoded and the fake keeps the decoded text in plainBody, so the fields
        // can be read only from there.
        QVERIFY(last.messageEncoded);
        const QJsonObject body = QJsonDocument::fromJson(last.plainBody).object();
        QCOMPARE(body.value("user_id").toString(), QString::number(FakeApi::kUserId));
        QVERIFY(!body.value("sign").toString().isEmpty());
        QVERIFY(!body.value("device_id").toString().isEmpty());
        // Parsing loses the order of the keys, so the raw text is checked: its first 8 bytes are
        // the brace, the quoted key of 6 and the colon.
        QCOMPARE(last.plainBody.left(8), QByteArray("{\"code\":"));

        // Lifted: the next check opens nothing.
        QSignalSpy abnormal(window->Checks(), &PeriodicChecks::userabnormal);
        window->Checks()->MainCheck();
        QCOMPARE(abnormal.count(), 0);
        MeetSecurityCheck();
        QVERIFY(!ClientSeesAbnormal());
    }

    // The listing and the labels were refused while the account was flagged:
    // once the captcha passes, the files page shows the folder's rows and the
    // label panel the labels, with no refresh by the user.
    void passedCaptchaShowsTheDrive()
    {
        // The row is looked up by id, which the files page holds as text while the service counts
        // in numbers.
        const QString folder = QString::number(m_api->AddFolder(QStringLiteral("旅行照片")));
        m_api->Service().Edit([](FakeState &state) {
            FakeLabel label;
            label.id = 765;
            label.name = QStringLiteral("旅行");
            label.color = QStringLiteral("#43BA80");
            state.Record(FakeApi::kUserId).labels.append(label);
            return 0;
        });
        // The session comes before the window: it takes the main lock, sets the drive's root as
        // the position and starts the worker for the files page.
        FilesWindowFixture::Session session;
        QVERIFY(session.Start());
        MarkAbnormal(*m_api, true);
        MeetSecurityCheck();
        auto window = NewWindow();
        CFileView *view = window->FilesPageWidget()->GetBrowser()->GetListView();
        const auto refused = [this](const QByteArray &path) {
            return !m_api->RequestsTo(QStringLiteral("GET"), path).isEmpty();
        };
        // Both reads must have been refused before the captcha opens. A first read arriving after
        // the pass would fill the page by itself, and the test would no longer show that the pass
        // triggers a reload.
        QTRY_VERIFY_WITH_TIMEOUT(refused("/pc/ufile/files"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(refused("/pc/label/list"), 15000);
        // The list's load timer has to be done as well, for the same reason: a load still pending
        // could fetch the rows after the pass.
        QTRY_VERIFY_WITH_TIMEOUT(!view->IsLoadTimerRunningForTest(), 15000);
        QVERIFY(!view->GetItemById(folder));

        WhenModal<ChineseVerifyDialog>([this](ChineseVerifyDialog *dialog) {
            CaptchaClicks::Answer(*dialog, m_api->Captcha().LastAnswer());
        });
        // Returns only when the dialog has closed, so the flag can be checked without waiting; the
        // rows and labels arrive later and need the timed checks.
        window->Checks()->MainCheck();
        QVERIFY(!ClientSeesAbnormal());
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(folder), 15000);
        // The rows came into the folder already open, the drive's root with the id 0; the reload
        // did not move the user elsewhere.
        QCOMPARE(view->GetFolder().GetId(), QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(LabelNames(window->LabelPanel()).contains(QStringLiteral("旅行")),
                                 15000);
        // The window goes first, because Stop ends the worker and gives up the main lock under
        // which the window was running.
        window.reset();
        session.Stop();
    }

    // A request refused for the security check before the captcha was
    // passed, its reply read only after the pass: the account stays cleared.
    // A refusal of a request sent after the pass still flags it.
    void refusalFromBeforeThePassIsStale()
    {
        MarkAbnormal(*m_api, true);
        MeetSecurityCheck();
        QVERIFY(ClientSeesAbnormal());
        FakeService &service = m_api->Service();
        // The count is compared with this start value, so only a request held from now on ends the
        // wait below.
        const int held = service.HeldCount();
        // Times(1) limits the hold to a single request; the one sent after the pass at the end of
        // the test gets its answer normally.
        service.SetFault(QStringLiteral("GET"),
                         ServiceHosts::kApi,
                         "/pc/user/login_info",
                         FakeFault::HoldAfter(0).Times(1));
        // Sending blocks until the reply is there, so the held request needs a thread of its own
        // while this one answers the captcha.
        std::unique_ptr<QThread> request(QThread::create([this] { MeetSecurityCheck(); }));
        // A failed check leaves the function early, and destroying a running QThread aborts the
        // process. Declared after the thread, the guard runs before the thread's destructor: it
        // frees the reply, then waits.
        const auto end = qScopeGuard([&] {
            service.ReleaseHolds();
            request->wait();
        });
        request->start();
        // Once the service holds the request, it is certain to have been sent before the pass.
        QTRY_VERIFY_WITH_TIMEOUT(service.HeldCount() > held, 15000);

        auto window = NewWindow();
        WhenModal<ChineseVerifyDialog>([this](ChineseVerifyDialog *dialog) {
            CaptchaClicks::Answer(*dialog, m_api->Captcha().LastAnswer());
        });
        window->Checks()->MainCheck();
        QVERIFY(!ClientSeesAbnormal());
        // Only now does the client read the old refusal, with the mark already lifted on both
        // sides.
        service.ReleaseHolds();
        QVERIFY(request->wait(15000));
        QVERIFY(!ClientSeesAbnormal());

        // The counterpart: a refusal that is newer than the pass must not be taken for a stale
        // one.
        MarkAbnormal(*m_api, true);
        MeetSecurityCheck();
        QVERIFY(ClientSeesAbnormal());
    }

    // Flagged before the sign-in: the user record's fetch meets the security
    // check and stays empty, so the answer goes with the login's user id.
    void abnormalAtSignInSolvesTheCaptcha()
    {
        MarkAbnormal(*m_api, true);
        const std::unique_ptr<LoginDialog> login = StartSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(!login->isVisible(), 15000);
        // The login window closes before the account's information is read, so the flag follows a
        // little later, when that read is refused.
        QTRY_VERIFY_WITH_TIMEOUT(ClientSeesAbnormal(), 15000);
        QVERIFY(StoredUserId().isEmpty());

        auto window = NewWindow();
        QString refusal;
        WhenModal<ChineseVerifyDialog>([this, &refusal](ChineseVerifyDialog *dialog) {
            CaptchaClicks::Answer(*dialog, m_api->Captcha().LastAnswer());
            refusal = ErrorTip(dialog);
            // A refused answer leaves the dialog open and MainCheck waiting. Escape ends it, so a
            // failure shows up in the comparisons below and not as a hanging test.
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window->Checks()->MainCheck();
        // Compared first, so that a failure prints the service's own text.
        QCOMPARE(refusal, QString());
        QVERIFY(!ClientSeesAbnormal());
        QVERIFY(!ServiceMarksAbnormal(*m_api));
        const QList<FakeRequest> verifications = m_api->RequestsTo("POST", kVerifyPath);
        QCOMPARE(verifications.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(verifications.first().plainBody).object();
        QCOMPARE(body.value("user_id").toString(), QString::number(FakeApi::kUserId));
        // The session goes on: the user record comes now.
        QTRY_COMPARE_WITH_TIMEOUT(StoredUserId(), QString::number(FakeApi::kUserId), 15000);
    }

    // The sign-in's record holds no phone; the bind prompt waits for an
    // information reply that says the account has none: not while the read
    // is refused (a flagged account, until its captcha passes) or held past
    // the prompt's timer.
    void bindPromptWaitsForTheAnswer_data()
    {
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<QString>("mobile");
        // The total at the end of the row: 0 where the reply brings a phone, 1 where it says there
        // is none. Until the reply has come, each row expects 0.
        QTest::addColumn<int>("promptsAfter");
        QTest::newRow("flagged: read refused through sign-in and captcha")
            << true << "13800000001" << 0;
        QTest::newRow("phone: read held") << false << "13800000001" << 0;
        QTest::newRow("no phone: read held, then answered") << false << "" << 1;
    }

    void bindPromptWaitsForTheAnswer()
    {
        QFETCH(bool, flagged);
        QFETCH(QString, mobile);
        QFETCH(int, promptsAfter);
        SetServiceMobile(*m_api, mobile);
        MarkAbnormal(*m_api, flagged);
        FakeService &service = m_api->Service();
        const int heldBefore = service.HeldCount();
        // A flagged account needs no hold, since the security check already keeps its read from
        // succeeding.
        if (!flagged) {
            service.SetFault(QStringLiteral("GET"),
                             ServiceHosts::kApi,
                             "/pc/user/login_info",
                             FakeFault::HoldAfter(0).Times(1));
        }
        // In place before the sign-in, so a prompt that came up too early would be counted too.
        BindPrompts prompts;
        const std::unique_ptr<LoginDialog> login = StartSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(!login->isVisible(), 15000);
        // Either way the read is known to have reached the service and to have brought no record,
        // which is the state in which no prompt may show.
        if (flagged) {
            QTRY_VERIFY_WITH_TIMEOUT(
                !m_api->RequestsTo(QStringLiteral("GET"), "/pc/user/login_info").isEmpty(), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(ClientSeesAbnormal(), 15000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(service.HeldCount() > heldBefore, 15000);
        }
        QVERIFY(StoredUserId().isEmpty());

        auto window = NewWindow();
        CTopCtrlBar *bar = window->TopBar();
        // A tick of the bar's own timer, then the prompt's timer, if it runs.
        const auto promptsNow = [bar, &prompts] {
            bar->UpdateUserInfo();
            bar->FireBindPromptForTest();
            // A running total, not the prompts of this one call.
            return prompts.shown;
        };
        QCOMPARE(promptsNow(), 0);
        if (flagged) {
            // Starts at -1, so a captcha that did not open fails the comparison with 0 below.
            int promptsInCaptcha = -1;
            WhenModal<ChineseVerifyDialog>([&](ChineseVerifyDialog *dialog) {
                // Asked while the captcha is open: the account is still flagged and its phone
                // still unknown.
                promptsInCaptcha = promptsNow();
                CaptchaClicks::Answer(*dialog, m_api->Captcha().LastAnswer());
                if (dialog->isVisible())
                    QTest::keyClick(dialog, Qt::Key_Escape);
            });
            window->Checks()->MainCheck();
            QCOMPARE(promptsInCaptcha, 0);
            QVERIFY(!ClientSeesAbnormal());
        } else {
            // Checked just before the release, to make sure that the 0 prompts were counted while
            // the reply was really held.
            QCOMPARE(StoredUserId(), QString());
            service.ReleaseHolds();
        }
        // The prompt is decided by the stored record, so the last count has to wait until the
        // record is there.
        QTRY_COMPARE_WITH_TIMEOUT(StoredUserId(), QString::number(FakeApi::kUserId), 15000);
        QCOMPARE(promptsNow(), promptsAfter);
    }

    void failedAnswers_data()
    {
        QTest::addColumn<QString>("answer");  // "right", "wrong" or empty
        QTest::addColumn<QString>("faultOn"); // "sign", "verify" or empty
        QTest::addColumn<int>("faultKind");
        QTest::addColumn<int>("faultTimes");
        QTest::addColumn<bool>("sessionLost");
        QTest::addColumn<bool>("clientStillAbnormal");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("verifications");
        QTest::addColumn<bool>("accepted");

        // Kept as int to fit the table's int column; the test turns them back with
        // FakeFault::Kind. In rows without faultOn, kind and times have no effect.
        const int status = FakeFault::Status;
        const int notJson = FakeFault::NotJson;
        QTest::newRow("empty answer: sign fetched, nothing verified")
            << ""
            << "" << status << 0 << false << true << "请填写验证码!" << 0 << false;
        QTest::newRow("sign request fails")
            << "right"
            << "sign" << status << 1 << false << true << "网络异常!" << 0 << false;
        QTest::newRow("sign reply not JSON")
            << "right"
            << "sign" << notJson << 1 << false << true << "网络异常!" << 0 << false;
        // No fault here: the service answers properly, but the sign request arrives without its
        // session cookie, so the text shown is that of a refusal and not of the network.
        QTest::newRow("sign refused by the service")
            << "right"
            << "" << status << 0 << true << true << "验证码已失效，请刷新" << 0 << false;
        // Two faults, because a verification that fails on the network is sent once more: with one
        // fault the second try would pass. The reply that is not JSON in the next row is not
        // repeated, hence its count of 1.
        QTest::newRow("verification fails twice on the network")
            << "right"
            << "verify" << status << 2 << false << true << "网络异常!" << 2 << false;
        QTest::newRow("verification reply not JSON")
            << "right"
            << "verify" << notJson << 1 << false << true << "网络异常!" << 1 << false;
        // The flag falls while the dialog is open. Even a wrong answer then closes it as accepted
        // without asking the service, whose own mark therefore stays.
        QTest::newRow("no longer abnormal: nothing verified")
            << "wrong"
            << "" << status << 0 << false << false << "" << 0 << true;
    }

    void failedAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, faultOn);
        QFETCH(int, faultKind);
        QFETCH(int, faultTimes);
        QFETCH(bool, sessionLost);
        QFETCH(bool, clientStillAbnormal);
        QFETCH(QString, error);
        QFETCH(int, verifications);
        QFETCH(bool, accepted);

        MarkAbnormal(*m_api, true);
        // The flag and the captcha's address are set directly, so the notices can run under a
        // plain widget, without a window or a refused request.
        DataCenter::GetInstance()->SetAbnormalInfo(true, QStringLiteral("http://captchaapi/"));
        QWidget window;
        AccountNotices notices(&window);
        QString shownError;
        bool acceptedByAnswer = false;
        WhenModal<ChineseVerifyDialog>([&](ChineseVerifyDialog *dialog) {
            // Faults and the lost session come only once the dialog is open: its first picture is
            // fetched from the same captcha host and would otherwise meet them. Clearing here also
            // leaves only the answer's own requests to count.
            m_api->Service().ClearRequests();
            FakeFault fault;
            fault.kind = FakeFault::Kind(faultKind);
            fault = fault.Times(faultTimes);
            if (faultOn == "sign")
                m_api->Service().SetFault("GET", ServiceHosts::kCaptcha, "/", fault);
            else if (faultOn == "verify")
                m_api->Service().SetFault("POST", "webapi", kVerifyPath, fault);
            if (sessionLost) {
                DataCenter::GetInstance()->EditLoginCookies([](QMap<QString, QString> *cookies) {
                    QString &text = (*cookies)[QStringLiteral("cookie")];
                    // Removes the cookie with its semicolon and leaves the others:
                    // a=1;PHPSESSID=x;b=2 becomes a=1;b=2.
                    text.remove(QRegularExpression(QStringLiteral("PHPSESSID=[^;]*;?")));
                    return true;
                });
            }
            if (!clientStillAbnormal)
                DataCenter::GetInstance()->SetAbnormalInfo(false, QString());
            // Straight to the notices: clicks would fetch pictures from the faulty host.
            const QString right = m_api->Captcha().LastAnswer();
            notices.OnVerifyAnswer(answer == "right"   ? right
                                   : answer == "wrong" ? FakeCaptcha::WrongAnswer(right)
                                                       : QString());
            // Both are needed for a pass: the result alone does not show that the dialog is gone,
            // and a hidden dialog may have been rejected.
            acceptedByAnswer = dialog->result() == QDialog::Accepted && !dialog->isVisible();
            // Read before Escape, which hides the tip together with the dialog.
            shownError = ErrorTip(dialog);
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        notices.OnUserAbnormal();

        QCOMPARE(acceptedByAnswer, accepted);
        QCOMPARE(shownError, error);
        // One sign request in every row: it is fetched even for an empty answer and not repeated
        // when it fails.
        QCOMPARE(SignRequests().size(), 1);
        QCOMPARE(m_api->RequestsTo("POST", kVerifyPath).size(), verifications);
        // A faulty reply still comes from a handler that ran, so the service's
        // side is only known without one.
        if (faultOn != "verify")
            QCOMPARE(ServiceMarksAbnormal(*m_api), !(accepted && clientStillAbnormal));
        // Rejected, the flag stays and the next check asks again.
        QCOMPARE(ClientSeesAbnormal(), !accepted);
    }

    // The next check while the dialog is open loads a new captcha and opens no second one.
    void openDialogIsNotOpenedTwice()
    {
        DataCenter::GetInstance()->SetAbnormalInfo(true, QStringLiteral("http://captchaapi/"));
        auto window = NewWindow();
        int challengesBefore = 0;
        int challengesAfter = 0;
        WhenModal<ChineseVerifyDialog>([&](ChineseVerifyDialog *dialog) {
            challengesBefore = m_api->Captcha().ChallengesIssued();
            // Runs inside the outer check's modal loop. If it opened a second dialog, it would not
            // return and the count below would not be reached.
            window->Checks()->MainCheck(); // returns at once
            challengesAfter = m_api->Captcha().ChallengesIssued();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window->Checks()->MainCheck();
        // The inner check asked for exactly one new challenge, for the dialog already open.
        QCOMPARE(challengesAfter, challengesBefore + 1);
        // Closing the dialog without an answer is no pass, so the account stays flagged.
        QVERIFY(ClientSeesAbnormal());
        QCOMPARE(window->findChildren<ChineseVerifyDialog *>().size(), 1);
    }

    // Reported twice, one box; the end of the error closes it; a later
    // report shows nothing.
    void netErrorBoxOncePerRun()
    {
        auto window = NewWindow();
        int shownInside = 0;
        QString texts;
        MyMessageBox *box = nullptr;
        WhenModal<MyMessageBox>([&](MyMessageBox *open) {
            // The closed box stays a child of the window, so the pointer can still be asked after
            // the handler has ended.
            box = open;
            // The separator keeps the end of one label and the start of the next from forming a
            // text that no label shows.
            for (QLabel *label : open->findChildren<QLabel *>())
                texts += label->text() + QLatin1Char('|');
            emit window->neterror(true);
            shownInside = window->findChildren<MyMessageBox *>().size();
            // Ends the box's modal loop; without it the report that opened the box would not
            // return.
            emit window->neterror(false);
        });
        emit window->neterror(true); // returns when the box closes
        QVERIFY(box);
        QVERIFY(!box->isVisible());
        QCOMPARE(shownInside, 1);
        QVERIFY(texts.contains(QStringLiteral("网络异常")));
        QVERIFY(texts.contains(QStringLiteral("请检查确认网络设置")));
        QVERIFY(texts.contains(QStringLiteral("哎呀，数据无法访问，可能网络已断开")));

        // Returns at once, as no box opens. The old one is still hidden, nothing is modal, and the
        // window's count of boxes stays at 1.
        emit window->neterror(true);
        QVERIFY(!box->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        emit window->neterror(false); // nothing open: nothing to do
        QCOMPARE(window->findChildren<MyMessageBox *>().size(), 1);
    }

    void passwordReminder_data()
    {
        // The answer plus Button is the object name of the button to click, so confirm gives
        // confirmButton; escape is a key press instead.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opensPage");
        QTest::addColumn<bool>("skipSent");
        QTest::newRow("立即修改") << "confirm" << true << false;
        QTest::newRow("跳过") << "cancel" << false << true;
        QTest::newRow("title-bar close") << "close" << false << false;
        QTest::newRow("Escape") << "escape" << false << false;
    }

    void passwordReminder()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opensPage);
        QFETCH(bool, skipSent);
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        // Cookies and user id are passed back unchanged, so the login stays as it was; only the
        // last value changes, to the one that brings up the reminder.
        DataCenter::GetInstance()->SetLoginInfo(login.cookies, login.userId, 1);
        m_api->Service().Edit([](FakeState &state) {
            state.Record(FakeApi::kUserId).profile.resetTipsSkipped = false;
            return 0;
        });
        QString texts;
        bool answered = false;
        // Armed before the window exists, because the reminder comes up by itself after the start
        // and not from a call in this test.
        WhenModal<MyMessageBox>([&](MyMessageBox *box) {
            for (QLabel *label : box->findChildren<QLabel *>())
                texts += label->text() + QLatin1Char('|');
            if (answer == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                Click(Child<CLabelButton>(box, (answer + "Button").toLatin1().constData()));
            answered = true;
        });
        auto window = NewWindow();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
        // Back to 0, or the windows of later tests would bring up the reminder as well.
        DataCenter::GetInstance()->SetLoginInfo(login.cookies, login.userId, 0);

        QVERIFY(texts.contains(QStringLiteral("信息提示")));
        QVERIFY(texts.contains(
            QStringLiteral("你已90天未修改密码，为了你的账号安全，建议尽快修改密码。")));
        const QString page = ServiceHosts::Url(
            ServiceHosts::kWeb, QStringLiteral("/?nav=safe&open=change_passwds&mode=my_set"));
        QCOMPARE(m_opened.contains(page), opensPage);
        // Each comparison adds 1 for a match and 0 otherwise, so this counts the skip requests.
        int skips = 0;
        for (const FakeRequest &request : m_api->Service().Requests())
            skips += request.path == "/app/1.0/windows/1.0/user/passwd_skip_reset_tips";
        // Tied to this one row; the others have to pass. The mark covers only the next comparison,
        // which is why it is set again below, and Continue lets the test go on to that one. Should
        // the comparison ever pass, Qt reports the unexpected pass as a failure.
        QEXPECT_FAIL("跳过",
                     "the skip goes to the passport's https address, which the fake's plain "
                     "proxy cannot pass",
                     Continue);
        QCOMPARE(skips, skipSent ? 1 : 0);
        const bool skipped = m_api->Service().Edit([](FakeState &state) {
            return state.Record(FakeApi::kUserId).profile.resetTipsSkipped;
        });
        QEXPECT_FAIL("跳过", "as above", Continue);
        QCOMPARE(skipped, skipSent);
    }
};

VYN_TEST_MAIN(TestAccountNotices)
#include "tst_accountnotices.moc"
