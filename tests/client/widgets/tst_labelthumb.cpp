/*
 * Checks where CLabelThumb places a picture, its star mark and its caption strip, and which mouse
 * presses it keeps for itself. FitRect() is compared as plain geometry, the mark and the strip are
 * read as pixels from a grabbed image of the label, and the clicks go to a label lying on a Row,
 * which counts what the label lets through.
 */
#include "client/widgets/CLabelThumb.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QMouseEvent>
#include <QSignalSpy>

namespace {
// Stands for the list row under the label: counts the presses that reach it.
class Row : public QWidget
{
public:
    int presses = 0;

protected:
    // The base class is not called, so the event stays accepted, as it arrives, and goes no
    // further up than this row.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

QPixmap Solid(const QSize &size, const QColor &color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}
} // namespace

class TestLabelThumb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void fitRect_data()
    {
        // A picture larger than the area shrinks in proportion, a smaller one keeps its size, and
        // halves are cut off. For 100x50 in 65x65 the height is 32.5, so 32, and the top is (65 -
        // 32) / 2 = 16.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("target");
        QTest::newRow("wide, scaled to the width")
            << QSize(100, 50) << QSize(65, 65) << QRect(0, 16, 65, 32);
        QTest::newRow("small, native and centred")
            << QSize(40, 30) << QSize(65, 65) << QRect(12, 17, 40, 30);
        QTest::newRow("tall, scaled to the height")
            << QSize(50, 200) << QSize(65, 65) << QRect(24, 0, 16, 65);
        QTest::newRow("very wide in a wide area")
            << QSize(300, 100) << QSize(100, 50) << QRect(0, 8, 100, 33);
        QTest::newRow("taller than a wide area")
            << QSize(80, 120) << QSize(100, 50) << QRect(33, 0, 33, 50);
        QTest::newRow("square, exactly the area")
            << QSize(65, 65) << QSize(65, 65) << QRect(0, 0, 65, 65);
    }

    void fitRect()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QRect, target);
        QCOMPARE(CLabelThumb::FitRect(picture, area), target);
    }

    void starMark_data()
    {
        // `mark` is the top left pixel of the star mark in label coordinates. For the wide picture
        // 43 + 22 = 65, so the mark ends flush with the label's right edge.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QPoint>("mark");
        QTest::newRow("square folder icon") << QSize(65, 65) << true << QPoint(41, 16);
        QTest::newRow("square file icon") << QSize(65, 65) << false << QPoint(36, 0);
        QTest::newRow("wide picture") << QSize(100, 50) << false << QPoint(43, 0);
    }

    void starMark()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, folder);
        QFETCH(QPoint, mark);
        CLabelThumb label;
        label.resize(65, 65);
        label.setPixmap(Solid(picture, Qt::white));
        label.SetMarked(true);
        label.SetFolderMark(folder);
        // grab() renders the label without it being shown. The white picture keeps the star's
        // colour distinct from its surroundings.
        const QImage shot = label.grab().toImage();
        const QColor star = WidgetFixture::ColorOf(QStringLiteral("file_selected"));
        // The mark spans 22 pixels each way: offsets 0 and 21 still have its colour, while the
        // column at -1 and the row at 22 do not.
        QCOMPARE(shot.pixelColor(mark), star);
        QCOMPARE(shot.pixelColor(mark + QPoint(21, 21)), star);
        QVERIFY(shot.pixelColor(mark + QPoint(-1, 11)) != star);
        QVERIFY(shot.pixelColor(mark + QPoint(11, 22)) != star);
    }

    void captionStrip()
    {
        CLabelThumb label;
        label.resize(65, 65);
        label.setPixmap(Solid(QSize(65, 65), Qt::white));
        QCOMPARE(label.grab().toImage().pixelColor(3, 57), QColor(Qt::white));
        label.SetCaption(QStringLiteral("01:02:03"));
        const QImage shot = label.grab().toImage();
        // The strip is dark over the white picture at y 51 and 57 but has not begun at y 48, so
        // its top edge lies in between.
        QVERIFY(qGray(shot.pixel(3, 57)) < 140);
        QVERIFY(qGray(shot.pixel(3, 51)) < 140);
        QCOMPARE(shot.pixelColor(3, 48), QColor(Qt::white));
    }

    void clicks_data()
    {
        QTest::addColumn<bool>("clickable");
        // Button and modifiers travel as int and are cast back at the click. In each row the press
        // counts once, either as the label's clicked signal or as a press on the row below.
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("rowPresses");
        QTest::newRow("plain left click") << true << int(Qt::LeftButton) << 0 << 1 << 0;
        QTest::newRow("ctrl+click selects the row")
            << true << int(Qt::LeftButton) << int(Qt::ControlModifier) << 0 << 1;
        QTest::newRow("shift+click selects the row")
            << true << int(Qt::LeftButton) << int(Qt::ShiftModifier) << 0 << 1;
        QTest::newRow("right button") << true << int(Qt::RightButton) << 0 << 0 << 1;
        QTest::newRow("not clickable") << false << int(Qt::LeftButton) << 0 << 0 << 1;
    }

    void clicks()
    {
        QFETCH(bool, clickable);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, clicked);
        QFETCH(int, rowPresses);
        Row row;
        row.resize(100, 100);
        auto *label = new CLabelThumb;
        // The row owns the label from here on. Setting the parent before row.show() matters,
        // because a child added to a visible widget stays hidden until it is shown itself.
        label->setParent(&row);
        label->setGeometry(10, 10, 65, 65);
        label->SetClickable(clickable);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QSignalSpy spy(label, &CLabelThumb::clicked);
        QTest::mouseClick(
            label, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), QPoint(30, 30));
        QCOMPARE(spy.count(), clicked);
        QCOMPARE(row.presses, rowPresses);
    }
};

VYN_TEST_MAIN(TestLabelThumb)
#include "tst_labelthumb.moc"
