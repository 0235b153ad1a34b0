#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/CTransferTask.h"
#include "client/transfer/TransferOperations.h"
#include "client/transfer/TransferQuitWait.h"
#include "client/transferui/CTransferItem.h"
#include "client/transferui/CTransferListView.h"
#include "client/transferui/FileTransferUI.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"
#include "testing/support/WindowNoticesStandIn.h"

#include <QFileInfo>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>

using namespace TransferEngineFixture;

namespace {
constexpr int kPageLimit = 3;
constexpr char kFolderPage[] = "/pc/ufile/downfolders";

class StandInWindow : public PageNavigatorStandIn, public WindowNoticesStandIn
{
};
} // namespace

// Deleting a task whose manager is still inside a folder listing: the
// window's thread only queues the removal, the queue's loop removes the
// task once the manager has seen its stop and ended.
class TestPageRemoval : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    QTemporaryDir m_dir;
    StandInWindow m_window;
    // The listing requests that reached the service, and their release.
    std::atomic<int> m_listings{0};
    QSemaphore m_release;
    std::atomic<bool> m_failListing{false};

    CTransferQueue *Downloads() { return Queue(TRANSFER_DOWNLOAD); }

    // A queued download of a folder whose listing takes two pages.
    void AddFolderTask(const QString &taskId)
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        for (int i = 0; i <= kPageLimit; ++i)
            m_api->AddFolder(QStringLiteral("F%1").arg(i), root);
        m_api->AddFile(QStringLiteral("f.txt"), "f", root);
        TransferFileInfo task = SaveTask(TRANSFER_DOWNLOAD, taskId, TASK_STATUS_WAITING, 0);
        task.fileid = QString::number(root);
        task.pick = m_api->PickCode(root);
        task.name = QStringLiteral("R");
        task.localname = task.name;
        task.path = m_dir.path() + QLatin1Char('/');
        DataCenter::GetInstance()->SaveTaskInfo(false, taskId, task);
        auto *queued = new CTransferTask(TRANSFER_DOWNLOAD, 0);
        queued->SetId(taskId);
        Downloads()->AddTask(queued);
    }

    // One turn of the download queue's loop; true once the task has left it.
    bool TurnUntilGone(const QString &taskId)
    {
        Downloads()->Turn();
        return Downloads()->GetTaskState(taskId) < 0;
    }

    // The download queue's own loop, as the program runs it.
    static void StartQueueLoop()
    {
        ThreadManager::GetInstance()->StartThread(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
    }

    void StopQueueLoop()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        threads->StopThread(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(
            threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")), 30000);
        Downloads()->ResumeSchedule();
    }

    bool Stored(const QString &taskId)
    {
        TransferFileInfo task;
        DataCenter::GetInstance()->GetTaskInfo(false, taskId, &task);
        return !task.taskid.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LoadStores();
        ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                                      [] { return new CTransferManageThread; });
        TransferQuitWait::SetPassMsForTest(5);
    }

    void init()
    {
        ResetQueues();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        DriveRoutes::Register(&m_api->Service(), kPageLimit);
        m_listings = 0;
        m_failListing = false;
        // The service holds every folder listing until the test lets it go.
        m_api->Service().SetGate([this](const FakeRequest &request, FakeReply &reply) {
            if (!request.path.startsWith(kFolderPage))
                return false;
            ++m_listings;
            m_release.tryAcquire(1, 60000);
            if (!m_failListing)
                return false;
            reply.status = 500;
            return true;
        });
    }

    void cleanup()
    {
        m_release.release(100);
        StopQueueLoop();
        CTransferListView::SetTickPeriodForTest(CTransferListView::kTickMs);
        ResetQueues();
        m_api->Service().SetGate({});
        m_api.reset();
        m_release.acquire(m_release.available());
    }

    // Once the held listing answers, the walk asks for no further page (a
    // listing that answered) nor a further try (one that failed).
    void removalWhileTheWalkWaits_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("between pages") << false;
        QTest::newRow("between tries") << true;
    }

    void removalWhileTheWalkWaits()
    {
        QFETCH(bool, failing);
        const QString id = QStringLiteral("walk-%1").arg(failing);
        m_failListing = failing;
        AddFolderTask(id);
        Downloads()->Turn();
        QCOMPARE(Downloads()->GetTaskState(id), TASK_STATE_STARTED);
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 1, 30000);

        // Each of these returns while the listing is still held.
        TransferOperations::Remove({id}, TRANSFER_DOWNLOAD, true);
        Downloads()->Turn();
        Downloads()->Turn();
        QVERIFY(ManagerRuns(TRANSFER_DOWNLOAD, id));
        QCOMPARE(Downloads()->GetRemovingList(), QStringList{id});
        QCOMPARE(Downloads()->GetTaskState(id), TASK_STATE_STOPPED);
        QVERIFY(Stored(id));

        m_release.release();
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilGone(id), 30000);
        QVERIFY(!Stored(id));
        QVERIFY(Downloads()->GetRemovingList().isEmpty());
        QCOMPARE(m_listings.load(), 1);
        QVERIFY(!QFileInfo::exists(m_dir.path() + QStringLiteral("/R")));
    }

    // A removal that keeps waiting tells the page once; the page says so.
    void slowRemovalSaysSo()
    {
        const QString id = QStringLiteral("slow");
        AddFolderTask(id);
        FileTransferUI page(nullptr, TRANSFER_DOWNLOAD);
        page.resize(1000, 600);
        page.show();
        QSignalSpy delayed(Downloads(), &CTransferQueue::RemovalDelayed);
        Downloads()->Turn();
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 1, 30000);
        TransferOperations::Remove({id}, TRANSFER_DOWNLOAD, false);
        for (int turn = 0; turn < CTransferQueue::kRemovalPatienceTurns + 5; ++turn)
            Downloads()->Turn();
        QCOMPARE(delayed.size(), 1);
        QCOMPARE(delayed.first().first().toString(), id);
        QCOMPARE(page.GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("“R”仍在停止，停止后即删除"));
        QCOMPARE(Downloads()->GetTaskState(id), TASK_STATE_STOPPED);

        m_release.release();
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilGone(id), 30000);
        QCOMPARE(delayed.size(), 1);
    }

    // A task made ready while its removal waits is not started again.
    void waitingRemovalNeverRestarts()
    {
        const QString id = QStringLiteral("again");
        AddFolderTask(id);
        Downloads()->Turn();
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 1, 30000);
        TransferOperations::Remove({id}, TRANSFER_DOWNLOAD, false);
        Downloads()->Turn();
        Downloads()->Turn();
        TransferOperations::Push(OPERATE_READY, TRANSFER_DOWNLOAD, id);
        TransferOperations::Push(
            OPERATE_READY, TRANSFER_DOWNLOAD, QString::fromLatin1(ALL_TASKS_ID));
        Downloads()->Turn();
        Downloads()->Turn();
        Downloads()->Turn();
        QVERIFY(Downloads()->GetTaskState(id) != TASK_STATE_STARTED);
        // Nor shown waiting for a start that never comes.
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, id), TASK_STATUS_STOPPED);
        QVERIFY(Downloads()->GetRunningList().isEmpty());
        m_release.release();
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilGone(id), 30000);
        QCOMPARE(m_listings.load(), 1);
    }

    // ‖ then ▶ on the row a moment apart, over the queue's own loop: the
    // second click starts the task whether or not the loop has applied the
    // stop by then. The list ticks only where a row says so.
    void quickStopThenStart_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("tick");
        QTest::newRow("0.1 s") << 100 << false;
        QTest::newRow("0.2 s") << 200 << false;
        QTest::newRow("0.3 s") << 300 << false;
        QTest::newRow("0.5 s") << 500 << false;
        QTest::newRow("0.3 s, the list ticks between") << 300 << true;
    }

    void quickStopThenStart()
    {
        QFETCH(int, pauseMs);
        QFETCH(bool, tick);
        const QString id = QStringLiteral("quick-%1-%2").arg(pauseMs).arg(tick);
        AddFolderTask(id);
        Downloads()->Turn();
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 1, 30000);
        CTransferListView::SetTickPeriodForTest(3600 * 1000);
        QWidget page;
        page.resize(1100, 600);
        auto *view = new CTransferListView(&page, 64, 64, TRANSFER_DOWNLOAD);
        view->setGeometry(0, 0, 1095, 580);
        page.show();
        view->UpdateLayout();
        view->Refresh(true);
        auto *row = static_cast<CTransferItem *>(view->GetItemById(id));
        QVERIFY(row);
        QCOMPARE(row->GetMode(), 0);
        StartQueueLoop();

        DialogTest::Click(row->GetAction());
        QCOMPARE(row->GetMode(), 1);
        QTest::qWait(pauseMs);
        if (tick)
            view->TickForTest();
        DialogTest::Click(row->GetAction());
        QCOMPARE(row->GetMode(), 0);
        // The stopped run ends once its listing answers; the new run lists again.
        m_release.release();
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 2, 30000);
        QCOMPARE(Downloads()->GetTaskState(id), TASK_STATE_STARTED);
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, id), TASK_STATUS_TRANSFERRING);
        view->TickForTest();
        QCOMPARE(row->GetMode(), 0);
    }
};

VYN_TEST_MAIN(TestPageRemoval)
#include "tst_pageremoval.moc"
