/*
 * Drives the QR-code login panel against a fake service, with the test playing the phone. Opening
 * the panel fetches a token and a picture, records the code in DataCenter and starts a polling
 * thread named after the code's uid. That thread writes what it learns back to the shared record,
 * and the panel's timer reads the record to update its labels or emit login_success. Tests
 * therefore act on the service or the record and then wait for labels, signals or thread ends.
 * Init and cleanup empty the shared stores between tests, since they outlive each form.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/login/LoginThreads.h"
#include "client/login/QrcodeRequests.h"
#include "client/records/LoginInfo.h"
#include "client/records/QrcodeInfo.h"
#include "client/records/UserInfo.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeQrcode.h"
#include "testing/support/FakeApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/QrcodeForm.h"
#include "testing/support/TestMain.h"
#include "testing/support/TickCounter.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {
constexpr qint64 kUserId = FakeApi::kUserId;
const QString kQrHost = QString::fromLatin1(ServiceHosts::kQrCode);
const QString kPassport = QString::fromLatin1(ServiceHosts::kPassport);

QrcodeInfo StoredCode()
{
    QrcodeInfo info;
    DataCenter::GetInstance()->GetQrcodeInfo(&info);
    return info;
}

LoginInfo StoredLogin()
{
    LoginInfo info;
    DataCenter::GetInstance()->GetLoginInfo(&info);
    return info;
}

// The thread name is the only link between a code and its polling, so several codes can be told
// apart after a refresh. A uid whose thread was not started has to count as finished, which
// codeFailures relies on when the picture fails.
bool Polling(const QString &uid)
{
    return !ThreadManager::GetInstance()->IsThreadFinished(THREAD_TYPE_LOGIN,
                                                           QStringLiteral("qrcode_") + uid);
}
} // namespace

class TestQrcodeLogin : public QObject
{
    Q_OBJECT

private:
    // The client's default mode: requests and replies in the real codec.
    FakeApi m_api;
    // These references are bound while the object is built, so m_api has to stay declared above
    // them.
    FakeService &m_service = m_api.Service();
    FakeQrcode &m_qrcode = m_api.Qrcode();
    std::unique_ptr<QrcodeForm> m_form;
    std::unique_ptr<QSignalSpy> m_success;
    // Set anew by each Open(), and null before the first one.
    TickCounter *m_ticks = nullptr;
    QTemporaryDir m_logDir;

    void Open()
    {
        // The spy and the tick counter are attached before Init() so that nothing Init() sets off
        // is missed. Init() has requested the code by the time it returns, which is why tests read
        // StoredCode() and LastUid() straight after Open() without waiting.
        m_form = std::make_unique<QrcodeForm>();
        m_success = std::make_unique<QSignalSpy>(m_form->widget_qrcode,
                                                 &QrcodeLoginWidget::login_success);
        m_ticks = new TickCounter(m_form->widget_qrcode);
        m_form->widget_qrcode->Init(m_form.get());
    }

    // Waits for the panel's timer to tick twice more.
    void WaitTwoTicks()
    {
        // With 5 ticks seen, this waits for 7. After two ticks the first one has been handled
        // completely, whether the counter notes a tick before or after the panel acts on it.
        const int seen = m_ticks->Count();
        QTRY_VERIFY(m_ticks->Count() >= seen + 2);
    }

    // Asks for visibility relative to the picture, because isVisible() would be false for every
    // label while the form itself is not shown.
    bool CoverShows(const QString &text) const
    {
        for (QLabel *label : m_form->qrcodeimg->findChildren<QLabel *>()) {
            if (label->text() == text && label->isVisibleTo(m_form->qrcodeimg))
                return true;
        }
        return false;
    }

    // The cover's text, where it is drawn, lies clear of the refresh icon
    // and inside the picture.
    bool CoverTextClearsIcon() const
    {
        // Both rectangles start empty and stay so if their label is missing or hidden, which makes
        // the result false.
        QRect text;
        QRect icon;
        for (QLabel *label : m_form->qrcodeimg->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(m_form->qrcodeimg))
                continue;
            // The icon is recognised by having no text. For the other label the drawn text counts,
            // not the whole label: its bounds are worked out in label coordinates and moved by the
            // label's position. Text at (5, 0) in a label at (10, 60) becomes (15, 60) in the
            // picture, where it can be compared with the icon.
            if (label->text().isEmpty())
                icon = label->geometry();
            else
                text = label->fontMetrics()
                           .boundingRect(
                               label->contentsRect(), int(label->alignment()), label->text())
                           .translated(label->pos());
        }
        return !text.isEmpty() && !icon.isEmpty() && !text.intersects(icon)
               && m_form->qrcodeimg->rect().contains(text)
               && m_form->qrcodeimg->rect().contains(icon);
    }

    bool CoverHidden() const
    {
        // Looks at every child widget, not just labels, so anything left over the code makes this
        // false.
        for (QWidget *child : m_form->qrcodeimg->findChildren<QWidget *>()) {
            if (child->isVisibleTo(m_form->qrcodeimg))
                return false;
        }
        return true;
    }

    // Waits for the scanned text before confirming. Without that wait the next poll could find the
    // code already confirmed, and the scanned step would never reach the panel. The spy must hold
    // no earlier signal, so this fits once per Open().
    void Confirm(const QString &uid)
    {
        QVERIFY(m_qrcode.Scan(uid));
        QTRY_COMPARE(m_form->scanstatus->text(), QStringLiteral("扫描成功，请在手机上确认"));
        QVERIFY(m_qrcode.Confirm(uid, kUserId));
        QTRY_COMPARE(m_success->count(), 1);
    }

    QString LogText() const
    {
        // Gives an empty string when the file cannot be opened, so a caller checking that
        // something is absent must first check that the text is not empty.
        QFile file(Logger::GetInstance()->FileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        LoggerConfig config;
        // Captured by value below, because the logger may call the function after this method has
        // returned.
        const QString folder = m_logDir.path() + QStringLiteral("/Vynlog/");
        config.folder = [folder] {
            return folder;
        };
        config.level = [] {
            return 1;
        };
        Logger::GetInstance()->Configure(config);
        Logger::GetInstance()->Init();
        QVERIFY(m_api.IsRunning());
        // Has to come before the first Open(), which needs the login thread types to start
        // polling.
        RegisterLoginThreads();
        QrcodeLoginWidget::SetTickForTest(20);
    }

    void init()
    {
        // Puts back the routes a test replaced.
        m_qrcode.AddRoutes(m_service);
        // Request counts start at zero for each test; clickAbortsHangingPoll and codeFailures wait
        // for absolute numbers of requests.
        m_service.ClearRequests();
        DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
        SettingManager::GetInstance()->SetLoginInfo(QString());
    }

    void cleanup()
    {
        // The form goes first, so no timer of the panel acts on the records emptied below. The
        // wait for the polling thread comes before ClearFinishedThreads(), which could otherwise
        // pass over a thread that is still running into the next test.
        m_form.reset();
        m_service.ClearFaults();
        DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
        QrcodeRequests::Store(QrcodeInfo());
        QTRY_VERIFY(!Polling(m_qrcode.LastUid()));
        ThreadManager::GetInstance()->ClearFinishedThreads();
    }

    void cleanupTestCase()
    {
        QrcodeLoginWidget::SetTickForTest(0);
        Logger::GetInstance()->Configure(LoggerConfig());
    }

    void signsInFromTokenToStoredLogin_data()
    {
        QTest::addColumn<bool>("autoLogin");
        QTest::newRow("box ticked saves the sign-in") << true;
        QTest::newRow("box not ticked saves nothing") << false;
    }

    void signsInFromTokenToStoredLogin()
    {
        QFETCH(bool, autoLogin);
        // The service's count runs on across tests and data rows, so only the difference from here
        // is compared.
        const int signIns = m_qrcode.SignIns();
        Open();
        m_form->qrauto_login->SetChecked(autoLogin);
        const QString uid = m_qrcode.LastUid();
        QCOMPARE(StoredCode().state, 1);
        QCOMPARE(StoredCode().uid, uid);
        QVERIFY(!m_form->qrcodeimg->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(m_form->scanstatus->text(), QStringLiteral("使用Vyn App扫描二维码登录"));
        QVERIFY(Polling(uid));

        QVERIFY(m_qrcode.Scan(uid));
        QTRY_COMPARE(m_form->scanstatus->text(), QStringLiteral("扫描成功，请在手机上确认"));
        QCOMPARE(m_form->scanstatus->styleSheet(), QStringLiteral("color:green"));
        QVERIFY(m_qrcode.Confirm(uid, kUserId));
        QTRY_COMPARE(m_success->count(), 1);

        // The cookie is exactly the session the service issued.
        const LoginInfo login = StoredLogin();
        // The login record has to carry the confirming account and one cookie, equal byte for byte
        // to the issued session; an extra or altered entry fails.
        QCOMPARE(login.userId, QString::number(kUserId));
        QCOMPARE(login.cookies.value(QStringLiteral("cookie")).toLatin1(),
                 m_qrcode.LastSession().CookieText());
        QCOMPARE(login.cookies.size(), 1);
        UserInfo user;
        DataCenter::GetInstance()->GetUserInfo(&user);
        QCOMPARE(user.userName, QStringLiteral("tester"));
        QVERIFY(!user.bindMobile);
        // The service's confirm is read as status 2; the record moves on to 3 once the login
        // itself has gone through.
        QCOMPARE(StoredCode().status, 3);
        QTRY_VERIFY(!Polling(uid));

        // The sign-in stopped the panel's timer; ticks that were under way report nothing.
        m_ticks->Tick();
        m_ticks->Tick();
        QCOMPARE(m_success->count(), 1);
        QCOMPARE(m_qrcode.SignIns(), signIns + 1);
        // The saved form is the login record as JSON in Base64. Decoding it and comparing cookies
        // shows that a later start could restore the same session. With the box not ticked the
        // setting must stay empty, as init() left it.
        const QString saved = SettingManager::GetInstance()->GetLoginInfo();
        QCOMPARE(saved.isEmpty(), !autoLogin);
        if (autoLogin) {
            LoginInfo restored;
            QVERIFY(restored.FromJson(QString::fromUtf8(QByteArray::fromBase64(saved.toLatin1()))));
            QCOMPARE(restored.cookies, login.cookies);
        }
        const QString log = LogText();
        // An unreadable log would also contain no session id, so this check keeps the next one
        // from passing for nothing.
        QVERIFY(!log.isEmpty());
        QVERIFY(!log.contains(QString::fromLatin1(m_qrcode.LastSession().seid)));
    }

    void statusWithoutLoginIsReportedOnce()
    {
        // No code and no polling thread: the status below is the only news.
        m_service.SetFault(
            "GET", kQrHost, "/api/1.0/windows/1.0/token", FakeFault::WithStatus(500).Times(1));
        Open();
        QrcodeInfo info;
        info.state = 1;
        info.status = 3;
        // Puts in the record what a finished polling thread would leave. The next tick finds
        // status 3 and emits, although no login is stored.
        QrcodeRequests::Store(info);
        QTRY_COMPARE(m_success->count(), 1);
        // Status 3 is still in the record during these ticks, so a panel that did not remember its
        // report would emit again.
        WaitTwoTicks();
        QCOMPARE(m_success->count(), 1);
    }

    void expiryAndRefresh()
    {
        const int signIns = m_qrcode.SignIns();
        Open();
        const QString first = m_qrcode.LastUid();
        // The click replaces a code that is still valid. The old code's thread has to end by
        // itself while the new one keeps polling, otherwise two threads would write to the same
        // record.
        QTest::mouseClick(m_form->qrcodeimg, Qt::LeftButton);
        const QString second = m_qrcode.LastUid();
        QVERIFY(second != first);
        QCOMPARE(StoredCode().uid, second);
        QTRY_VERIFY(!Polling(first));
        QVERIFY(Polling(second));

        QVERIFY(m_qrcode.Expire(second));
        QTRY_VERIFY(CoverShows(QStringLiteral("二维码失效\n请点击刷新")));
        // The expiry notice belongs to the cover alone; the line below the picture is emptied.
        QVERIFY(m_form->scanstatus->text().isEmpty());
        QTRY_VERIFY(!Polling(second));
        QCOMPARE(m_success->count(), 0);

        QTest::mouseClick(m_form->qrcodeimg, Qt::LeftButton);
        const QString third = m_qrcode.LastUid();
        QVERIFY(third != second);
        QVERIFY(CoverHidden());
        Confirm(third);
        // Three codes were issued, yet only the confirmed one counts as a sign-in.
        QCOMPARE(m_qrcode.SignIns(), signIns + 1);
    }

    void codeFailures_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("faults");
        QTest::addColumn<QString>("cover");
        // An empty cover marks the row that ends well. The picture is tried twice: two faults use
        // up both attempts and bring up the cover, one fault leaves the second attempt to succeed.
        QTest::newRow("token request fails") << QByteArray("/api/1.0/windows/1.0/token") << 1
                                             << QStringLiteral("网络异常\n请点击刷新");
        QTest::newRow("picture fails twice") << QByteArray("/api/1.0/windows/1.0/qrcode") << 2
                                             << QStringLiteral("网络异常\n请点击刷新");
        QTest::newRow("picture fails once, second attempt shows the code")
            << QByteArray("/api/1.0/windows/1.0/qrcode") << 1 << QString();
    }

    void codeFailures()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, faults);
        QFETCH(QString, cover);
        m_service.SetFault("GET", kQrHost, path, FakeFault::WithStatus(500).Times(faults));
        // Failed polls store nothing, so the panel sees the code as the refresh left it.
        m_service.SetFault("GET", kQrHost, "/get/status/", FakeFault::WithStatus(500).Times(3));
        Open();
        if (cover.isEmpty()) {
            QCOMPARE(StoredCode().state, 1);
            // A fourth poll comes after the three failed ones were handled.
            QTRY_VERIFY(m_api.RequestsTo(QStringLiteral("GET"), "/get/status/").size() >= 4);
            WaitTwoTicks();
            QVERIFY(CoverHidden());
            QVERIFY(Polling(m_qrcode.LastUid()));
            return;
        }
        // Without a complete code there is nothing to poll for, so no thread may have been
        // started.
        QCOMPARE(StoredCode().state, -1);
        QVERIFY(CoverShows(cover));
        QVERIFY(!Polling(m_qrcode.LastUid()));
        // The faults are used up by now, one by the token or two by the picture, so this request
        // gets through.
        QTest::mouseClick(m_form->qrcodeimg, Qt::LeftButton); // the click tries again
        QCOMPARE(StoredCode().state, 1);
        QVERIFY(CoverHidden());
    }

    void refusedTokenShowsServiceText()
    {
        m_service.AddRoute(
            "GET",
            kQrHost,
            "/api/1.0/windows/1.0/token",
            [](const FakeRequest &, FakeReply &reply) {
                reply.SetJson({{"state", 0}, {"code", 7}, {"message", "服务繁忙"}});
            },
            FakeService::Access::Open);
        Open();
        // The service did answer here, so its own text appears in red and the cover stays away,
        // unlike a failed request, which covers the picture with the network notice.
        QCOMPARE(StoredCode().state, -1);
        QCOMPARE(m_form->scanstatus->text(), QStringLiteral("服务繁忙"));
        QCOMPARE(m_form->scanstatus->styleSheet(), QStringLiteral("color:red"));
        QVERIFY(CoverHidden());
    }

    void failedPollsAndLoginsAreRetried()
    {
        // Three failed polls and two failed logins have to be overcome within the default five
        // seconds of each wait in Confirm().
        m_service.SetFault("GET", kQrHost, "/get/status/", FakeFault::WithStatus(502).Times(3));
        m_service.SetFault("POST",
                           kPassport,
                           "/app/1.0/windows/1.0/login/qrcode",
                           FakeFault::WithStatus(500).Times(2));
        Open();
        Confirm(m_qrcode.LastUid());
        QCOMPARE(StoredLogin().userId, QString::number(kUserId));
    }

    void refusedPollEndsPolling()
    {
        m_service.AddRoute(
            "GET",
            kQrHost,
            "/get/status/",
            [](const FakeRequest &, FakeReply &reply) {
                // A readable refusal is final: the record goes to -3 and the thread ends. The HTTP
                // errors in failedPollsAndLoginsAreRetried leave the polling running instead.
                reply.SetJson({{"state", 1}, {"code", 5}, {"message", "busy"}});
            },
            FakeService::Access::Open);
        Open();
        QTRY_VERIFY(CoverShows(QStringLiteral("网络异常\n请点击刷新")));
        QVERIFY(CoverTextClearsIcon());
        QTRY_VERIFY(!Polling(m_qrcode.LastUid()));
        QCOMPARE(StoredCode().status, -3);
    }

    void clickAbortsHangingPoll()
    {
        m_service.SetFault("GET", kQrHost, "/get/status/", FakeFault::Hanging().Times(1));
        Open();
        const QString first = m_qrcode.LastUid();
        // Clicking earlier could end the thread between requests, and then no exchange would be
        // cut short.
        QVERIFY(m_service.WaitForRequests(3, 5000)); // token, picture, the hanging poll
        LogCapture log;
        QTest::mouseClick(m_form->qrcodeimg, Qt::LeftButton);
        // Waits past the exchange's 30 s time-out: the click's quit ended it, not its time.
        QTRY_VERIFY_WITH_TIMEOUT(!Polling(first), 40000);
        // The thread would also end if the exchange timed out, so the log has to tell the two
        // apart: a quit line naming the status path must be there and a time-out line must not.
        // The message is matched literally, including its two spaces.
        QVERIFY(
            !log.Matching(QStringLiteral("RequestHttps  quit.")).filter("/get/status").isEmpty());
        QCOMPARE(log.Matching(QStringLiteral("RequestHttps is timeout")), QStringList());
        // The aborted poll must not hinder the new code, which signs in as usual.
        Confirm(m_qrcode.LastUid());
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file
// rather than in a header.
VYN_TEST_MAIN(TestQrcodeLogin)
#include "tst_qrcodelogin.moc"
