/*
 * Checks how CPromptNothing stacks a picture or animation, a text line and an optional sub-text,
 * and how it switches between the two kinds of picture. Expected positions are computed from the
 * widget size, the picture size and the font heights, so they hold for whichever fixed font the
 * fixture sets. The fixture also replaces images by coloured ones, which lets a single pixel tell
 * which image is shown.
 */
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/TextMeasures.h"
#include "resources/VynResources.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QMovie>

namespace {
const QString kMovie = QStringLiteral(":/img/movie/loadding@2x.gif");
} // namespace

class TestPromptNothing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitVynResources();
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void blockPositions_data()
    {
        QTest::addColumn<bool>("movie");
        QTest::addColumn<QString>("subText");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("picture");
        // Counts the lines of sub-text including empty ones: "a\n\nb" is three lines. With 0 the
        // sub-text takes no height at all.
        QTest::addColumn<int>("subLines");
        QTest::newRow("picture, no sub-text")
            << false << QString() << QSize(800, 600) << QSize(411, 293) << 0;
        QTest::newRow("animation and one line")
            << true << QStringLiteral("正在加载") << QSize(700, 500) << QSize(155, 155) << 1;
        QTest::newRow("two lines around an empty one")
            << false << QStringLiteral("换个关键字试试\n\n或者检查筛选条件") << QSize(800, 600)
            << QSize(411, 293) << 3;
        QTest::newRow("smaller than its content")
            << false << QString() << QSize(300, 200) << QSize(411, 293) << 0;
    }

    void blockPositions()
    {
        QFETCH(bool, movie);
        QFETCH(QString, subText);
        QFETCH(QSize, size);
        QFETCH(QSize, picture);
        QFETCH(int, subLines);
        CPromptNothing prompt;
        // Qt delivers a resize event at once only to a visible widget, so the prompt is shown
        // before it is resized.
        prompt.show();
        prompt.SetSubText(subText);
        if (movie)
            prompt.SetMovie(kMovie);
        // The layout follows the resize.
        prompt.resize(size);
        QCOMPARE(prompt.GetPicture()->size(), picture);

        const int textHeight = GetFontHeight(prompt.GetTextLabel()->font());
        const int subHeight = subLines == 0 ? 0 : subLines * GetAppFontHeight() + 3;
        // The whole block is centred vertically. The 23 is the 10 pixels between picture and text,
        // the 3 extra pixels of the text label and another 10 before the sub-text. At 800x600 with
        // the 293 pixel high picture and no sub-text, top is (284 - textHeight) / 2 and the left
        // edge is (800 - 411) / 2 = 194.
        const int top = (size.height() - picture.height() - textHeight - subHeight - 23) / 2;
        QCOMPARE(prompt.GetPicture()->pos(), QPoint((size.width() - picture.width()) / 2, top));
        QCOMPARE(prompt.GetTextLabel()->geometry(),
                 QRect(1, top + picture.height() + 10, size.width() - 2, textHeight + 3));
        QCOMPARE(prompt.GetSubTextLabel()->geometry(),
                 QRect(1, top + picture.height() + textHeight + 23, size.width() - 2, subHeight));
        // The text line is set two points larger than the sub-text.
        QCOMPARE(prompt.GetTextLabel()->font().pointSize(), QApplication::font().pointSize() + 2);
        // A block taller than the widget stays centred, so it begins above the upper edge instead
        // of being clamped to 0.
        if (size.height() < picture.height())
            QVERIFY(prompt.GetPicture()->y() < 0);
    }

    void imageAfterAnimation()
    {
        CPromptNothing prompt;
        prompt.resize(800, 600);
        prompt.SetMovie(kMovie);
        QCOMPARE(prompt.GetMovie()->state(), QMovie::Running);
        QCOMPARE(prompt.GetPicture()->size(), QSize(155, 155));
        // Setting an image has to stop the running animation and bring the picture label back from
        // 155x155 to the image's own size.
        prompt.SetImage(QStringLiteral("Illustration_Nothing"));
        QCOMPARE(prompt.GetMovie()->state(), QMovie::NotRunning);
        QCOMPARE(prompt.GetPicture()->size(), QSize(411, 293));
        QCOMPARE(prompt.GetPicture()->pixmap(Qt::ReturnByValue).toImage().pixelColor(0, 0),
                 WidgetFixture::ColorOf(QStringLiteral("Illustration_Nothing")));
    }

    void texts()
    {
        CPromptNothing prompt;
        QCOMPARE(prompt.GetTextLabel()->text(), QStringLiteral("暂无文件"));
        prompt.SetText(QStringLiteral("没有找到与搜索条件匹配的文件"));
        QCOMPARE(prompt.GetTextLabel()->text(), QStringLiteral("没有找到与搜索条件匹配的文件"));
        prompt.SetSubTextHidden(true);
        // isHidden() reports an explicit hide, so it is meaningful although the prompt itself is
        // never shown here.
        QVERIFY(prompt.GetSubTextLabel()->isHidden());
    }
};

VYN_TEST_MAIN(TestPromptNothing)
#include "tst_promptnothing.moc"
