/*
 * Runs the link task page inside a real transfer page against a fake service and checks what the
 * user would see: prompts, selection state, menus, toasts and opened folders. A test first puts
 * offline tasks into the fake account, then loads the listing into the DataCenter cache on its own
 * thread and lets the list pick it up. Tasks must therefore be set before the page is shown.
 * Widgets are built anew for each test, while the fake service, the settings and the DataCenter
 * singleton outlive them and are put back by hand.
 */
#include "client/api/CRequestHttps.h"
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/transferui/CLinkTaskListView.h"
#include "client/transferui/LinkTaskUI.h"
#include "client/transferui/NewLinkTaskDialog.h"
#include "client/transferui/TorrentDetailWnd.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/FolderPageWaiter.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/fakeservice/FakeOfflineRoutes.h"
#include "testing/fakeservice/FakeTorrentFile.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

namespace {
// The listing is cached under this folder id, so the same value serves to fill the cache and to
// ask whether the page is still loaded.
const QString kTasks = QString::fromLatin1(LinkTaskFolderId);

FakeOfflineTask Task(const QString &hash, int status, qint64 fileId = 0)
{
    FakeOfflineTask task;
    task.infoHash = hash;
    task.name = hash + QStringLiteral(".iso");
    task.size = 4096;
    task.status = status;
    // Status 2 is the finished state here; the tests use status 1 for a task still in progress.
    task.percentDone = status == 2 ? 100 : 40;
    task.url = QStringLiteral("http://mirror.example/") + hash;
    task.fileId = fileId;
    return task;
}

// A hidden toast reads as an empty string, so comparing with QString() proves that no message is
// showing, even if the label still holds an old text.
QString ToastText(CTipWindow *toast)
{
    return toast->isHidden() ? QString() : toast->findChild<QLabel *>()->text();
}
} // namespace

// Stands in for the main window: records the folders the page opens.
class RecordingWindow : public PageNavigatorStandIn
{
public:
    // Entries have the form "id:value", so shortcut 1 with folder 42 is recorded as "1:42".
    QStringList opened;
    void ActivateShortcut(int id, QVariant value) override
    {
        opened.append(QString::number(id) + QLatin1Char(':') + value.toString());
    }
};

