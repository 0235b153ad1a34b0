/*
 * Checks which tabs a CShortcutBar shows at a given width, which go to its more list and what a
 * click on each spot sends. Tabs are packed against the right end, with a 60 pixel more entry
 * outermost when not all fit. Expected widths are recomputed here from the text measures, so a
 * change to the bar's tab widths has to be made in TabWidth as well. The bar must be painted
 * before a click can hit anything, which is why the tests call grab() first. The last test covers
 * the single-row widget CShortcutItemSimpleUI.
 */
#include "client/widgets/CShortcutBar.h"
#include "client/widgets/CShortcutItemSimpleUI.h"
#include "client/widgets/TextMeasures.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QSignalSpy>

namespace {
const int kHeight = 28;
// The id that the selected signal carries when the more entry is pressed, in place of a shortcut's
// id.
const QString kMore = QStringLiteral("-VynVyn");
const QStringList kNames{QStringLiteral("文档"),
                         QStringLiteral("照片备份"),
                         QStringLiteral("music"),
                         QStringLiteral("项目")};

// Ids follow the position in the list, so the first name gets "id0" and the fourth "id3".
QList<ShortcutBarItem> Items(const QStringList &names)
{
    QList<ShortcutBarItem> items;
    for (int i = 0; i < names.size(); ++i)
        items.append({names[i], QStringLiteral("id%1").arg(i)});
    return items;
}

// Text counts for at most 200 pixels, so a tab is never wider than 220.
int TabWidth(const QString &name)
{
    return 20 + qMin(200, GetTextWidth(name));
}

QList<int> TabWidths()
{
    QList<int> widths;
    for (const QString &name : kNames)
        widths.append(TabWidth(name));
    return widths;
}

int Total()
{
    int total = 0;
    for (int width : TabWidths())
        total += width;
    return total;
}

QStringList Ids(const QList<ShortcutBarItem> &items)
{
    QStringList ids;
    for (const ShortcutBarItem &item : items)
        ids.append(item.fileId);
    return ids;
}

// A bar inside a shown host, so that resizes are immediate.
struct Fixture
{
    explicit Fixture(int width, const QStringList &names = kNames)
        : bar(new CShortcutBar(&host))
    {
        host.resize(800, 40);
        bar->SetShortcuts(Items(names));
        bar->resize(width, kHeight);
        host.show();
    }

    // Clicks at half height and returns the first argument of each selected signal, in order. An
    // empty list means the click hit nothing, and a signal sent twice would show as two ids.
    QStringList Press(int x)
    {
        QSignalSpy spy(bar, &CShortcutBar::selected);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, kHeight / 2));
        QStringList ids;
        for (const QList<QVariant> &args : spy)
            ids.append(args.first().toString());
        return ids;
    }

    // Has to stay declared before bar: members are built in this order, and bar's initializer
    // passes &host as the parent. The host then deletes the bar.
    QWidget host;
    CShortcutBar *bar;
};
} // namespace

class TestShortcutBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        // The fit table counts on these sample widths: one pixel short of all
        // four, the first two still fit beside the more entry, the third does not.
        const QList<int> w = TabWidths();
        QVERIFY(w[0] + w[1] + 60 <= Total() - 1);
        QVERIFY(w[0] + w[1] + w[2] + 60 > Total() - 1);
    }

    void fit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("more");
        // Presses, from the right end, and what each sends.
        QTest::addColumn<QList<int>>("fromRight");
        QTest::addColumn<QStringList>("sent");
        const QList<int> w = TabWidths();
        const int total = Total();
        QTest::newRow("all fit") << total << QStringList{} << QList<int>{1, total - 1}
                                 << QStringList{"id3", "id0"};
        // One pixel too few brings in the more entry, which takes 60 pixels and pushes out the
        // last two tabs. Counted from the right end, 1 is inside the more entry, 61 is the last
        // pixel of "id1", and 60 + w[0] + w[1] is the first pixel of "id0".
        QTest::newRow("one pixel short")
            << total - 1 << QStringList{"id2", "id3"} << QList<int>{1, 61, 60 + w[0] + w[1]}
            << QStringList{kMore, "id1", "id0"};
        // A width of w[0] + 59 misses the first tab plus the more entry by one pixel, so only the
        // more entry is drawn. The press at 61 lands left of it and sends nothing, hence one id
        // for two presses.
        QTest::newRow("narrower than the first tab and the more entry")
            << w[0] + 59 << QStringList{"id0", "id1", "id2", "id3"} << QList<int>{1, 61}
            << QStringList{kMore};
    }

    void fit()
    {
        QFETCH(int, width);
        QFETCH(QStringList, more);
        QFETCH(QList<int>, fromRight);
        QFETCH(QStringList, sent);
        Fixture f(width);
        f.bar->grab();
        QCOMPARE(Ids(f.bar->GetMoreItems()), more);
        QStringList ids;
        for (int x : fromRight)
            ids += f.Press(width - x);
        QCOMPARE(ids, sent);
    }

    void longNameMakesA220PixelTab()
    {
        const QString name = QStringLiteral("二〇二四年度项目资料与会议记录以及相关的合同扫描件");
        QVERIFY(GetTextWidth(name) > 200);
        Fixture f(400, {name});
        f.bar->grab();
        // The tab covers x from 180 to 399. Position 180 is its first pixel and 179 is just
        // outside.
        QCOMPARE(f.Press(400 - 220), QStringList{"id0"});
        QCOMPARE(f.Press(400 - 221), QStringList{});
    }

    void nothingIsHitUntilPainted()
    {
        Fixture f(Total());
        QCOMPARE(f.Press(Total() - 1), QStringList{});
        f.bar->grab();
        QCOMPARE(f.Press(Total() - 1), QStringList{"id3"});
        // A resize discards the hit areas just as a new list does below, so a click before the
        // next paint cannot select a tab by its old place.
        f.bar->resize(Total() + 100, kHeight);
        QCOMPARE(f.Press(Total() + 99), QStringList{});
        f.bar->grab();
        QCOMPARE(f.Press(Total() + 99), QStringList{"id3"});
        f.bar->SetShortcuts(Items({QStringLiteral("新")}));
        QCOMPARE(f.Press(Total() + 99), QStringList{});
        f.bar->grab();
        QCOMPARE(f.Press(Total() + 99), QStringList{"id0"});
    }

    void emptyListShowsNothing()
    {
        Fixture f(300, {});
        f.bar->grab();
        // Both presses fall in the last 60 pixels, where a more entry would be, so an empty list
        // must not draw one either.
        QCOMPARE(f.Press(299), QStringList{});
        QCOMPARE(f.Press(270), QStringList{});
        QVERIFY(f.bar->GetMoreItems().isEmpty());
    }

    void simpleRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::newRow("short") << "文档" << 20 + GetTextWidth(QStringLiteral("文档"));
        // The long name is cut off at a total of 100 pixels, a lower limit than the bar's 220.
        QTest::newRow("long") << "二〇二四年度项目资料与会议记录" << 100;
    }

    void simpleRow()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        CShortcutItemSimpleUI open(nullptr, name, QStringLiteral("id7"), true);
        QCOMPARE(open.GetItemWidth(), width);
        // Given its own reported size before it is painted and clicked, so the sampled pixel and
        // the click lie within the item.
        open.resize(open.GetItemWidth(), CShortcutItemSimpleUI::GetItemHeight());
        QCOMPARE(open.grab().toImage().pixel(5, 5), qRgb(40, 120, 251));
        QSignalSpy clicked(&open, &CShortcutItemSimpleUI::clickLabel);
        QTest::mouseClick(&open, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toString(), QStringLiteral("id7"));
    }
};

VYN_TEST_MAIN(TestShortcutBar)
#include "tst_shortcutbar.moc"
