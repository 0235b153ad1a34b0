// What an account change does to the running downloads and the top bar:
// the restart's thread handling with the real thread registry, the window's
// answers to the VIP and head-image reports, and the record that the real
// user-information thread fetches reaching the bar and the downloads.
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/core/VipLevel.h"
#include "client/login/CUserInfoThread.h"
#include "client/login/UserVipLevel.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"
#include "client/records/UserInfo.h"
#include "client/shell/AccountChanges.h"
#include "client/shell/CTopCtrlBar.h"
#include "client/shell/DownloadRestart.h"
#include "client/shell/MainWindow.h"
#include "client/transfer/CTask.h"
#include "client/transfer/DownloadQueue.h"
#include "client/widgets/WidgetSetup.h"
#include "common/CBaseThread.h"
#include "common/ServiceHosts.h"
#include "resources/VynResources.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <memory>

namespace {
std::atomic<int> s_started{0};
std::atomic<bool> s_deaf{false};

// A transfer thread: it runs until it is asked to quit, unless it was made deaf.
class TransferThread : public CBaseThread
{
    Q_OBJECT
public:
    void Quit() override
    {
        if (!m_deaf)
            m_quit.release();
    }
    void Release() { m_quit.release(); }

protected:
    void run() override
    {
        CBaseThread::run();
        ++s_started;
        m_quit.acquire();
    }

private:
    const bool m_deaf = s_deaf;
    QSemaphore m_quit;
};

void StoreUser()
{
    UserInfo user;
    user.userId = QString::number(FakeApi::kUserId);
    user.userName = QStringLiteral("云端小站");
    user.userKey = QStringLiteral("key-1");
    user.userKeyTime = QDateTime::currentSecsSinceEpoch();
    user.vipMark = 1;
    user.vipExpire = QDateTime::currentSecsSinceEpoch() + 86400;
    DataCenter::GetInstance()->SetUserInfo(user, true, true);
}
int StoredDownloadStatus(const QString &id)
{
    int status = -1;
    DataCenter::GetInstance()->GetTaskStatus(false, id, &status);
    return status;
}

// The account as the service holds it: a short name, VIP for a month.
qint64 ServiceAccount(FakeApi &api, const QString &name)
{
    const qint64 expire = QDateTime::currentSecsSinceEpoch() + 30 * 86400;
    api.Service().Edit([&](FakeState &state) {
        state.AddAccount(FakeApi::kUserId, name, QStringLiteral("secret"));
        FakeProfile &profile = state.Record(FakeApi::kUserId).profile;
        // With a number the bar offers no binding prompt, which would be modal.
        profile.mobile = QStringLiteral("13800000001");
        profile.mark = 1;
        profile.expire = expire;
        return 0;
    });
    return expire;
}

// The real user-information thread, fetching from the fake service.
class UserInfoFetch
{
public:
    UserInfoFetch()
    {
        CUserInfoThread::SetPeriods({100, 600000, 20});
        m_thread.start();
    }
    ~UserInfoFetch()
    {
        m_thread.Quit();
        m_thread.wait(20000);
    }

private:
    CUserInfoThread m_thread;
};
} // namespace

