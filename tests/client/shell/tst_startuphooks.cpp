#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferOperateInfo.h"
#include "client/shell/DownloadRestart.h"
#include "client/shell/ShutdownManager.h"
#include "client/shell/StartupSequence.h"
#include "client/transfer/CTask.h"
#include "client/transfer/DownloadQueue.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

// The hooks start-up installs, seen from the lower layer that calls them.
class TestStartupHooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallLayerHooks(); }

    void endStatusArmsShutdown()
    {
        ShutdownManager *manager = ShutdownManager::GetInstance();
        manager->SetActiveCounterForTest([] { return 1; });
        manager->StartWatch();
        manager->handleTimeout(); // the watch has seen a transfer
        DataCenter *center = DataCenter::GetInstance();
        center->SetTaskStatus(false, "t1", 1);
        QVERIFY(!manager->IsShutdownDue());
        center->SetTaskStatus(true, "t1", 8);
        QVERIFY(manager->IsShutdownDue());
    }

    // The restart of the running downloads drives the engine's download
    // queue: the task leaves it, is stored stopped and goes back to the
    // engine as ready, and the queue starts tasks again.
    void restartTakesARunningDownloadThroughTheQueue()
    {
        TransferEngineFixture::LoadStores();
        TransferEngineFixture::SaveTask(TRANSFER_DOWNLOAD, QStringLiteral("running"), 1);
        DownloadQueue *queue = DownloadQueue::GetInstance();
        auto *task = new CTask;
        task->SetId(QStringLiteral("running"));
        queue->AddTask(task);
        QCOMPARE(queue->Schedule(), 1);

        QCOMPARE(DownloadRestart::Run(), QStringList{"running"});
        int status = 0;
        DataCenter::GetInstance()->GetTaskStatus(false, QStringLiteral("running"), &status);
        QCOMPARE(status, 2);
        QCOMPARE(queue->GetTaskState(QStringLiteral("running")), 3);
        QVERIFY(queue->GetRunningList().isEmpty());
        TransferOperateInfo operation;
        DataCenter::GetInstance()->PopTransferOperate(&operation);
        QCOMPARE(operation.operate, 1);
        QCOMPARE(operation.ids, QStringList{"running"});

        auto *next = new CTask;
        next->SetId(QStringLiteral("next"));
        queue->AddTask(next);
        QCOMPARE(queue->Schedule(), 1);
        queue->Clear();
    }

    void fileSystemThreadHasItsClass()
    {
        // Signed out, so that the thread ends at its first pass.
        DataCenter::GetInstance()->SetLogoutInfo(true, QString());
        ThreadManager *registry = ThreadManager::GetInstance();
        QThread *thread
            = registry->StartThread(THREAD_TYPE_FILESYSTEM, QStringLiteral("filesystem"));
        QVERIFY(qobject_cast<CFileSystemThread *>(thread));
        QVERIFY(thread->wait(30000));
        registry->ClearFinishedThreads();
    }
};

VYN_TEST_MAIN(TestStartupHooks)
#include "tst_startuphooks.moc"
