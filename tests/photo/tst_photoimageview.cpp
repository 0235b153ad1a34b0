/*
 * Checks the canvas through numbers rather than painted output: a test sizes a fresh CImageView,
 * gives it a picture, then drags, zooms or turns it and compares CalcDrawRect, Pan, Zoom or Angle.
 * CalcDrawRect is more than a calculation, since passing it a view of another size resets the
 * zoom. Its result starts from the centred picture, fitted or natural, to which zoom and pan are
 * added.
 */
#include "photo/CImageView.h"
#include "testing/support/TestMain.h"

#include <QPixmap>

using photo::CImageView;

namespace {
QPixmap Picture(int w, int h)
{
    // A new QPixmap has undefined content until it is filled.
    QPixmap picture(w, h);
    picture.fill(Qt::darkCyan);
    return picture;
}
} // namespace

// The picture canvas: drawing rectangles, drag limits, zoom, rotation.
class TestPhotoImageView : public QObject
{
    Q_OBJECT

private slots:
    void drawRect_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("adjust");
        QTest::addColumn<QRect>("drawn");
        // Fitting takes the smaller of the two ratios and centres the result: 800/4000 is 0.2 and
        // 600/1000 is 0.6, so the picture becomes 800 x 200 with (600 - 200) / 2 = 200 above it.
        QTest::newRow("wide picture fitted")
            << QSize(4000, 1000) << QSize(800, 600) << true << QRect(0, 200, 800, 200);
        // At natural size the centring gives negative corners: (800 - 4000) / 2 = -1600 and (600 -
        // 1000) / 2 = -200.
        QTest::newRow("wide picture natural")
            << QSize(4000, 1000) << QSize(800, 600) << false << QRect(-1600, -200, 4000, 1000);
        // Fitting enlarges too: 600/100 = 6 is the smaller ratio, which gives 600 x 600 with 100
        // free on the left.
        QTest::newRow("small picture fitted up")
            << QSize(100, 100) << QSize(800, 600) << true << QRect(100, 0, 600, 600);
        QTest::newRow("small picture natural")
            << QSize(100, 100) << QSize(800, 600) << false << QRect(350, 250, 100, 100);
    }

    void drawRect()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(bool, adjust);
        CImageView canvas;
        canvas.resize(view);
        canvas.SetPixmap(Picture(picture.width(), picture.height()));
        canvas.SetAdjustWnd(adjust);
        QTEST(canvas.CalcDrawRect(QRect(QPoint(), view), picture.width(), picture.height()),
              "drawn");
    }

    void setPixmapTellsWhetherItIsLarger_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("larger");
        // One side beyond the 800 x 600 view is enough, by a single pixel; an exact fit does not
        // count as larger.
        QTest::newRow("wider") << QSize(801, 10) << true;
        QTest::newRow("taller") << QSize(10, 601) << true;
        QTest::newRow("same") << QSize(800, 600) << false;
        QTest::newRow("null") << QSize() << false;
    }

    void setPixmapTellsWhetherItIsLarger()
    {
        QFETCH(QSize, picture);
        CImageView canvas;
        canvas.resize(800, 600);
        // A default QSize is invalid, which is how the "null" row asks for a null pixmap.
        const QPixmap pixmap
            = picture.isValid() ? Picture(picture.width(), picture.height()) : QPixmap();
        QTEST(canvas.SetPixmap(pixmap), "larger");
    }

    // Dragging moves a picture at natural size at most to its edges.
    void dragStopsAtTheEdges_data()
    {
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QPoint>("pan");
        // The pan is an offset from the centred position, so its limit is half of what sticks out:
        // (4000 - 800) / 2 = 1600 across and (1000 - 600) / 2 = 200 down, in both directions.
        QTest::newRow("far left and up") << QPoint(-5000, -5000) << QPoint(-1600, -200);
        QTest::newRow("far right and down") << QPoint(5000, 5000) << QPoint(1600, 200);
        QTest::newRow("inside") << QPoint(300, -50) << QPoint(300, -50);
    }

    void dragStopsAtTheEdges()
    {
        QFETCH(QPoint, drag);
        CImageView canvas;
        canvas.resize(800, 600);
        canvas.SetPixmap(Picture(4000, 1000));
        canvas.SetAdjustWnd(false);
        // The canvas is never shown, so the test asks for the rectangle itself before the drag
        // begins.
        canvas.CalcDrawRect(canvas.rect(), 4000, 1000);
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(400, 300));
        // A move has no button of its own; the left button is given as held, which is what makes
        // this a drag.
        QMouseEvent move(QEvent::MouseMove,
                         QPointF(400, 300) + drag,
                         QPointF(canvas.mapToGlobal(QPoint(400, 300) + drag)),
                         Qt::NoButton,
                         Qt::LeftButton,
                         {});
        QApplication::sendEvent(&canvas, &move);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(400, 300) + drag);
        const QRect drawn = canvas.CalcDrawRect(canvas.rect(), 4000, 1000);
        QTEST(canvas.Pan(), "pan");
        // For the far left row the corner lands on (-3200, -400), so the picture's right and
        // bottom edges lie at 800 and 600, exactly those of the view.
        QCOMPARE(drawn.topLeft(), QPoint(-1600, -200) + canvas.Pan());
    }

    void zoomSteps_data()
    {
        QTest::addColumn<QVector<bool>>("steps");
        QTest::addColumn<int>("zoom");
        // A step is 10 points from 100, held between 25 and 400: eight steps out would reach 20
        // and forty in would reach 500.
        QTest::newRow("five in") << QVector<bool>(5, true) << 150;
        QTest::newRow("eight out stops at 25") << QVector<bool>(8, false) << 25;
        QTest::newRow("nine out stays at 25") << QVector<bool>(9, false) << 25;
        QVector<bool> downAndUp(8, false);
        downAndUp.append(true);
        // The step in starts from the limit of 25, not from the 20 that was cut off, so it gives
        // 35.
        QTest::newRow("from 25 in") << downAndUp << 35;
        QTest::newRow("forty in stops at 400") << QVector<bool>(40, true) << 400;
    }

    void zoomSteps()
    {
        QFETCH(QVector<bool>, steps);
        CImageView canvas;
        canvas.resize(800, 600);
        canvas.SetPixmap(Picture(400, 300));
        for (bool larger : steps)
            canvas.Scale(larger);
        QTEST(canvas.Zoom(), "zoom");
        QCOMPARE(canvas.Pan(), QPoint(0, 0));
    }

    void zoomMultipliesTheFittedSize()
    {
        CImageView canvas;
        canvas.resize(800, 600);
        canvas.SetPixmap(Picture(4000, 1000));
        canvas.SetAdjustWnd(true);
        // The same view is passed before and after zooming, so the second call must not reset the
        // zoom.
        canvas.CalcDrawRect(canvas.rect(), 4000, 1000);
        for (int i = 0; i < 10; ++i)
            canvas.Scale(true);
        // Ten steps make 200 percent of the fitted 800 x 200, which is 1600 x 400, centred at (800
        // - 1600) / 2 = -400 and (600 - 400) / 2 = 100.
        QCOMPARE(canvas.CalcDrawRect(canvas.rect(), 4000, 1000), QRect(-400, 100, 1600, 400));
    }

    void fourRotationsComeBackUpright()
    {
        CImageView canvas;
        canvas.resize(800, 600);
        // Unequal sides show whether width and height were swapped, and the one red corner shows
        // which way the picture was turned.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        canvas.SetPixmap(QPixmap::fromImage(picture));
        canvas.Scale(true);
        canvas.Rotate(true);
        QCOMPARE(canvas.DisplaySize(), QSize(20, 40));
        // A quarter turn clockwise takes the top-left corner to the top right.
        QCOMPARE(canvas.DisplayPicture().toImage().pixelColor(19, 0), QColor(255, 0, 0));
        canvas.Rotate(true);
        canvas.Rotate(true);
        canvas.Rotate(true);
        // A full turn reads 360 and not 0, and the turn back to the left then counts down from it
        // to 270.
        QCOMPARE(canvas.Angle(), 360.0f);
        QCOMPARE(canvas.DisplaySize(), QSize(40, 20));
        QCOMPARE(canvas.DisplayPicture().toImage().pixelColor(0, 0), QColor(255, 0, 0));
        // The single step in had made the zoom 110; the turns must bring it back to 100.
        QCOMPARE(canvas.Zoom(), 100);
        canvas.Rotate(false);
        QCOMPARE(canvas.Angle(), 270.0f);
    }

    void resizeResetsZoom()
    {
        CImageView canvas;
        canvas.resize(800, 600);
        canvas.SetPixmap(Picture(400, 300));
        canvas.CalcDrawRect(canvas.rect(), 400, 300);
        for (int i = 0; i < 10; ++i)
            canvas.Scale(true);
        QCOMPARE(canvas.Zoom(), 200);
        // The canvas keeps its size here; the wider rectangle passed in is what resets the zoom.
        canvas.CalcDrawRect(QRect(0, 0, 900, 600), 400, 300);
        QCOMPARE(canvas.Zoom(), 100);
    }

    void placeholderIsNeverFitted()
    {
        // Declared before the canvas and so removed after it, which keeps the file in place while
        // the canvas may use it.
        QTemporaryDir dir;
        const QString path = dir.filePath("still.png");
        QVERIFY(Picture(100, 50).save(path, "PNG"));
        CImageView canvas;
        canvas.resize(800, 600);
        // A still PNG is no movie, so the call returns false, yet the canvas must count as showing
        // a placeholder.
        QVERIFY(!canvas.SetMovie(path, true));
        QVERIFY(canvas.IsPlaceholder());
        canvas.SetAdjustWnd(true);
        // Fitted, the picture would fill 800 x 400; it stays at 100 x 50, centred at (350, 275),
        // though fitting is on.
        QCOMPARE(canvas.CalcDrawRect(canvas.rect(), 100, 50), QRect(350, 275, 100, 50));
    }
};

VYN_TEST_MAIN(TestPhotoImageView)
#include "tst_photoimageview.moc"
