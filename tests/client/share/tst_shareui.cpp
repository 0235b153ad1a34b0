// The my-shares page against the fake service: the empty list, the tool bar
// as it follows the selection, automatic renewal switched from the bar, the
// refresh and the page's toast.
#include "MyShareFixture.h"
#include "client/core/SettingManager.h"
#include "client/records/CNode.h"
#include "client/share/CShareView.h"
#include "client/share/ShareUI.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/FolderPageWaiter.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "testing/support/DialogTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>

#include <memory>

namespace {
// "text" per shown item of the bar, in its order.
QStringList ShownItems(const CToolBar *bar)
{
    QStringList shown;
    for (const ToolItemInfo &item : bar->GetItems()) {
        // GetItems also returns the hidden items, so they are dropped here before the order is
        // compared.
        if (!item.hidden)
            shown.append(item.text);
    }
    return shown;
}
} // namespace

// Drives a real ShareUI against the fake service. A test first adds shares to the fixture, then
// calls ShowPage, which loads them, and then works the page through its view, bar and header box.
// The fixture lives for the whole run, while cleanup drops the page and empties the fixture after
// each test or data row.
class TestShareUI : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    std::unique_ptr<MyShareFixture> m_shares;
    std::unique_ptr<ShareUI> m_page;

    // As the main window shows the page.
    void ShowPage()
    {
        // The page's request must be out before Serve lets the fake service answer it, and
        // CheckData then takes the answer into the list. Shares added after this point stay
        // unknown to the page until it refreshes.
        m_page = std::make_unique<ShareUI>(nullptr);
        m_page->resize(1000, 600);
        m_page->show();
        m_page->ReloadPage();
        m_page->UpdateLayout();
        m_page->LoadPage();
        m_shares->Serve();
        QVERIFY(m_page->GetView()->CheckData());
    }

    void Select(const QStringList &ids)
    {
        // Clearing first makes the given ids the whole selection, whatever was selected before.
        m_page->GetView()->ClearSelection();
        for (const QString &id : ids)
            m_page->GetView()->SetItemSelected(id, true);
    }

    QString Toast() const
    {
        return m_page->GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
    }

    // Adds one share per words, "s0", "s1" and so on, newest first.
    QStringList Add(const QStringList &words)
    {
        QStringList ids;
        for (int i = 0; i < words.size(); ++i) {
            ids.append(QStringLiteral("s%1").arg(i));
            // Each share is one second older than the one before: s0 gets kNow - 100, s1 kNow -
            // 101. The list shows the newest first, so its order matches the returned ids.
            m_shares->Add(ids.last(), words.at(i), MyShareFixture::kNow - 100 - i);
        }
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        // Has to be set before the first page sends a request to the fake service.
        SettingManager::GetInstance()->SetUseHttps(false);
        m_shares = std::make_unique<MyShareFixture>(m_api);
    }

    // Releases the fixture while m_api, which it was built on, still exists.
    void cleanupTestCase() { m_shares.reset(); }

    void cleanup()
    {
        // The page goes first, so that none is alive while its shares are taken away.
        m_page.reset();
        m_shares->Reset();
    }

    void emptyListShowsThePrompt()
    {
        ShowPage();
        QVERIFY(m_page->GetPrompt()->isVisible());
        QCOMPARE(m_page->GetPrompt()->GetTextLabel()->text(), QStringLiteral("暂无分享"));
        // The prompt has to cover exactly the area of the list, not just be visible somewhere on
        // the page.
        QCOMPARE(m_page->GetPrompt()->geometry(), m_page->GetView()->geometry());
        QVERIFY(!m_page->GetCheckBox()->isEnabled());
        QVERIFY(!m_page->GetCheckBox()->IsChecked());
        QVERIFY(!m_page->GetToolBar()->HasSelection());
    }

    void toolBarFollowsTheSelection_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("mode");
        const QString cancel = QStringLiteral("取消分享");
        const QString copy = QStringLiteral("复制链接");
        // VIP is on here, and still no code item shows: failed shares leave nothing to do but
        // cancel.
        QTest::newRow("failed only: cancel alone")
            << QStringList{"failed", "snapfail"} << true << QStringList{cancel}
            << int(CShareView::kRenew);
        // One expired share is enough to turn the item into plain renewal. For the same mix the
        // view itself reports kRenewalOn, from the active share, so the page puts the expired one
        // first.
        QTest::newRow("expired and active: renewal")
            << QStringList{"expired", "active"} << false << QStringList{"续期", copy, cancel}
            << int(CShareView::kRenew);
        // The item names what a click will do, not the present setting; the next row is the
        // opposite case.
        QTest::newRow("active: automatic renewal")
            << QStringList{"active"} << false << QStringList{"自动续期", copy, cancel}
            << int(CShareView::kRenewalOn);
        QTest::newRow("renewing automatically")
            << QStringList{"active+auto"} << false << QStringList{"取消自动续期", copy, cancel}
            << int(CShareView::kRenewalOff);
        QTest::newRow("never expires") << QStringList{"forever"} << false
                                       << QStringList{copy, cancel} << int(CShareView::kRenew);
        // Without VIP the same share offers only copy and cancel, as in the row before.
        QTest::newRow("VIP adds a code")
            << QStringList{"forever"} << true << QStringList{copy, "添加访问码", cancel}
            << int(CShareView::kRenew);
        // One share with a code among the selected ones is enough to turn adding into changing.
        QTest::newRow("VIP changes codes")
            << QStringList{"forever", "forever+code"} << true
            << QStringList{copy, "变更访问码", cancel} << int(CShareView::kRenew);
        QTest::newRow("blocked and appealable")
            << QStringList{"appeal+forever"} << false << QStringList{copy, "申诉", cancel}
            << int(CShareView::kRenew);
    }

    void toolBarFollowsTheSelection()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, vip);
        QFETCH(QStringList, items);
        QFETCH(int, mode);
        m_shares->Vip(vip);
        const QStringList ids = Add(words);
        ShowPage();
        QVERIFY(!m_page->GetToolBar()->HasSelection());
        Select(ids);
        QVERIFY(m_page->GetToolBar()->HasSelection());
        QCOMPARE(ShownItems(m_page->GetToolBar()), items);
        QCOMPARE(m_page->GetRenewalMode(), mode);
        // The bar keeps its place and height; only its width depends on which items are shown, so
        // the expected width is asked from the bar itself.
        QCOMPARE(m_page->GetToolBar()->geometry(),
                 QRect(90, 68, m_page->GetToolBar()->GetTotalWidth(), 26));
        m_page->GetView()->ClearSelection();
        QVERIFY(!m_page->GetToolBar()->HasSelection());
    }

    void headerBoxSelectsEveryShare()
    {
        const QStringList ids = Add({"active", "expired"});
        ShowPage();
        QVERIFY(m_page->GetCheckBox()->isEnabled());
        // The first click selects both shares, and the expired one puts plain renewal first in the
        // bar. The second click on the same box takes the whole selection back.
        DialogTest::Click(m_page->GetCheckBox());
        QCOMPARE(m_page->GetView()->GetSelectedIds().size(), 2);
        QCOMPARE(ShownItems(m_page->GetToolBar()).first(), QStringLiteral("续期"));
        DialogTest::Click(m_page->GetCheckBox());
        QVERIFY(m_page->GetView()->GetSelectedIds().isEmpty());
        QVERIFY(!m_page->GetToolBar()->HasSelection());
    }

    // Switched on from the bar, the item offers switching off, and the next
    // click does.
    void automaticRenewalToggles()
    {
        const QStringList ids = Add({"active"});
        ShowPage();
        Select(ids);
        // Calls the slot directly with the item's id. The service already holds the new setting
        // when it returns, so the checks need no waiting.
        m_page->OnToolSelected(ShareUI::kRenewal);
        QVERIFY(m_shares->Share(ids.first()).autoRenewal);
        QCOMPARE(Toast(), QStringLiteral("设置自动续期成功"));
        // No Serve runs in between: the bar must change its offer from the page's own data, before
        // a new list arrives.
        QCOMPARE(ShownItems(m_page->GetToolBar()).first(), QStringLiteral("取消自动续期"));
        QCOMPARE(m_page->GetRenewalMode(), int(CShareView::kRenewalOff));
        // The new label is longer than the old one, so the bar has to be resized along with the
        // text.
        QCOMPARE(m_page->GetToolBar()->width(), m_page->GetToolBar()->GetTotalWidth());
        // The same item id as before: the direction comes from the current renewal mode, not from
        // the caller.
        m_page->OnToolSelected(ShareUI::kRenewal);
        QVERIFY(!m_shares->Share(ids.first()).autoRenewal);
        QCOMPARE(Toast(), QStringLiteral("取消自动续期成功"));
        QCOMPARE(ShownItems(m_page->GetToolBar()).first(), QStringLiteral("自动续期"));
    }

    // Codes the service chose show once the page has refreshed.
    void addedCodesShowAfterTheRefresh()
    {
        m_shares->Vip(true);
        const QStringList ids = Add({"active", "active"});
        ShowPage();
        Select(ids);
        // The items are automatic renewal, copy, add code and cancel, so the code item is at index
        // 2.
        QCOMPARE(ShownItems(m_page->GetToolBar()).at(2), QStringLiteral("添加访问码"));
        m_page->OnToolSelected(ShareUI::kChangeCode);
        // Adding codes makes the page refresh itself, and the refresh message is the one left in
        // the toast.
        QCOMPARE(Toast(), QStringLiteral("刷新成功"));
        QVERIFY(m_page->GetView()->GetSelectedIds().isEmpty());
        m_shares->Serve();
        QTRY_VERIFY(!m_page->GetView()->GetWaiter()->IsPolling());
        // The service picks the codes, so the test can only compare each row with what the service
        // stored.
        for (const CNode *entry : m_page->GetView()->GetNode().GetChildren())
            QCOMPARE(entry->GetPickCode(), m_shares->Share(entry->GetId()).receiveCode);
        // Guards the loop above, which would also pass if both sides were empty.
        QCOMPARE(m_shares->Share(ids.first()).receiveCode.size(), 4);
    }

    void refreshClearsTheSelectionAtOnce()
    {
        const QStringList ids = Add({"active", "active"});
        ShowPage();
        Select(ids);
        QVERIFY(m_page->GetToolBar()->HasSelection());
        // Added after the page has loaded, so only a refresh can bring it into the list.
        m_shares->Add(QStringLiteral("new"), QStringLiteral("active"), MyShareFixture::kNow);
        DialogTest::Click(m_page->GetRefreshButton());
        // These checks stand before Serve on purpose: the selection must go at the click, not when
        // the new list arrives.
        QVERIFY(m_page->GetView()->GetSelectedIds().isEmpty());
        QVERIFY(!m_page->GetToolBar()->HasSelection());
        QVERIFY(!m_page->GetCheckBox()->IsChecked());
        QVERIFY(m_page->GetToast()->isVisible());
        QCOMPARE(Toast(), QStringLiteral("刷新成功"));
        // The list still waits for the service.
        QVERIFY(m_page->GetView()->GetWaiter()->IsPolling());
        m_shares->Serve();
        // The two first shares and the new one. With time kNow it is newer than s0 at kNow - 100,
        // so it must come first.
        QTRY_COMPARE(m_page->GetView()->GetNode().GetChildren().size(), 3);
        QCOMPARE(m_page->GetView()->GetNode().GetChildren().first()->GetId(),
                 QStringLiteral("new"));
    }
};

// The moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same file.
VYN_TEST_MAIN(TestShareUI)
#include "tst_shareui.moc"
