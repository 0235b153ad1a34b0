/*
 * Tests a breadcrumb bar that turns a path of id and name pairs into a row of buttons. SetPath
 * places folders at even indexes and separators at odd ones, and shortens a path of more than five
 * folders to the root, a "..." entry and the last three. When a path gets shorter, spare buttons
 * are hidden and kept, so GetButtons may hold more than is shown. Clicks and ClickParent report a
 * folder's id through pathClicked.
 */
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CustomButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QSignalSpy>

namespace {
const QStringList kNames{QStringLiteral("根目录"),
                         QStringLiteral("工作"),
                         QStringLiteral("项目"),
                         QStringLiteral("二〇二四"),
                         QStringLiteral("设计稿"),
                         QStringLiteral("终稿"),
                         QStringLiteral("图片")};

// Builds entries id0, id1 and so on, with names taken from kNames by index, so size must not
// exceed seven.
CPathNavigator::Path MakePath(int size)
{
    CPathNavigator::Path path;
    for (int i = 0; i < size; ++i)
        path.append({QStringLiteral("id%1").arg(i), kNames.at(i)});
    return path;
}

// The texts of the shown widgets, separators included.
QStringList Shown(const CPathNavigator &bar)
{
    QStringList texts;
    for (CustomButton *button : bar.GetButtons()) {
        // isHidden, unlike isVisible, does not count a button as hidden merely because its window
        // is not visible.
        if (!button->isHidden())
            texts.append(button->text());
    }
    return texts;
}

struct Bar
{
    // The window is already shown when a test sets its path. Qt does not show children added to a
    // visible parent by itself, so the bar has to show the buttons it creates.
    Bar()
    {
        widget.resize(800, 30);
        bar = new CPathNavigator(&widget);
        bar->setGeometry(0, 0, 800, 30);
        widget.show();
    }

    QWidget widget;
    CPathNavigator *bar;
};
} // namespace

