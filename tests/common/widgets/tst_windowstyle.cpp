/*
 * Drives a real top-level window with made-up hover and mouse events and checks how its
 * WindowStyle answers: the cursor at the edges, resizing down to the minimum size, and moving or
 * maximising from the drag band. Events are delivered at once, so each result can be checked on
 * the next line. The resize tests hover over the edge first and press afterwards, so that the
 * region is chosen before the drag begins. MakeWindow gives a test its window at a fixed place and
 * cleanup deletes it; hitTest alone needs no window and asks CursorStyle directly.
 */
#include "common/widgets/CursorStyle.h"
#include "common/widgets/WindowStyle.h"
#include "testing/support/TestMain.h"

namespace {
// The point is in window coordinates, and it serves as both the new and the old position of the
// hover.
void Hover(QWidget *window, QPoint local)
{
    QHoverEvent event(QEvent::HoverMove, local, local);
    QApplication::sendEvent(window, &event);
}

// Takes a global point and works out the local one from the window's geometry at the time of the
// call. A drag moves the window between calls, so a local point kept from the press would be wrong
// for the next move.
void Mouse(QWidget *window, QEvent::Type type, QPoint global)
{
    // The buttons of a Qt mouse event are those held after it: none once the left one is released,
    // but still the left one during a move, which is what makes the move a drag.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPoint local = global - window->geometry().topLeft();
    QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}
} // namespace

class TestWindowStyle : public QObject
{
    Q_OBJECT

private:
    // Null whenever no window exists, which cleanup relies on.
    QWidget *m_window = nullptr;
    // Set anew by MakeWindow and not reset by cleanup, so use it only after MakeWindow in the same
    // test.
    WindowStyle *m_style = nullptr;

    // 800 x 600 at (100, 100), at least 300 x 200: the band is x 220..619, y 103..152.
    void MakeWindow()
    {
        m_window = new QWidget;
        m_window->setMinimumSize(300, 200);
        m_style = new WindowStyle(m_window);
        m_style->Attach(m_window);
        m_window->setGeometry(100, 100, 800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The tests count global pixels from (100, 100), so a window placed or sized otherwise
        // would make their numbers meaningless.
        QCOMPARE(m_window->geometry(), QRect(100, 100, 800, 600));
    }

private slots:
    void cleanup()
    {
        // Qt Test calls this after each row, including those of hitTest, which make no window.
        // Deleting null does nothing, and the reset below keeps the next such row from deleting
        // the same window twice.
        delete m_window;
        m_window = nullptr;
    }

    void hitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("region");
        // Geometry (100, 100, 400, 300): edges are 3 pixels wide on both sides of the line.
        QTest::newRow("top-left corner") << QPoint(100, 100) << int(CursorStyle::TopLeft);
        // Three pixels in still belongs to the edge, four does not, as the next row shows.
        QTest::newRow("top-left, 3 in") << QPoint(103, 103) << int(CursorStyle::TopLeft);
        QTest::newRow("4 in from top-left") << QPoint(104, 104) << int(CursorStyle::None);
        QTest::newRow("left edge") << QPoint(102, 250) << int(CursorStyle::Left);
        QTest::newRow("left of the window") << QPoint(99, 250) << int(CursorStyle::None);
        // The right line is at 100 + 400 = 500, one past QRect::right(), which is 499. So 497 and
        // 500 hit while 496 and 501 miss.
        QTest::newRow("right edge line") << QPoint(500, 250) << int(CursorStyle::Right);
        QTest::newRow("right edge, 3 in") << QPoint(497, 250) << int(CursorStyle::Right);
        QTest::newRow("4 in from right") << QPoint(496, 250) << int(CursorStyle::None);
        QTest::newRow("right of the window") << QPoint(501, 250) << int(CursorStyle::None);
        QTest::newRow("top edge") << QPoint(300, 101) << int(CursorStyle::Top);
        // The bottom line is at 100 + 300 = 400, so 397 is the last hit going up.
        QTest::newRow("bottom edge") << QPoint(300, 397) << int(CursorStyle::Bottom);
        QTest::newRow("4 up from bottom") << QPoint(300, 396) << int(CursorStyle::None);
        QTest::newRow("bottom-left corner") << QPoint(101, 399) << int(CursorStyle::BottomLeft);
        QTest::newRow("top-right corner") << QPoint(499, 101) << int(CursorStyle::TopRight);
        QTest::newRow("bottom-right corner") << QPoint(498, 398) << int(CursorStyle::BottomRight);
        QTest::newRow("middle") << QPoint(300, 250) << int(CursorStyle::None);
    }

