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
        QMouseEvent press(QEvent::MouseButtonPress,
                          QPointF(5, 5),
                          QPointF(from),
                          Qt::LeftButton,
                          Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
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
    void init() { DelayTimer::UseTestClock(true); }

    void layout()
    {
        CTransferNotification notice(nullptr);
        QVERIFY(notice.isHidden());
        QCOMPARE(notice.size(), QSize(328, 68));
        // A panel on top and a screen to the right move the available area.
        notice.PlaceOnScreen(QRect(1920, 30, 1280, 994));
        QCOMPARE(notice.pos(), QPoint(1920 + 1280 - 329, 30 + 994 - 69));
        notice.ShowMessage(QStringLiteral("3个文件下载成功!"));
        QVERIFY(notice.isVisible());
        QCOMPARE(notice.GetMessageLabel()->text(), QStringLiteral("3个文件下载成功!"));
        QVERIFY(notice.GetLink()->text().contains(QStringLiteral("显示")));
        // The message lies between the logo and the link.
        QCOMPARE(notice.GetMessageLabel()->x(), 68);
        QCOMPARE(notice.GetMessageLabel()->geometry().right() + 1 + 10, notice.GetLink()->x());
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
        const QPoint maximised = notice.pos();
        Drag(&notice, QPoint(500, 500), QPoint(400, 400));
        QCOMPARE(notice.pos(), maximised);
    }
};

VYN_TEST_MAIN(TestTransferNotification)
#include "tst_transfernotification.moc"
