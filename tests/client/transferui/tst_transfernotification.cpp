/*
 * Drives the transfer notice through its public calls and synthetic mouse events, then reads back
 * its position, text and visibility. Each test builds its own parentless notice, so nothing
 * carries over from one to the next. Where the position matters, the available area and the tray
 * icon are set before ShowMessage, because the place is compared on the notice once it is shown.
 * Hiding is tested by moving the DelayTimer test clock by hand, which is why init switches that
 * clock on before a test starts.
 */
#include "client/transferui/CTransferNotification.h"
#include "client/widgets/ImageButton.h"
#include "common/DelayTimer.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

class TestTransferNotification : public QObject
{
    Q_OBJECT

    // A left-button press, move and release with global positions.
    static void Drag(QWidget *widget, QPoint from, QPoint to)
    {
        // The three events keep the local point at (5, 5) and differ only in the global one, so a
        // notice that measured the drag in its own coordinates would see no movement.
        QMouseEvent press(QEvent::MouseButtonPress,
                          QPointF(5, 5),
                          QPointF(from),
                          Qt::LeftButton,
                          Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        // A move is caused by no button, so the held left button appears only in the second button
        // argument. The release is the reverse: it names the left button and lists none as still
        // held.
        QMouseEvent move(QEvent::MouseMove,
                         QPointF(5, 5),
                         QPointF(to),
                         Qt::NoButton,
                         Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QMouseEvent release(QEvent::MouseButtonRelease,
                            QPointF(5, 5),
                            QPointF(to),
                            Qt::LeftButton,
                            Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

private slots:
    void initTestCase() { WidgetFixture::UseFixedFont(); }
    // QtTest calls this before each data row too, not just once per test function.
    void init() { DelayTimer::UseTestClock(true); }

    void layout()
    {
        CTransferNotification notice(nullptr);
        QVERIFY(notice.isHidden());
        QCOMPARE(notice.size(), QSize(328, 68));
        // A panel on top and a screen to the right move the available area.
        notice.PlaceOnScreen(QRect(1920, 30, 1280, 994));
        // This gives (2871, 955). The notice then covers x 2871 to 3198 in an area that ends at
        // 3199, so one pixel stays free at the right, and likewise at the bottom.
        QCOMPARE(notice.pos(), QPoint(1920 + 1280 - 329, 30 + 994 - 69));
        notice.ShowMessage(QStringLiteral("3个文件下载成功!"));
        QVERIFY(notice.isVisible());
        QCOMPARE(notice.GetMessageLabel()->text(), QStringLiteral("3个文件下载成功!"));
        QVERIFY(notice.GetLink()->text().contains(QStringLiteral("显示")));
        // The message lies between the logo and the link.
        QCOMPARE(notice.GetMessageLabel()->x(), 68);
        // QRect::right() is the last column inside the rectangle, so 1 is added to reach the outer
        // edge before the gap of 10.
        QCOMPARE(notice.GetMessageLabel()->geometry().right() + 1 + 10, notice.GetLink()->x());
    }

    void keepsClearOfTheTrayIcon_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("position");
        const QRect screen(0, 0, 1280, 800);
        // At this corner, (951, 731), the notice covers x 951 to 1278 and y 731 to 798. The rows
        // below place the icon against those bounds.
        const QPoint corner(1280 - 329, 800 - 69);
        QTest::newRow("tray unknown") << screen << QRect() << corner;
        QTest::newRow("icon in a panel that reserves room")
            << QRect(0, 0, 1280, 770) << QRect(1250, 774, 24, 24) << QPoint(951, 770 - 69);
        QTest::newRow("icon elsewhere on the panel") << screen << QRect(10, 776, 24, 24) << corner;
        // The icon is the single column 1279, just past the notice, so nothing moves.
        QTest::newRow("icon right of the corner") << screen << QRect(1279, 776, 1, 24) << corner;
        // The notice moves up to y 707 and ends at 774, which leaves row 775 free above the icon.
        QTest::newRow("icon under the corner")
            << screen << QRect(1200, 776, 24, 24) << QPoint(951, 776 - 69);
        // The icon ends at row 731, the notice's first row, so a single shared row is enough to
        // move it.
        QTest::newRow("icon under the corner's top edge")
            << screen << QRect(1000, 720, 24, 12) << QPoint(951, 720 - 69);
        // Above the icon the top would be 40 - 69 = -29, outside the area, so the notice goes to
        // the icon's left at x 921 instead.
        QTest::newRow("no room above the icon")
            << QRect(0, 0, 1280, 100) << QRect(1250, 40, 24, 24) << QPoint(1250 - 329, 31);
        QTest::newRow("second screen")
            << QRect(1280, 0, 1920, 1080) << QRect(3150, 1050, 24, 24) << QPoint(2871, 981);
    }

    // Shown by the program, the notice covers no tray icon.
    void keepsClearOfTheTrayIcon()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, icon);
        QFETCH(QPoint, position);
        QCOMPARE(CTransferNotification::Placement(available, icon), position);
        CTransferNotification notice(nullptr);
        notice.PlaceOnScreen(available);
        notice.SetTrayIconGeometry([icon] { return icon; });
        notice.ShowMessage(QStringLiteral("Vyn运行在托盘"));
        QCOMPARE(notice.pos(), position);
        QVERIFY(!notice.geometry().intersects(icon));
    }

    // Five seconds after the last message the notice hides; a second message
    // restarts the delay and shows its text.
    void hidesAfterTheLastMessage()
    {
        const int delay = CTransferNotification::kHideMs;
        CTransferNotification notice(nullptr);
        notice.ShowMessage(QStringLiteral("1个文件上传成功!"));
        DelayTimer::AdvanceTestClock(delay - 1);
        QVERIFY(notice.isVisible());
        notice.ShowMessage(QStringLiteral("2个文件上传成功!"));
        QCOMPARE(notice.GetMessageLabel()->text(), QStringLiteral("2个文件上传成功!"));
        // By now 2 * delay - 2 ms have passed since the first message. Had the second one not
        // restarted the delay, the notice would already be hidden.
        DelayTimer::AdvanceTestClock(delay - 1);
        QVERIFY(notice.isVisible());
        DelayTimer::AdvanceTestClock(1);
        QVERIFY(notice.isHidden());
        QVERIFY(!notice.IsHidePending());
    }

    void linkHidesForGood()
    {
        CTransferNotification notice(nullptr);
        QSignalSpy check(&notice, &CTransferNotification::check);
        notice.ShowMessage(QStringLiteral("1个文件下载成功!"));
        QVERIFY(notice.IsHidePending());
        QTest::mouseClick(notice.GetLink(), Qt::LeftButton);
        QVERIFY(notice.isHidden());
        QCOMPARE(check.count(), 1);
        QCOMPARE(check.at(0).at(0).toInt(), -1);
        QVERIFY(!notice.IsHidePending());
        // Nothing shows it again.
        DelayTimer::AdvanceTestClock(CTransferNotification::kHideMs);
        QVERIFY(notice.isHidden());
    }

    void dragging()
    {
        CTransferNotification notice(nullptr);
        notice.PlaceOnScreen(QRect(0, 0, 1280, 800));
        notice.ShowMessage(QStringLiteral("x"));
        const QPoint start = notice.pos();
        Drag(&notice, QPoint(1000, 750), QPoint(900, 700));
        QCOMPARE(notice.pos(), start + QPoint(-100, -50));
        notice.setWindowState(Qt::WindowMaximized);
        // Read after the state change, so that a move caused by maximising itself does not count
        // as a drag.
        const QPoint maximised = notice.pos();
        Drag(&notice, QPoint(500, 500), QPoint(400, 400));
        QCOMPARE(notice.pos(), maximised);
    }
};

VYN_TEST_MAIN(TestTransferNotification)
#include "tst_transfernotification.moc"
