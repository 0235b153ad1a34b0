/*
 * Tests the tabbed transfer window as a whole: which page a tab shows, when badge counts are
 * taken, and which page a shortcut, share link or stop request ends up at. A test builds the
 * window through Make(), after adding any tasks it needs, drives it by clicks or public calls,
 * then reads back the pages, tab buttons or queues. HostedPage stands in for pages supplied from
 * outside and logs the calls it receives, so order and absence can both be checked. The task
 * stores are opened once and shared by the whole run, so Clear() comes before each test and the
 * window is destroyed after it.
 */
#include "TransferTasks.h"
#include "client/records/TransferCodes.h"
#include "client/transferui/CTransferListView.h"
#include "client/transferui/FileTransferUI.h"
#include "client/transferui/TransferHostedPage.h"
#include "client/transferui/TransferUI.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QElapsedTimer>

#include <memory>

using namespace TransferTasks;

// A page hosted on the 接收 or 云下载 tab, recording the calls it gets.
class HostedPage : public QWidget, public TransferHostedPage
{
    Q_OBJECT
public:
    QStringList calls;

    void UpdateView() override { calls.append(QStringLiteral("UpdateView")); }
    void UpdateLayout() override { calls.append(QStringLiteral("UpdateLayout")); }
    void Refresh() override { calls.append(QStringLiteral("Refresh")); }
    void SelectAll() override { calls.append(QStringLiteral("SelectAll")); }
    void DeleteSelected() override { calls.append(QStringLiteral("DeleteSelected")); }
    void OpenSelected() override { calls.append(QStringLiteral("OpenSelected")); }
    void CopyLink() override { calls.append(QStringLiteral("CopyLink")); }
    bool IsShareLink(QString text) override { return text.startsWith(QStringLiteral("share:")); }
    // The result carries both arguments back, so a caller that lost the clipboard flag on the way
    // would show up as a missing suffix.
    QString OpenShareLink(QString text, bool fromClipboard) override
    {
        return text + (fromClipboard ? QStringLiteral(" from clipboard") : QString());
    }
};

class TestTransferUI : public QObject
{
    Q_OBJECT

    std::unique_ptr<TransferUI> m_transfers;

    // The fixed size matters to startsOnUploads: of the 700 pixels of height, 57 go to the tabs
    // and 643 to the page. Pass false for tests that depend on the window being hidden or that
    // don't need it on screen.
    void Make(bool shown)
    {
        m_transfers = std::make_unique<TransferUI>(nullptr);
        m_transfers->resize(1000, 700);
        if (shown)
            m_transfers->show();
    }

