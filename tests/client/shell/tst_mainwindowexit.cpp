// The real main window's way into its exit sequence against the live
// transfer engine: a session manager's requests reach the window's handler,
// and the exit through the window stops the transfer page's tasks and ends
// both queue loops before the process ends.
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/shell/MainWindow.h"
#include "client/transfer/CTransferQueue.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <memory>

using namespace TransferEngineFixture;

namespace {
const int kWait = 30000;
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

    // A session save, which the sequence's own suite follows, comes to the
    // window's handler from the application's request.
    void sessionSaveReachesTheWindow()
    {
        QVERIFY(QObject::disconnect(
            qApp, &QGuiApplication::commitDataRequest, m_window.get(), &MainWindow::commitData));
        QVERIFY(connect(
            qApp, &QGuiApplication::commitDataRequest, m_window.get(), &MainWindow::commitData));
    }

    // Exit with a download running: the transfer page's stop-all reaches it,
    // and when the process ends neither queue loop runs any more.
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
