// What the pages and the engine ask of the real main window, offscreen
// against the fake service: the recycle bin's way back to the files, a page
// that has the label panel read the labels again, a notice of the transfer
// engine raised on a worker thread, an appeal reaching the document viewer (a
// vyn-fakecompanion) through the window's companions, and the
// viewers told to exit before a forced logout's notice.
#include "client/api/CompanionSender.h"
#include "client/browser/CFileLabelWidget.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/shell/CompanionChannel.h"
#include "client/shell/CompanionHub.h"
#include "client/shell/MainWindow.h"
#include "client/transfer/TaskDirector.h"
#include "client/widgets/NaviatorItem.h"
#include "common/CompanionRecords.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/fakecompanion/FakeCompanionFiles.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace {
const int kWait = 20000;

QString ToastText(FileSystemUI &page)
{
    if (page.GetBrowser()->findChild<CTipWindow *>(QStringLiteral("toast"))->isHidden())
        return QString();
    for (QLabel *label : page.GetBrowser()
                             ->findChild<CTipWindow *>(QStringLiteral("toast"))
                             ->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return QString();
}

// How many of the records the viewer got are "EXIT".
int ExitRecords(CompanionProgram program)
{
    int exits = 0;
    for (const QByteArray &bytes : FakeCompanionFiles::Received(program)) {
        PlayerListInfo record;
        if (PlayerListInfo::Decode(bytes, &record) && record.IsExit())
            ++exits;
    }
    return exits;
}

QStringList LabelNames(CFileLabelWidget *panel)
{
    QStringList names;
    for (NaviatorItem *row : panel->GetRows())
        names.append(row->text());
    return names;
}
} // namespace

