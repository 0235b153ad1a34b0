/*
 * Checks how a FolderPageWaiter asks for a page of a folder, waits until that page is cached and
 * fills the list view it was made for. The tests play the server's part: Cache() puts pages into
 * the DataCenter singleton, the waiter leaves its request there, and LastRequest() reads that
 * request back. Cache and request outlive a single test, so a test first sets up the folder state
 * it needs, and cleanup() clears both afterwards.
 */
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/FolderPageWaiter.h"
#include "testing/support/TestMain.h"
#include "testing/widgets/SampleListView.h"

#include <QScrollBar>

namespace {
const QString kFolder = QString::fromLatin1(RecycleFolderId);
constexpr int kPageSize = 100;

// Page `page` of a list of `total` entries, ids "p<page>-<i>".
CDirNode Page(int page, int total)
{
    CDirNode node;
    node.SetId(kFolder);
    node.SetPageSize(kPageSize);
    node.SetTotalCount(total);
    node.SetPage(page);
    // The last page may be short and a page past the end is empty: with a total of 150, page 0
    // gets 100 entries and page 1 gets 50, while page 2 comes to -50 and the loop adds nothing.
    const int count = qMin(kPageSize, total - page * kPageSize);
    for (int i = 0; i < count; ++i) {
        CFileNode file;
        file.SetType(1);
        file.SetId(QStringLiteral("p%1-%2").arg(page).arg(i));
        file.SetName(QStringLiteral("file %1-%2.txt").arg(page).arg(i));
        file.SetPage(page);
        node.AddChild(&file);
    }
    return node;
}

// Drops the cached folder before storing its first `pages` pages, so a second call can also shrink
// it. A failed compare leaves only this helper; the calling test goes on.
void Cache(int pages, int total)
{
    DataCenter::GetInstance()->RemoveDirNode(kFolder);
    for (int page = 0; page < pages; ++page)
        QCOMPARE(DataCenter::GetInstance()->SetDirNode(Page(page, total)), 1);
}

FileListRequest LastRequest()
{
    FileListRequest request;
    DataCenter::GetInstance()->GetFileListRequest(&request);
    return request;
}

// Pages as the lists of pseudo folders do: scrolling goes to the waiter.
class WaitingView : public SampleListView
{
public:
    explicit WaitingView(QWidget *parent)
        : SampleListView(parent)
        , waiter(new FolderPageWaiter(this, "check share data is ready..."))
    {}

    void OnScrollTo(int value) override { waiter->OnScrollTo(value, GetScrollBar()->maximum()); }

    FolderPageWaiter *waiter;
};

// A view of the waiter's entries, 10 rows high.
struct Fixture
{
    Fixture()
        : view(new WaitingView(&page))
        , waiter(view->waiter)
    {
        page.resize(420, 10 * SampleListView::kRowHeight + 40);
        view->resize(page.size());
        page.show();
    }

    int Entries() const
    {
        QStringList ids;
        view->GetItemIds(&ids);
        return ids.size();
    }

    // The page must stay declared above the view: members are built in this order and the view
    // takes &page as its parent. The page also deletes the view, so the fixture frees nothing
    // itself.
    QWidget page;
    WaitingView *view;
    FolderPageWaiter *waiter;
};
} // namespace

