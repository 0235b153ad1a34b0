/*
 * Checks the arithmetic for a window's first place and first size against tables of worked cases.
 * Each function ending in _data fills rows with inputs and the expected result, and Qt Test runs
 * the function of the matching name once per row, where QTEST compares against the named column.
 * The screens are plain rectangles made up in the table, so no window is opened here and the real
 * screen plays no part.
 */
#include "common/widgets/WindowCentring.h"
#include "testing/support/TestMain.h"

#include <QtTest>

// Lets a list of QRect be a table column. It has to stand at global scope, ahead of the first
// addColumn that uses it.
Q_DECLARE_METATYPE(QList<QRect>)

namespace {
// A 1920x1080 screen whose panel takes the bottom 30 pixels, and one of the
// same size on its right.
const QRect kLeft(0, 0, 1920, 1050);
const QRect kRight(1920, 0, 1920, 1050);
} // namespace

// Where a window opens, as rectangles: in the middle of the area, then on
// the free area of the screen that holds it, title bar first.
class TestWindowCentring : public QObject
{
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("in the middle of the screen")
            << QSize(400, 300) << kLeft << QList<QRect>{kLeft} << QPoint(760, 375);
        // Half the spare room is added to the area's origin: 100 + (1000 - 400) / 2 = 400 across
        // and 200 + (700 - 300) / 2 = 400 down.
        QTest::newRow("over its owner") << QSize(400, 300) << QRect(100, 200, 1000, 700)
                                        << QList<QRect>{kLeft} << QPoint(400, 400);
        QTest::newRow("the area's origin counts")
            << QSize(400, 300) << QRect(0, 32, 1366, 736) << QList<QRect>{QRect(0, 32, 1366, 736)}
            << QPoint(483, 250);
        // Centred, y would be 40 + (728 - 800) / 2 = 4, above the free area, so it is moved down
        // to 32.
        QTest::newRow("a main window near the top: below the top panel")
            << QSize(600, 800) << QRect(300, 40, 1080, 728)
            << QList<QRect>{QRect(0, 32, 1920, 1048)} << QPoint(540, 32);
        // Centred, x would be 1200 and the window would end at 2100. It is pushed back to 1920 -
        // 900 = 1020.
        QTest::newRow("a main window near the right edge")
            << QSize(900, 300) << QRect(1400, 300, 500, 400) << QList<QRect>{kLeft}
            << QPoint(1020, 350);
        // No y fits 900 pixels into 740. The top edge wins over the bottom one, so the centred -80
        // becomes 0 and the lower 160 pixels hang off.
        QTest::newRow("taller than the free area: the title bar on the screen")
            << QSize(800, 900) << QRect(0, 0, 1366, 740) << QList<QRect>{QRect(0, 0, 1366, 740)}
            << QPoint(283, 0);
        QTest::newRow("larger both ways: the top-left on the screen")
            << QSize(1500, 900) << QRect(0, 24, 1366, 744) << QList<QRect>{QRect(0, 24, 1366, 744)}
            << QPoint(0, 24);
        // The window's middle picks the screen: x 1700 puts it at 2000, past the seam at 1920, so
        // the left edge moves to 1920. In the next row the middle is at 1700 and x is held at 1920
        // - 600 = 1320.
        QTest::newRow("across the seam, middle on the right screen")
            << QSize(600, 400) << QRect(1500, 200, 1000, 600) << QList<QRect>{kLeft, kRight}
            << QPoint(1920, 300);
        QTest::newRow("across the seam, middle on the left screen")
            << QSize(600, 400) << QRect(1200, 200, 1000, 600) << QList<QRect>{kLeft, kRight}
            << QPoint(1320, 300);
        // Centred y is 200, but the screen that holds the middle starts at 300, so both
        // coordinates are moved.
        QTest::newRow("across the seam, the right screen lower")
            << QSize(600, 400) << QRect(1500, 100, 1000, 600)
            << QList<QRect>{kLeft, QRect(1920, 300, 1280, 994)} << QPoint(1920, 300);
        // Centred x is 4200. The right screen is nearer, and its last fitting x is 3840 - 400 =
        // 3440.
        QTest::newRow("an area on no screen: the nearest one")
            << QSize(400, 300) << QRect(4000, 0, 800, 600) << QList<QRect>{kLeft, kRight}
            << QPoint(3440, 150);
        QTest::newRow("no screen: only centred")
            << QSize(800, 700) << QRect(0, 0, 800, 600) << QList<QRect>() << QPoint(0, -50);
    }

    void place()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QList<QRect>, screens);
        QTEST(WindowCentring::Place(size, area, screens), "at");
    }

    // Every main window's first size: as wanted, each side cut to its share
    // of the free area, whole pixels down.
    void firstSize_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<double>("share");
        QTest::addColumn<QSize>("size");
        const QSize base(1024, 768);
        // The height is 503 and not 504: as a double, 0.7 is slightly below seven tenths, so 720
        // times it lands just under 504 and the fraction is cut.
        QTest::newRow("small screen: both cut")
            << base << QSize(1280, 720) << 0.7 << QSize(896, 503);
        QTest::newRow("the height alone cut")
            << base << QSize(1920, 1080) << 0.7 << QSize(1024, 756);
        QTest::newRow("room for both") << base << QSize(1920, 1200) << 0.7 << QSize(1024, 768);
        // The limit lies between two neighbouring widths: 1462 x 0.7 = 1023.4 cuts the wanted 1024
        // to 1023, while 1463 x 0.7 = 1024.1 leaves it whole.
        QTest::newRow("just too narrow") << base << QSize(1462, 1200) << 0.7 << QSize(1023, 768);
        QTest::newRow("just wide enough") << base << QSize(1463, 1200) << 0.7 << QSize(1024, 768);
        QTest::newRow("fractions are cut, not rounded")
            << QSize(800, 600) << QSize(1024, 768) << 0.7 << QSize(716, 537);
        QTest::newRow("the whole area")
            << QSize(1400, 768) << QSize(1366, 728) << 1.0 << QSize(1366, 728);
        QTest::newRow("the whole area, room for both")
            << QSize(1400, 768) << QSize(1920, 1050) << 1.0 << QSize(1400, 768);
    }

    void firstSize()
    {
        QFETCH(QSize, wanted);
        QFETCH(QSize, available);
        QFETCH(double, share);
        QTEST(WindowCentring::FirstSize(wanted, available, share), "size");
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file, not in
// a header.
VYN_TEST_MAIN(TestWindowCentring)
#include "tst_windowcentring.moc"