class TestMainWindowRoles : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    FilesWindowFixture::Session m_session;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &Window()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        return *m_window;
    }

    static FileSystemUI &Files(MainWindow &window) { return *window.FilesPageWidget(); }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QVERIFY(m_session.IsValid());
        FilesWindowFixture::QuietWindowHooks();
    }

    void init() { QVERIFY(m_session.Start()); }

    void cleanup()
    {
        m_window.reset();
        m_session.Stop();
    }

    // "返回" on the recycle bin shows the files page again.
    void recycleBackShowsTheFiles()
    {
        MainWindow &window = Window();
        window.ShowRecyclePage();
        QWidget *recycle = window.PageWidget(MainWindow::RecyclePage);
        QVERIFY(recycle->isVisible());
        QVERIFY(!Files(window).isVisible());
        auto *back = recycle->findChild<CLabelButton *>(QStringLiteral("backButton"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(Files(window).isVisible());
        QVERIFY(recycle->isHidden());
    }

    // The files page's refresh has the window's label panel fetch the labels.
    void refreshReloadsTheLabelPanel()
    {
        MainWindow &window = Window();
        QTRY_VERIFY_WITH_TIMEOUT(!LabelNames(window.LabelPanel()).isEmpty(), kWait);
        QVERIFY(!LabelNames(window.LabelPanel()).contains(QStringLiteral("新标签")));
        m_api->Service().Edit([](FakeState &state) {
            FakeLabel label;
            label.id = 987;
            label.name = QStringLiteral("新标签");
            label.color = QStringLiteral("#43BA80");
            state.Record(FakeApi::kUserId).labels.append(label);
            return 0;
        });
        QTest::mouseClick(
            Files(window).GetBrowser()->findChild<CLabelButton *>(QStringLiteral("refreshButton")),
            Qt::LeftButton);
        QVERIFY(LabelNames(window.LabelPanel()).contains(QStringLiteral("新标签")));
    }

    // A task made on a worker thread while the uploads still load: the
    // notice reaches the visible page on the GUI thread, not on the worker.
    void engineNoticeFromAWorkerThread()
    {
        MainWindow &window = Window();
        QVERIFY(!DataCenter::GetInstance()->IsTransferLoaded(true));
        TaskDirector *director = TaskDirector::GetInstance();
        CFileNode item;
        item.SetType(1);
        item.SetName(QStringLiteral("a.txt"));
        item.SetParentId(QStringLiteral("0"));
        bool made = true;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            made = director->NewTransfer(TRANSFER_UPLOAD,
                                         QStringLiteral("/tmp/a.txt"),
                                         item,
                                         QStringLiteral("0"),
                                         false,
                                         {});
        }));
        worker->start();
        QVERIFY(worker->wait(kWait));
        QVERIFY(!made);
        QCOMPARE(ToastText(Files(window)), QString());
        QTRY_COMPARE_WITH_TIMEOUT(
            ToastText(Files(window)), QStringLiteral("上传列表正在加载中，请稍后重试"), kWait);
    }
    // The window's companion hub is the installed sender: an extraction's
    // appeal reaches the document viewer on the hub's channel; the viewer's
    // read reports come out as the window's signal.
    void hubSendsTheAppeal()
    {
        const CompanionProgram doc = CompanionProgram::DocViewer;
        FakeCompanionFiles::Reset(doc);
        MainWindow &window = Window();
        std::unique_ptr<QProcess> viewer(FakeCompanionFiles::Start(doc, nullptr));
        QVERIFY(viewer->waitForStarted());
        CompanionHub *hub = window.Companions();
        QTRY_VERIFY_WITH_TIMEOUT(
            (hub->CheckCompanionChannels(), hub->DocViewerChannel()->isConnected()), kWait);
        QCOMPARE(CompanionSender::Instance(), static_cast<CompanionSender *>(hub));
        CompanionSender::Instance()->SendExitAppeal(QStringLiteral("4711"));
        QTRY_COMPARE_WITH_TIMEOUT(FakeCompanionFiles::Received(doc).size(), 1, kWait);
        DocViewerInfo appeal;
        QVERIFY(DocViewerInfo::Decode(FakeCompanionFiles::Received(doc)[0], &appeal));
        QCOMPARE(appeal.fileId, QStringLiteral("EXITAPPEAL"));
        QCOMPARE(appeal.pickCode, QStringLiteral("4711"));
        QCOMPARE(appeal.userId, QString::number(FakeApi::kUserId));

        QSignalSpy reads(&window, &MainWindow::processReadCompleted);
        SubAppInfo report;
        report.command = CMD_READ_COMPLETED;
        report.textA = QStringLiteral("77");
        FakeCompanionFiles::Send(doc, report.Encode());
        QTRY_COMPARE_WITH_TIMEOUT(reads.count(), 1, kWait);
        QCOMPARE(reads[0][1].toString(), QStringLiteral("77"));
        FakeCompanionFiles::Quit(doc);
        QVERIFY(viewer->waitForFinished(kWait));
    }

    // A forced logout: the player is told to exit while "下线通知" is still
    // up, not only once it is answered; a second one, whose notice is no
    // longer due, tells it again.
    void forcedLogoutTellsTheViewersFirst()
    {
        const CompanionProgram player = CompanionProgram::Player;
        FakeCompanionFiles::Reset(player);
        MainWindow &window = Window();
        std::unique_ptr<QProcess> viewer(FakeCompanionFiles::Start(player, nullptr));
        QVERIFY(viewer->waitForStarted());
        CompanionHub *hub = window.Companions();
        QTRY_VERIFY_WITH_TIMEOUT(
            (hub->CheckCompanionChannels(), hub->PlayerChannel()->isConnected()), kWait);
        int exitsWhileNoticeUp = -1;
        QString title;
        DialogTest::WhenModal<MyMessageBox>([&](MyMessageBox *box) {
            title = box->objectName();
            // Only the count below is checked.
            (void)QTest::qWaitFor([] { return ExitRecords(CompanionProgram::Player) > 0; }, kWait);
            exitsWhileNoticeUp = ExitRecords(CompanionProgram::Player);
            box->onConfirm();
        });
        emit window.logout(0, QStringLiteral("账号在其他设备登录"));
        QCOMPARE(title, QStringLiteral("forcedLogoutNotice"));
        QCOMPARE(exitsWhileNoticeUp, 1);
        // The restart's exit sequence told it once more.
        QTRY_COMPARE_WITH_TIMEOUT(ExitRecords(player), 2, kWait);

        emit window.logout(0, QString());
        QTRY_COMPARE_WITH_TIMEOUT(ExitRecords(player), 3, kWait);
        QVERIFY(!QApplication::activeModalWidget());
        FakeCompanionFiles::Quit(player);
        QVERIFY(viewer->waitForFinished(kWait));
    }
};

VYN_TEST_MAIN(TestMainWindowRoles)
#include "tst_mainwindowroles.moc"
