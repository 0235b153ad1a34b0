// The picture set a screen shows by its device pixel ratio, the one rule
// behind every program's pictures.
#include "common/ImageScale.h"
#include "testing/support/TestMain.h"

class TestImageScale : public QObject
{
    Q_OBJECT

private slots:
    void scaleOfRatio_data()
    {
        QTest::addColumn<double>("screenScale");
        QTest::addColumn<bool>("larger");
        QTest::addColumn<int>("scale");
        // The ratio is rounded with halves going up, larger adds one step, and 3 is the top: 1.49
        // gives 1, 1.5 gives 2 or, with larger, 3, and 2.5 gives 3 either way.
        QTest::newRow("1.0") << 1.0 << false << 1;
        QTest::newRow("1.0 larger") << 1.0 << true << 2;
        QTest::newRow("1.49") << 1.49 << false << 1;
        QTest::newRow("1.5") << 1.5 << false << 2;
        QTest::newRow("1.5 larger") << 1.5 << true << 3;
        QTest::newRow("2.49 larger") << 2.49 << true << 3;
        QTest::newRow("2.5") << 2.5 << false << 3;
        QTest::newRow("2.5 larger") << 2.5 << true << 3;
    }

    void scaleOfRatio()
    {
        QFETCH(double, screenScale);
        QFETCH(bool, larger);
        QFETCH(int, scale);
        QCOMPARE(ImageScale::Of(screenScale, larger), scale);
    }

    void suffix_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("1.25") << 1.25 << "";
        QTest::newRow("1.5") << 1.5 << "@2x";
        QTest::newRow("2.0") << 2.0 << "@2x";
        QTest::newRow("2.49") << 2.49 << "@2x";
        QTest::newRow("2.5") << 2.5 << "@3x";
        QTest::newRow("3.0") << 3.0 << "@3x";
    }

    void suffix()
    {
        QFETCH(double, ratio);
        // Of gets no second argument here, and the rows need it to act as false: with larger set,
        // 2.0 would give 3 and the suffix @3x. QTEST compares with the suffix column of the
        // current row.
        QTEST(ImageScale::Suffix(ImageScale::Of(ratio)), "suffix");
    }
};

VYN_TEST_MAIN(TestImageScale)
#include "tst_imagescale.moc"
