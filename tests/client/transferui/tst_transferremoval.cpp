#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/CTransferTask.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TransferOperations.h"
#include "client/transferui/FileTransferUI.h"
#include "common/widgets/CTipWindow.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/TestMain.h"
#include "testing/support/WindowNoticesStandIn.h"
#include "tests/client/transfer/TransferEngineFixture.h"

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
class TestTransferRemoval : public QObject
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
        CUtility::SetWaitPassMsForTest(5);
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
        Downloads()->Turn();
        Downloads()->Turn();
        QVERIFY(Downloads()->GetTaskState(id) != TASK_STATE_STARTED);
        QVERIFY(Downloads()->GetRunningList().isEmpty());
        m_release.release();
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilGone(id), 30000);
        QCOMPARE(m_listings.load(), 1);
    }
};

VYN_TEST_MAIN(TestTransferRemoval)
#include "tst_transferremoval.moc"
