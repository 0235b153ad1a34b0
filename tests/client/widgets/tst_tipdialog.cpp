/*
 * Shows a CTipDialog over a 600 by 400 page and checks how its bar is laid out, when its animation
 * runs and when it goes away. ShowTip takes the text, a kind number and whether there is a close
 * button; HideLater then starts a delay that a later ShowTip may keep or cancel. Delays run on the
 * test clock of DelayTimer, which init switches on and the tests move by hand, so they can check
 * the exact millisecond without waiting.
 */
#include "client/widgets/CTipDialog.h"
#include "client/widgets/CTipMain.h"
#include "client/widgets/ImageButton.h"
#include "client/widgets/TextMeasures.h"
#include "common/DelayTimer.h"
#include "common/widgets/CLabelButton.h"
#include "resources/VynResources.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QMovie>

namespace {
// The widget must be declared before tip, since members are built in that order and the dialog
// takes it as its parent. The parent also frees the dialog.
struct Page
{
    Page()
        : tip(new CTipDialog(&widget))
    {
        widget.resize(600, 400);
        widget.show();
    }

    QWidget widget;
    CTipDialog *tip;
};

QString Long()
{
    return QStringLiteral("正在解压缩文件，请耐心等待，完成后将自动打开所在文件夹");
}
} // namespace

class TestTipDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
        InitVynResources();
        // The bar is never expected below 200 pixels. If the long text were narrower than that,
        // the minimum could hide the sums that width checks.
        QVERIFY(GetTextWidth(Long()) > 200);
    }

    // Runs before every test function and every data row, not just once.
    void init() { DelayTimer::UseTestClock(true); }

    // The room column is what the bar adds to the width of its text; -1 stands for the minimum of
    // 200. A closable bar takes 38 more, so 55 becomes 93, and the link raises the 50 to 100,
    // which makes 143 in all.
    void width_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closable");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("link");
        QTest::newRow("short text is raised to 200")
            << QStringLiteral("解压完成") << true << -1 << false;
        QTest::newRow("long text") << Long() << false << 50 + 5 << false;
        QTest::newRow("long text, closable") << Long() << true << 50 + 5 + 38 << false;
        // Differs from the row above only by the word at the end of the text, so it is the text
        // that brings up the link.
        QTest::newRow("violation link, closable")
            << Long() + QStringLiteral("违规") << true << 100 + 5 + 38 << true;
    }

    void width()
    {
        QFETCH(QString, text);
        QFETCH(bool, closable);
        QFETCH(int, room);
        QFETCH(bool, link);
        Page page;
        page.tip->ShowTip(text, 2, closable);
        CTipMain *bar = page.tip->GetBar();
        QCOMPARE(bar->width(), room < 0 ? 200 : GetTextWidth(text) + room);
        QCOMPARE(bar->height(), 44);
        QCOMPARE(!bar->GetLinkButton()->isHidden(), link);
        QCOMPARE(!bar->GetCloseButton()->isHidden(), closable);
        // For a bar of 200 this gives 189. right() is the last column the button covers, so 10
        // columns stay free beside it.
        if (closable)
            QCOMPARE(bar->GetCloseButton()->geometry().right(), bar->width() - 24 + 13);
        // The veil covers the page and the bar sits in its middle.
        QCOMPARE(page.tip->geometry(), page.widget.rect());
        QCOMPARE(bar->geometry().center(), page.widget.rect().center());
    }

    // Kind 0 runs the animation. Changing to kind 1 must stop it while the tip itself stays on
    // screen.
    void kindsSwapTheLoadingAnimation()
    {
        Page page;
        page.tip->ShowTip(QStringLiteral("正在加载"), 0, false);
        QVERIFY(page.tip->GetBar()->GetMovie()->isValid());
        QCOMPARE(page.tip->GetBar()->GetMovie()->state(), QMovie::Running);
        page.tip->ShowTip(QStringLiteral("已是最新版本"), 1, false);
        QCOMPARE(page.tip->GetBar()->GetMovie()->state(), QMovie::NotRunning);
        QVERIFY(page.tip->isVisible());
    }

    // HideLater(true) waits 500 ms and HideLater(false) 200 ms. The second call must not shorten
    // the first, so the tip is still there at 499 and gone at 500.
    void hideLaterKeepsTheFirstDelay()
    {
        Page page;
        page.tip->ShowTip(QStringLiteral("解压完成"), 3, false);
        page.tip->HideLater(true);
        page.tip->HideLater(false);
        DelayTimer::AdvanceTestClock(499);
        QVERIFY(page.tip->isVisible());
        DelayTimer::AdvanceTestClock(1);
        QVERIFY(page.tip->isHidden());
        QVERIFY(!page.tip->IsHidePending());
    }

    void showingAgain_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hides");
        QTest::newRow("same kind keeps a pending hide") << 1 << true;
        QTest::newRow("another kind cancels it") << 2 << false;
    }

    void showingAgain()
    {
        QFETCH(int, kind);
        QFETCH(bool, hides);
        Page page;
        page.tip->ShowTip(QStringLiteral("正在解压"), 1, false);
        page.tip->HideLater(false);
        DelayTimer::AdvanceTestClock(100);
        page.tip->ShowTip(QStringLiteral("正在解压 50%"), kind, false);
        // Repeating the same kind, as a progress text does, leaves the hide running; a new kind is
        // a new message and drops it.
        QCOMPARE(page.tip->IsHidePending(), hides);
        // The first delay goes on: 200 ms from HideLater.
        DelayTimer::AdvanceTestClock(99);
        QVERIFY(page.tip->isVisible());
        DelayTimer::AdvanceTestClock(1);
        QCOMPARE(page.tip->isHidden(), hides);
        // A long step further shows that a cancelled hide does not come back later.
        DelayTimer::AdvanceTestClock(10000);
        QCOMPARE(page.tip->isHidden(), hides);
    }

    // The owner (the extraction dialog) hears of the close and tells the
    // document viewer; the link goes at once.
    void closing()
    {
        Page page;
        page.tip->SetExtractId(7);
        // The tip is closable so that there is a button to click, and its text has the word that
        // brings up the link in width.
        page.tip->ShowTip(QStringLiteral("文件含违规内容"), 4, true);
        QSignalSpy closed(page.tip, &CTipDialog::closed);
        QTest::mouseClick(page.tip->GetBar()->GetCloseButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QVERIFY(page.tip->GetBar()->GetLinkButton()->isHidden());
        // The owner decides when the tip goes.
        QVERIFY(page.tip->isVisible());
    }
};

VYN_TEST_MAIN(TestTipDialog)
#include "tst_tipdialog.moc"
