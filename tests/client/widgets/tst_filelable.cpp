/*
 * Tests the label chip by sending it hand-made mouse events and checking its signals, position and
 * painted pixels. A press followed by a move becomes either a close or a drag, depending on where
 * it lands, while a press and release without a move is a click. During a drag the chip is kept
 * inside the area its parent offers through LabelDragArea, or inside the parent's own rectangle if
 * it offers none. The pixel checks need the colour images switched on in initTestCase.
 */
#include "client/widgets/CFileLable.h"
#include "client/widgets/LabelDragArea.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QMouseEvent>
#include <QSignalSpy>

namespace {
const int kHeight = 30;

// A label editor's stand-in: chips may move inside (20, 50)-(219, 149).
class Editor : public QWidget, public LabelDragArea
{
public:
    // The widget is larger than its drag area on every side, so a chip held to the wrong rectangle
    // lands somewhere else.
    Editor() { resize(400, 300); }
    QRect GetDragArea() const override { return QRect(20, 50, 200, 100); }
};

// Delivers the event synchronously and straight to the chip, so the results can be checked on the
// next line. The global position is free to be any point, as no real cursor is involved; what
// counts for a drag is how it changes between events.
void Send(QWidget *chip,
          QEvent::Type type,
          const QPoint &at,
          const QPoint &global,
          Qt::MouseButton button = Qt::LeftButton)
{
    // Qt reports the buttons still down after the event, so a release must not list the button
    // that was just let go.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(chip, &event);
}
} // namespace

