/*
 * Runs the offline-task list view against a fake service and checks what its rows show, what it
 * posts and what it drops from the folder cache. A case seeds tasks in the fake's state and asks
 * the view to reload; the test then stands in for the loading thread by putting the fetched page
 * into DataCenter, and CheckData has the view take it up. The listing's presence in that cache is
 * also the sign of a reload: gone means the view asked anew, still there means it did not. Prompts
 * are modal, so their answer is arranged before the call that opens them. Request timeout, refresh
 * period, routes and cache outlive a view and are put back after each test.
 */
#include "client/api/CRequestHttps.h"
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/transferui/CLinkTaskItem.h"
#include "client/transferui/CLinkTaskListView.h"
#include "client/transferui/LinkTaskStatus.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/FolderPageWaiter.h"
#include "client/widgets/QStatusLabel.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/fakeservice/FakeOfflineRoutes.h"
#include "testing/fakeservice/FakeOfflineTasks.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>

namespace {
// The id the task listing is cached under, as if it were a folder. Checks on
// IsDirNodeExist(kTasks) ask whether the list was reloaded since it was last served.
const QString kTasks = QString::fromLatin1(LinkTaskFolderId);
const QString kHost = QString::fromLatin1(ServiceHosts::kOfflineTask);

// The hash is the key throughout: it becomes the row's id and is built into name and link, so
// "aa01" gives "aa01.iso". Status 2 is a finished task at 100 percent, any other stands at 40. A
// fileId of 0 is for tasks whose saved file plays no part in the case.
FakeOfflineTask Task(const QString &hash, int status, qint64 saveFolder, qint64 fileId = 0)
{
    FakeOfflineTask task;
    task.infoHash = hash;
    task.name = hash + QStringLiteral(".iso");
    task.size = 4096;
    task.status = status;
    task.percentDone = status == 2 ? 100 : 40;
    task.url = QStringLiteral("http://mirror.example/") + hash;
    task.savePathId = saveFolder;
    task.fileId = fileId;
    return task;
}

// What the page's toast was asked to show, as "text|kind".
QStringList Messages(const QSignalSpy &spy)
{
    // In the cases below a success is expected as kind 3 and a failure as kind 2, so one compared
    // string covers both the text and how it is presented.
    QStringList messages;
    for (const QList<QVariant> &call : spy)
        messages.append(call.at(0).toString() + QLatin1Char('|') + call.at(1).toString());
    return messages;
}

// A cached folder stand-in, to see it leave the cache.
void CacheFolder(const QString &id)
{
    // An empty folder will do, since the tests ask only whether the id is still cached and never
    // look at its contents.
    CDirNode folder;
    folder.SetId(id);
    folder.SetPageSize(100);
    folder.SetTotalCount(0);
    folder.SetPage(0);
    DataCenter::GetInstance()->SetDirNode(folder);
}

// One offline-task entry as the listing would give it.
CDirNode OneTaskPage(int status, int percent, int err, bool canAppeal, const QString &url)
{
    // Builds the page by hand, so a status or error code can be tried without the fake having to
    // produce it. The ids differ on purpose: "abc123" is the row's key and "777" the saved file,
    // so a mix-up of the two shows in the checks.
    CDirNode page;
    page.SetId(kTasks);
    page.SetPageSize(30);
    page.SetTotalCount(1);
    page.SetPage(0);
    CFileNode task;
    task.SetType(1);
    task.SetId(QStringLiteral("abc123"));
    task.SetName(QStringLiteral("image.iso"));
    task.SetRealFileId(QStringLiteral("777"));
    task.SetParentId(QStringLiteral("55"));
    task.SetPage(0);
    task.SetLinkTaskInfo(url, 0, percent, 0, status, err, canAppeal);
    page.AddChild(&task);
    return page;
}
} // namespace

