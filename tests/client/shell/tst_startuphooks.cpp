#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/shell/DownloadQueueHooks.h"
#include "client/shell/ShutdownManager.h"
#include "client/shell/StartupSequence.h"
#include "client/transfer/CTask.h"
#include "client/transfer/DownloadQueue.h"
#include "testing/support/TestMain.h"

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

    // The restart of downloads pauses and drives the engine's download queue.
    void downloadQueueHooksReachTheQueue()
    {
        DownloadQueueHooks &hooks = DownloadQueueHooks::Installed();
        DownloadQueue *queue = DownloadQueue::GetInstance();
        auto *task = new CTask;
        task->SetId(QStringLiteral("hooked"));
        queue->AddTask(task);
        QCOMPARE(hooks.taskState("hooked"), 0);
        QCOMPARE(hooks.taskState("absent"), -1);
        hooks.pause();
        QCOMPARE(queue->Schedule(), 0);
        hooks.resume();
        QCOMPARE(queue->Schedule(), 1);
        QCOMPARE(queue->GetRunningList(), QStringList{"hooked"});
        hooks.clearRunningList();
        QCOMPARE(queue->GetRunningList(), QStringList());
        hooks.finishTask("hooked");
        QCOMPARE(hooks.taskState("hooked"), 3);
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
