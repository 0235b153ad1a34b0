// The exit sequence of the real main window against the live transfer
// engine: both queue loops run on their own threads until the exit, which
// must have ended them before it saves the running blocks and the process
// ends. A session save in between stops and saves too, and then lets the
// transfers go on. The process holds one window for both, as the program does.
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/shell/MainWindow.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/CTransferTask.h"
#include "client/transferui/TransferOperations.h"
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

// The task was stopped and has started again since.
bool Restarted(const QString &id)
{
    CTask *task = nullptr;
    if (Queue(TRANSFER_DOWNLOAD)->GetTask(id, &task) < 0)
        return false;
    bool stopped = false;
    for (const TaskStateInfo &state : task->GetHistory()) {
        if (state.state == TASK_STATE_STOPPED)
            stopped = true;
        else if (stopped && state.state == TASK_STATE_STARTED)
            return true;
    }
    return false;
}

void AddDownload(const QString &id)
{
    SaveTask(TRANSFER_DOWNLOAD, id, TASK_STATUS_WAITING);
    auto *task = new CTransferTask(TRANSFER_DOWNLOAD, 0);
    task->SetId(id);
    Queue(TRANSFER_DOWNLOAD)->AddTask(task);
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
    std::unique_ptr<MainWindow> m_window;

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        FilesWindowFixture::QuietWindowHooks();
        LoadStores();
        ThreadManager::GetInstance()->Init();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
    }

    void cleanupTestCase() { ResetQueues(); }

    // A session manager's checkpoint (commitData, the window's handler of the
    // application's request) comes without an end: what it stopped runs
    // again, a download queued later starts, one the user stopped stays so.
    void sessionSaveLetsTransfersGoOn()
    {
        QVERIFY(QObject::disconnect(
            qApp, &QGuiApplication::commitDataRequest, m_window.get(), &MainWindow::commitData));
        QVERIFY(connect(
            qApp, &QGuiApplication::commitDataRequest, m_window.get(), &MainWindow::commitData));
        QTRY_VERIFY_WITH_TIMEOUT(!QueueLoopsEnded(), kWait);
        AddDownload(QStringLiteral("held"));
        AddDownload(QStringLiteral("checkpointed"));
        QTRY_COMPARE_WITH_TIMEOUT(
            Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("held")), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(
            Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("checkpointed")), 1, kWait);
        TransferOperations::Push(OPERATE_STOP, TRANSFER_DOWNLOAD, QStringLiteral("held"));
        QTRY_COMPARE_WITH_TIMEOUT(
            Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("held")), 2, kWait);

        m_window->SaveSession();
        QTRY_VERIFY_WITH_TIMEOUT(Restarted(QStringLiteral("checkpointed")), kWait);
        AddDownload(QStringLiteral("queued later"));
        QTRY_COMPARE_WITH_TIMEOUT(
            Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("queued later")), 1, kWait);
        QCOMPARE(Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("held")), 2);
        ResetQueues();
    }

    // Exit with a download running, after a session save: the stop-all
    // reaches it, and when the process ends neither queue loop runs any more.
    void exitEndsBothQueueLoops()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!QueueLoopsEnded(), kWait);
        AddDownload(QStringLiteral("running"));
        // The download queue's own loop starts it.
        QTRY_COMPARE_WITH_TIMEOUT(
            Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("running")), 1, kWait);

        bool endedAtTermination = false;
        int terminations = 0;
        MainWindow::Environment().terminate = [&] {
            ++terminations;
            endedAtTermination = QueueLoopsEnded();
        };
        emit m_window->logout(2, QString());
        QCOMPARE(terminations, 1);
        QVERIFY(endedAtTermination);
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, QStringLiteral("running")), TASK_STATUS_STOPPED);

        MainWindow::Environment().terminate = [] {
        };
        m_window.reset();
    }
};

VYN_TEST_MAIN(TestMainWindowExit)
#include "tst_mainwindowexit.moc"