class TestAccountChange : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    ThreadManager *m_threads = ThreadManager::GetInstance();

    TransferThread *Start(int type, const QString &id)
    {
        return static_cast<TransferThread *>(m_threads->StartThread(type, id));
    }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        InitVynResources();
        DataCenter::GetInstance()->InitPixmaps();
        InstallWidgetHooks();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        const auto create = [] {
            return new TransferThread;
        };
        QVERIFY(m_threads->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE, create));
        QVERIFY(m_threads->RegisterCreator(THREAD_TYPE_USERINFO, create));
        MainWindow::Environment().terminate = [] {
        };
        QCOMPARE(DataCenter::GetInstance()->InitTransferData(), 0);
        QVERIFY(DataCenter::GetInstance()->LoadTransfer(false));
    }

    void runningIds_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QStringList>("running");
        QTest::newRow("none") << QList<int>{} << QStringList{};
        QTest::newRow("stopped and finished only") << QList<int>{2, 8, 16, 0} << QStringList{};
        QTest::newRow("two running, in list order")
            << QList<int>{1, 8, 1, 2} << QStringList{"t0", "t2"};
    }

    void runningIds()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QStringList, running);
        QList<TransferFileInfo> tasks;
        for (int i = 0; i < statuses.size(); ++i) {
            TransferFileInfo task;
            task.taskid = QStringLiteral("t%1").arg(i);
            task.status = statuses[i];
            tasks.append(task);
        }
        QCOMPARE(DownloadRestart::RunningIds(tasks), running);
    }

    // The task threads of the running downloads stop and are waited for;
    // another task's thread runs on.
    void stopsAndWaitsForTheTaskThreads()
    {
        Start(THREAD_TYPE_TRANSFER_MANAGE, "a_0");
        Start(THREAD_TYPE_TRANSFER_MANAGE, "b_0");
        TransferThread *other = Start(THREAD_TYPE_TRANSFER_MANAGE, "c_0");
        QTRY_COMPARE_WITH_TIMEOUT(s_started.load(), 3, 20000);

        const QStringList threadIds = DownloadRestart::StopThreads({"a", "b"});
        QCOMPARE(threadIds, (QStringList{"a_0", "b_0"}));
        QVERIFY(DownloadRestart::WaitThreads(threadIds));
        QVERIFY(m_threads->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE, "a_0"));
        QVERIFY(m_threads->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE, "b_0"));
        QVERIFY(!m_threads->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE, "c_0"));

        other->Release();
        QVERIFY(DownloadRestart::WaitThreads({"c_0"}));
        m_threads->ClearFinishedThreads();
    }

    // A thread that ignores the stop is given up on after the limit, so the
    // window does not hang on it.
    void threadThatWillNotEndIsGivenUp()
    {
        s_deaf = true;
        TransferThread *deaf = Start(THREAD_TYPE_TRANSFER_MANAGE, "deaf_0");
        s_deaf = false;
        QVERIFY(deaf);
        DownloadRestart::SetWaitLimitMsForTest(200);
        QVERIFY(!DownloadRestart::WaitThreads(DownloadRestart::StopThreads({"deaf"})));
        DownloadRestart::SetWaitLimitMsForTest(0);
        // Detached: no longer found, deleted once it has ended.
        QVERIFY(m_threads->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE, "deaf_0"));
        deaf->Release();
        QTRY_VERIFY_WITH_TIMEOUT(deaf->isFinished(), 20000);
        m_threads->ClearFinishedThreads();
    }

    // Nothing running: the queue keeps its running list and the engine gets
    // no operation.
    void nothingRunningTouchesNoQueue()
    {
        DownloadQueue *queue = DownloadQueue::GetInstance();
        auto *task = new CTask;
        task->SetId(QStringLiteral("queued"));
        queue->AddTask(task);
        QCOMPARE(queue->Schedule(), 1);
        QVERIFY(DownloadRestart::Run().isEmpty());
        QCOMPARE(queue->GetRunningList(), QStringList{"queued"});
        QCOMPARE(queue->GetTaskState(QStringLiteral("queued")), 1);
        queue->Clear();
        TransferOperateInfo operation;
        DataCenter::GetInstance()->PopTransferOperate(&operation);
        QVERIFY(operation.ids.isEmpty());
        QVERIFY(operation.id.isEmpty());
    }

    // A VIP report empties the account record, keeping its key, and fetches
    // the account again through a new user-information thread.
    void vipChangeFetchesTheAccountAgain()
    {
        StoreUser();
        AccountChanges changes;
        QSignalSpy cleared(&changes, &AccountChanges::recordCleared);
        const int before = s_started;
        changes.OnVipChanged(2, 0);
        UserInfo user;
        DataCenter::GetInstance()->GetUserInfo(&user);
        QVERIFY(user.userName.isEmpty());
        QVERIFY(user.userId.isEmpty());
        QCOMPARE(user.userKey, QStringLiteral("key-1"));
        QCOMPARE(cleared.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(s_started.load(), before + 1, 20000);

        // A second report replaces the thread rather than keeping the first.
        changes.OnVipChanged(0, 0);
        QTRY_COMPARE_WITH_TIMEOUT(s_started.load(), before + 2, 20000);

        // The window's report reaches it.
        StoreUser();
        auto window = std::make_unique<MainWindow>();
        emit window->vipChanged(2, 0);
        DataCenter::GetInstance()->GetUserInfo(&user);
        QVERIFY(user.userName.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(s_started.load(), before + 3, 20000);
        m_threads->StopThread(THREAD_TYPE_USERINFO, "userinfo");
        window.reset();
        StoreUser();
    }

    void faceChangeReachesTheTopBar()
    {
        StoreUser();
        auto window = std::make_unique<MainWindow>();
        const QString face = ServiceHosts::Url("face", QStringLiteral("/face/10001"));
        emit window->userFaceChanged(face);
        UserInfo user;
        DataCenter::GetInstance()->GetUserInfo(&user);
        QCOMPARE(user.faceUrl, face);
        emit window->userFaceChanged(QString()); // an empty report changes nothing
        DataCenter::GetInstance()->GetUserInfo(&user);
        QCOMPARE(user.faceUrl, face);
    }

    // The bar of a window whose account face is on disk refreshes once a
    // minute; the record the user-information thread stores shows at once.
    void storedRecordShowsAtOnce()
    {
        const qint64 expire = ServiceAccount(*m_api, QStringLiteral("新名"));
        UserInfo earlier;
        earlier.userId = QString::number(FakeApi::kUserId);
        earlier.userName = QStringLiteral("旧名");
        earlier.mobile = QStringLiteral("13800000001");
        DataCenter::GetInstance()->SetUserInfo(earlier, false, true);
        const QString face = GetHeadImagePath(earlier.userId);
        QVERIFY(QDir().mkpath(QFileInfo(face).path()));
        QFile file(face);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("face");
        file.close();

        auto window = std::make_unique<MainWindow>();
        window->show();
        CTopCtrlBar *bar = window->TopBar();
        auto *name = bar->findChild<QLabel *>(QStringLiteral("userName"));
        auto *vip = bar->findChild<UserVipLevel *>(QStringLiteral("vip"));
        QVERIFY(name && vip);
        QCOMPARE(bar->HeadTimerIntervalForTest(), 60000);
        QCOMPARE(name->text(), QStringLiteral("旧名"));
        QCOMPARE(vip->GetLevel(), 0);

        UserInfoFetch fetch;
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("新名"), 20000);
        QCOMPARE(vip->GetLevel(), GetVipLevel(1, expire));
        QVERIFY(vip->GetLevel() != 0);
        QVERIFY(QFile::remove(face));
    }

    // A name the bar has room for shows whole, before and after the window
    // grows; a name longer than the label's room is cut at its end.
    void nameFitsTheBar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::newRow("short name") << "demo-twostep" << true;
        QTest::newRow("long name") << "一个名字特别特别长的云端用户" << false;
    }

    void nameFitsTheBar()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        UserInfo user;
        user.userId = QString::number(FakeApi::kUserId);
        user.userName = name;
        user.mobile = QStringLiteral("13800000001");
        DataCenter::GetInstance()->SetUserInfo(user, false, true);
        auto window = std::make_unique<MainWindow>();
        window->show();
        auto *label = window->TopBar()->findChild<QLabel *>(QStringLiteral("userName"));
        QVERIFY(label);
        for (const int width : {1080, 1600}) {
            window->resize(width, 780);
            QCoreApplication::processEvents();
            if (whole) {
                QCOMPARE(label->text(), name);
                continue;
            }
            QVERIFY(label->text().endsWith(QChar(0x2026)));
            QVERIFY(name.startsWith(label->text().chopped(1)));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text())
                    <= label->width() - label->contentsMargins().left());
        }
    }

    // The sign-in's record has a name but no account: it restarts nothing.
    // The account's first record restarts the running download once.
    void nameOnlyRecordIsNotTheFirst()
    {
        ServiceAccount(*m_api, QStringLiteral("新名"));
        TransferFileInfo download;
        download.taskid = QStringLiteral("vipdl");
        download.name = QStringLiteral("vipdl.bin");
        download.status = TASK_STATUS_TRANSFERRING;
        DataCenter::GetInstance()->SaveTaskInfo(false, download.taskid, download);
        UserInfo signIn;
        signIn.userName = QStringLiteral("新名");
        signIn.mobile = QStringLiteral("13800000001");
        DataCenter::GetInstance()->SetUserInfo(signIn, false, true);

        auto window = std::make_unique<MainWindow>();
        QCOMPARE(StoredDownloadStatus(download.taskid), TASK_STATUS_TRANSFERRING);
        TransferOperateInfo none;
        DataCenter::GetInstance()->PopTransferOperate(&none);
        QVERIFY(none.ids.isEmpty());

        UserInfoFetch fetch;
        QTRY_COMPARE_WITH_TIMEOUT(
            StoredDownloadStatus(download.taskid), TASK_STATUS_STOPPED, 20000);
        TransferOperateInfo ready;
        DataCenter::GetInstance()->PopTransferOperate(&ready);
        QCOMPARE(ready.operate, OPERATE_READY);
        QCOMPARE(ready.ids, QStringList{download.taskid});
        DataCenter::GetInstance()->RemoveTasksFromDB(false, {download.taskid}, false);
    }
};

VYN_TEST_MAIN(TestAccountChange)
#include "tst_accountchange.moc"
