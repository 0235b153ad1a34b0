// The exit sequence without a window, against the live transfer engine and
// the real transfer page: both queue loops run on their own threads until the
// exit, which must have ended them before it saves the running blocks and the
// process ends. A session save in between stops and saves too, and then lets
// the transfers go on. The process holds one sequence for both, as the
// program does.
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/shell/ExitSequence.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/CTransferTask.h"
#include "client/transfer/TransferOperations.h"
#include "client/transferui/TransferUI.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <memory>

using namespace TransferEngineFixture;

namespace {
const int kWait = 30000;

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
} // namespace

class TestExitSequence : public QObject
{
    Q_OBJECT

    std::unique_ptr<TransferUI> m_transfers;
    int m_leaves = 0;
    ExitSequence::Terminate m_terminate = [] {
    };
    ExitSequence::StartDetached m_startDetached
        = [](const QString &, const QStringList &, const QString &) {
              return true;
          };
    std::unique_ptr<ExitSequence> m_exit;

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        LoadStores();
        ThreadManager::GetInstance()->Init();
        m_transfers = std::make_unique<TransferUI>(nullptr);
        ExitSequence::Steps steps;
        steps.leave = [this] {
            ++m_leaves;
        };
        steps.stopTransfers = [this] {
            m_transfers->StopTransfer();
        };
        m_exit = std::make_unique<ExitSequence>(steps, m_terminate, m_startDetached);
    }

    void cleanupTestCase() { ResetQueues(); }

    void restartArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("restart");
        QTest::newRow("switches stay")
            << QStringList{"/opt/Vyn", "--l=3", "--h=0"} << QStringList{"--l=3", "--h=0"};
        QTest::newRow("uploads go")
            << QStringList{"/opt/Vyn", "--upload_task=/a|/b", "--e=1"} << QStringList{"--e=1"};
        QTest::newRow("none") << QStringList{"/opt/Vyn"} << QStringList{};
    }

    void restartArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, restart);
        QCOMPARE(ExitSequence::RestartArguments(arguments), restart);
    }

    // A session manager's checkpoint comes without an end: what it stopped
    // runs again, a download queued later starts, one the user stopped stays so.
    void sessionSaveLetsTransfersGoOn()
    {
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

        m_exit->SaveSession();
        QTRY_VERIFY_WITH_TIMEOUT(Restarted(QStringLiteral("checkpointed")), kWait);
        AddDownload(QStringLiteral("queued later"));
        QTRY_COMPARE_WITH_TIMEOUT(
            Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("queued later")), 1, kWait);
        QCOMPARE(Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("held")), 2);
        QCOMPARE(m_leaves, 0);
        ResetQueues();
    }

    // Exit with a download running, after a session save: the stop-all
    // reaches it, and when the process ends neither queue loop runs any more.
    // The companions' preview tasks are not kept; the sequence runs once.
    void exitEndsBothQueueLoops()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!QueueLoopsEnded(), kWait);
        AddDownload(QStringLiteral("running"));
        // The download queue's own loop starts it.
        QTRY_COMPARE_WITH_TIMEOUT(
            Queue(TRANSFER_DOWNLOAD)->GetTaskState(QStringLiteral("running")), 1, kWait);
        SaveTask(TRANSFER_DOWNLOAD, QStringLiteral("pdf_shown"), TASK_STATUS_STOPPED);
        SaveTask(TRANSFER_UPLOAD, QStringLiteral("pdf_sent"), TASK_STATUS_STOPPED);
        SaveTask(TRANSFER_UPLOAD, QStringLiteral("kept"), TASK_STATUS_STOPPED);

        bool endedAtTermination = false;
        int terminations = 0;
        m_terminate = [&] {
            ++terminations;
            endedAtTermination = QueueLoopsEnded();
        };
        m_exit->Exit();
        QCOMPARE(terminations, 1);
        QVERIFY(endedAtTermination);
        QCOMPARE(m_leaves, 1);
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, QStringLiteral("running")), TASK_STATUS_STOPPED);
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, QStringLiteral("pdf_shown")), -1);
        QCOMPARE(StoredStatus(TRANSFER_UPLOAD, QStringLiteral("pdf_sent")), -1);
        QCOMPARE(StoredStatus(TRANSFER_UPLOAD, QStringLiteral("kept")), TASK_STATUS_STOPPED);

        // A later way out, as the window's destructor after a tray exit, only ends.
        m_exit->Exit();
        QCOMPARE(terminations, 2);
        QCOMPARE(m_leaves, 1);
        m_terminate = [] {
        };
    }
};

VYN_TEST_MAIN(TestExitSequence)
#include "tst_exitsequence.moc"
