// The exit sequence of the real main window against the live transfer
// engine: both queue loops run on their own threads until the exit, which
// must have ended them before it saves the running blocks and the process
// ends. A process holds one run of this: a stopped loop never starts again.
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/shell/MainWindow.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/CTransferTask.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"
#include "tests/client/transfer/TransferEngineFixture.h"

#include <memory>

using namespace TransferEngineFixture;

namespace {
const int kWait = 30000;

bool QueueLoopsEnded()
{
    ThreadManager *threads = ThreadManager::GetInstance();
    return threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"))
           && threads->IsThreadFinished(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1"));
}

int StoredStatus(int direction, const QString &id)
{
    int status = -1;
    DataCenter::GetInstance()->GetTaskStatus(direction == TRANSFER_UPLOAD, id, &status);
    return status;
}
} // namespace

class TestMainWindowExit : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        FilesWindowFixture::QuietWindowHooks();
        LoadStores();
        ThreadManager::GetInstance()->Init();
    }

    void cleanupTestCase() { ResetQueues(); }

    // Exit with a download running: the stop-all reaches it, and when the
    // process ends neither queue loop runs any more.
    void exitEndsBothQueueLoops()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!QueueLoopsEnded(), kWait);
        SaveTask(TRANSFER_DOWNLOAD, QStringLiteral("running"), TASK_STATUS_WAITING);
        auto *task = new CTransferTask(TRANSFER_DOWNLOAD, 0);
        task->SetId(QStringLiteral("running"));
        Queue(TRANSFER_DOWNLOAD)->AddTask(task);
        // The download queue's own loop starts it.
        QTRY_COMPARE_WITH_TIMEOUT(
            Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("running")), 1, kWait);

        bool endedAtTermination = false;
        int terminations = 0;
        MainWindow::Environment().terminate = [&] {
            ++terminations;
            endedAtTermination = QueueLoopsEnded();
        };
        auto window = std::make_unique<MainWindow>();
        window->show();
        emit window->logout(2, QString());
        QCOMPARE(terminations, 1);
        QVERIFY(endedAtTermination);
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, QStringLiteral("running")), TASK_STATUS_STOPPED);

        MainWindow::Environment().terminate = [] {
        };
        window.reset();
    }
};

VYN_TEST_MAIN(TestMainWindowExit)
#include "tst_mainwindowexit.moc"
