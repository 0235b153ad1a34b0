/*
 * Drives the recycle bin page against a fake service and checks the retention tip, the empty-list
 * prompt, restoring, the space-full box and refreshing. The page leaves a list request in
 * DataCenter; Serve() plays the loading thread, fetching that request and storing the result
 * there, where the view picks it up. A test therefore changes the bin, shows the page, and serves
 * again after a reload. Boxes run their own loop, so answers are registered before the call that
 * opens them. User, cached nodes and fake account are shared between cases, so init() and
 * cleanup() reset them.
 */
#include "client/browser/CFileSystemThread.h"
#include "client/browser/FileOperator.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/UserInfo.h"
#include "client/share/CRecycleView.h"
#include "client/share/RecycleUI.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QDateTime>
#include <QLabel>
#include <QTextDocument>

namespace {
const QString kBin = QString::fromLatin1(RecycleFolderId);

// An empty userId stands for a user who is not known yet, which keeps the page's tip timer
// running. expire is in seconds since the epoch.
void SetUser(const QString &userId, int mark, qint64 expire)
{
    UserInfo user;
    user.userId = userId;
    user.vipMark = mark;
    user.vipExpire = expire;
    DataCenter::GetInstance()->SetUserInfo(user, false, true);
}
} // namespace

class TestRecycleUI : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    // Created once in initTestCase() and kept for the whole run, since cleanup() removes just what
    // lies in the bin.
    qint64 m_folder = 0;
    QStringList m_opened;
    // Answered boxes as "objectName|text"; a box without an object name gives a leading "|".
    QStringList m_boxes;
    std::unique_ptr<RecycleUI> m_page;

    void Serve()
    {
        // Reads the request the page stored last, so a list must have been asked for before this
        // runs.
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
        CDirNode page;
        page.SetId(kBin);
        page.SetRequestPage(request.page);
        QCOMPARE(CFileSystemThread::LoadRecyclePage(request, &page), 1);
        DataCenter::GetInstance()->SetDirNode(page);
    }

    // LoadList() has to come before Serve(), which answers its request, and CheckData() after it,
    // because that is where the view takes over the stored node.
    void ShowPage()
    {
        m_page = std::make_unique<RecycleUI>(nullptr);
        m_page->resize(1000, 600);
        m_page->show();
        m_page->LoadPage();
        m_page->UpdateLayout();
        m_page->LoadList();
        Serve();
        QVERIFY(m_page->GetView()->CheckData());
    }

    QStringList ShownIds()
    {
        QStringList ids;
        for (const CNode *entry : m_page->GetView()->GetNode().GetChildren())
            ids.append(entry->GetId());
        return ids;
    }

    // Answers the next boxes in turn.
    void AnswerBoxes(QList<bool> answers)
    {
        if (answers.isEmpty())
            return;
        DialogTest::WhenModal<MyMessageBox>([this, answers](MyMessageBox *box) {
            m_boxes.append(box->objectName() + QLatin1Char('|')
                           + box->findChild<QLabel *>(QStringLiteral("textLabel"))->text());
            // The box's loop ends after this handler returns, so the handler for the next box is
            // in place before that box can open. With {true, false} the first box is accepted here
            // and {false} is passed on for the second.
            answers.first() ? box->accept() : box->reject();
            AnswerBoxes(answers.mid(1));
        });
    }

    void AnswerBox(bool confirm) { AnswerBoxes({confirm}); }

    // Gives the label's text even while the toast is hidden; a test that expects no toast has to
    // check isHidden().
    QString Toast() const
    {
        return m_page->GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        m_folder = m_api.AddFolder(QStringLiteral("资料"));
    }

    void init()
    {
        // Links are noted instead of opened, and 1 is returned as the starter's result.
        SetDocViewerStarter([this](QString url, QString) {
            m_opened.append(url);
            return 1;
        });
        // The default is a known user without VIP; a test that needs another one calls SetUser()
        // again before ShowPage().
        SetUser(QString::number(FakeApi::kUserId), 0, 0);
    }

    void cleanup()
    {
        // The page goes first, so that no live view is left while the bin and the cached nodes are
        // emptied.
        m_page.reset();
        m_api.Service().ClearRequests();
        m_api.Service().Edit([](FakeState &state) {
            FakeUserRecord &record = state.Record(FakeApi::kUserId);
            // The bin's records hold the entry ids, so the entries are removed before the records
            // are cleared; afterwards nothing would lead to them.
            for (const FakeRecycled &item : record.recycleBin)
                state.RemoveEntry(item.entryId);
            record.recycleBin.clear();
            record.profile.spaceUsedExtra = 0;
            return 0;
        });
        // The period is static and would otherwise carry over from the test that shortens it.
        RecycleUI::SetTipRetryForTest(RecycleUI::kTipRetryMs);
        DataCenter::GetInstance()->ClearDirNodes();
        m_opened.clear();
        m_boxes.clear();
    }

    void retentionTipByVipLevel_data()
    {
        QTest::addColumn<int>("mark");
        QTest::addColumn<qint64>("expire");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("link");
        // Thirty days ahead and one day back, in seconds. The expired row keeps mark 1, so it
        // shows that the mark alone does not earn the 30 days.
        const qint64 later = QDateTime::currentSecsSinceEpoch() + 86400 * 30;
        const qint64 earlier = QDateTime::currentSecsSinceEpoch() - 86400;
        QTest::newRow("no VIP") << 0 << qint64(0) << "文件保留15天后自动删除。升级VIP延长至30天"
                                << true;
        QTest::newRow("VIP") << 1 << later << "文件保留30天后自动删除" << false;
        QTest::newRow("VIP expired")
            << 1 << earlier << "文件保留15天后自动删除。升级VIP延长至30天" << true;
    }

    void retentionTipByVipLevel()
    {
        QFETCH(int, mark);
        QFETCH(qint64, expire);
        QFETCH(QString, plain);
        QFETCH(bool, link);
        SetUser(QString::number(FakeApi::kUserId), mark, expire);
        ShowPage();
        QLabel *tip = m_page->GetTip();
        // The user is known before the page loads, so the tip is final at once and needs no retry.
        QVERIFY(!m_page->IsTipTimerActive());
        // The tip may hold HTML, so it is reduced to plain text before the wording is compared;
        // the link is checked on the raw text.
        QTextDocument document;
        document.setHtml(tip->text());
        QCOMPARE(document.toPlainText(), plain);
        QCOMPARE(tip->text().contains(QStringLiteral("<a href")), link);
        QCOMPARE(tip->width(), GetHtmlTextWidth(tip->text()) + 5);
        if (link) {
            // Emitting the signal replaces a click, which would need the link's position inside
            // the label.
            emit tip->linkActivated(QStringLiteral("http://vip.vyn.example/"));
            QCOMPARE(m_opened, QStringList{QStringLiteral("http://vip.vyn.example/")});
        }
    }

    void retentionTipWaitsForTheUser()
    {
        // The VIP data is valid but the id is empty, so the page must show the 15-day text and
        // keep waiting.
        SetUser(QString(), 1, QDateTime::currentSecsSinceEpoch() + 86400);
        ShowPage();
        QVERIFY(m_page->IsTipTimerActive());
        QCOMPARE(m_page->GetTip()->text(),
                 QStringLiteral("文件保留15天后自动删除。升级VIP延长至30天"));
        // A tick while the user is still unknown must not stop the timer.
        m_page->TipTickForTest();
        QVERIFY(m_page->IsTipTimerActive());
        SetUser(QString::number(FakeApi::kUserId), 1, QDateTime::currentSecsSinceEpoch() + 86400);
        m_page->TipTickForTest();
        QVERIFY(!m_page->IsTipTimerActive());
        QCOMPARE(m_page->GetTip()->text(), QStringLiteral("文件保留30天后自动删除"));
        // The new text has another width, so the tip must be placed again, 15 pixels from the
        // right edge: on a page 1000 wide, a tip of 200 starts at 785.
        QCOMPARE(m_page->GetTip()->x(), m_page->width() - m_page->GetTip()->width() - 15);
    }

    void retentionTipTimerRetriesBySetPeriod()
    {
        // Set before ShowPage(), where the timer starts. Here the real timer fires, while the test
        // above calls the tick by hand.
        RecycleUI::SetTipRetryForTest(20);
        SetUser(QString(), 0, 0);
        ShowPage();
        QVERIFY(m_page->IsTipTimerActive());
        SetUser(QString::number(FakeApi::kUserId), 0, 0);
        QTRY_VERIFY(!m_page->IsTipTimerActive());
        QVERIFY(m_page->GetTip()->text().contains(QStringLiteral("升级VIP")));
    }

    void emptyListShowsThePrompt()
    {
        ShowPage();
        QVERIFY(m_page->GetPrompt()->isVisible());
        QVERIFY(!m_page->GetCheckBox()->isEnabled());
        QVERIFY(!m_page->GetCheckBox()->IsChecked());
        QCOMPARE(m_page->GetPrompt()->geometry(), m_page->GetView()->geometry());
        // Emptying an empty bin still asks and sends.
        AnswerBox(true);
        DialogTest::Click(DialogTest::Child<QWidget>(m_page.get(), "emptyButton"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_api.RequestsTo(QStringLiteral("POST"), "/pc/rb/secret_del").size(), 1);
    }

    void deletedFileIsRestoredIntoItsFolder()
    {
        const qint64 id = m_api.AddFile(QStringLiteral("合同.pdf"), "pdf bytes", m_folder);
        QString error;
        // Deletes through the client's own operation, so the service itself moves the file into
        // the bin.
        QVERIFY(FileOperator::GetInstance()->DeleteFiles(QString::number(id), &error));
        ShowPage();
        QCOMPARE(ShownIds(), QStringList{QString::number(id)});
        QVERIFY(!m_page->GetPrompt()->isVisible());
        QVERIFY(m_page->GetCheckBox()->isEnabled());
        // The header box selects every row, and the tool bar appears.
        DialogTest::Click(m_page->GetCheckBox());
        QCOMPARE(m_page->GetView()->GetSelectedIds(), QStringList{QString::number(id)});
        QVERIFY(m_page->GetToolBar()->HasSelection());
        // The confirmation comes first; declined, nothing happens.
        AnswerBox(false);
        m_page->OnToolSelected(RecycleUI::kRevert);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("|确认要还原选中的文件吗？")});
        QVERIFY(m_api.RequestsTo(QStringLiteral("POST"), "/pc/rb/revert").isEmpty());
        AnswerBox(true);
        m_page->OnToolSelected(RecycleUI::kRevert);
        // The parent is read from the service's state, not from the page, to prove that the file
        // really moved back.
        const qint64 parent
            = m_api.Service().Edit([id](FakeState &state) { return state.Entry(id)->parentId; });
        QCOMPARE(parent, m_folder);
        QCOMPARE(Toast(), QStringLiteral("还原成功"));
        // The restore makes the view ask for its list again. CheckData() is not called here; the
        // QTRY checks run the event loop until the view has caught up.
        Serve();
        QTRY_VERIFY(ShownIds().isEmpty());
        QTRY_VERIFY(m_page->GetPrompt()->isVisible());
    }

    void spaceFullRestoreShowsTheBox_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("扩容空间") << true;
        QTest::newRow("closed") << false;
    }

    void spaceFullRestoreShowsTheBox()
    {
        QFETCH(bool, confirm);
        const qint64 id = m_api.AddFile(QStringLiteral("a.txt"), "a", m_folder);
        QString error;
        QVERIFY(FileOperator::GetInstance()->DeleteFiles(QString::number(id), &error));
        m_api.Service().Edit([](FakeState &state) {
            FakeProfile &profile = state.Record(FakeApi::kUserId).profile;
            // The extra use equals the whole quota, so no room is left whatever the files take up.
            profile.spaceUsedExtra = profile.spaceTotal;
            return 0;
        });
        ShowPage();
        m_page->GetView()->SetItemSelected(QString::number(id), true);
        // The first answer confirms the restore, the second goes to the space-full box that the
        // refusal opens.
        AnswerBoxes({true, confirm});
        m_page->OnToolSelected(RecycleUI::kRevert);
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.last(), QStringLiteral("spaceFullBox|抱歉，还原失败！网盘空间不足！"));
        QCOMPARE(m_opened,
                 confirm ? QStringList{QStringLiteral("http://vip.vyn.example/")} : QStringList());
        // The box replaces the toast, so the failure is not reported twice.
        QVERIFY(m_page->GetToast()->isHidden());
    }

    void refreshEndsWithItsToast()
    {
        ShowPage();
        // Deleted after the page was shown empty, so the row can come from nowhere but the
        // refresh.
        const qint64 id = m_api.AddFile(QStringLiteral("b.txt"), "b", m_folder);
        QString error;
        QVERIFY(FileOperator::GetInstance()->DeleteFiles(QString::number(id), &error));
        DialogTest::Click(DialogTest::Child<QWidget>(m_page.get(), "refreshButton"));
        // The toast is already up before Serve() has loaded anything: it follows the click, not
        // the arrival of the list.
        QCOMPARE(Toast(), QStringLiteral("刷新成功"));
        QVERIFY(!m_page->GetToolBar()->HasSelection());
        Serve();
        QTRY_COMPARE(ShownIds(), QStringList{QString::number(id)});
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
VYN_TEST_MAIN(TestRecycleUI)
#include "tst_recycleui.moc"