// One fake service lives through all the cases, while the page and its view are made anew for
// each. Offline tasks are not cleared between tests, so a case that loads the listing first sets
// the whole task list it wants.
class TestLinkTaskList : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    // Ids of two folders made once in the fake drive. Tasks save into one or the other, which lets
    // a case tell whose receiving folder left the cache.
    qint64 m_downloads = 0;
    qint64 m_other = 0;
    // Links the view asked to have opened, caught by the starter that init installs; nothing is
    // really opened.
    QStringList m_opened;
    // One entry per prompt answered: its text and, when the tick box was offered, "|" and the
    // box's label. Its size also shows that a prompt came up just once.
    QStringList m_boxes;
    std::unique_ptr<QWidget> m_page;
    // A child of m_page, so it goes when cleanup resets the page, and the pointer is good only
    // from init to cleanup.
    CLinkTaskListView *m_view = nullptr;

    // The file-system thread's part: loads the listing's first page into the cache.
    void Serve()
    {
        // Call it after the view has reloaded and before CheckData. A reload drops the cached
        // listing, so a page served earlier would be lost.
        FileListRequest request;
        request.cid = kTasks;
        CDirNode page;
        page.SetId(kTasks);
        // A QCOMPARE that fails in a helper leaves the helper only, not the test. Here it skips
        // SetDirNode, so no half-loaded page gets into the cache.
        QCOMPARE(CFileSystemThread::LoadLinkTaskPage(request, &page), 1);
        DataCenter::GetInstance()->SetDirNode(page);
    }

    // Replaces the account's whole list rather than adding to it, so tasks left from an earlier
    // case disappear. Edit hands back what the lambda returns; the 0 here is not used.
    void SetTasks(const QList<FakeOfflineTask> &tasks)
    {
        m_api.Service().Edit([&](FakeState &state) {
            state.Record(FakeApi::kUserId).offlineTasks = tasks;
            return 0;
        });
    }

    // Reads the service's own state, not the view's rows, so it proves what a delete or clear
    // really did on the other side.
    QStringList TaskHashes()
    {
        return m_api.Service().Edit([](FakeState &state) {
            QStringList hashes;
            for (const FakeOfflineTask &task : state.Record(FakeApi::kUserId).offlineTasks)
                hashes.append(task.infoHash);
            return hashes;
        });
    }

    // Picks the recorded POSTs to the offline-task host whose "ac" parameter names the action.
    // cleanup clears the record, so the counts belong to the running test.
    QList<FakeRequest> Posts(const QString &action)
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : m_api.Service().Requests()) {
            if (request.label == kHost && request.method == QLatin1String("POST")
                && request.params.value(QStringLiteral("ac")) == action) {
                found.append(request);
            }
        }
        return found;
    }

    // Shows the list of the fake's tasks, filled.
    void ShowList()
    {
        // The three steps depend on their order: the reload makes the view wait for a page, Serve
        // supplies it, and CheckData must then report that the view took it.
        m_view->Reload(true, true);
        Serve();
        QVERIFY(m_view->CheckData());
    }

    // The cast is unchecked and relies on this list holding nothing but CLinkTaskItem rows. Rows
    // are found by task hash, not by file id.
    CLinkTaskItem *Row(const QString &id)
    {
        return static_cast<CLinkTaskItem *>(m_view->GetItemById(id));
    }

    // Answers the next prompt: confirm (with the tick when asked) or cancel.
    void AnswerPrompt(bool confirm, bool tick)
    {
        // Must be called before the delete or clear it answers: that call stays inside the modal
        // box until the box closes, so nothing placed after it could answer. The values are
        // captured by copy because the lambda runs after this method has returned.
        DialogTest::WhenModal<MyMessageBox>([this, confirm, tick](MyMessageBox *box) {
            auto *option = box->findChild<CheckButton *>(QStringLiteral("tickBox"));
            // A hidden tick box counts as not offered and adds nothing to the entry. That is how
            // the cases tell "确定清空已失败任务？" from a prompt ending in "|删除源文件".
            m_boxes.append(
                box->findChild<QLabel *>(QStringLiteral("textLabel"))->text()
                + (option->isHidden() ? QString() : QStringLiteral("|") + option->text()));
            // A tick asked for while the box is hidden is passed over. Cases use this to show that
            // no file flag is sent when the option was never on offer.
            if (tick && !option->isHidden())
                option->SetChecked(true);
            if (confirm)
                box->accept();
            else
                box->reject();
        });
    }

    // Puts the fake's usual offline answers back after deleteFailures has routed the same path to
    // a fixed reply; without it the later cases would go on getting that reply.
    void RestoreRoutes() { AddOfflineRoutes(m_api.Service()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        m_downloads = m_api.AddFolder(QStringLiteral("云下载"));
        m_other = m_api.AddFolder(QStringLiteral("电影"));
        DataCenter::GetInstance()->SetSpecialDirId(QString::number(m_downloads));
    }

    void init()
    {
        // Set for each test: the API facade installs its own on first use.
        SetDocViewerStarter([this](QString url, QString) {
            // Records the link and reports 1 in place of starting a viewer, so a click on the
            // appeal link can be checked without a window opening.
            m_opened.append(url);
            return 1;
        });
        m_page = std::make_unique<QWidget>();
        m_page->resize(1100, 500);
        m_view = new CLinkTaskListView(m_page.get(), 64, 64);
        m_view->setGeometry(0, 0, 1095, 480);
        m_page->show();
        m_view->UpdateLayout();
    }

    void cleanup()
    {
        // The view goes first, while the service and cache it works with are still as the test
        // left them. What follows is state that would otherwise reach the next case.
        m_page.reset();
        m_api.Service().ClearFaults();
        RestoreRoutes();
        m_api.Service().ClearRequests();
        // deleteFailures cuts this to 300 ms; left so, a slow but sound answer in a later case
        // could time out.
        CRequestHttps::SetTimeoutMs(30000);
        CLinkTaskListView::SetRefreshPeriodForTest(CLinkTaskListView::kRefreshMs);
        // Empties the cache so that a folder or listing from this case cannot satisfy the next
        // one's IsDirNodeExist checks.
        DataCenter::GetInstance()->ClearDirNodes();
        m_opened.clear();
        m_boxes.clear();
    }

    void statusRows_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("err");
        QTest::addColumn<bool>("canAppeal");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("bar"); // -1 hidden, else its value
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<bool>("canCopy");
        const QString link = QStringLiteral("magnet:?xt=urn:btih:abc123");
        const QString blocked = QStringLiteral("文件含违规内容，已自动拦截");
        QTest::newRow("waiting") << 0 << 0 << 0 << false << link << -1
                                 << QStringLiteral("正在分配服务器") << QString() << false << false
                                 << false << true;
        QTest::newRow("running") << 1 << 37 << 0 << false << link << 37 << QStringLiteral("37%")
                                 << QString() << false << false << false << true;
        // A finished task fills the bar whatever percentage came with it: 80 goes in and 100 is
        // shown. It is also the one status here that lets the row be opened.
        QTest::newRow("finished") << 2 << 80 << 0 << false << link << 100
                                  << QStringLiteral("已完成") << QString() << false << false << true
                                  << true;
        QTest::newRow("blocked, appealable") << -1 << 12 << 10016 << true << link << 12 << QString()
                                             << blocked << true << true << false << true;
        QTest::newRow("partly blocked")
            << -1 << 5 << 10017 << true << link << 5 << QString()
            << QStringLiteral("部分文件含违规内容，已自动拦截") << true << true << false << true;
        QTest::newRow("blocked, no appeal") << -1 << 5 << 10016 << false << link << 5 << QString()
                                            << blocked << true << false << false << true;
        // canAppeal is set here and in the next row, yet neither offers the appeal. For a status
        // of -1 it takes both the flag and one of the codes 10016 and 10017.
        QTest::newRow("too large, never a link")
            << -1 << 0 << 10013 << true << link << 0 << QString()
            << QStringLiteral("超出任务大小限制") << true << false << false << true;
        QTest::newRow("other failure")
            << -1 << 0 << 42 << true << link << 0 << QString() << QStringLiteral("传输失败") << true
            << false << false << true;
        // With status -996 the blocked text and the appeal do not depend on the error code, which
        // is 0, and the bar stays hidden although a percentage of 50 is given.
        QTest::newRow("intercepted, appealable")
            << -996 << 50 << 0 << true << QString() << -1 << QString() << blocked << true << true
            << false << false;
        QTest::newRow("intercepted") << -996 << 50 << 0 << false << link << -1 << QString()
                                     << blocked << true << false << false << true;
        // A status the row does not know shows no bar, no text and no error, rather than passing
        // for a failure.
        QTest::newRow("unknown status") << 7 << 50 << 0 << false << QString() << -1 << QString()
                                        << QString() << false << false << false << false;
    }

    void statusRows()
    {
        QFETCH(int, status);
        QFETCH(int, percent);
        QFETCH(int, err);
        QFETCH(bool, canAppeal);
        QFETCH(QString, url);
        QFETCH(int, bar);
        QFETCH(QString, statusText);
        QFETCH(QString, errorText);
        QFETCH(bool, error);
        QFETCH(bool, link);
        QFETCH(bool, canOpen);
        QFETCH(bool, canCopy);
        // The page goes straight into the cache, so no request is needed: SetNavPosition finds it
        // there and fills the list at once.
        DataCenter::GetInstance()->SetDirNode(OneTaskPage(status, percent, err, canAppeal, url));
        m_view->SetNavPosition(kTasks, 0, true, true);
        CLinkTaskItem *row = Row(QStringLiteral("abc123"));
        QVERIFY(row);
        QCOMPARE(row->GetProgress()->isHidden(), bar < 0);
        if (bar >= 0)
            QCOMPARE(row->GetProgress()->value(), bar);
        QCOMPARE(row->GetStatus()->GetStatusText(), statusText);
        QCOMPARE(row->GetStatus()->GetDetailText(), errorText);
        QCOMPARE(row->GetStatus()->IsError(), error);
        QCOMPARE(row->GetStatus()->IsLinkShown(), link);
        QCOMPARE(row->GetStatus()->GetLinkText() == QStringLiteral("申诉"), link);
        QCOMPARE(row->GetOpenButton()->isEnabled(), canOpen);
        QCOMPARE(row->GetCopyButton()->isEnabled(), canCopy);
        QVERIFY(row->GetDeleteButton()->isEnabled());
        QCOMPARE(row->GetName()->GetData().toString(), QStringLiteral("abc123"));

        // Both buttons are clicked in every case. A disabled one sends nothing, so the expected
        // list is built from the two flags in click order: a finished row gives "777" and then the
        // link, a waiting row the link alone.
        QSignalSpy triggered(m_view, &CLinkTaskListView::triggered);
        QTest::mouseClick(row->GetOpenButton(), Qt::LeftButton);
        QTest::mouseClick(row->GetCopyButton(), Qt::LeftButton);
        QStringList asked;
        for (const QList<QVariant> &call : triggered)
            asked.append(call.at(1).toString());
        QStringList expected;
        if (canOpen)
            expected.append(QStringLiteral("777"));
        if (canCopy)
            expected.append(url);
        QCOMPARE(asked, expected);

        // Calls the label's "clicked" by name instead of using the mouse, so it also reaches rows
        // that show no link. Those must open nothing; the others open the appeal page for the
        // row's own hash.
        QMetaObject::invokeMethod(row->GetStatus(), "clicked");
        const QString appeal = ServiceHosts::Url(
            ServiceHosts::kWeb,
            QStringLiteral(
                "/?ct=public_share&ac=appeal&showType=offlineDownload&info_hash=abc123"));
        QCOMPARE(m_opened, link ? QStringList{appeal} : QStringList());
    }

    void nameWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrower than the fixed columns") << 500;
        QTest::newRow("wide") << 1100;
    }

    void nameWidth()
    {
        QFETCH(int, width);
        DataCenter::GetInstance()->SetDirNode(OneTaskPage(1, 10, 0, false, QString()));
        m_view->resize(width, 400);
        // The new width is laid out before the row is made, so the name's width comes from the
        // size under test and not from the one init gave.
        m_view->UpdateLayout();
        m_view->SetNavPosition(kTasks, 0, true, true);
        const int listWidth = m_view->findChild<QListWidget *>()->width();
        // The name gets two thirds of what 580 pixels of other columns leave, in whole pixels. A
        // list 1095 wide gives 515 * 2 / 3 = 343; one 500 wide would give less than nothing and is
        // held at 0. The inner list is measured, since it need not be as wide as the view.
        QCOMPARE(Row(QStringLiteral("abc123"))->GetName()->width(),
                 qMax(0, (listWidth - 580) * 2 / 3));
        // States the zero outright for the narrow case, so it does not rest on the formula above
        // alone.
        if (width < 580)
            QCOMPARE(Row(QStringLiteral("abc123"))->GetName()->width(), 0);
    }

    void deleteSelected_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("sourceGone");
        // The hashes are numbered from 0 in the order of selection, and the flag says whether the
        // saved files go too: 1 with the box ticked, 0 without.
        QTest::newRow("finished, source kept")
            << QStringList{"aa01", "bb02"} << false << "hash[0]=aa01&hash[1]=bb02&flag=0" << true
            << false;
        QTest::newRow("finished, source ticked")
            << QStringList{"aa01", "bb02"} << true << "hash[0]=aa01&hash[1]=bb02&flag=1" << true
            << true;
        // The tick is asked for, but with no finished task selected the box is not offered, so the
        // flag stays 0.
        QTest::newRow("none finished")
            << QStringList{"bb02"} << true << "hash[0]=bb02&flag=0" << false << false;
    }

    void deleteSelected()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, tick);
        QFETCH(QString, body);
        QFETCH(bool, offered);
        QFETCH(bool, sourceGone);
        const qint64 made = m_api.AddFile(QStringLiteral("aa01.iso"), "iso", m_downloads);
        // Each task has its own receiving folder: aa01 the downloads folder, where its file really
        // exists, bb02 the other one, and cc03 none. Any cached folder that disappears can so be
        // traced to the task that was deleted.
        SetTasks(
            {Task("aa01", 2, m_downloads, made), Task("bb02", 1, m_other), Task("cc03", 1, 0)});
        ShowList();
        for (const QString &id : selected)
            m_view->SetItemSelected(id, true);
        CacheFolder(QString::number(m_downloads));
        CacheFolder(QString::number(m_other));
        QSignalSpy messages(m_view, &CLinkTaskListView::notifyMessage);
        AnswerPrompt(true, tick);
        m_view->DeleteSelected();

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().endsWith(QStringLiteral("|删除源文件")), offered);
        QCOMPARE(Posts("task_del").size(), 1);
        QCOMPARE(QString::fromUtf8(Posts("task_del").first().plainBody), body);
        QCOMPARE(Messages(messages), QStringList{QStringLiteral("删除成功|3")});
        QStringList left{"aa01", "bb02", "cc03"};
        for (const QString &id : selected)
            left.removeAll(id);
        QCOMPARE(TaskHashes(), left);
        // Looks at where the service now keeps the file: a deleted source is moved under the bin's
        // parent id, so its entry can still be read.
        const bool inBin = m_api.Service().Edit([made](FakeState &state) {
            return state.Entry(made)->parentId == FakeRecycled::kBinParent;
        });
        QCOMPARE(inBin, sourceGone);
        // The receiving folders leave the cache; the list reloads.
        QVERIFY(!DataCenter::GetInstance()->IsDirNodeExist(QString::number(m_other)));
        // aa01 is the only task saving here, so this folder stays cached when bb02 alone is
        // deleted. The other folder goes in all three cases, as bb02 is always selected.
        QCOMPARE(DataCenter::GetInstance()->IsDirNodeExist(QString::number(m_downloads)),
                 !selected.contains(QStringLiteral("aa01")));
        QVERIFY(!DataCenter::GetInstance()->IsDirNodeExist(kTasks));
        // The view is now waiting for its listing, so Serve can supply it. With two of three tasks
        // deleted, one row is left.
        QVERIFY(m_view->GetWaiter()->IsPolling());
        Serve();
        QVERIFY(m_view->CheckData());
        QCOMPARE(m_view->GetNode().GetChildren().size(), left.size());
    }

    void deleteFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused with a reason")
            << QByteArray("{\"state\":false,\"error_msg\":\"任务正在处理\"}") << false
            << QStringLiteral("任务正在处理|2");
        QTest::newRow("refused without one")
            << QByteArray("{\"state\":false}") << false << QStringLiteral("删除失败|2");
        QTest::newRow("not JSON") << QByteArray("<html>") << false
                                  << QStringLiteral("解析接口数据出错！|2");
        // The reply is unused in this row: the request is left hanging until it times out.
        QTest::newRow("no answer")
            << QByteArray() << true << QStringLiteral("网络异常，删除失败！|2");
    }

    void deleteFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, hang);
        QFETCH(QString, message);
        SetTasks({Task("aa01", 1, m_downloads), Task("bb02", 1, m_downloads)});
        ShowList();
        m_view->SetItemSelected(QStringLiteral("bb02"), true);
        if (hang) {
            // Brings the wait for the hanging request down to 300 ms; cleanup sets the usual 30
            // seconds again.
            CRequestHttps::SetTimeoutMs(300);
            m_api.Service().SetFault(
                QStringLiteral("POST"), kHost, "/lixian/", FakeFault::Hanging());
        } else {
            // Answers the path with the fixed reply and never touches the fake's tasks, which is
            // why both must still be there at the end.
            m_api.Service().AddRoute(
                QStringLiteral("POST"),
                kHost,
                "/lixian/",
                [reply](const FakeRequest &, FakeReply &answer) { answer.body = reply; });
        }
        QSignalSpy messages(m_view, &CLinkTaskListView::notifyMessage);
        AnswerPrompt(true, false);
        m_view->DeleteSelected();
        QCOMPARE(Messages(messages), QStringList{message});
        // Nothing was reloaded and the selection stays.
        QVERIFY(DataCenter::GetInstance()->IsDirNodeExist(kTasks));
        QCOMPARE(m_view->GetSelectedIds(), QStringList{QStringLiteral("bb02")});
        QCOMPARE(TaskHashes().size(), 2);
    }

    // Cancelling sends no delete and keeps the task, yet the row's receiving folder has left the
    // cache all the same, so it will have to be loaded again. The task is unfinished, so the
    // prompt comes without the tick box.
    void cancelledRowDeleteStillDropsTheFolder()
    {
        SetTasks({Task("aa01", 1, m_other)});
        ShowList();
        CacheFolder(QString::number(m_other));
        AnswerPrompt(false, false);
        QTest::mouseClick(Row(QStringLiteral("aa01"))->GetDeleteButton(), Qt::LeftButton);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("确定删除所选任务？")});
        QVERIFY(Posts("task_del").isEmpty());
        QVERIFY(!DataCenter::GetInstance()->IsDirNodeExist(QString::number(m_other)));
        QCOMPARE(TaskHashes(), QStringList{QStringLiteral("aa01")});
    }

    // Kinds 0 to 3 are finished, failed, unfinished and all. Their flags do not follow that order:
    // 0, 2, 3 and 1. A tick adds 4 where the box is offered, so finished goes from 0 to 4 and all
    // from 1 to 5.
    void clearByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("finished") << 0 << false << "确定清空已完成任务？|删除源文件"
                                  << "flag=0" << QStringList{"bb02", "cc03"};
        QTest::newRow("finished with files") << 0 << true << "确定清空已完成任务？|删除源文件"
                                             << "flag=4" << QStringList{"bb02", "cc03"};
        QTest::newRow("failed never offers the option") << 1 << true << "确定清空已失败任务？"
                                                        << "flag=2" << QStringList{"aa01", "bb02"};
        QTest::newRow("unfinished") << 2 << false << "确定清空进行中任务？"
                                    << "flag=3" << QStringList{"aa01", "cc03"};
        QTest::newRow("all with files") << 3 << true << "确定清空全部任务？|删除源文件"
                                        << "flag=5" << QStringList{};
        QTest::newRow("all") << 3 << false << "确定清空全部任务？|删除源文件"
                             << "flag=1" << QStringList{};
    }

    void clearByKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, tick);
        QFETCH(QString, prompt);
        QFETCH(QString, body);
        QFETCH(QStringList, left);
        // A status of -1 makes this the failed task, beside one finished and one running, so each
        // kind has exactly one to clear. It is also the only one saving to the other folder.
        FakeOfflineTask failed = Task("cc03", -1, m_other);
        failed.err = 10013;
        SetTasks({Task("aa01", 2, m_downloads), Task("bb02", 1, m_downloads), failed});
        ShowList();
        CacheFolder(QString::number(m_other));
        QSignalSpy messages(m_view, &CLinkTaskListView::notifyMessage);
        AnswerPrompt(true, tick);
        m_view->ClearTasks(kind);
        QCOMPARE(m_boxes, QStringList{prompt});
        // value(0) gives an empty request when nothing was posted, so the check fails with a
        // readable difference instead of reading past the end of the list.
        QCOMPARE(QString::fromUtf8(Posts("task_clear").value(0).plainBody), body);
        QCOMPARE(Messages(messages), QStringList{QStringLiteral("清空成功|3")});
        QCOMPARE(TaskHashes(), left);
        // Holds for all kinds, also where cc03 is kept: clearing finished tasks still drops the
        // folder of the failed one. A clear is thus broader than a delete, which spares folders of
        // tasks not selected.
        QVERIFY(!DataCenter::GetInstance()->IsDirNodeExist(QString::number(m_other)));
    }

    void clearFailure()
    {
        SetTasks({Task("aa01", 2, m_downloads)});
        ShowList();
        m_api.Service().SetFault(
            QStringLiteral("POST"), kHost, "/lixian/", FakeFault::NotJsonBody());
        QSignalSpy messages(m_view, &CLinkTaskListView::notifyMessage);
        AnswerPrompt(true, false);
        m_view->ClearTasks(0);
        QCOMPARE(Messages(messages), QStringList{QStringLiteral("解析接口数据出错！|2")});
        // Nothing reloads after a failure.
        QVERIFY(DataCenter::GetInstance()->IsDirNodeExist(kTasks));
    }

    void countStopsAtZero()
    {
        SetTasks({Task("aa01", 1, m_downloads), Task("bb02", 2, m_downloads)});
        // Ten minutes, so the timer cannot fire by itself and the ticks come from the test alone.
        // It is set before the list is shown, since the timer is already running once that is
        // done.
        CLinkTaskListView::SetRefreshPeriodForTest(600000);
        ShowList();
        // Finished tasks are not counted: of the two, only aa01 is still under way.
        QCOMPARE(DataCenter::GetInstance()->GetLinkTaskCount(), 1);
        QVERIFY(m_view->IsRefreshTimerActive());
        m_api.Service().Edit([](FakeState &state) {
            // Three steps are enough to take aa01 from its 40 percent to finished, which leaves
            // nothing to count.
            for (int i = 0; i < 3; ++i)
                FakeOfflineTasks::Step(state, FakeApi::kUserId);
            return 0;
        });
        // The tick counts again and, finding 0, stops the timer, so a list with nothing under way
        // no longer asks the service.
        m_view->RefreshTickForTest();
        QCOMPARE(DataCenter::GetInstance()->GetLinkTaskCount(), 0);
        QVERIFY(!m_view->IsRefreshTimerActive());
        // The visible list reloaded: the finished task shows once served.
        Serve();
        QVERIFY(m_view->CheckData());
        auto *row = Row(QStringLiteral("aa01"));
        QVERIFY(row);
        QCOMPARE(row->GetStatus()->GetStatusText(), QStringLiteral("已完成"));
    }

    // A waiting task, status 0, counts as well as a running one, so the list starts at 2. While
    // the page is hidden a tick brings the count up to date but leaves the cached listing and the
    // selection alone.
    void hiddenListCountsWithoutReloading()
    {
        SetTasks({Task("aa01", 1, m_downloads), Task("bb02", 0, m_downloads)});
        CLinkTaskListView::SetRefreshPeriodForTest(600000);
        ShowList();
        QCOMPARE(DataCenter::GetInstance()->GetLinkTaskCount(), 2);
        m_view->SetItemSelected(QStringLiteral("aa01"), true);
        m_page->hide();
        SetTasks({Task("aa01", 1, m_downloads)});
        m_view->RefreshTickForTest();
        QCOMPARE(DataCenter::GetInstance()->GetLinkTaskCount(), 1);
        QVERIFY(m_view->IsRefreshTimerActive());
        QVERIFY(DataCenter::GetInstance()->IsDirNodeExist(kTasks));
        QCOMPARE(m_view->GetSelectedIds(), QStringList{QStringLiteral("aa01")});

        m_page->show();
        // Visible again, the same tick does reload: the listing leaves the cache and the selection
        // is cleared with it.
        m_view->RefreshTickForTest();
        QVERIFY(!DataCenter::GetInstance()->IsDirNodeExist(kTasks));
        QVERIFY(m_view->GetSelectedIds().isEmpty());
    }

    void failedCountReadsZero_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("server error") << 0;
        QTest::newRow("not JSON") << 1;
    }

    void failedCountReadsZero()
    {
        QFETCH(int, fault);
        SetTasks({Task("aa01", 1, m_downloads)});
        CLinkTaskListView::SetRefreshPeriodForTest(600000);
        ShowList();
        QVERIFY(m_view->IsRefreshTimerActive());
        m_api.Service().SetFault(QStringLiteral("POST"),
                                 kHost,
                                 "/lixian/",
                                 fault == 0 ? FakeFault::WithStatus(500)
                                            : FakeFault::NotJsonBody());
        // The count was 1 and the task still runs, but a failed answer reads as 0 and is stored as
        // such, not kept at the last known number.
        QCOMPARE(m_view->RefreshTaskCount(false), 0);
        QCOMPARE(DataCenter::GetInstance()->GetLinkTaskCount(), 0);
        // A failed count has the same effect as a true zero: the tick stops the timer.
        m_view->RefreshTickForTest();
        QVERIFY(!m_view->IsRefreshTimerActive());
    }

    void openAndNameClick()
    {
        // Only the finished task has a file id, 4242, which is what opening must report in place
        // of the hash.
        SetTasks({Task("aa01", 2, m_downloads, 4242), Task("bb02", 1, m_downloads)});
        ShowList();
        // The action lives only during the emission: read it there.
        QStringList triggered;
        connect(m_view,
                &CLinkTaskListView::triggered,
                this,
                [&triggered](QAction *action, QString param) {
                    // The last two texts go in with a single arg call, which fills both places at
                    // once, so a percent sign in a link could not be taken for another place
                    // marker.
                    triggered.append(QStringLiteral("%1|%2|%3")
                                         .arg(action->data().toInt())
                                         .arg(action->text(), param));
                });
        // Over the text: the name reacts to clicks on its text only.
        QTest::mouseMove(Row(QStringLiteral("bb02"))->GetName(), QPoint(4, 10));
        // An unfinished task has nothing to open, so the click on its name just selects the row.
        QTest::mouseClick(
            Row(QStringLiteral("bb02"))->GetName(), Qt::LeftButton, {}, QPoint(4, 10));
        QVERIFY(triggered.isEmpty());
        QCOMPARE(m_view->GetSelectedIds(), QStringList{QStringLiteral("bb02")});
        QTest::mouseMove(Row(QStringLiteral("aa01"))->GetName(), QPoint(4, 10));
        // On a finished task the same click both opens and selects, and the selection moves: bb02
        // is no longer in it.
        QTest::mouseClick(
            Row(QStringLiteral("aa01"))->GetName(), Qt::LeftButton, {}, QPoint(4, 10));
        QCOMPARE(triggered, QStringList{QStringLiteral("9|打开目录|4242")});
        QCOMPARE(m_view->GetSelectedIds(), QStringList{QStringLiteral("aa01")});
        m_view->CopySelectedLink();
        QCOMPARE(triggered.last(), QStringLiteral("10|复制链接|http://mirror.example/aa01"));
        // Opens aa01, the one row selected, which makes the third signal after the name click and
        // the copy.
        m_view->OpenFirstSelected();
        QCOMPARE(triggered.size(), 3);
    }

    void clearKindTexts()
    {
        // Starts as true so that the first check proves the call writes false. The last call
        // likewise follows one that set it to true: an unknown kind gives no text and must clear
        // the flag too.
        bool offer = true;
        QCOMPARE(CLinkTaskListView::GetClearKindText(2, &offer), QStringLiteral("清空进行中"));
        QVERIFY(!offer);
        QCOMPARE(CLinkTaskListView::GetClearKindText(3, &offer), QStringLiteral("清空全部"));
        QVERIFY(offer);
        QCOMPARE(CLinkTaskListView::GetClearKindText(4, &offer), QString());
        QVERIFY(!offer);
    }
};

// The class and its Q_OBJECT stand in a .cpp, so the moc output has to be included after it for
// the signals and test slots to link.
VYN_TEST_MAIN(TestLinkTaskList)
#include "tst_linktasklist.moc"
