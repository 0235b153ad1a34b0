/*
 * Places a TriangleTip by an anchor point and checks where the bubble ends up and how its text is
 * broken into lines. Anchors are passed to ShowAt as global points, while the tip's own position
 * is read in the coordinates of its parent, a 300 by 200 window made anew for every row. The
 * expected line breaks are worked out from the metrics of the tip's own font.
 */
#include "client/widgets/TriangleTip.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

class TestTriangleTip : public QObject
{
    Q_OBJECT

private:
    QWidget *m_parent = nullptr;

    QPoint Global(QPoint local) const { return m_parent->mapToGlobal(local); }

private slots:
    void initTestCase() { WidgetFixture::UseFixedFont(); }

    void init()
    {
        m_parent = new QWidget;
        m_parent->resize(300, 200);
        m_parent->show();
        // The window must be on screen before its coordinates are mapped to global ones.
        QVERIFY(QTest::qWaitForWindowExposed(m_parent));
    }

    // Also frees the tips, which the tests create as children of this window and never delete.
    void cleanup() { delete m_parent; }

    void shortTextFitsOnOneLine()
    {
        auto *tip = new TriangleTip(m_parent, false);
        tip->ShowAt(Global(QPoint(40, 150)), QStringLiteral("密码错误"));
        const QFontMetrics metrics(tip->font());
        QCOMPARE(tip->GetText(), QStringLiteral("密码错误"));
        // The bubble starts 15 pixels left of the anchor, here at 25. It is 26 + 5 = 31 high and
        // ends at the anchor's height, so its top is at 119.
        QCOMPARE(tip->x(), 40 - 15);
        QVERIFY(tip->width() >= metrics.horizontalAdvance(QStringLiteral("密码错误")) + 10);
        QVERIFY(tip->width() < 300 - 40);
        QCOMPARE(tip->height(), 26 + 5);
        QCOMPARE(tip->y() + tip->height(), 150);
    }

    void lineBreaking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchorX");
        QTest::addColumn<bool>("rightAligned");
        // The parent is 300 wide, so an anchor at 240 leaves only 60 pixels to its right. The
        // right aligned row is the mirror case, with 70 pixels to the left.
        QTest::newRow("Chinese near the right edge")
            << "请输入正确的手机号码，号码为十一位数字" << 240 << false;
        QTest::newRow("one long word") << "abcdefghijklmnopqrstuvwxyz0123456789" << 220 << false;
        QTest::newRow("right aligned near the left edge")
            << "验证码已过期，请重新获取验证码" << 70 << true;
    }

    void lineBreaking()
    {
        QFETCH(QString, text);
        QFETCH(int, anchorX);
        QFETCH(bool, rightAligned);
        auto *tip = new TriangleTip(m_parent, rightAligned);
        tip->ShowAt(Global(QPoint(anchorX, 180)), text);
        const QFontMetrics metrics(tip->font());
        const QStringList lines = tip->GetText().split('\n');
        QVERIFY2(lines.size() > 1, qPrintable(tip->GetText()));
        // Breaking may only insert line ends: joined again, the lines must give the text without a
        // lost or added character.
        QCOMPARE(lines.join(QString()), text);

        // The bubble keeps 10 pixels of its width free of text.
        const int room = tip->width() - 10;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            // The last character always joins its line; every other one fits.
            const QString fitted = i == lines.size() - 1 ? line.chopped(1) : line;
            QVERIFY2(metrics.horizontalAdvance(fitted) < room, qPrintable(line));
            if (i + 1 < lines.size()) {
                // A line ends only where the next character would not fit.
                QVERIFY(metrics.horizontalAdvance(line + lines[i + 1].at(0)) >= room);
            }
        }
        // The bubble grows upward from the anchor and holds every line.
        QCOMPARE(tip->y() + tip->height(), 180);
        // Only the steps between lines count as line spacing; three lines need two spacings plus
        // one font height.
        const int textHeight = (lines.size() - 1) * metrics.lineSpacing() + metrics.height();
        QVERIFY(tip->height() - 5 >= textHeight);
        // The anchor is 15 pixels in from the left edge, or from the right edge when right
        // aligned.
        const int tipX = rightAligned ? tip->x() + tip->width() - 15 : tip->x() + 15;
        QCOMPARE(tipX, anchorX);
    }
};

VYN_TEST_MAIN(TestTriangleTip)
#include "tst_triangletip.moc"
