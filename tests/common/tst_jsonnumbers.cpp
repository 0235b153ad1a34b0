/*
 * Checks the conversion of doubles to 64-bit and int values: the fraction is cut off, values past
 * either end stop at that end, and not-a-number becomes 0. A plain cast would be undefined
 * behaviour for the out-of-range rows.
 */
#include "common/JsonNumbers.h"
#include "testing/support/TestMain.h"

#include <cmath>
#include <limits>

class TestJsonNumbers : public QObject
{
    Q_OBJECT

private slots:
    void wholeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("wide");
        QTest::addColumn<int>("narrow");
        constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
        constexpr int kMax = std::numeric_limits<int>::max();
        constexpr int kMin = std::numeric_limits<int>::min();
        QTest::newRow("cut toward zero") << 12.9 << qint64(12) << 12;
        QTest::newRow("negative, cut toward zero") << -12.9 << qint64(-12) << -12;
        QTest::newRow("a size past 4 GiB") << 5e9 << qint64(5000000000) << kMax;
        // The largest qint64, 2^63 - 1, has no exact double and rounds to 2^63, so a check for
        // values greater than that double would let this one through to the cast.
        QTest::newRow("2^63 stops at the top") << 9223372036854775808.0 << kMax64 << kMax;
        QTest::newRow("-2^63 is the bottom") << -9223372036854775808.0 << kMin64 << kMin;
        QTest::newRow("2^31 stops at the int top") << 2147483648.0 << qint64(2147483648) << kMax;
        QTest::newRow("-2^31 is the int bottom") << -2147483648.0 << qint64(-2147483648) << kMin;
        QTest::newRow("far above") << 1e300 << kMax64 << kMax;
        QTest::newRow("far below") << -1e300 << kMin64 << kMin;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << kMax64 << kMax;
        // Every ordered comparison with not-a-number is false, so range checks alone do not catch
        // it.
        QTest::newRow("not a number") << std::nan("") << qint64(0) << 0;
    }

    void wholeNumbers()
    {
        QFETCH(double, value);
        QFETCH(qint64, wide);
        QFETCH(int, narrow);
        QCOMPARE(JsonNumbers::ToInt64(value), wide);
        QCOMPARE(JsonNumbers::ToInt(value), narrow);
    }
};

VYN_TEST_MAIN(TestJsonNumbers)
#include "tst_jsonnumbers.moc"