class TestPathNavigator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WidgetFixture::UseFixedFont(); }

    void entries_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("ids");
        const QString sep = QStringLiteral(">");
        QTest::newRow("root only") << 1 << QStringList{kNames[0]} << QStringList{"id0"};
        QTest::newRow("five, all shown") << 5
                                         << QStringList{kNames[0],
                                                        sep,
                                                        kNames[1],
                                                        sep,
                                                        kNames[2],
                                                        sep,
                                                        kNames[3],
                                                        sep,
                                                        kNames[4]}
                                         << QStringList{"id0", "id1", "id2", "id3", "id4"};
        // With six folders, indexes 1 and 2 collapse into "...", which carries id2, the folder
        // right above the last three. With seven it covers indexes 1 to 3 and carries id3.
        QTest::newRow("six, shortened")
            << 6
            << QStringList{kNames[0], sep, "...", sep, kNames[3], sep, kNames[4], sep, kNames[5]}
            << QStringList{"id0", "id2", "id3", "id4", "id5"};
        QTest::newRow("seven, shortened")
            << 7
            << QStringList{kNames[0], sep, "...", sep, kNames[4], sep, kNames[5], sep, kNames[6]}
            << QStringList{"id0", "id3", "id4", "id5", "id6"};
    }

    void entries()
    {
        QFETCH(int, size);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, ids);
        Bar bar;
        const CPathNavigator::Path path = MakePath(size);
        bar.bar->SetPath(&path);
        QCOMPARE(Shown(*bar.bar), shown);
        const QList<CustomButton *> &buttons = bar.bar->GetButtons();
        QStringList data;
        // Steps by two to skip the separators and read the ids of the folders alone.
        for (int i = 0; i < shown.size(); i += 2)
            data.append(buttons.at(i)->GetData().toString());
        QCOMPARE(data, ids);
        // Only the folders above the current one can be clicked.
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(buttons.at(i)->isEnabled(), i % 2 == 0 && i != shown.size() - 1);
        // Placed side by side from the left.
        int x = 0;
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(buttons.at(i)->x(), x);
            x += buttons.at(i)->width();
        }
    }

    void clicks_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("emitted");
        // The button column is an index into GetButtons, separators included, so 2 is the second
        // folder and 4 the third. The last folder of a path is the current one and is disabled, so
        // clicking it sends nothing; in a path of one entry that is the root.
        QTest::newRow("root of a one-entry path") << 1 << 0 << QStringList{};
        QTest::newRow("root") << 3 << 0 << QStringList{"id0"};
        QTest::newRow("middle folder") << 3 << 2 << QStringList{"id1"};
        QTest::newRow("current folder") << 3 << 4 << QStringList{};
        QTest::newRow("\"...\" of six") << 6 << 2 << QStringList{"id2"};
        QTest::newRow("\"...\" of seven") << 7 << 2 << QStringList{"id3"};
    }

    void clicks()
    {
        QFETCH(int, size);
        QFETCH(int, button);
        QFETCH(QStringList, emitted);
        Bar bar;
        QVERIFY(QTest::qWaitForWindowExposed(&bar.widget));
        const CPathNavigator::Path path = MakePath(size);
        bar.bar->SetPath(&path);
        QSignalSpy spy(bar.bar, &CPathNavigator::pathClicked);
        QTest::mouseClick(bar.bar->GetButtons().at(button), Qt::LeftButton);
        QStringList got;
        // Collecting the ids in order also catches a click that is reported twice.
        for (const QVariantList &args : spy)
            got.append(args.at(0).toString());
        QCOMPARE(got, emitted);
    }

    void clickParent_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("emitted");
        // The parent is the last but one folder of the path, so seven folders give id5 even though
        // the row is shortened. With one folder or none there is no parent and nothing is sent.
        QTest::newRow("root only") << 1 << QStringList{};
        QTest::newRow("two") << 2 << QStringList{"id0"};
        QTest::newRow("shortened") << 7 << QStringList{"id5"};
        QTest::newRow("empty") << 0 << QStringList{};
    }

    void clickParent()
    {
        QFETCH(int, size);
        QFETCH(QStringList, emitted);
        Bar bar;
        // A longer path first, so hidden buttons with ids are left behind.
        const CPathNavigator::Path longer = MakePath(7);
        bar.bar->SetPath(&longer);
        const CPathNavigator::Path path = MakePath(size);
        bar.bar->SetPath(&path);
        QSignalSpy spy(bar.bar, &CPathNavigator::pathClicked);
        bar.bar->ClickParent();
        QStringList got;
        for (const QVariantList &args : spy)
            got.append(args.at(0).toString());
        QCOMPARE(got, emitted);
    }

    void widgetsAreReused()
    {
        Bar bar;
        const CPathNavigator::Path longPath = MakePath(7);
        const CPathNavigator::Path shortPath = MakePath(2);
        bar.bar->SetPath(&longPath);
        // A copy, not a reference, so it keeps the first set of pointers for the comparisons
        // below.
        const QList<CustomButton *> first = bar.bar->GetButtons();
        // Seven folders are shortened to five entries, with four separators between them.
        QCOMPARE(first.size(), 9);
        bar.bar->SetPath(&shortPath);
        QCOMPARE(bar.bar->GetButtons(), first);
        // Two folders and a separator take the first three buttons; the other six must stay in the
        // list but be hidden.
        QCOMPARE(Shown(*bar.bar), (QStringList{kNames[0], ">", kNames[1]}));
        for (int i = 3; i < first.size(); ++i)
            QVERIFY(first.at(i)->isHidden());
        // Going back to the long path must bring the hidden buttons back instead of creating new
        // ones.
        bar.bar->SetPath(&longPath);
        QCOMPARE(bar.bar->GetButtons(), first);
        QCOMPARE(Shown(*bar.bar).size(), 9);
    }

    void emptyPathHidesEverything()
    {
        Bar bar;
        const CPathNavigator::Path path = MakePath(4);
        bar.bar->SetPath(&path);
        const CPathNavigator::Path empty;
        bar.bar->SetPath(&empty);
        QVERIFY(Shown(*bar.bar).isEmpty());
        // A null path is handled like an empty one.
        bar.bar->SetPath(nullptr);
        QVERIFY(Shown(*bar.bar).isEmpty());
    }

    void fitWidths_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("fitted");
        QTest::newRow("fits") << QList<int>{100, 80} << 180 << QList<int>{100, 80};
        // The widths add up to 750, which is 150 too many. Cutting 300 down to the next width,
        // 200, saves 100. The remaining 50 is shared by the three names now at 200: 50 / 3 = 16
        // each, which gives 184. The name of 50 is left alone.
        QTest::newRow("widest first, then the level of three")
            << QList<int>{300, 200, 200, 50} << 600 << QList<int>{184, 184, 184, 50};
        // The excess is 50, less than the step from 300 down to 200, so the widest name alone is
        // cut, to 250.
        QTest::newRow("one cut within the widest")
            << QList<int>{300, 200, 50} << 500 << QList<int>{250, 200, 50};
        // Here 50 / 3 = 16 is taken from each name. The sum is then 252, so rounding can leave the
        // result slightly above the room.
        QTest::newRow("all equal") << QList<int>{100, 100, 100} << 250 << QList<int>{84, 84, 84};
        QTest::newRow("a single name takes the room") << QList<int>{900} << 400 << QList<int>{400};
    }

    void fitWidths()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, room);
        QFETCH(QList<int>, fitted);
        QCOMPARE(CPathNavigator::FitWidths(widths, room), fitted);
    }

    void longNameIsElided()
    {
        QWidget widget;
        auto *bar = new CPathNavigator(&widget);
        bar->setGeometry(0, 0, 200, 30);
        const QString name = QStringLiteral("一个非常非常长的文件夹名字，长到整个路径栏都放不下它");
        const CPathNavigator::Path path{{QStringLiteral("id0"), name}};
        bar->SetPath(&path);
        CustomButton *button = bar->GetButtons().at(0);
        // The bar keeps 5 pixels free, so a single long name gets 195 of the 200.
        QCOMPARE(button->width(), 200 - 5);
        // The button keeps the full name as its text; only the form it shows is shortened, ending
        // in the ellipsis character U+2026.
        QCOMPARE(button->text(), name);
        QVERIFY(button->GetShownText() != name);
        QVERIFY(button->GetShownText().endsWith(QChar(0x2026)));
    }

    void namesAreCutToTheBar()
    {
        QWidget widget;
        auto *bar = new CPathNavigator(&widget);
        bar->setGeometry(0, 0, 300, 30);
        CPathNavigator::Path path = MakePath(3);
        path[1].second = QStringLiteral("很长很长很长很长很长很长很长的中间文件夹");
        bar->SetPath(&path);
        const QList<CustomButton *> &buttons = bar->GetButtons();
        int total = 0;
        // Three folders and two separators make up these five buttons.
        for (int i = 0; i < 5; ++i)
            total += buttons.at(i)->width();
        // The widest button is cut; integer division may leave a pixel or two.
        QVERIFY(total <= 300 - 5 + 3);
        // Index 2 is the long middle folder, which gives up the width. The short root name must
        // keep its full form, since narrower names are not cut before wider ones.
        QVERIFY(buttons.at(2)->GetShownText() != path[1].second);
        QCOMPARE(buttons.at(0)->GetShownText(), path[0].second);
    }
};

VYN_TEST_MAIN(TestPathNavigator)
#include "tst_pathnavigator.moc"