class TestLinkTaskUI : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    QTemporaryDir m_dir;
    std::unique_ptr<TransferUI> m_transfers;
    // Not owned here: it is valid from init until cleanup resets m_transfers, and is cleared right
    // after.
    LinkTaskUI *m_page = nullptr;

    // The file-system thread's part: the listing's first page into the cache.
    void Serve()
    {
        FileListRequest request;
        request.cid = kTasks;
        CDirNode page;
        page.SetId(kTasks);
        // The load must report 1 before its result is cached; otherwise the check returns from
        // here and the cache keeps its former content.
        QCOMPARE(CFileSystemThread::LoadLinkTaskPage(request, &page), 1);
        DataCenter::GetInstance()->SetDirNode(page);
    }

    // The view is updated first, then the page is put into the cache, and only then is the list
    // told to look. CheckData has to return true, which means the list found the data just served.
    void Show()
    {
        m_page->UpdateView();
        Serve();
        QVERIFY(m_page->GetList()->CheckData());
    }

    // Replaces the whole task list rather than adding to it. The lambda returns 0 because Edit
    // hands back the callback's value, which other tests use to read state out.
    void SetTasks(const QList<FakeOfflineTask> &tasks)
    {
        m_api.Service().Edit([&](FakeState &state) {
            state.Record(FakeApi::kUserId).offlineTasks = tasks;
            state.Record(FakeApi::kUserId).offlineQuota = 100;
            return 0;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        QVERIFY(m_dir.isValid());
        WidgetFixture::UseFixedFont();
        CTipWindow::SetTiming({0, 600000, 600000, 0, 0});
        SettingManager::GetInstance()->SetUseHttps(false);
        // A save folder remembered by an earlier run would be picked up by the new task dialog, so
        // the settings file is removed before the first test.
        QFile::remove(SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/linktask"));
    }

    void init()
    {
        m_transfers = std::make_unique<TransferUI>(nullptr);
        m_page = new LinkTaskUI(m_transfers.get());
        // The transfer page has to know the link task page before ShowLinkTaskPage can bring it
        // up.
        m_transfers->SetLinkTaskUI(m_page);
        m_transfers->resize(1000, 640);
        m_transfers->show();
        m_transfers->ShowLinkTaskPage();
        // The hidden state lives in a singleton and openFolder changes it, so it is set back to
        // locked for each test.
        DataCenter::GetInstance()->SetHiddenState(QString(), 0);
        // The default pair is one finished task, aa01, and one in progress, aa02; tests that need
        // something else replace it before Show.
        SetTasks({Task(QStringLiteral("aa01"), 2, 0), Task(QStringLiteral("aa02"), 1)});
    }

    // The widgets go first, so nothing of the page is left when the routes are registered again.
    // The request log is emptied last.
    void cleanup()
    {
        m_transfers.reset();
        m_page = nullptr;
        m_api.Service().ClearFaults();
        AddOfflineRoutes(m_api.Service());
        m_api.Service().ClearRequests();
    }

    void emptyListShowsThePrompt()
    {
        SetTasks({});
        Show();
        QVERIFY(!m_page->GetPrompt()->isHidden());
        QCOMPARE(m_page->GetPrompt()->GetTextLabel()->text(), QStringLiteral("暂无云下载"));
        QVERIFY(!m_page->GetHeaderCheck()->isEnabled());
        QVERIFY(!m_page->GetHeaderCheck()->IsChecked());
        // The same page is shown again with one task, to prove that the prompt and the disabled
        // header box are undone and not just set once.
        SetTasks({Task(QStringLiteral("aa03"), 1)});
        Show();
        QVERIFY(m_page->GetPrompt()->isHidden());
        QVERIFY(m_page->GetHeaderCheck()->isEnabled());
    }

    void selectionDrivesHeaderAndToolBar()
    {
        Show();
        QVERIFY(!m_page->GetToolBar()->HasSelection());
        m_page->GetList()->SetItemSelected(QStringLiteral("aa01"), true);
        QVERIFY(m_page->GetToolBar()->HasSelection());
        // One of two rows is selected: enough for the tool bar, but the header box is ticked only
        // when both are.
        QVERIFY(!m_page->GetHeaderCheck()->IsChecked());
        m_page->SelectAll();
        QVERIFY(m_page->GetHeaderCheck()->IsChecked());
        // Unticking the header clears the selection.
        m_page->GetHeaderCheck()->SetChecked(false);
        // The slot acts on the box state it finds, so the state is set first and the slot is then
        // called by hand.
        m_page->on_checkBox_clicked();
        QVERIFY(m_page->GetList()->GetSelectedIds().isEmpty());
        QVERIFY(!m_page->GetToolBar()->HasSelection());
        m_page->GetHeaderCheck()->SetChecked(true);
        m_page->on_checkBox_clicked();
        QCOMPARE(m_page->GetList()->GetSelectedIds().size(), 2);
    }

    void toolBarDeletesTheSelection()
    {
        Show();
        m_page->GetList()->SetItemSelected(QStringLiteral("aa02"), true);
        // The confirmation box blocks inside OnToolSelected, so the handler that accepts it must
        // be in place before the call.
        DialogTest::WhenModal<MyMessageBox>([](MyMessageBox *box) { box->accept(); });
        m_page->OnToolSelected(LinkTaskUI::kDeleteCommand);
        const QList<FakeOfflineTask> left = m_api.Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).offlineTasks; });
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().infoHash, QStringLiteral("aa01"));
        QCOMPARE(ToastText(m_page->GetToast()), QStringLiteral("删除成功"));
    }

    void clearMenuOpensUnderTheButton()
    {
        Show();
        QPoint at;
        QStringList texts;
        // ShowClearMenu blocks while the menu is open, so the reading and closing are queued
        // beforehand and run from the menu's event loop. Without an open menu the position and
        // texts stay empty and the comparisons fail.
        QTimer::singleShot(50, [&at, &texts] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            at = menu->pos();
            for (QAction *action : menu->actions())
                texts.append(action->text() + QLatin1Char('=') + action->data().toString());
            menu->close();
        });
        m_page->ShowClearMenu();
        CLabelButton *clear = m_page->GetClearButton();
        // The menu's top left corner must lie on the button's lower left corner, in screen
        // coordinates.
        QCOMPARE(at, clear->mapToGlobal(QPoint(0, clear->height())));
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("清空已完成=0"),
                              QStringLiteral("清空已失败=1"),
                              QStringLiteral("清空进行中=2"),
                              QStringLiteral("清空全部=3")}));
    }

    void clearEntryRunsItsKind()
    {
        Show();
        // The menu is used without being shown, and the caller owns it, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(m_page->BuildClearMenu());
        QString asked;
        DialogTest::WhenModal<MyMessageBox>([&asked](MyMessageBox *box) {
            asked = box->findChild<QLabel *>(QStringLiteral("textLabel"))->text();
            box->accept();
        });
        // Index 2 is the entry for tasks in progress. It removes aa02 with status 1 and leaves the
        // finished aa01.
        menu->actions().at(2)->trigger();
        QCOMPARE(asked, QStringLiteral("确定清空进行中任务？"));
        const QList<FakeOfflineTask> left = m_api.Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).offlineTasks; });
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().infoHash, QStringLiteral("aa01"));
    }

    void refreshToastsWhileTheListingIsAwaited()
    {
        Show();
        m_page->Refresh();
        QCOMPARE(ToastText(m_page->GetToast()), QStringLiteral("刷新成功"));
        // Serve is not called after Refresh, so the listing stays marked as not loaded although
        // the success toast is already up.
        QVERIFY(!DataCenter::GetInstance()->IsDirPageLoaded(kTasks, 0));
        QVERIFY(m_page->GetList()->GetSelectedIds().isEmpty());
    }

    // The transfer page's copy shortcut reaches the visible page.
    void copyLinkThroughTheTransferPage()
    {
        Show();
        m_page->GetList()->SetItemSelected(QStringLiteral("aa02"), true);
        // Emptied first, so that a text left from before cannot satisfy the check.
        QApplication::clipboard()->clear();
        m_transfers->CopyLink();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("http://mirror.example/aa02"));
        QCOMPARE(ToastText(m_page->GetToast()), QStringLiteral("复制成功"));
    }

    void openFolder_data()
    {
        QTest::addColumn<bool>("privateFolder");
        QTest::addColumn<int>("hiddenShown");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain folder") << false << 0 << true;
        QTest::newRow("private, locked") << true << 0 << false;
        QTest::newRow("private, unlocked") << true << 1 << true;
    }

    void openFolder()
    {
        QFETCH(bool, privateFolder);
        QFETCH(int, hiddenShown);
        QFETCH(bool, opens);
        // The isp member is what makes the folder private in the fake account.
        const qint64 folder = privateFolder
                                  ? m_api.AddFolder(QStringLiteral("私密下载"), 0, {{"isp", 1}})
                                  : m_api.AddFolder(QStringLiteral("下载结果"));
        SetTasks({Task(QStringLiteral("bb01"), 2, folder)});
        DataCenter::GetInstance()->SetHiddenState(QString(), hiddenShown);
        // The window is passed to no call; it has to exist before OpenSelected runs in order to
        // receive the shortcut.
        RecordingWindow main;
        Show();
        m_page->GetList()->SetItemSelected(QStringLiteral("bb01"), true);
        m_transfers->OpenSelected();
        if (opens) {
            QCOMPARE(main.opened, QStringList{QStringLiteral("1:%1").arg(folder)});
            QCOMPARE(ToastText(m_page->GetToast()), QString());
        } else {
            QVERIFY(main.opened.isEmpty());
            // A locked private folder is reported as a missing directory, and no shortcut reaches
            // the main window.
            QCOMPARE(ToastText(m_page->GetToast()), QStringLiteral("云端目录不存在"));
        }
    }

    void dialogEnd_data()
    {
        QTest::addColumn<bool>("addTorrent");
        QTest::newRow("cancelled") << false;
        QTest::newRow("cancelled after a torrent task") << true;
    }

    // A cancelled dialog reloads the list once a torrent task was added, and
    // the new unfinished task is followed.
    void dialogEnd()
    {
        QFETCH(bool, addTorrent);
        // The only task is finished, so a running refresh timer can come only from the torrent
        // task added below.
        SetTasks({Task(QStringLiteral("aa01"), 2)});
        Show();
        const QString path = m_dir.filePath(QStringLiteral("页.torrent"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            FakeTorrentFile::Write(QStringLiteral("资料"), {{QStringLiteral("a.txt"), 10, 1}}));
        file.close();
        // Two modal windows are nested here. The handler for the torrent window is registered from
        // inside the outer one, just before AddBtTask opens that window.
        DialogTest::WhenModal<NewLinkTaskDialog>([addTorrent, path](NewLinkTaskDialog *dialog) {
            if (addTorrent) {
                DialogTest::WhenModal<TorrentDetailWnd>(
                    [](TorrentDetailWnd *window) { window->on_download_clicked(); });
                QString error;
                dialog->AddBtTask(path, error);
            }
            // Both rows end in a rejected dialog, so the return value is false either way and only
            // the added torrent can cause the reload.
            dialog->reject();
        });
        QVERIFY(!m_page->ShowNewLinkTaskDialog());
        // With a torrent added the cached page must be dropped; without one, the page served by
        // Show must still count as loaded.
        QCOMPARE(!DataCenter::GetInstance()->IsDirPageLoaded(kTasks, 0), addTorrent);
        QCOMPARE(m_page->GetList()->IsRefreshTimerActive(), addTorrent);
        QCOMPARE(m_page->GetDialog()->IsBtTaskAdded(), addTorrent);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below for the test to link.
VYN_TEST_MAIN(TestLinkTaskUI)
#include "tst_linktaskui.moc"
