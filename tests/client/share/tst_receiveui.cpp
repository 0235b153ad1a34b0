/*
 * Checks the page that lists received items, and saves a share from one account into the drive of
 * another. The page leaves its request in DataCenter; Serve() loads the records for it, puts the
 * resulting node back and lets the view pick it up, so a test that expects reloaded rows has to
 * call it. The history sits in the fake service and is seeded again for each test, while the inbox
 * and its items stay for the whole run. RecordingWindow keeps what the page asks of the main
 * window.
 */
#include "ShareFixture.h"
#include "client/browser/CFileSystemThread.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/share/CReceiveItem.h"
#include "client/share/CReceiveView.h"
#include "client/share/ReceiveCodeDialog.h"
#include "client/share/ReceiveUI.h"
#include "client/share/ShareFileDialog.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/FolderPageWaiter.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/fakeservice/FakeShareRoutes.h"
#include "testing/support/DialogTest.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/PageRefresherStandIn.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {
const QString kReceived = QString::fromLatin1(ReceiveFolderId);
}

// Stands in for the main window: records what the page asks of it.
class RecordingWindow : public QWidget, public PageNavigatorStandIn, public PageRefresherStandIn
{
    Q_OBJECT
public:
    QStringList calls;
    // Answers with the real visibility, so init() has to show the window for the page to see it as
    // shown.
    bool IsWindowShown() override { return isVisible(); }
    void RefreshFolder(QString folderId) override { calls.append("refresh " + folderId); }
    void ActivateShortcut(int id, QVariant value) override
    {
        calls.append(QStringLiteral("shortcut %1 %2").arg(id).arg(value.toString()));
    }
};