    void hitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(int, region);
        CursorStyle style;
        style.HitTest(point, QRect(100, 100, 400, 300));
        QCOMPARE(style.GetRegion(), region);
    }

    void hoverCursor_data()
    {
        QTest::addColumn<QPoint>("local");
        QTest::addColumn<int>("shape");
        // The lines are at 800 and 600 in window coordinates, so this point is 2 pixels inside
        // both. Opposite corners share one diagonal cursor.
        QTest::newRow("bottom-right, 2 in") << QPoint(798, 598) << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-left") << QPoint(1, 1) << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right") << QPoint(798, 1) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-left") << QPoint(1, 598) << int(Qt::SizeBDiagCursor);
        QTest::newRow("left") << QPoint(1, 300) << int(Qt::SizeHorCursor);
        QTest::newRow("right") << QPoint(798, 300) << int(Qt::SizeHorCursor);
        QTest::newRow("top") << QPoint(400, 2) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << QPoint(400, 598) << int(Qt::SizeVerCursor);
        QTest::newRow("inside") << QPoint(400, 300) << int(Qt::ArrowCursor);
    }

    void hoverCursor()
    {
        QFETCH(QPoint, local);
        QFETCH(int, shape);
        MakeWindow();
        // Starting in the middle makes the second hover a real change from the inside to the edge.
        Hover(m_window, QPoint(400, 300));
        Hover(m_window, local);
        QCOMPARE(int(m_window->cursor().shape()), shape);
    }

    void resizeStopsAtTheMinimum()
    {
        MakeWindow();
        // Chooses the bottom-right corner as the region that the press below takes hold of.
        Hover(m_window, QPoint(798, 598));
        Mouse(m_window, QEvent::MouseButtonPress, QPoint(898, 698));
        Mouse(m_window, QEvent::MouseMove, QPoint(600, 500));
        // The inclusive bottom-right corner lands on the pointer itself, which gives a size of 501
        // x 401.
        QCOMPARE(m_window->geometry(), QRect(QPoint(100, 100), QPoint(600, 500)));
        // Narrower and lower than the minimum: both moving edges stay put.
        Mouse(m_window, QEvent::MouseMove, QPoint(300, 250));
        // Following the pointer would leave 201 x 151, under the minimum of 300 x 200 on both
        // axes.
        QCOMPARE(m_window->geometry(), QRect(QPoint(100, 100), QPoint(600, 500)));
        // Only too narrow: the bottom still follows.
        Mouse(m_window, QEvent::MouseMove, QPoint(300, 450));
        // Each axis is judged by itself: a height of 351 is allowed, while a width of 201 is not,
        // so the right edge stays at 600.
        QCOMPARE(m_window->geometry(), QRect(QPoint(100, 100), QPoint(600, 450)));
        Mouse(m_window, QEvent::MouseButtonRelease, QPoint(300, 450));
    }

    void leftEdgeStopsAtTheMinimum()
    {
        MakeWindow();
        Hover(m_window, QPoint(1, 300));
        Mouse(m_window, QEvent::MouseButtonPress, QPoint(101, 400));
        Mouse(m_window, QEvent::MouseMove, QPoint(300, 400));
        // The right and bottom edges keep their inclusive places, 100 + 800 - 1 = 899 and 100 +
        // 600 - 1 = 699.
        QCOMPARE(m_window->geometry(), QRect(QPoint(300, 100), QPoint(899, 699)));
        Mouse(m_window, QEvent::MouseMove, QPoint(700, 400));
        // A left edge at 700 would leave 200 pixels. The move is dropped whole: the edge stays at
        // 300 and does not go on to 600, the last place where 300 pixels would fit.
        QCOMPARE(m_window->geometry(), QRect(QPoint(300, 100), QPoint(899, 699)));
    }

    void hoverDuringAPressKeepsTheRegion()
    {
        MakeWindow();
        Hover(m_window, QPoint(798, 300));
        Mouse(m_window, QEvent::MouseButtonPress, QPoint(898, 400));
        // With no button down this point would give the arrow. During the press the right edge has
        // to stay chosen, or the move below would no longer resize.
        Hover(m_window, QPoint(400, 300));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeHorCursor);
        Mouse(m_window, QEvent::MouseMove, QPoint(850, 400));
        QCOMPARE(m_window->geometry().right(), 850);
    }

    void bandDrag_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("moves");
        // In window coordinates the band runs from 120 to 519 across and from 3 to 52 down. The
        // other three points miss it on one side each and are also clear of the edges, so they
        // neither move nor resize.
        QTest::newRow("in the band") << QPoint(400, 20) << true;
        QTest::newRow("left of the band") << QPoint(110, 20) << false;
        QTest::newRow("right of the band") << QPoint(530, 20) << false;
        QTest::newRow("below the band") << QPoint(400, 60) << false;
    }

    void bandDrag()
    {
        QFETCH(QPoint, press);
        QFETCH(bool, moves);
        MakeWindow();
        Hover(m_window, press);
        const QPoint global = QPoint(100, 100) + press;
        Mouse(m_window, QEvent::MouseButtonPress, global);
        Mouse(m_window, QEvent::MouseMove, global + QPoint(-40, 25));
        Mouse(m_window, QEvent::MouseButtonRelease, global + QPoint(-40, 25));
        QCOMPARE(m_window->pos(), moves ? QPoint(60, 125) : QPoint(100, 100));
        // A band drag must only move the window, and a press outside the band must not resize it
        // either.
        QCOMPARE(m_window->size(), QSize(800, 600));
    }

    void doubleClickInTheBandToggles()
    {
        MakeWindow();
        // Local x 60 is left of the band's start at 120, so nothing may happen.
        Mouse(m_window, QEvent::MouseButtonDblClick, QPoint(100, 100) + QPoint(60, 20));
        QVERIFY(!m_window->isMaximized());
        Mouse(m_window, QEvent::MouseButtonDblClick, QPoint(100, 100) + QPoint(400, 20));
        QVERIFY(m_window->isMaximized());
        // The maximised window has a different origin, so the point is counted from its present
        // corner.
        const QPoint inBand = m_window->geometry().topLeft() + QPoint(400, 20);
        Mouse(m_window, QEvent::MouseButtonDblClick, inBand);
        QVERIFY(!m_window->isMaximized());
    }

    void programBand_data()
    {
        QTest::addColumn<QList<int>>("band");
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<bool>("inBand");
        // (left, top, right inset, height) of the 800-pixel-wide window.
        const QList<int> photo{10, 3, 120, 50};
        // The third number comes off the window's width and the band then starts at the left
        // value. The first pixel past the photo band is 10 + (800 - 120) = 690, and past this one
        // 120 + (800 - 300) = 620.
        const QList<int> doc{120, 3, 120 + 180, 50};
        QTest::newRow("photo viewer, near the left") << photo << QPoint(15, 20) << true;
        QTest::newRow("photo viewer, its last pixel") << photo << QPoint(689, 20) << true;
        QTest::newRow("photo viewer, past its width") << photo << QPoint(690, 20) << false;
        // The band starts at y 3 and is 50 high, so 52 is its last row.
        QTest::newRow("photo viewer, below") << photo << QPoint(300, 53) << false;
        QTest::newRow("document viewer, its last pixel") << doc << QPoint(619, 20) << true;
        QTest::newRow("document viewer, in the margin") << doc << QPoint(620, 20) << false;
        QTest::newRow("document viewer, at the logo") << doc << QPoint(119, 20) << false;
    }

    void programBand()
    {
        QFETCH(QList<int>, band);
        QFETCH(QPoint, click);
        QFETCH(bool, inBand);
        MakeWindow();
        m_style->SetDragBand(band[0], band[1], band[2], band[3]);
        int toggles = 0;
        // The lambda refers to the local counter, so no double click may be sent once this
        // function has returned.
        m_style->SetToggle([&toggles] { ++toggles; });
        const QPoint global = QPoint(100, 100) + click;
        Mouse(m_window, QEvent::MouseButtonDblClick, global);
        QCOMPARE(toggles, inBand ? 1 : 0);
        // The owner's toggle replaces the plain one.
        QVERIFY(!m_window->isMaximized());
        // The same point must answer alike for dragging, which shows that one band serves both the
        // double click and the move.
        Mouse(m_window, QEvent::MouseButtonPress, global);
        Mouse(m_window, QEvent::MouseMove, global + QPoint(-5, 7));
        Mouse(m_window, QEvent::MouseButtonRelease, global + QPoint(-5, 7));
        QCOMPARE(m_window->pos(), inBand ? QPoint(95, 107) : QPoint(100, 100));
    }
};

VYN_TEST_MAIN(TestWindowStyle)
#include "tst_windowstyle.moc"
