/*
 * Drives real CBaseDialog and CBaseWnd objects and compares their title bar geometry, dragging,
 * centring, key handling and title buttons with fixed numbers. Child widgets are found by object
 * name, so those names are part of what the tests rely on. Drags are hand-built mouse events with
 * global positions, delivered synchronously to the window, so a test can read the new position
 * right after sending. Qt Test runs initTestCase first, which installs the fixed font and colour
 * images that the pixel and width checks need, and feeds a slot from the _data slot of the same
 * name.
 */
#include "common/widgets/CBaseDialog.h"
#include "common/widgets/CBaseWnd.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/DialogTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QFrame>
#include <QLabel>
#include <QScreen>

using DialogTest::Child;
using DialogTest::Click;

namespace {
// The local position is left at (0, 0), so code that receives this event has to work from the
// global one. A drag moves the window under the pointer, which makes the global position the
// stable reference.
QMouseEvent MouseAt(QEvent::Type type, QPoint global, Qt::MouseButton button)
{
    // Qt reports the buttons still down after the event, so a release carries none while a press
    // or move carries the left one.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    return QMouseEvent(type, QPointF(), QPointF(global), button, held, Qt::NoModifier);
}

void Send(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event = MouseAt(type, global, button);
    // sendEvent runs the handler before it returns and does not take ownership, which is why an
    // event on the stack will do.
    QApplication::sendEvent(w, &event);
}

// x + width: the right edge as the layout counts it; -1 for a hidden button.
int RightEdge(const QWidget *w)
{
    // isHidden looks at the widget's own hide flag. isVisible would be false for the children of a
    // dialog that has not been shown, and several tests never show theirs.
    return w->isHidden() ? -1 : w->x() + w->width();
}

// Replaces the close action with a counter and does not call the base, so a click can be counted
// while the window stays open.
class ClosingWnd : public CBaseWnd
{
public:
    int closeClicks = 0;
    void OnCloseClicked() override { ++closeClicks; }
};
} // namespace

