/*
 * Checks the size, clicks and painting of a CToolBar against widths worked out here from the text
 * alone. Most tests use a Fixture: a bar with four items and a table of their widths, from which
 * Left and Centre give the points to press and the pixels to read. Items are addressed in two
 * ways, by position from 0 in the table and by command number in the bar's own calls, and the two
 * must not be mixed up. A test that changes an item's text has to bring the width table in line
 * before it asks for positions.
 */
#include "client/widgets/CToolBar.h"
#include "client/widgets/TextMeasures.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QMouseEvent>

#include <numeric>

namespace {
const int kHeight = 26;
// Compared exactly with a painted pixel, so the line must be drawn in full colour, without
// blending.
const QRgb kSeparator = qRgb(219, 222, 226);

ToolItemInfo Item(int command, const QString &text, const QString &icon = QStringLiteral("icon"))
{
    ToolItemInfo item;
    item.command = command;
    item.text = text;
    item.icon = icon;
    return item;
}

// An item with text takes 38 pixels besides the text; one with only an icon takes 34 in all, as
// the totalWidth rows show.
int TextItemWidth(const QString &text)
{
    return GetTextWidth(text) + 38;
}

// Same texts in the same order as the items added by Fixture. Positions 0 to 3 stand for commands
// 1, 2, 3 and 5.
QList<int> CommandWidths()
{
    return {TextItemWidth(QStringLiteral("下载")),
            TextItemWidth(QStringLiteral("分享")),
            TextItemWidth(QStringLiteral("删除")),
            TextItemWidth(QStringLiteral("星标"))};
}

int Sum(const QList<int> &widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

// Compares every pixel with the top left one and stops at the first difference. An image without
// pixels counts as uniform.
bool IsUniform(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
        }
    }
    return true;
}

// The files page's command bar, shown inside a host so that resizes are immediate.
struct Fixture
{
    Fixture()
        : bar(new CToolBar(&host))
    {
        bar->AddItem(Item(1, QStringLiteral("下载"), QStringLiteral("Download_blue")));
        bar->AddItem(Item(2, QStringLiteral("分享")));
        bar->AddItem(Item(3, QStringLiteral("删除")));
        bar->AddItem(Item(5, QStringLiteral("星标"), QStringLiteral("Star_blue")));
        // Without a selection the bar paints nothing and ignores clicks, so the other tests need
        // this.
        bar->SetHasSelection(true);
        host.resize(600, 40);
        // Exactly as wide as the items need, so all four are shown until a test resizes the bar.
        bar->resize(bar->GetTotalWidth(), kHeight);
        host.show();
    }

    // Left edge of the n-th item when every item before it is shown.
    int Left(int n) const
    {
        // Left(4) adds up all four widths and so is the right edge of the last item, which the
        // tests also use as the total.
        int x = 0;
        for (int i = 0; i < n; ++i)
            x += widths[i];
        return x;
    }
    QPoint Centre(int n) const { return QPoint(Left(n) + widths[n] / 2, kHeight / 2); }

    // Painting first means the click meets a bar already drawn at its present size. The signal is
    // delivered directly during the click, so the list is complete when mouseClick returns. The
    // connection is cut before returning because the lambda refers to the local list.
    QList<int> Press(const QPoint &at)
    {
        bar->grab();
        QList<int> commands;
        auto connection = QObject::connect(
            bar, &CToolBar::selected, [&commands](int command) { commands.append(command); });
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
        QObject::disconnect(connection);
        return commands;
    }

    void MoveTo(const QPoint &at)
    {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }

    // Measured when the fixture is built, thus after initTestCase has set the font. Each fixture
    // has its own copy, which a test may change.
    QList<int> widths = CommandWidths();
    QWidget host;
    CToolBar *bar;
};
} // namespace

class TestToolBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void totalWidth_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("hidden");
        QTest::addColumn<int>("total");
        QTest::newRow("icon only") << QStringList{QString()} << QList<bool>{false} << 34;
        QTest::newRow("text") << QStringList{QStringLiteral("重命名")} << QList<bool>{false}
                              << TextItemWidth(QStringLiteral("重命名"));
        QTest::newRow("view-mode bar") << QStringList{QString(), QString(), QString()}
                                       << QList<bool>{false, false, false} << 3 * 34;
        QTest::newRow("a hidden item takes no room")
            << QStringList{QStringLiteral("下载"), QStringLiteral("更多")}
            << QList<bool>{false, true} << TextItemWidth(QStringLiteral("下载"));
    }

    void totalWidth()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, hidden);
        QFETCH(int, total);
        CToolBar bar;
        // Commands count from 1 here, and the hidden list needs one entry for each text.
        for (int i = 0; i < texts.size(); ++i) {
            bar.AddItem(Item(i + 1, texts[i]));
            bar.SetItemHidden(i + 1, hidden[i]);
        }
        QCOMPARE(bar.GetTotalWidth(), total);
    }

    void pressesFitFromTheLeft_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("item");
        QTest::addColumn<QList<int>>("commands");
        const QList<int> widths = CommandWidths();
        const int total = Sum(widths);
        QTest::newRow("all fit: the last item") << total << 3 << QList<int>{5};
        // Items are shown whole or not at all: one missing pixel removes the last item, while the
        // one before it still answers.
        QTest::newRow("one pixel short: the last item is gone") << total - 1 << 3 << QList<int>{};
        QTest::newRow("one pixel short: the one before stays") << total - 1 << 2 << QList<int>{3};
        // The press lands where the first part of the second item would be if it were merely cut
        // off, and must still find nothing.
        QTest::newRow("half the second fits: it is gone")
            << widths[0] + widths[1] / 2 << 1 << QList<int>{};
        QTest::newRow("half the second fits: the first stays")
            << widths[0] + widths[1] / 2 << 0 << QList<int>{1};
    }

    void pressesFitFromTheLeft()
    {
        QFETCH(int, width);
        QFETCH(int, item);
        QFETCH(QList<int>, commands);
        Fixture f;
        f.bar->resize(width, kHeight);
        const QPoint at(f.Left(item) + 5, kHeight / 2);
        // The point has to lie inside the bar, or an empty result would prove nothing about the
        // items.
        QVERIFY(at.x() < width);
        QCOMPARE(f.Press(at), commands);
    }

    void pressBesideTheItemsSelectsNothing()
    {
        Fixture f;
        f.bar->resize(f.Left(4) + 50, kHeight);
        f.bar->grab();
        // Hovers the last item first, so a press in the empty space must go by its own position
        // and not by the item hovered before. The press on the first item then shows that the bar
        // does respond.
        f.MoveTo(f.Centre(3));
        QCOMPARE(f.Press(QPoint(f.Left(4) + 25, kHeight / 2)), QList<int>{});
        QCOMPARE(f.Press(f.Centre(0)), QList<int>{1});
    }

    void hiddenItemTakesNoRoom()
    {
        Fixture f;
        // The 2 is a command number; its width is at position 1 of the table.
        f.bar->SetItemHidden(2, true);
        f.bar->resize(f.bar->GetTotalWidth(), kHeight);
        QCOMPARE(f.bar->width(), f.Left(4) - f.widths[1]);
        // The third item moved into the second's place.
        QCOMPARE(f.Press(f.Centre(1)), QList<int>{3});

        // Giving a hidden item a text also shows it again, so the total grows by the new text's
        // width and command 2 is back in second place.
        f.bar->SetItemText(2, QStringLiteral("分享链接"));
        QCOMPARE(f.bar->GetTotalWidth(),
                 f.Left(4) - f.widths[1] + TextItemWidth(QStringLiteral("分享链接")));
        f.bar->resize(f.bar->GetTotalWidth(), kHeight);
        QCOMPARE(f.Press(f.Centre(1)), QList<int>{2});
    }

    void separators_data()
    {
        QTest::addColumn<int>("hovered");
        QTest::addColumn<int>("current");
        // Whether a line ends each item, the last one included.
        QTest::addColumn<QList<bool>>("lines");
        QTest::newRow("plain") << -1 << 0 << QList<bool>{true, true, true, false};
        QTest::newRow("hovered second") << 1 << 0 << QList<bool>{false, false, true, false};
        QTest::newRow("current third") << -1 << 3 << QList<bool>{true, false, false, false};
        QTest::newRow("hovered first, current last")
            << 0 << 5 << QList<bool>{false, true, false, false};
    }

    void separators()
    {
        QFETCH(int, hovered);
        QFETCH(int, current);
        QFETCH(QList<bool>, lines);
        Fixture f;
        // Wider than the items, so the outline does not meet the last one.
        f.bar->resize(f.Left(4) + 20, kHeight);
        f.bar->SetCurrentItem(current);
        // Draws the bar once before the move, so the hover meets items that already have their
        // places.
        f.bar->grab();
        if (hovered >= 0)
            f.MoveTo(f.Centre(hovered));
        const QImage image = f.bar->grab().toImage();
        for (int i = 0; i < 4; ++i) {
            // The line is the last pixel column of an item, one to the left of where the next
            // begins.
            const QRgb pixel = image.pixel(f.Left(i + 1) - 1, kHeight / 2);
            QCOMPARE(pixel == kSeparator, lines[i]);
        }
    }

    void inactiveBarPaintsNothingAndNeverSelects()
    {
        Fixture f;
        f.bar->SetHasSelection(false);
        QVERIFY(!f.bar->HasSelection());
        QVERIFY(IsUniform(f.bar->grab().toImage()));
        // Hovers and presses a spot that would select command 1 on an active bar.
        f.MoveTo(f.Centre(0));
        QCOMPARE(f.Press(f.Centre(0)), QList<int>{});
    }

    void starSwap_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::newRow("starred") << QList<int>{1} << 6 << "取消星标"
                                 << "star_delete_blue";
        QTest::newRow("starred, then not") << QList<int>{1, 0} << 5 << "星标"
                                           << "Star_blue";
        // Goes to starred first, so the second value has to change something back: only 1 means
        // starred, and 2 acts like 0.
        QTest::newRow("any other value means not starred") << QList<int>{1, 2} << 5 << "星标"
                                                           << "Star_blue";
    }

    void starSwap()
    {
        QFETCH(QList<int>, states);
        QFETCH(int, command);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        Fixture f;
        for (int state : states)
            f.bar->SetStarState(state);
        // The star item's text has changed, so its width is replaced before Left and Centre are
        // used; otherwise the total would be that of the old text.
        f.widths[3] = TextItemWidth(text);
        QCOMPARE(f.bar->GetTotalWidth(), f.Left(4));
        f.bar->resize(f.Left(4), kHeight);
        QCOMPARE(f.Press(f.Centre(3)), QList<int>{command});
        const QImage image = f.bar->grab().toImage();
        // Reads a pixel 17 to the right of the item's left edge at mid height, which must fall on
        // the icon. Its colour tells which image was drawn.
        QCOMPARE(image.pixelColor(f.Left(3) + 10 + 7, kHeight / 2), WidgetFixture::ColorOf(icon));
    }
};

VYN_TEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