class TestFolderPageWaiter : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, so that a request left by one cannot
    // satisfy LastRequest() in the next.
    void cleanup()
    {
        DataCenter::GetInstance()->RemoveDirNode(kFolder);
        DataCenter::GetInstance()->SetFileListRequest(QString(), 0, QString(), QString(), 0, 0);
    }

    void waitsUntilThePageIsCached()
    {
        DataCenter::GetInstance()->RemoveDirNode(kFolder);
        Fixture f;
        f.waiter->RequestPage(kFolder, 0, false, true);
        QCOMPARE(LastRequest().cid, kFolder);
        QCOMPARE(LastRequest().page, 0);
        QVERIFY(f.waiter->IsPolling());
        QCOMPARE(f.view->GetDataById(QStringLiteral("p0-0")), nullptr);
        Cache(1, 150);
        QTRY_VERIFY_WITH_TIMEOUT(!f.waiter->IsPolling(), 5000);
        QCOMPARE(f.waiter->Node().GetChildren().size(), kPageSize);
        QVERIFY(f.view->GetDataById(QStringLiteral("p0-99")));
        QVERIFY(f.Entries() > 0);
    }

    void samePageIsNotAskedAgainUnlessForced()
    {
        Cache(1, 50);
        Fixture f;
        // The position is new to this waiter, so the page is loaded although the third argument,
        // force, is false.
        f.waiter->SetNavPosition(kFolder, 0, false, true);
        QCOMPARE(f.waiter->Node().GetChildren().size(), 50);
        // The cache changes under the view: only a forced wait refills.
        Cache(1, 20);
        f.waiter->SetNavPosition(kFolder, 0, false, false);
        QCOMPARE(f.waiter->Node().GetChildren().size(), 50);
        f.waiter->SetNavPosition(kFolder, 0, true, false);
        QCOMPARE(f.waiter->Node().GetChildren().size(), 20);
        QVERIFY(!f.waiter->IsPolling());
    }

    void scrollingAsksForTheNextPage_data()
    {
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        // The page that must be requested, or -1 for none. The turn lies just past half of the
        // range: 51 of 100 asks, 50 does not. Three pages of 100 cover all 250 entries, so nothing
        // is left to ask for there.
        QTest::addColumn<int>("asked");
        QTest::newRow("past half") << 1 << 250 << 51 << 100 << 1;
        QTest::newRow("at half") << 1 << 250 << 50 << 100 << -1;
        QTest::newRow("first unloaded after two") << 2 << 250 << 90 << 100 << 2;
        QTest::newRow("all loaded") << 3 << 250 << 100 << 100 << -1;
        QTest::newRow("nothing to scroll") << 1 << 250 << 0 << 0 << -1;
    }

    void scrollingAsksForTheNextPage()
    {
        QFETCH(int, loaded);
        QFETCH(int, total);
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(int, asked);
        Cache(loaded, total);
        Fixture f;
        // Puts the waiter on the last cached page. This is also the request that must still stand
        // when the scrolling asks for nothing.
        f.waiter->RequestPage(kFolder, loaded - 1, true, true);
        f.waiter->OnScrollTo(value, maximum);
        if (asked < 0) {
            QCOMPARE(f.waiter->Page(), loaded - 1);
            QCOMPARE(LastRequest().page, loaded - 1);
            return;
        }
        QCOMPARE(LastRequest().cid, kFolder);
        QCOMPARE(LastRequest().page, asked);
        QCOMPARE(f.waiter->Page(), asked);
        QVERIFY(f.waiter->IsPolling());
    }

    void aFurtherPageKeepsThePositionAResetGoesToTheTop()
    {
        Cache(1, 200);
        Fixture f;
        f.waiter->SetNavPosition(kFolder, 0, false, true);
        QScrollBar *bar = f.view->findChild<QScrollBar *>();
        QVERIFY(bar && bar->maximum() > 60);
        // The view passes this on to the waiter. With ten rows in sight the maximum is 100 - 10 =
        // 90 and half of it 45, so 60 is far enough to ask for page 1.
        bar->setValue(60);
        f.view->SetItemSelected(QStringLiteral("p0-61"), true);
        const int before = bar->value();
        QCOMPARE(LastRequest().page, 1);
        QVERIFY(f.waiter->IsPolling());
        QCOMPARE(DataCenter::GetInstance()->SetDirNode(Page(1, 200)), 1);
        // Called directly instead of waiting for the next poll. The 100 new entries join the 100
        // of page 0, and neither the position nor the selection may move.
        QVERIFY(f.waiter->CheckData());
        QCOMPARE(f.waiter->Node().GetChildren().size(), 200);
        QCOMPARE(bar->value(), before);
        QCOMPARE(f.view->GetSelectedIds(), QStringList{QStringLiteral("p0-61")});

        f.waiter->SetNavPosition(kFolder, 0, true, true);
        QCOMPARE(bar->value(), 0);
        QVERIFY(f.view->GetSelectedIds().isEmpty());
    }

    void anEmptyFolderEmptiesTheList()
    {
        Cache(1, 30);
        Fixture f;
        f.waiter->SetNavPosition(kFolder, 0, false, true);
        QVERIFY(f.Entries() > 0);
        f.waiter->SetNavPosition(QString(), 0, false, true);
        QCOMPARE(f.Entries(), 0);
        QVERIFY(f.waiter->Node().GetChildren().isEmpty());
    }
};

VYN_TEST_MAIN(TestFolderPageWaiter)
#include "tst_folderpagewaiter.moc"