    // The position in the list is the tab's enum value, so {false, true, false, false} means that
    // the download tab alone is marked.
    QList<bool> Bars() const
    {
        QList<bool> bars;
        for (int tab = 0; tab < TransferUI::TabCount; ++tab)
            bars.append(m_transfers->TabButton(TransferUI::Tab(tab))->HasBottomBar());
        return bars;
    }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        // A period of one hour keeps the list's timer from firing during a test, which
        // firstPaintShowsNoSpeed depends on.
        CTransferListView::SetTickPeriodForTest(3600 * 1000);
        OpenStores(QStringLiteral("83"));
    }

    void init() { Clear(); }
    // Qt Test runs this after a failed test too, so a window never outlives its test into the next
    // Clear().
    void cleanup() { m_transfers.reset(); }

    void startsOnUploads()
    {
        Make(true);
        QCOMPARE(m_transfers->VisiblePage(), m_transfers->UploadPage());
        QCOMPARE(Bars(), QList<bool>({true, false, false, false}));
        QTest::mouseClick(m_transfers->TabButton(TransferUI::DownloadTab), Qt::LeftButton);
        QCOMPARE(m_transfers->VisiblePage(), m_transfers->DownloadPage());
        QVERIFY(m_transfers->UploadPage()->isHidden());
        QCOMPARE(Bars(), QList<bool>({false, true, false, false}));
        QTest::mouseClick(m_transfers->TabButton(TransferUI::LinkTaskTab), Qt::LeftButton);
        QCOMPARE(m_transfers->VisiblePage(), m_transfers->LinkTaskPage());
        QCOMPARE(Bars(), QList<bool>({false, false, false, true}));
        // The pages fill the area under the tabs.
        QCOMPARE(m_transfers->DownloadPage()->geometry(), QRect(0, 57, 1000, 643));
    }

    // Before the list's first tick the pages show no speed, not a made-up one.
    void firstPaintShowsNoSpeed()
    {
        Make(true);
        for (FileTransferUI *page : {m_transfers->UploadPage(), m_transfers->DownloadPage()}) {
            // Grabbing renders the page at once, without waiting for the event loop, so the label
            // is read after a real paint but before a tick.
            page->grab();
            QCOMPARE(page->GetTotalSpeedLabel()->text(), QStringLiteral("总速度: 0.00MB/S"));
        }
    }

    void badgesOnlyWhileShown()
    {
        Make(false);
        m_transfers->SetUploadBadgeCount(3);
        m_transfers->SetDownloadBadgeCount(4);
        m_transfers->SetLinkTaskBadgeCount(5);
        for (int tab = 0; tab < TransferUI::TabCount; ++tab)
            QCOMPARE(m_transfers->TabButton(TransferUI::Tab(tab))->GetBadgeCount(), 0);
        m_transfers->show();
        // The counts are sent again after show(), so the test does not depend on whether those
        // sent while hidden were remembered.
        m_transfers->SetUploadBadgeCount(3);
        m_transfers->SetDownloadBadgeCount(4);
        m_transfers->SetLinkTaskBadgeCount(5);
        QCOMPARE(m_transfers->TabButton(TransferUI::UploadTab)->GetBadgeCount(), 3);
        QCOMPARE(m_transfers->TabButton(TransferUI::DownloadTab)->GetBadgeCount(), 4);
        // No count was sent for this tab, so anything but 0 means that another tab's count spilled
        // over.
        QCOMPARE(m_transfers->TabButton(TransferUI::ReceiveTab)->GetBadgeCount(), 0);
        QCOMPARE(m_transfers->TabButton(TransferUI::LinkTaskTab)->GetBadgeCount(), 5);
    }

    // Shortcuts act on the visible page only, a task page or a hosted one.
    void shortcutsReachVisiblePage()
    {
        // The first argument picks the queue: 0 for downloads, 1 for uploads. The uneven numbers,
        // one against two, let the selection size tell the pages apart.
        Add(0, QStringLiteral("d1"), TASK_STATUS_WAITING);
        Add(1, QStringLiteral("u1"), TASK_STATUS_WAITING);
        Add(1, QStringLiteral("u2"), TASK_STATUS_WAITING);
        Make(true);
        auto *links = new HostedPage;
        m_transfers->SetLinkTaskUI(links);
        // Installing the page may already call it; clearing the log leaves only what the shortcuts
        // cause.
        links->calls.clear();
        m_transfers->SelectAll();
        m_transfers->CopyLink();
        QCOMPARE(m_transfers->UploadPage()->GetList()->GetSelectedIds().size(), 2);
        QVERIFY(m_transfers->DownloadPage()->GetList()->GetSelectedIds().isEmpty());
        QVERIFY(links->calls.isEmpty());

        m_transfers->ShowLinkTaskPage();
        // Comparing the whole list fixes the order, view before layout, and also rules out further
        // calls such as Refresh.
        QCOMPARE(links->calls, QStringList({"UpdateView", "UpdateLayout"}));
        links->calls.clear();
        m_transfers->SelectAll();
        m_transfers->DeleteSelected();
        m_transfers->CopyLink();
        QCOMPARE(links->calls, QStringList({"SelectAll", "DeleteSelected", "CopyLink"}));
        QVERIFY(m_transfers->DownloadPage()->GetList()->GetSelectedIds().isEmpty());
        // Hidden altogether, no page acts.
        m_transfers->hide();
        links->calls.clear();
        m_transfers->SelectAll();
        QVERIFY(links->calls.isEmpty());
    }

    void shareLinksGoToReceivedShares()
    {
        Make(true);
        // With no receive page installed there is nobody to judge the link, so the answer is no
        // even for text that HostedPage would accept.
        QVERIFY(!m_transfers->IsShareLink(QStringLiteral("share:abc")));
        m_transfers->SetReceiveUI(new HostedPage);
        QVERIFY(m_transfers->IsShareLink(QStringLiteral("share:abc")));
        QVERIFY(!m_transfers->IsShareLink(QStringLiteral("other")));
        QCOMPARE(m_transfers->OpenShareLink(QStringLiteral("share:abc"), true),
                 QStringLiteral("share:abc from clipboard"));
    }

    void stopTransferStopsBothQueues()
    {
        Make(false);
        QElapsedTimer elapsed;
        elapsed.start();
        m_transfers->StopTransfer();
        // Only the lower bound is checked: StopTransfer() has to block for the full wait, while a
        // slow machine may take longer without failing the test.
        QVERIFY(elapsed.elapsed() >= TransferUI::kStopWaitMs);
        // This test adds no task itself, yet each queue must describe exactly one entry
        // afterwards, the same in both.
        QCOMPARE(DescribeAll(0), QStringList{"2:$Vyn$::0"});
        QCOMPARE(DescribeAll(1), QStringList{"2:$Vyn$::0"});
    }
};

VYN_TEST_MAIN(TestTransferUI)
#include "tst_transferui.moc"
