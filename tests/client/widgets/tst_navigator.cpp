/*
 * Tests a vertical list of selectable rows, and a single row by itself. Fixture builds a
 * NavigatorWidget with five NaviatorItem rows; the tests attach signal spies, select by index or
 * send synthetic release events, and compare signals, geometry and selection flags. The later
 * tests put a lone item on a plain panel and judge its drawing by pixels, so they depend on the
 * font and images that initTestCase sets up first.
 */
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/NavigatorWidget.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QMouseEvent>
#include <QSignalSpy>

namespace {
// Rows are stacked with one pixel between them, so row i starts at y = 32 * i.
const int kRowHeight = 31;
const QStringList kCaptions{QStringLiteral("文件首页"),
                            QStringLiteral("星标文件"),
                            QStringLiteral("最近浏览"),
                            QStringLiteral("近期传输"),
                            QStringLiteral("分享记录")};

// Sends the release straight to the widget with no press before it, so the item has to act on the
// release alone. No button is reported as held, since by then it is up.
void Release(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent release(QEvent::MouseButtonRelease, at, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Delivers enter or leave directly, so the result does not depend on where the real mouse pointer
// is.
void Hover(QWidget *widget, bool on)
{
    QEvent event(on ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The main window's navigator with its five entries.
struct Fixture
{
    // Creates the rows but leaves adding them to AddAll, so a test can attach spies or child rows
    // first. The rows get nav as their parent; items just keeps plain pointers to them in caption
    // order.
    Fixture()
    {
        nav.resize(155, 255);
        for (const QString &caption : kCaptions) {
            auto *item = new NaviatorItem(&nav);
            item->setText(caption);
            item->SetIcon(QStringLiteral("icon"));
            items.append(item);
        }
    }
    void AddAll()
    {
        for (NaviatorItem *item : items)
            nav.AddItem(item);
        nav.Relayout();
    }
    QList<bool> Selected() const
    {
        QList<bool> selected;
        for (NaviatorItem *item : items)
            selected.append(item->IsSelected());
        return selected;
    }
    // The expected flags when one row is selected: Only(2) gives false, false, true, false, false.
    // Comparing whole lists also catches a second row that was left selected.
    static QList<bool> Only(int index)
    {
        QList<bool> selected;
        for (int i = 0; i < kCaptions.size(); ++i)
            selected.append(i == index);
        return selected;
    }

    NavigatorWidget nav;
    QList<NaviatorItem *> items;
};

// The rightmost column, left of `limit`, in which the row's pixels differ
// from its background: where the caption ends.
int CaptionEnd(const QImage &image, int limit)
{
    // The pixel near the top right of the searched area stands for the background, so it must be
    // free of text and marks.
    const QRgb background = image.pixel(limit - 1, 1);
    for (int x = limit - 1; x >= 0; --x) {
        // Skips four pixel rows at the top and bottom, so drawing at the edges does not count as
        // caption.
        for (int y = 4; y < image.height() - 4; ++y) {
            if (image.pixel(x, y) != background)
                return x;
        }
    }
    return -1;
}
} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments as QVariant, which needs the pointer type to be known
        // to the meta-type system.
        qRegisterMetaType<NaviatorItem *>();
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void firstItemIsSelectedSilently()
    {
        Fixture f;
        // The spies are attached before the rows are added, so a signal sent while the first row
        // becomes selected would be counted.
        QSignalSpy changed(&f.nav, &NavigatorWidget::curitemchanged);
        QSignalSpy selected(&f.nav, &NavigatorWidget::curitemselected);
        f.AddAll();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(f.Selected(), Fixture::Only(0));
        QCOMPARE(f.nav.CurrentItem(), f.items[0]);
        for (int i = 0; i < f.items.size(); ++i)
            QCOMPARE(f.items[i]->geometry(), QRect(0, i * (kRowHeight + 1), 155, kRowHeight));
    }

    void selectIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("emitted");
        QTest::addColumn<int>("current");
        // Valid indexes run from 0 to 4. The values just outside, -1 and 5, keep row 0 selected
        // and send nothing, while choosing the current row again still sends both signals.
        QTest::newRow("-1 changes nothing") << -1 << 0 << 0;
        QTest::newRow("the count changes nothing") << 5 << 0 << 0;
        QTest::newRow("the transfer entry") << 3 << 1 << 3;
        QTest::newRow("the current entry again") << 0 << 1 << 0;
    }

    void selectIndex()
    {
        QFETCH(int, index);
        QFETCH(int, emitted);
        QFETCH(int, current);
        Fixture f;
        f.AddAll();
        QSignalSpy changed(&f.nav, &NavigatorWidget::curitemchanged);
        QSignalSpy selected(&f.nav, &NavigatorWidget::curitemselected);
        f.nav.SelectIndex(index);
        QCOMPARE(changed.count(), emitted);
        QCOMPARE(selected.count(), emitted);
        // The spies hold nothing for an index out of range, so first() may be read only when a
        // signal was expected.
        if (emitted > 0) {
            QCOMPARE(changed.first().first().value<NaviatorItem *>(), f.items[current]);
            QCOMPARE(selected.first().first().value<NaviatorItem *>(), f.items[current]);
        }
        QCOMPARE(f.Selected(), Fixture::Only(current));
    }

    void setCurrentIndexIsSilent()
    {
        Fixture f;
        f.AddAll();
        QSignalSpy changed(&f.nav, &NavigatorWidget::curitemchanged);
        QSignalSpy selected(&f.nav, &NavigatorWidget::curitemselected);
        // Unlike SelectIndex, this moves the selection without telling listeners.
        f.nav.SetCurrentIndex(1);
        QCOMPARE(f.Selected(), Fixture::Only(1));
        // Counts cannot be negative, so a sum of 0 means that neither signal was sent.
        QCOMPARE(changed.count() + selected.count(), 0);
    }

    void pressingAnEntry()
    {
        Fixture f;
        f.AddAll();
        QSignalSpy changed(&f.nav, &NavigatorWidget::curitemchanged);
        QSignalSpy selected(&f.nav, &NavigatorWidget::curitemselected);
        Release(f.items[2], QPoint(60, 15));
        QCOMPARE(f.Selected(), Fixture::Only(2));
        // Pressing the current entry again reports it once more.
        Release(f.items[2], QPoint(60, 15));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(changed.last().first().value<NaviatorItem *>(), f.items[2]);
        // Other buttons do nothing.
        Release(f.items[4], QPoint(60, 15), Qt::RightButton);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(f.Selected(), Fixture::Only(2));
    }

    void childSelectionReadsAsTheParents()
    {
        Fixture f;
        auto *child = new NaviatorItem(&f.nav);
        f.items[1]->AddChildItem(child);
        f.AddAll();
        // The child takes a row of its own right below its parent, at y = 31 + 1 + 31 + 1 = 64.
        // The next top-level row moves down one place, to 3 * 32 = 96.
        QCOMPARE(child->geometry(), QRect(0, kRowHeight + 1 + kRowHeight + 1, 155, kRowHeight));
        QCOMPARE(f.items[2]->y(), 3 * (kRowHeight + 1));
        QSignalSpy changed(&f.nav, &NavigatorWidget::curitemchanged);
        QSignalSpy selected(&f.nav, &NavigatorWidget::curitemselected);
        Release(child, QPoint(60, 15));
        // The parent becomes current, but only the entry's own press switches the page.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().value<NaviatorItem *>(), f.items[1]);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.Selected(), Fixture::Only(1));
    }

    void labelModeReleases_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QList<int>>("counts"); // edit, delete, clicked, selected
        // The points are measured back from x = 120. The edit mark is hit at 120 - 38 + 7 = 89 and
        // the delete mark at 120 - 19 + 7 = 108. The third row uses 98, in the gap between them,
        // where a release counts the same as one on the caption.
        QTest::newRow("edit mark") << QPoint(120 - 38 + 7, 17) << QList<int>{1, 0, 0, 0};
        QTest::newRow("delete mark") << QPoint(120 - 19 + 7, 17) << QList<int>{0, 1, 0, 0};
        QTest::newRow("between the marks") << QPoint(120 - 22, 17) << QList<int>{0, 0, 1, 1};
        QTest::newRow("caption") << QPoint(40, 15) << QList<int>{0, 0, 1, 1};
    }

    void labelModeReleases()
    {
        QFETCH(QPoint, at);
        QFETCH(QList<int>, counts);
        QWidget panel;
        panel.resize(NaviatorItem::GetItemWidth(), 40);
        NaviatorItem item(&panel);
        item.SetLabelMode(true);
        item.setText(QStringLiteral("旅行"));
        QSignalSpy edit(&item, &NaviatorItem::editClicked);
        QSignalSpy remove(&item, &NaviatorItem::deleteClicked);
        QSignalSpy clicked(&item, &NaviatorItem::clicked);
        QSignalSpy selected(&item, &NaviatorItem::selected);
        // The marks are hit whether or not they show.
        Release(&item, at);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments. Comparing all four counts at once shows that a mark does not select the item
        // as well.
        QCOMPARE((QList<int>{edit.count(), remove.count(), clicked.count(), selected.count()}),
                 counts);
        if (!selected.isEmpty())
            QCOMPARE(selected.first().at(1).toBool(), true);
    }

    void ellipsisMovesOnHoverInLabelMode()
    {
        QWidget panel;
        panel.resize(NaviatorItem::GetItemWidth(), 40);
        NaviatorItem item(&panel);
        item.SetLabelMode(true);
        item.setText(QStringLiteral("二〇二四年度项目资料与会议记录"));
        const int width = item.width();
        // The caption is too long for the row with or without hover, so both measured ends are
        // where the ellipsis stops.
        const int plainEnd = CaptionEnd(item.grab().toImage(), width);
        Hover(&item, true);
        // Left of the edit mark.
        const int hoveredEnd = CaptionEnd(item.grab().toImage(), width - 38);
        const int glyph = QFontMetrics(QApplication::font()).horizontalAdvance(QChar(0x4E8C));
        const QString ends = QStringLiteral("%1 %2").arg(plainEnd).arg(hoveredEnd);
        QVERIFY2(hoveredEnd < width - 40, qPrintable(ends));
        // Hovering takes 40 pixels from the caption to make room for the marks, so its end should
        // move left by that much. Text is cut at whole glyphs, so the move may differ by up to the
        // width of one glyph.
        QVERIFY2(qAbs(plainEnd - hoveredEnd - 40) <= glyph, qPrintable(ends));
        // Deselecting a hovered item drops its highlight.
        item.SetSelected(true);
        item.SetSelected(false);
        // This pixel lies at the left edge, clear of the caption, so it shows the row's own
        // background.
        QCOMPARE(item.grab().toImage().pixel(5, 15), qRgb(255, 255, 255));
    }

    void icon_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("normal") << "文件首页"
                                << "Navigator_Document" << false << "Navigator_Document";
        QTest::newRow("selected") << "文件首页"
                                  << "Navigator_Document" << true << "Navigator_Document_select";
        // Two captions override the icon name: one shows Job, the other Person. The selected
        // variant is not used then, as this row is selected and still expects Job. With an empty
        // icon name nothing is drawn, whatever the caption.
        QTest::newRow("work label") << "工作"
                                    << "label_red" << true << "Job";
        QTest::newRow("personal label") << "个人"
                                        << "label_blue" << false << "Person";
        QTest::newRow("work label without icon") << "工作"
                                                 << "" << false << "";
        QTest::newRow("personal label without icon") << "个人"
                                                     << "" << false << "";
    }

    void icon()
    {
        QFETCH(QString, caption);
        QFETCH(QString, icon);
        QFETCH(bool, selected);
        QFETCH(QString, shown);
        QWidget panel;
        panel.resize(155, 40);
        NaviatorItem item(&panel);
        item.setText(caption);
        item.SetIcon(icon);
        item.SetSelectedIcon(icon + QStringLiteral("_select"));
        item.SetSelected(selected);
        // Without an icon the sampled pixel shows the row itself: light grey when selected, white
        // otherwise.
        const QColor background = selected ? QColor(245, 245, 245) : QColor(Qt::white);
        const QColor expected = shown.isEmpty() ? background : WidgetFixture::ColorOf(shown);
        // Samples the middle of a 14 pixel icon that starts at x = 25 and is centred in the row.
        // That gives x = 32 and y = (31 - 14) / 2 + 7 = 15, as the division rounds down to 8.
        QCOMPARE(item.grab().toImage().pixelColor(25 + 7, (kRowHeight - 14) / 2 + 7), expected);
    }
};

VYN_TEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