// The history of received items on the 接收 page, and a share saved end to
// end from another account into the signed-in account's drive.
class TestReceiveUI : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    ShareFixture m_shares{m_api};
    qint64 m_inbox = 0;
    // Index 0 is 一.txt, 1 is 二.txt and 2 is the folder 三; the tests pick items by these positions.
    QList<qint64> m_items;
    std::unique_ptr<ReceiveUI> m_page;
    std::unique_ptr<RecordingWindow> m_main;

    // Plays the file-system thread for the page the view waits for.
    void Serve()
    {
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
        // A check that fails in this helper returns from the helper only: the test is marked as
        // failed but goes on with its next line.
        QCOMPARE(request.cid, kReceived);
        CDirNode page;
        page.SetId(kReceived);
        page.SetRequestPage(request.page);
        QCOMPARE(CFileSystemThread::LoadReceivePage(request, &page), 1);
        DataCenter::GetInstance()->SetDirNode(page);
        QVERIFY(m_page->GetView()->CheckData());
    }

    void ShowPage()
    {
        // The page must be on screen for clearTheHistory(), which checks the prompt with
        // isVisible(); that is false inside a hidden page.
        m_page->show();
        m_page->UpdateView();
        Serve();
    }

    QStringList ShownNames() const
    {
        QStringList names;
        for (const CNode *entry : m_page->GetView()->GetNode().GetChildren())
            names.append(entry->GetName());
        return names;
    }

    // Returns the first match, or an empty string if there is none. After SeedHistory(150) the
    // names repeat, so it finds just one of the records with that name.
    QString IdOf(const QString &name) const
    {
        for (const CNode *entry : m_page->GetView()->GetNode().GetChildren()) {
            if (entry->GetName() == name)
                return entry->GetId();
        }
        return QString();
    }

    CReceiveItem *Row(const QString &name) const
    {
        return qobject_cast<CReceiveItem *>(m_page->GetView()->GetItemById(IdOf(name)));
    }

    QString Toast() const
    {
        return m_page->GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
    }

    // Replaces the account's history with count records that go through m_items in turn: with
    // three items, i = 3 points at m_items[0] again. Each record is one second later than the one
    // before, so the last one added is the newest.
    void SeedHistory(int count)
    {
        m_api.Service().Edit([&](FakeState &state) {
            QList<FakeHistoryEntry> &history = state.Record(FakeApi::kUserId).receiveHistory;
            history.clear();
            for (int i = 0; i < count; ++i)
                history.append({i + 1,
                                1,
                                QStringLiteral("sc"),
                                m_items.at(i % m_items.size()),
                                1700000000 + i,
                                1});
            return 0;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        CTipWindow::Timing timing;
        timing.slideIn = 1;
        CTipWindow::SetTiming(timing);
        m_inbox = m_api.AddFolder(QStringLiteral("收件箱"));
        m_items = {m_api.AddFile(QStringLiteral("一.txt"), "1", m_inbox),
                   m_api.AddFile(QStringLiteral("二.txt"), "22", m_inbox),
                   m_api.AddFolder(QStringLiteral("三"), m_inbox)};
    }

    void init()
    {
        SeedHistory(3);
        m_page = std::make_unique<ReceiveUI>(nullptr);
        m_page->resize(900, 500);
        m_main = std::make_unique<RecordingWindow>();
        m_main->show();
    }

    void cleanup()
    {
        m_page.reset();
        m_main.reset();
        m_shares.ResetRoutes();
        // refusedDeleteKeepsTheRows() puts a fixed answer on /pc/history/delete. The share routes
        // are added again after the reset so that deletes in the next test change the history once
        // more.
        AddShareRoutes(m_api.Service());
    }

    void rowsShowTheRecords()
    {
        ShowPage();
        QCOMPARE(ShownNames().size(), 3);
        CReceiveItem *row = Row(QStringLiteral("二.txt"));
        QVERIFY(row);
        QCOMPARE(row->GetState()->text(), QStringLiteral("正常"));
        // The seeded record holds the item's id but no folder; 收件箱 is where that item lies in the
        // drive.
        QCOMPARE(row->GetPosition()->GetFullText(), QStringLiteral("收件箱"));
        QVERIFY(m_page->GetPrompt()->isHidden());
    }

    void deleteTwoRecords()
    {
        ShowPage();
        m_page->GetView()->SetItemSelected(IdOf(QStringLiteral("一.txt")), true);
        m_page->GetView()->SetItemSelected(IdOf(QStringLiteral("二.txt")), true);
        m_page->OnToolSelected(ReceiveUI::kDelete);
        // Gone from the rows before the reload arrives.
        QCOMPARE(ShownNames(), QStringList{QStringLiteral("三")});
        // The two rows are already gone, yet the page still waits for a reload. Serve() below
        // answers it, and the service's list must give the same single row.
        QVERIFY(m_page->GetView()->GetWaiter()->IsPolling());
        QCOMPARE(Toast(), QStringLiteral("删除成功"));
        QCOMPARE(m_shares.History().size(), 1);
        QVERIFY(m_page->GetView()->GetSelectedIds().isEmpty());
        Serve();
        QCOMPARE(ShownNames(), QStringList{QStringLiteral("三")});
    }

    // Newest first: once the record of 一.txt is gone, the item saved into the
    // top folder moves into the row that said "收件箱".
    void deletedRecordLeavesNoFolderOnTheReusedRow()
    {
        const qint64 atTop = m_api.AddFile(QStringLiteral("顶层.txt"), "top");
        m_api.Service().Edit([&](FakeState &state) {
            // The record of 一.txt is one second newer, so it takes the first row and 顶层.txt the
            // second.
            state.Record(FakeApi::kUserId).receiveHistory
                = {{1, 1, QStringLiteral("sc"), atTop, 1700000000, 1},
                   {2, 1, QStringLiteral("sc"), m_items.at(0), 1700000001, 1}};
            return 0;
        });
        ShowPage();
        CReceiveItem *first = Row(QStringLiteral("一.txt"));
        QVERIFY(first);
        QCOMPARE(first->GetPosition()->text(), QStringLiteral("收件箱"));
        m_page->GetView()->SetItemSelected(IdOf(QStringLiteral("一.txt")), true);
        m_page->OnToolSelected(ReceiveUI::kDelete);
        QCOMPARE(ShownNames(), QStringList{QStringLiteral("顶层.txt")});
        // Compares the widgets themselves: the first row is kept and given the next record, so a
        // text or tooltip left over from 一.txt would now show beside 顶层.txt.
        QCOMPARE(Row(QStringLiteral("顶层.txt")), first);
        QCOMPARE(first->GetPosition()->text(), QString());
        QCOMPARE(first->GetPosition()->toolTip(), QString());
    }

    void refusedDeleteKeepsTheRows()
    {
        ShowPage();
        // Rows go only when the service agrees. With state false all three stay, but the selection
        // is cleared just as after a successful delete.
        m_api.Answer("POST", "/pc/history/delete", Json("{'state':false,'error':'x'}"));
        m_page->GetView()->SetItemSelected(IdOf(QStringLiteral("一.txt")), true);
        m_page->DeleteSelected();
        QCOMPARE(Toast(), QStringLiteral("删除失败"));
        QCOMPARE(ShownNames().size(), 3);
        QVERIFY(m_page->GetView()->GetSelectedIds().isEmpty());
    }

    void clearTheHistory()
    {
        ShowPage();
        // Registered before the click, because the message box holds up the click until it is
        // closed.
        DialogTest::WhenModal<MyMessageBox>([](MyMessageBox *box) { box->accept(); });
        DialogTest::Click(m_page->GetClearButton());
        QCOMPARE(Toast(), QStringLiteral("清空成功"));
        QVERIFY(ShownNames().isEmpty());
        QVERIFY(m_shares.History().isEmpty());
        QVERIFY(m_page->GetPrompt()->isVisible());
        // Only the records go.
        QCOMPARE(m_shares.DriveBelow(FakeApi::kUserId, m_inbox).size(), 3);
    }

    void openFolderAndPosition()
    {
        ShowPage();
        CReceiveItem *folder = Row(QStringLiteral("三"));
        // The name leads to the item itself, here m_items[2]; the position leads to the folder
        // that holds the item, here m_inbox.
        emit folder->GetName()->clicked();
        emit Row(QStringLiteral("一.txt"))->GetPosition()->clicked();
        QCOMPARE(m_main->calls,
                 (QStringList{QStringLiteral("shortcut 1 %1").arg(m_items.at(2)),
                              QStringLiteral("shortcut 1 %1").arg(m_inbox)}));
    }

    void pagingPastHalf()
    {
        SeedHistory(150);
        ShowPage();
        QCOMPARE(ShownNames().size(), 100);
        QScrollBar *bar
            = m_page->GetView()->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
        // The first value past the midpoint, which makes the view ask for more: with a maximum of
        // 400 this sets 201.
        bar->setValue(bar->maximum() / 2 + 1);
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
        // Page 1 is the second part and brings the 50 records left after the first 100. Reading
        // the request here leaves it in place for Serve(), which reads it again.
        QCOMPARE(request.page, 1);
        Serve();
        QCOMPARE(ShownNames().size(), 150);
    }

    void roundTrip()
    {
        const qint64 folder = m_shares.Folder(QStringLiteral("资料夹"));
        m_shares.File(QStringLiteral("甲.txt"), "alpha", folder);
        m_shares.File(QStringLiteral("乙.bin"), QByteArray(5000, 'b'), folder);
        m_shares.Share(QStringLiteral("trip0000001"), {folder}, QStringLiteral("r7t8"));
        const qint64 target = m_api.AddFolder(QStringLiteral("转存到这里"));
        // Answers the choice of a folder with the target's id, so the save needs no picker window.
        CloudFolderPicker::SetPickerForTest(
            [target](QWidget *) { return QStringList{QString::number(target)}; });
        ShowPage();
        DialogTest::WhenModal<ReceiveCodeDialog>([](ReceiveCodeDialog *dialog) {
            // The handlers are nested in the order of the dialogs. This one must be in place
            // before Return submits the code, as the share dialog opens within the same click on
            // the receive button.
            DialogTest::WhenModal<ShareFileDialog>(
                [](ShareFileDialog *share) { share->SaveSelected(); });
            dialog->GetCodeEdit()->setText(QStringLiteral("r7t8"));
            QTest::keyClick(dialog->GetCodeEdit(), Qt::Key_Return);
        });
        m_page->GetLinkEdit()->setText(ShareFixture::Link("trip0000001"));
        DialogTest::Click(m_page->GetReceiveButton());
        // Maps paths below the target to their content, with "<folder>" for a folder. The starting
        // folder is not listed itself, which is why the sharer's side below counts 2 and not 3.
        const QMap<QString, QByteArray> saved = m_shares.DriveBelow(FakeApi::kUserId, target);
        QCOMPARE(
            saved,
            (QMap<QString, QByteArray>{{QStringLiteral("资料夹"), "<folder>"},
                                       {QStringLiteral("资料夹/甲.txt"), "alpha"},
                                       {QStringLiteral("资料夹/乙.bin"), QByteArray(5000, 'b')}}));
        QCOMPARE(m_main->calls, QStringList{QStringLiteral("refresh %1").arg(target)});
        // The sharer's drive keeps its own.
        QCOMPARE(m_shares.DriveBelow(ShareFixture::kSharer, folder).size(), 2);
        QVERIFY(m_page->GetView()->GetWaiter()->IsPolling());
        // The save has added a record to the history, so the reload is served before the new row
        // is looked for.
        Serve();
        QVERIFY(ShownNames().contains(QStringLiteral("资料夹")));
        QCOMPARE(m_shares.ShareOf(QStringLiteral("trip0000001")).receiveCount, 1);
    }
};

VYN_TEST_MAIN(TestReceiveUI)
#include "tst_receiveui.moc"
