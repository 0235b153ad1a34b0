// The main window keeps the message client running and connected, against
// vyn-fakecompanion standing in for it on a real local socket: the first
// message after each connect, the reports in any chunking, and the restart
// after the message client quits.
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/LoginInfo.h"
#include "client/records/LogoutInfo.h"
#include "client/shell/AccountNotices.h"
#include "client/shell/CTopCtrlBar.h"
#include "client/shell/CompanionChannel.h"
#include "client/shell/CompanionHub.h"
#include "client/shell/MainWindow.h"
#include "client/widgets/WidgetSetup.h"
#include "common/AppIds.h"
#include "common/widgets/CTipWindow.h"
#include "resources/VynResources.h"
#include "testing/fakecompanion/CompanionWindowSetup.h"
#include "testing/fakecompanion/FakeCompanionFiles.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using FakeCompanionFiles::Received;

namespace {
constexpr int kWaitMs = 15000;
constexpr CompanionProgram kSupport = CompanionProgram::Support;

bool SupportRunning()
{
    return Requester::GetInstance()->IsAppRunning(QStringLiteral("VynSupport"),
                                                  QLatin1String(AppIds::kSupport));
}

QJsonObject FirstMessage(int index)
{
    return QJsonDocument::fromJson(Received(kSupport).value(index)).object();
}
} // namespace

class TestMessageClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_events;

    // The window's own reactions (a logout dialog, a restart of downloads)
    // are other suites' business: the signals are recorded instead.
    void RecordReports(MainWindow *window)
    {
        disconnect(window, &MainWindow::logout, window, &MainWindow::onlogout);
        disconnect(window, &MainWindow::neterror, window->Notices(), &AccountNotices::OnNetError);
        disconnect(
            window, &MainWindow::userFaceChanged, window->TopBar(), &CTopCtrlBar::SetUserFace);
        disconnect(window, &MainWindow::vipChanged, nullptr, nullptr);
        connect(window, &MainWindow::logout, this, [this](uint8_t passive, QString reason) {
            m_events.append(QStringLiteral("logout %1 %2").arg(passive).arg(reason));
        });
        connect(window, &MainWindow::neterror, this, [this](bool error) {
            m_events.append(QStringLiteral("net %1").arg(error));
        });
        connect(window, &MainWindow::userFaceChanged, this, [this](QString face) {
            m_events.append(QStringLiteral("face %1").arg(face));
        });
        connect(window, &MainWindow::vipChanged, this, [this](int vip, qlonglong expire) {
            m_events.append(QStringLiteral("vip %1 %2").arg(vip).arg(expire));
        });
    }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        MainWindowEnvironment &env = PrepareCompanionWindow();
        env.supportRetryMs = 50;
        env.supportFirstMessageMs = 10;
        env.startSupport = true;
    }

    void init()
    {
        MainWindow::ResetProcessStateForTest();
        DataCenter::GetInstance()->SetLogoutInfo(false, QString());
        FakeCompanionFiles::Reset(kSupport);
        m_events.clear();
        m_window = std::make_unique<MainWindow>();
        RecordReports(m_window.get());
    }

    void cleanup()
    {
        // Signed out first, so that the window does not start it again.
        DataCenter::GetInstance()->SetLogoutInfo(true, QString());
        m_window.reset();
        FakeCompanionFiles::Quit(kSupport);
        QTRY_VERIFY_WITH_TIMEOUT(!SupportRunning(), kWaitMs);
    }

    void cleanupTestCase() { MainWindow::Environment().startSupport = false; }

    // The window starts the message client itself and, once connected,
    // hands it the sign-in data with the agreed JSON types.
    void firstMessageAfterTheConnect()
    {
        QTRY_COMPARE_WITH_TIMEOUT(Received(kSupport).size(), 1, kWaitMs);
        QVERIFY(m_window->Companions()->SupportChannel()->isConnected());
        const QJsonObject first = FirstMessage(0);
        QCOMPARE(first.keys(),
                 (QStringList{
                     "cookie", "lockfile", "loglevel", "pid", "setting", "user_agent", "user_id"}));
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        QVERIFY(first.value("user_id").isString());
        QCOMPARE(first.value("user_id").toString(), QString::number(FakeApi::kUserId));
        QVERIFY(first.value("cookie").isString());
        QCOMPARE(first.value("cookie").toString(), login.cookies.value(QStringLiteral("cookie")));
        QVERIFY(!first.value("cookie").toString().isEmpty());
        QVERIFY(first.value("setting").isDouble());
        QCOMPARE(first.value("setting").toInt(), SettingManager::GetInstance()->GetFlags());
        QVERIFY(first.value("user_agent").isString());
        QCOMPARE(first.value("user_agent").toString(), DataCenter::GetInstance()->GetUserAgent());
        QVERIFY(first.value("pid").isDouble());
        QCOMPARE(qint64(first.value("pid").toDouble()), QCoreApplication::applicationPid());
        QVERIFY(first.value("lockfile").isString());
        QVERIFY(first.value("loglevel").isDouble());
        QCOMPARE(first.value("loglevel").toInt(), SettingManager::GetInstance()->GetLogLevel());
    }

    // Reports arrive in any chunking; each whole object is handled once.
    // events: the signals in order, the closing marker left out.
    void reports_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("net error split in two")
            << QStringList{"{\"net_", "error\":true}"} << QStringList{"net 1"};
        QTest::newRow("face and vip joined")
            << QStringList{"{\"user_face\":\"http://face/a.png\"}{\"vip_level\":5,"
                           "\"expire_time\":1893456000}"}
            << QStringList{"face http://face/a.png", "vip 5 1893456000"};
        QTest::newRow("vip without expire_time")
            << QStringList{"{\"vip_level\":3}"} << QStringList{"vip 3 0"};
        QTest::newRow("logout with net_error")
            << QStringList{"{\"net_error\":true,", "\"logout\":\"已在别处登录\"}"}
            << QStringList{"logout 0 已在别处登录"};
        QTest::newRow("net error not a boolean")
            << QStringList{"{\"net_error\":\"yes\"}"} << QStringList{"net 0"};
    }
    void reports()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, events);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->Companions()->SupportChannel()->isConnected(), kWaitMs);
        for (const QString &chunk : chunks)
            FakeCompanionFiles::Send(kSupport, chunk.toUtf8());
        const QString marker = QStringLiteral("face end");
        FakeCompanionFiles::Send(kSupport, "{\"user_face\":\"end\"}");
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(marker), kWaitMs);
        m_events.removeAll(marker);
        QCOMPARE(m_events, events);
        LogoutInfo logout;
        DataCenter::GetInstance()->GetLogoutInfo(&logout);
        QCOMPARE(logout.logout, events.first().startsWith(QLatin1String("logout")));
    }

    // The message client quits: the window starts it again and sends the
    // first message to the new one. Signed out, it is left alone.
    void restartAfterItQuits()
    {
        QTRY_COMPARE_WITH_TIMEOUT(Received(kSupport).size(), 1, kWaitMs);
        FakeCompanionFiles::Reset(kSupport);
        FakeCompanionFiles::Quit(kSupport);
        QTRY_COMPARE_WITH_TIMEOUT(Received(kSupport).size(), 1, kWaitMs);
        QVERIFY(SupportRunning());
        QCOMPARE(FirstMessage(0).value("user_id").toString(), QString::number(FakeApi::kUserId));

        FakeCompanionFiles::Send(kSupport, "{\"logout\":\"账号已退出\"}");
        QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{"logout 0 账号已退出"}, kWaitMs);
        FakeCompanionFiles::Reset(kSupport);
        FakeCompanionFiles::Quit(kSupport);
        QTRY_VERIFY_WITH_TIMEOUT(!SupportRunning(), kWaitMs);
        m_window->Companions()->onStartService();
        QTest::qWait(300);
        QVERIFY(!SupportRunning());
        QVERIFY(Received(kSupport).isEmpty());
    }

    // From the exit on, neither the message client's own end nor a viewer's
    // brings a new one; the one that ran got the exit.
    void nothingStartsItAfterTheExit_data()
    {
        QTest::addColumn<bool>("viewerDrops");
        QTest::newRow("the message client ends") << false;
        QTest::newRow("a viewer's channel drops too") << true;
    }

    void nothingStartsItAfterTheExit()
    {
        QFETCH(bool, viewerDrops);
        QTRY_COMPARE_WITH_TIMEOUT(Received(kSupport).size(), 1, kWaitMs);
        CompanionHub *hub = m_window->Companions();
        hub->SendExit();
        QTRY_COMPARE_WITH_TIMEOUT(Received(kSupport).size(), 2, kWaitMs);
        QCOMPARE(FirstMessage(1), (QJsonObject{{"exit", true}}));
        FakeCompanionFiles::Reset(kSupport);
        FakeCompanionFiles::Quit(kSupport);
        QTRY_VERIFY_WITH_TIMEOUT(!hub->SupportChannel()->isConnected(), kWaitMs);
        if (viewerDrops)
            emit hub->PlayerChannel()->socketDisconnected();
        QVERIFY(!hub->IsSupportRetrying());
        // Ten retry periods for a wrong start to show.
        QTest::qWait(10 * MainWindow::Environment().supportRetryMs);
        QVERIFY(!SupportRunning());
        QVERIFY(Received(kSupport).isEmpty());
    }

    // The exit while the first connect is still retried: the retry ends, and
    // the message client started for it gets the exit, not the sign-in data.
    void exitEndsTheRetry()
    {
        CompanionHub *hub = m_window->Companions();
        // Started by the window but not yet listening at its first connect.
        QVERIFY(hub->IsSupportRetrying());
        QVERIFY(!hub->SupportChannel()->isConnected());
        hub->SendExit();
        QVERIFY(!hub->IsSupportRetrying());
        QTRY_COMPARE_WITH_TIMEOUT(Received(kSupport).size(), 1, kWaitMs);
        QCOMPARE(FirstMessage(0), (QJsonObject{{"exit", true}}));
        FakeCompanionFiles::Quit(kSupport);
        QTRY_VERIFY_WITH_TIMEOUT(!SupportRunning(), kWaitMs);
        QTest::qWait(10 * MainWindow::Environment().supportRetryMs);
        QVERIFY(!SupportRunning());
        QCOMPARE(Received(kSupport).size(), 1);
    }
};

VYN_TEST_MAIN(TestMessageClient)
#include "tst_messageclient.moc"