class TestFileLable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void pressAreas_data()
    {
        QTest::addColumn<bool>("closable");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("dragged");
        // All rows use a chip 120 wide. With a cross, x = 100 hits it, x = 85 is still body and x
        // = 93 falls in the gap, where neither signal may come. Without a cross, x = 100 belongs
        // to the body and starts a drag.
        QTest::newRow("close cross") << true << QPoint(100, 12) << 1 << 0;
        QTest::newRow("body") << true << QPoint(85, 12) << 0 << 1;
        QTest::newRow("between body and cross") << true << QPoint(93, 12) << 0 << 0;
        QTest::newRow("no cross: all body") << false << QPoint(100, 12) << 0 << 1;
    }

    void pressAreas()
    {
        QFETCH(bool, closable);
        QFETCH(QPoint, at);
        QFETCH(int, closed);
        QFETCH(int, dragged);
        QWidget owner;
        owner.resize(400, 300);
        CFileLable chip(&owner);
        chip.SetName(QStringLiteral("旅行"));
        chip.SetFlags(closable, true);
        chip.setGeometry(10, 10, 120, kHeight);
        QSignalSpy close(&chip, &CFileLable::closeLabel);
        QSignalSpy drag(&chip, &CFileLable::dragStart);
        Send(&chip, QEvent::MouseButtonPress, at, QPoint(500, 500));
        // No release is ever sent, so the cross has to report by the press or this move, and the
        // drag has to start on the move.
        Send(&chip, QEvent::MouseMove, at + QPoint(5, 5), QPoint(505, 505));
        QCOMPARE(close.count(), closed);
        QCOMPARE(drag.count(), dragged);
    }

    void preferredWidth()
    {
        CFileLable chip;
        chip.SetName(QStringLiteral("项目资料"));
        // Measured in the chip's own font, not the application's.
        QFont font = chip.font();
        // At 12 pixels each of the four full-width characters advances 12, which gives the 48
        // checked below. GetWidth() then adds 60 with a cross and 40 without, so the cross
        // accounts for 20.
        font.setPixelSize(12);
        chip.setFont(font);
        QCOMPARE(chip.fontMetrics().horizontalAdvance(chip.GetName()), 48);
        chip.SetFlags(true, false);
        QCOMPARE(chip.GetWidth(), 108);
        chip.SetFlags(false, false);
        QCOMPARE(chip.GetWidth(), 88);
    }

    void dragStaysInTheArea_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QPoint>("cursorMove");
        QTest::addColumn<QPoint>("topLeft");
        // The chip starts at (40, 60) and is 60 by 30, so a move of (30, 20) ends at (70, 80) with
        // no clamping.
        QTest::newRow("inside") << true << QPoint(30, 20) << QPoint(70, 80);
        // QRect's right and bottom are the last pixels inside, 219 and 149. Unclamped, x would be
        // 40 + 500 = 540; the limit is 219 - 60 = 159.
        QTest::newRow("past the bottom right")
            << true << QPoint(500, 500) << QPoint(219 - 60, 149 - 30);
        QTest::newRow("past the top left") << true << QPoint(-500, -500) << QPoint(20, 50);
        // Each axis is limited on its own: x stops at 159 while y still follows the cursor from 60
        // to 70.
        QTest::newRow("past the right only") << true << QPoint(500, 10) << QPoint(159, 70);
        QTest::newRow("a plain parent's own rectangle")
            << false << QPoint(900, 900) << QPoint(399 - 60, 299 - 30);
    }

    void dragStaysInTheArea()
    {
        QFETCH(bool, editor);
        QFETCH(QPoint, cursorMove);
        QFETCH(QPoint, topLeft);
        Editor area;
        QWidget plain;
        plain.resize(400, 300);
        // The chip is handed a plain QWidget pointer either way, so it has to find out at run time
        // whether its parent offers a drag area.
        CFileLable chip(editor ? static_cast<QWidget *>(&area) : &plain);
        chip.SetName(QStringLiteral("旅行"));
        chip.SetFlags(false, true);
        chip.setGeometry(40, 60, 60, kHeight);
        QSignalSpy drag(&chip, &CFileLable::dragStart);
        QSignalSpy clicked(&chip, &CFileLable::clicked);
        const QPoint global(300, 300);
        Send(&chip, QEvent::MouseButtonPress, QPoint(10, 10), global);
        Send(&chip, QEvent::MouseMove, QPoint(10, 10) + cursorMove, global + cursorMove);
        QCOMPARE(chip.pos(), topLeft);
        QCOMPARE(drag.count(), 1);
        // The third argument of dragStart is the chip's rectangle after clamping, not the place
        // the cursor asked for.
        QCOMPARE(drag.first().at(2).toRect(), QRect(topLeft, chip.size()));
        QCOMPARE(clicked.count(), 0);
    }

    void onlyTheLeftButtonEndsADrag()
    {
        Editor area;
        CFileLable chip(&area);
        chip.SetName(QStringLiteral("旅行"));
        chip.SetFlags(true, true);
        chip.setGeometry(40, 60, 80, kHeight);
        QSignalSpy drag(&chip, &CFileLable::dragStart);
        QSignalSpy end(&chip, &CFileLable::dragEnd);
        const QPoint global(300, 300);
        Send(&chip, QEvent::MouseButtonPress, QPoint(10, 10), global);
        // The left button is still down, so this release must leave the drag alive. The next move
        // proves it by taking the chip from x = 40 to 45.
        Send(&chip, QEvent::MouseButtonRelease, QPoint(10, 10), global, Qt::RightButton);
        QCOMPARE(end.count(), 0);
        Send(&chip, QEvent::MouseMove, QPoint(15, 10), global + QPoint(5, 0));
        QCOMPARE(drag.count(), 1);
        QCOMPARE(chip.pos(), QPoint(45, 60));
        Send(&chip, QEvent::MouseButtonRelease, QPoint(15, 10), global + QPoint(5, 0));
        QCOMPARE(end.count(), 1);
        // A release after the drag ended ends nothing more.
        Send(&chip, QEvent::MouseButtonRelease, QPoint(15, 10), global + QPoint(5, 0));
        QCOMPARE(end.count(), 1);
    }

    void clickReportsTheLabel()
    {
        CFileLable chip;
        chip.SetName(QStringLiteral("旅行"));
        chip.SetType(4);
        chip.SetData(QVariant(1234));
        chip.resize(80, kHeight);
        QSignalSpy clicked(&chip, &CFileLable::clicked);
        Send(&chip, QEvent::MouseButtonPress, QPoint(10, 10), QPoint(10, 10));
        // The release is 60 pixels from the press but no move event came between them, so it still
        // counts as a click.
        Send(&chip, QEvent::MouseButtonRelease, QPoint(70, 10), QPoint(70, 10));
        QCOMPARE(clicked.count(), 1);
        // The data went in as the number 1234 and is reported as a string.
        QCOMPARE(clicked.first(), (QList<QVariant>{"旅行", 4, "1234"}));
    }

    void picture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("picture");
        QTest::newRow("red") << "旅行" << 1 << "label_red";
        QTest::newRow("gray") << "旅行" << 7 << "label_gray";
        // Types outside the coloured range, here 0 and 9, fall back to the white picture instead
        // of failing.
        QTest::newRow("type 0") << "旅行" << 0 << "label_white";
        QTest::newRow("type 9") << "旅行" << 9 << "label_white";
        // These two names choose their own picture and the type is ignored, even a type such as 3.
        QTest::newRow("work, any colour") << "工作" << 3 << "Job";
        QTest::newRow("personal") << "个人" << 0 << "Person";
    }

    void picture()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, picture);
        CFileLable chip;
        chip.SetName(name);
        chip.SetType(type);
        chip.SetFlags(true, false);
        chip.resize(chip.GetWidth(), kHeight);
        const QImage image = chip.grab().toImage();
        // Samples the point (15, 15): 30 - 10 leaves 20, half of it is 10, and 5 more reaches the
        // middle of a picture 10 high.
        QCOMPARE(image.pixelColor(15, (kHeight - 10) / 2 + 5), WidgetFixture::ColorOf(picture));
        // The cross is measured from the right edge, so this holds for whatever width GetWidth()
        // gives the name. It needs the closable flag set above.
        QCOMPARE(image.pixelColor(chip.width() - 16, 15),
                 WidgetFixture::ColorOf(QStringLiteral("guanbi_normal")));
    }
};

VYN_TEST_MAIN(TestFileLable)
#include "tst_filelable.moc"