class TestBaseDialog : public QObject
{
    Q_OBJECT

private:
private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void titleAndSeparatorFollowTheText()
    {
        CBaseDialog dialog;
        auto *title = dialog.findChild<QLabel *>(QStringLiteral("titleLabel"));
        auto *line = dialog.findChild<QFrame *>(QStringLiteral("titleSeparator"));
        QVERIFY(title && line);
        // Without a title both the label and its line are hidden, and clearing the title further
        // down must bring that state back.
        QVERIFY(title->isHidden() && line->isHidden());
        dialog.SetTitle(QStringLiteral("新建文件夹"));
        QVERIFY(!title->isHidden() && !line->isHidden());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("新建文件夹"));
        dialog.resize(400, 300);
        // Qt holds back the resize event of a widget that is not shown yet, so the layout is
        // requested directly.
        dialog.LayoutTitleBar();
        QCOMPARE(title->geometry(), QRect(20, 11, 150, 24));
        // The line keeps 5 pixels free on both sides: 400 - 2 * 5 = 390.
        QCOMPARE(line->geometry(), QRect(5, 40, 390, 1));
        dialog.SetTitle(QString());
        QVERIFY(title->isHidden() && line->isHidden());
    }

    void buttonPositions_data()
    {
        QTest::addColumn<bool>("hideMin");
        QTest::addColumn<bool>("hideMax");
        QTest::addColumn<bool>("hideClose");
        QTest::addColumn<bool>("popupClose");
        QTest::addColumn<int>("closeRight");
        QTest::addColumn<int>("closeTop");
        QTest::addColumn<int>("maxRight");
        QTest::addColumn<int>("minRight");
        // In a 400 wide dialog the close button ends 20 from the edge, at 380, and the next ones
        // follow 37 apart: 380 - 37 = 343, 343 - 37 = 306.
        QTest::newRow("all three") << false << false << false << false << 380 << 12 << 343 << 306;
        // A hidden button leaves no gap: maximise takes over 380 and minimise 343. The 0 for
        // closeTop is never compared, because the top is checked just for a visible close button.
        QTest::newRow("close hidden") << false << false << true << false << -1 << 0 << 380 << 343;
        QTest::newRow("maximise hidden")
            << false << true << false << false << 380 << 12 << -1 << 343;
        QTest::newRow("close only") << true << true << false << false << 380 << 12 << -1 << -1;
        // The popup style puts the close button at row 16 and moves its neighbour closer, 380 - 29
        // = 351. The step from there to minimise stays 37, giving 314.
        QTest::newRow("popup close sits lower")
            << false << false << false << true << 380 << 16 << 351 << 314;
    }

    void buttonPositions()
    {
        QFETCH(bool, hideMin);
        QFETCH(bool, hideMax);
        QFETCH(bool, hideClose);
        QFETCH(bool, popupClose);
        QFETCH(int, closeRight);
        QFETCH(int, closeTop);
        QFETCH(int, maxRight);
        QFETCH(int, minRight);
        CBaseDialog dialog;
        dialog.resize(400, 300);
        dialog.SetCloseButtonStyle(popupClose, false);
        dialog.HideTitleButtons(hideMin, hideMax, hideClose);
        CLabelButton *close = Child<CLabelButton>(&dialog, "closeButton");
        QCOMPARE(RightEdge(close), closeRight);
        if (closeRight >= 0)
            QCOMPARE(close->y(), closeTop);
        QCOMPARE(RightEdge(Child<CLabelButton>(&dialog, "maximizeButton")), maxRight);
        QCOMPARE(RightEdge(Child<CLabelButton>(&dialog, "minimizeButton")), minRight);
        // Maximise stays on row 12 in every row that shows it, also beside a popup close button on
        // row 16.
        if (maxRight >= 0)
            QCOMPARE(Child<CLabelButton>(&dialog, "maximizeButton")->y(), 12);
    }

    // Presses are relative to the dialog's corner and sit on both sides of the band's limits. Row
    // 39 still drags while row 40, where the title line is drawn, does not, and x 300 lies just
    // inside the minimise button's right edge of 306.
    void dragBand_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("drags");
        QTest::newRow("left of the band") << QPoint(5, 20) << false;
        QTest::newRow("inside") << QPoint(15, 20) << true;
        QTest::newRow("above the band") << QPoint(15, 2) << false;
        QTest::newRow("last row of the band") << QPoint(15, 39) << true;
        QTest::newRow("below the band") << QPoint(15, 40) << false;
        QTest::newRow("over the buttons") << QPoint(300, 20) << false;
    }

    void dragBand()
    {
        QFETCH(QPoint, press);
        QFETCH(bool, drags);
        CBaseDialog dialog;
        dialog.resize(400, 300);
        dialog.move(100, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The position is read back once the window is exposed instead of assumed to be (100,
        // 100), since the platform may place it elsewhere.
        const QPoint start = dialog.pos();
        const QPoint global = start + press;
        Send(&dialog, QEvent::MouseButtonPress, global);
        Send(&dialog, QEvent::MouseMove, global + QPoint(30, 40));
        Send(&dialog, QEvent::MouseButtonRelease, global + QPoint(30, 40));
        // The window must travel exactly as far as the pointer: from (100, 100) a drag goes to
        // (130, 140), and a press outside the band leaves it where it was.
        QCOMPARE(dialog.pos(), drags ? start + QPoint(30, 40) : start);
        // After the release further moves do nothing.
        const QPoint after = dialog.pos();
        Send(&dialog, QEvent::MouseMove, global + QPoint(90, 90));
        QCOMPARE(dialog.pos(), after);
    }

    void maximisedWindowIsNotDragged()
    {
        CBaseDialog dialog;
        dialog.resize(400, 300);
        dialog.show();
        dialog.setWindowState(Qt::WindowMaximized);
        QVERIFY(dialog.isMaximized());
        const QPoint start = dialog.pos();
        // Row 20 is in the band that drags a normal dialog, so the maximised state is what has to
        // stop this one.
        Send(&dialog, QEvent::MouseButtonPress, start + QPoint(50, 20));
        Send(&dialog, QEvent::MouseMove, start + QPoint(90, 60));
        QCOMPARE(dialog.pos(), start);
    }

    void rightButtonDoesNotDrag()
    {
        CBaseDialog dialog;
        dialog.resize(400, 300);
        dialog.move(100, 100);
        dialog.show();
        const QPoint start = dialog.pos();
        Send(&dialog, QEvent::MouseButtonPress, start + QPoint(50, 20), Qt::RightButton);
        // This move reports the left button as held, so the dialog stays put only if the right
        // press did not start a drag.
        Send(&dialog, QEvent::MouseMove, start + QPoint(90, 60));
        QCOMPARE(dialog.pos(), start);
    }

    // On the test's one screen of 800x600: in its middle, and a window larger
    // than the screen keeps its title bar on it.
    void movedToTheMiddleOfTheScreen_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        // Half of the free space goes on each side: (800 - 400) / 2 = 200 and (600 - 300) / 2 =
        // 150.
        QTest::newRow("a dialog") << true << QSize(400, 300) << QPoint(200, 150);
        // Plain centring would give a top of (600 - 700) / 2 = -50, which is raised to 0 so that
        // the title bar can still be reached.
        QTest::newRow("a dialog taller than the screen")
            << true << QSize(500, 700) << QPoint(150, 0);
        // The same rules hold for CBaseWnd. In the wide row (800 - 1000) / 2 = -100 becomes 0,
        // while the top stays at (600 - 400) / 2 = 100.
        QTest::newRow("a window") << false << QSize(400, 300) << QPoint(200, 150);
        QTest::newRow("a window wider than the screen")
            << false << QSize(1000, 400) << QPoint(0, 100);
    }

    void movedToTheMiddleOfTheScreen()
    {
        QFETCH(bool, dialog);
        QFETCH(QSize, size);
        // The expected positions hold just for this screen, so a different one fails here with a
        // clear cause.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
        CBaseDialog baseDialog;
        CBaseWnd baseWindow;
        // Common QWidget calls go through this pointer. MoveToScreenCenter is called on the
        // concrete object below.
        QWidget *window = dialog ? static_cast<QWidget *>(&baseDialog) : &baseWindow;
        window->resize(size);
        // Starts away from all the expected positions, so a call that did nothing would be
        // noticed.
        window->move(5, 5);
        if (dialog)
            baseDialog.MoveToScreenCenter();
        else
            baseWindow.MoveToScreenCenter();
        QTEST(window->pos(), "at");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Showing the window must not move it again, and its frame has to start at the same point.
        QTEST(window->frameGeometry().topLeft(), "at");
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Escape rejects") << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::newRow("Return accepts") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Enter accepts") << int(Qt::Key_Enter) << int(QDialog::Accepted);
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        CBaseDialog dialog;
        // Rejected is 0, which is also the result of a fresh QDialog, so -1 makes sure that the
        // key itself set the result.
        dialog.setResult(-1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key(key));
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
    }

    void otherKeysKeepTheDialogOpen()
    {
        CBaseDialog dialog;
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_A);
        QVERIFY(dialog.isVisible());
    }

    void maximiseButtonToggles()
    {
        CBaseDialog dialog;
        dialog.resize(400, 300);
        dialog.HideTitleButtons(true, false, false);
        dialog.show();
        CLabelButton *max = Child<CLabelButton>(&dialog, "maximizeButton");
        // This point is in the button's own coordinates, so it stays usable when the button moves
        // with the growing dialog.
        const QPoint centre = max->rect().center();
        // The colour under the centre tells which named image is painted: one for the normal
        // state, another while maximised.
        QCOMPARE(max->grab().toImage().pixelColor(centre),
                 WidgetFixture::ColorOf("zuidahua_normal"));
        QTest::mouseClick(max, Qt::LeftButton);
        QVERIFY(dialog.isMaximized());
        QCOMPARE(max->grab().toImage().pixelColor(centre),
                 WidgetFixture::ColorOf("chuangkouhua_normal"));
        QTest::mouseClick(max, Qt::LeftButton);
        QVERIFY(!dialog.isMaximized());
        QCOMPARE(max->grab().toImage().pixelColor(centre),
                 WidgetFixture::ColorOf("zuidahua_normal"));
    }

    void closeButtonClosesTheDialog()
    {
        CBaseDialog dialog;
        dialog.show();
        Click(Child<CLabelButton>(&dialog, "closeButton"));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void windowCloseButtonRunsItsOwnAction()
    {
        ClosingWnd wnd;
        wnd.resize(400, 300);
        wnd.LayoutTitleBar();
        wnd.show();
        Click(Child<CLabelButton>(&wnd, "closeButton"));
        QCOMPARE(wnd.closeClicks, 1);
        // The override does not close anything, so the click must leave the window open. A close
        // built into the button would fail here.
        QVERIFY(wnd.isVisible());
        QCOMPARE(RightEdge(Child<CLabelButton>(&wnd, "closeButton")), 380);
    }

    void windowDragsByTheSameBand()
    {
        CBaseWnd wnd;
        wnd.resize(400, 300);
        wnd.move(50, 60);
        wnd.show();
        const QPoint start = wnd.pos();
        Send(&wnd, QEvent::MouseButtonPress, start + QPoint(15, 20));
        Send(&wnd, QEvent::MouseMove, start + QPoint(25, 25));
        // The pointer went from (15, 20) to (25, 25), so the window follows by (10, 5).
        QCOMPARE(wnd.pos(), start + QPoint(10, 5));
    }
};

// The Q_OBJECT class lives in a .cpp file, so its moc output is included below. Without it the
// class would have no meta-object for Qt Test to find the slots.
VYN_TEST_MAIN(TestBaseDialog)
#include "tst_basedialog.moc"
