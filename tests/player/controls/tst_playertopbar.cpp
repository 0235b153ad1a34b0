/*
 * Exercises a player's top bar against a fake window, which records the calls the bar makes, and a
 * fake service, which answers its history requests. The menu cases find entries by their text and
 * check their state and the command numbers they emit; others cover title elision, window state
 * and the popup of recent files. History is fetched in a thread, so those cases wait for a result
 * before they check it, and what they store in the service lasts beyond the case.
 */
#include "FakePlayerWindow.h"
#include "player/CDirNode.h"
#include "player/CFileNode.h"
#include "player/CRequestHttps.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/controls/CHistoryListView.h"
#include "player/controls/CHistoryListWidget.h"
#include "player/controls/CLabelButton.h"
#include "player/controls/CMenuWidget.h"
#include "player/controls/CTopBar.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QThread>
#include <QWidgetAction>

using namespace player;

namespace {
// Three times the 20 s the test waits, so the exchange's time-out cannot be what ends the hanging
// fetch.
constexpr int kLongExchangeMs = 60000;

void FillPlayList(int count)
{
    CDirNode list;
    for (int i = 0; i < count; ++i) {
        CFileNode file;
        file.SetId(QStringLiteral("id%1").arg(i));
        list.AddChild(&file);
    }
    list.SetTotalCount(count);
    DataCenter::GetInstance()->SetPlayList(list);
}

// The text lives in the widget inside each QWidgetAction, not in the action itself. Entries
// without a CMenuWidget are passed over, the first match wins, and no match gives null.
QAction *ByText(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        auto *row
            = qobject_cast<CMenuWidget *>(static_cast<QWidgetAction *>(action)->defaultWidget());
        if (row && row->GetText() == text)
            return action;
    }
    return nullptr;
}
} // namespace

class TestPlayerTopBar : public QObject
{
    Q_OBJECT

private:
    // One service for all cases: history, faults and counted requests carry over from one case to
    // the next.
    FakePlayerApi m_api;

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
    }

    void neighbourEntries_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one file") << 1 << false;
        QTest::newRow("two files") << 2 << true;
    }

    void neighbourEntries()
    {
        QFETCH(int, files);
        QFETCH(bool, enabled);
        FillPlayList(files);
        FakePlayerWindow window;
        CTopBar bar(&window.window);
        // The caller owns the menu. Declared after the bar, it is destroyed before it.
        QScopedPointer<QMenu> menu(bar.CreateMainMenu());
        QCOMPARE(menu->actions().size(), 26);
        QCOMPARE(ByText(menu.data(), QStringLiteral("上一集"))->isEnabled(), enabled);
        QCOMPARE(ByText(menu.data(), QStringLiteral("下一集"))->isEnabled(), enabled);
        QVERIFY(ByText(menu.data(), QStringLiteral("退出"))->isEnabled());
    }

    void menuChoiceEmitsItsCommand()
    {
        FakePlayerWindow window;
        CTopBar bar(&window.window);
        QScopedPointer<QMenu> menu(bar.CreateMainMenu());
        QSignalSpy commands(&bar, &CTopBar::menuCommand);
        bar.onMenuTrig(ByText(menu.data(), QStringLiteral("快进3分")));
        bar.onMenuTrig(ByText(menu.data(), QStringLiteral("退出全屏")));
        QCOMPARE(commands.size(), 2);
        // The numbers are what receivers of the signal act on, so renumbering the menu's commands
        // breaks them: 7 skips forward three minutes, 19 leaves full screen.
        QCOMPARE(commands[0][0].toInt(), 7);
        QCOMPARE(commands[1][0].toInt(), 19);
    }

    void longTitlesAreElidedInTheMiddle()
    {
        FakePlayerWindow window;
        window.window.resize(700, 400);
        CTopBar bar(&window.window);
        window.window.show();
        QCOMPARE(bar.width(), 700);
        const QString title
            = QStringLiteral("一部名字很长很长很长很长很长很长的电影第一季第一集.mkv");
        bar.SetTitle(title);
        const QString shown = bar.TitleLabel()->text();
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith(QStringLiteral("一")));
        QVERIFY(shown.endsWith(QStringLiteral(".mkv")));
        QVERIFY(bar.TitleLabel()->fontMetrics().horizontalAdvance(shown) <= 200);
        window.window.resize(1400, 400);
        bar.resize(1400, 56);
        // The full title returns once there is room, so the bar must elide from the title it was
        // given, not from the shortened text.
        QCOMPARE(bar.TitleLabel()->text(), title);
        bar.ClearTitle();
        QCOMPARE(bar.TitleLabel()->text(), QString());
    }

    void recentLinkShowsThenCloses()
    {
        const qint64 id = m_api.AddFile(QStringLiteral("最近.mp4"), "bytes");
        Requester::GetInstance()->UpdatePlayHistory(m_api.PickCode(id), 60, false);
        FakePlayerWindow window;
        window.window.show();
        CTopBar bar(&window.window);
        bar.show();
        bar.OnRecentBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(bar.HistoryPopup() && bar.HistoryPopup()->isVisible(), 20000);
        QCOMPARE(bar.HistoryPopup()->size(), QSize(280, 328));
        QCOMPARE(bar.HistoryPopup()->List()->Entries().size(), 1);
        QCOMPARE(bar.HistoryPopup()->List()->Entries().first()->GetId(), QString::number(id));
        // A second click closes the open popup at once and asks the service for nothing, so the
        // fetch count stays at 1.
        bar.OnRecentBtnClick();
        QVERIFY(!bar.HistoryPopup());
        QCOMPARE(bar.HistoryFetchesForTest(), 1);
        Requester::GetInstance()->ClearPlayHistory();
    }

    void emptyHistoryShowsNothing()
    {
        Requester::GetInstance()->ClearPlayHistory();
        FakePlayerWindow window;
        CTopBar bar(&window.window);
        QSignalSpy loaded(&bar, &CTopBar::onLoadHistoryFinish);
        bar.OnRecentBtnClick();
        // Without this wait the two checks below would pass at once, before the fetch had even
        // been counted.
        QTRY_COMPARE_WITH_TIMEOUT(bar.HistoryFetchesForTest(), 1, 20000);
        QCOMPARE(loaded.size(), 0);
        QVERIFY(!bar.HistoryPopup());
    }

    // The bar goes while its fetch hangs on the service: the fetch is ended
    // and gone with the bar, not left running into the program's end.
    void barDestroyedDuringAHangingFetchEndsIt()
    {
        m_api.Service().SetFault("GET", "webapi", "/pc/history/list", FakeFault::Hanging());
        // Ended by the bar, not by the exchange's own time-out.
        CRequestHttps::SetTimeoutMsForTest(kLongExchangeMs);
        // Other cases ask for the same path, so the request is recognised by the count going up by
        // one. Waiting for it makes sure the bar is deleted in mid-exchange.
        const int before = m_api.RequestsTo("GET", "/pc/history/list").size();
        FakePlayerWindow window;
        auto *bar = new CTopBar(&window.window);
        bar->OnRecentBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(
            m_api.RequestsTo("GET", "/pc/history/list").size(), before + 1, 20000);
        QCOMPARE(bar->RunningFetchesForTest().size(), 1);
        // A QPointer turns null when its object is deleted, which shows that the thread object is
        // gone and not merely finished.
        const QPointer<QThread> fetch = bar->RunningFetchesForTest().first();
        LogCapture log;
        delete bar;
        CRequestHttps::SetTimeoutMsForTest(30000);
        // The two log checks tell the ways to end apart: the fetch was told to quit and did not
        // run into its time-out.
        QVERIFY(!log.Matching(QStringLiteral("RequestHttps quit")).isEmpty());
        QCOMPARE(log.Matching(QStringLiteral("RequestHttps is timeout")), QStringList());
        QVERIFY(fetch.isNull());
        m_api.Service().ClearFaults();
    }

    void maximiseFromFullScreenRestores()
    {
        FakePlayerWindow window;
        window.window.resize(900, 600);
        CTopBar bar(&window.window);
        window.window.showFullScreen();
        // Leaving full screen comes before maximising: the first click returns to the normal
        // window, and just the second maximises it.
        QTest::mouseClick(bar.MaximizeButton(), Qt::LeftButton);
        QVERIFY(!(window.window.windowState() & Qt::WindowFullScreen));
        QVERIFY(!(window.window.windowState() & Qt::WindowMaximized));
        // The whole list is compared, so an extra call on the window would fail here too.
        QCOMPARE(window.calls, QStringList{"LayoutChildren 0"});
        QTest::mouseClick(bar.MaximizeButton(), Qt::LeftButton);
        QVERIFY(window.window.windowState() & Qt::WindowMaximized);
    }

    void homeLinkActivatesTheMainClient()
    {
        FakePlayerWindow window;
        CTopBar bar(&window.window);
        bar.OnHomeBtnClick();
        QCOMPARE(window.calls, QStringList{"SendActivate"});
    }
};

VYN_TEST_MAIN(TestPlayerTopBar)
#include "tst_playertopbar.moc"
