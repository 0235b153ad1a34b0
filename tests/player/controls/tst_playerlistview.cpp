/*
 * Checks how a scrolling list view binds a small pool of row widgets to a window of a longer entry
 * list. A local subclass supplies plain label rows; the cases load numbered entries, then scroll,
 * select or click. Two answers are compared: the ids the rows hold at the moment and the ids the
 * view counts as selected, which differ once a selected entry is scrolled away. The entries belong
 * to the test, not to the view.
 */
#include "ListRows.h"
#include "player/CFileNode.h"
#include "player/controls/CListItem.h"
#include "player/controls/CListView.h"
#include "testing/support/TestMain.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>

using namespace player;

namespace {
class NameItem : public CListItem
{
public:
    NameItem(QListWidget *list, int width, int height)
        : CListItem(list, width, height)
        , label(new QLabel(Widget()))
    {}
    QLabel *label;
};

// A list whose rows show the entries' names.
class NameList : public CListView
{
public:
    // The height comes in tenths of a row so that an int can ask for a partly visible one: a row
    // is 20 pixels, a tenth 2, so 65 gives 130 pixels inside, or six and a half rows.
    NameList(int rowsTimesTen)
        : CListView(nullptr, 100, 20)
    {
        // Two pixels of frame around the inner list.
        resize(200, rowsTimesTen * 2 + 2);
    }

protected:
    void CreateItem() override { m_rows.append(new NameItem(m_list, m_itemWidth, m_itemHeight)); }
    void FillItems() override
    {
        BindRows<NameItem>([](NameItem *row, CNode *entry) {
            // A row is reused for other entries on scrolling, so id and text are both set at each
            // bind; one left out would keep the previous entry's value.
            row->Item()->setData(Qt::UserRole, entry->GetId());
            row->label->setText(entry->GetName());
        });
    }
};

// The same nodes go into both lists: the result feeds the view, owner is what the test deletes.
QList<CNode *> MakeEntries(int count, QList<CFileNode *> *owner)
{
    QList<CNode *> entries;
    for (int i = 0; i < count; ++i) {
        auto *file = new CFileNode;
        file->SetId(QStringLiteral("id%1").arg(i));
        file->SetName(QStringLiteral("entry %1").arg(i));
        owner->append(file);
        entries.append(file);
    }
    return entries;
}

QStringList Shown(const CListView &view)
{
    QStringList ids;
    for (const CListItem *row : view.Rows())
        ids << row->GetId();
    return ids;
}

} // namespace

class TestPlayerListView : public QObject
{
    Q_OBJECT

private:
    QList<CFileNode *> m_nodes;

private slots:
    void cleanup()
    {
        // Runs after each data row too, when the view local to the case is already destroyed, so
        // no view is left with freed entries. Clearing keeps the next run from deleting them
        // twice.
        qDeleteAll(m_nodes);
        m_nodes.clear();
    }

    void poolFitsTheView_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("rowsTimesTen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<int>("maximum");
        // Whole rows alone count: 6 of the 6.5 fit, so the last top entry is 25 - 6 = 19.
        QTest::newRow("25 entries in 6.5 rows") << 25 << 65 << 6 << true << 19;
        // 0.9 of a row holds no whole one, so the pool is empty and the bar hidden despite 25
        // entries.
        QTest::newRow("a view lower than one row") << 25 << 9 << 0 << false << 0;
        QTest::newRow("3 entries with room for 15") << 3 << 150 << 3 << false << 0;
        QTest::newRow("no entries") << 0 << 65 << 0 << false << 0;
    }

    void poolFitsTheView()
    {
        QFETCH(int, entries);
        QFETCH(int, rowsTimesTen);
        QFETCH(int, rows);
        QFETCH(bool, bar);
        QFETCH(int, maximum);
        NameList view(rowsTimesTen);
        view.show();
        view.SetData(MakeEntries(entries, &m_nodes), true);
        QCOMPARE(view.Rows().size(), rows);
        QCOMPARE(!view.ScrollBar()->isHidden(), bar);
        QCOMPARE(view.ScrollBar()->value(), 0);
        if (bar) {
            QCOMPARE(view.ScrollBar()->maximum(), maximum);
            QCOMPARE(view.ScrollBar()->pageStep(), rows);
        }
    }

    void scrollingRebindsRowsAndKeepsSelection()
    {
        NameList view(65);
        view.show();
        view.SetData(MakeEntries(25, &m_nodes), true);
        view.List()->item(2)->setSelected(true);
        view.ScrollBar()->setValue(19);
        QCOMPARE(Shown(view), (QStringList{"id19", "id20", "id21", "id22", "id23", "id24"}));
        QCOMPARE(SelectedRows(view), QStringList());
        // With id1 on top, id2 sits in the second row, not the third where it was picked: the mark
        // follows the id, not the row.
        view.ScrollBar()->setValue(1);
        QCOMPARE(SelectedRows(view), QStringList{"id2"});
        QCOMPARE(view.SelectedIds(), QStringList{"id2"});
    }

    void emptyListReportsAllSelected()
    {
        NameList view(65);
        view.show();
        view.SetData({}, true);
        QSignalSpy spy(&view, &CListView::selectChange);
        // Called directly, as there is no row to click. None of zero entries is unselected, hence
        // true with a count of 0.
        view.OnItemSelectionChanged();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toBool(), true);
        QCOMPARE(spy[0][1].toInt(), 0);
    }

    void selectNextWrapsToTheFirst()
    {
        NameList view(65);
        view.show();
        view.SetData(MakeEntries(25, &m_nodes), true);
        // With nothing selected, a step back starts from the end: id24 lands in the last of six
        // rows, so the top is 19.
        view.SelectPrevious(false);
        QCOMPARE(view.SelectedIds(), QStringList{"id24"});
        QCOMPARE(view.ScrollBar()->value(), 19);
        view.SelectNext(false);
        QCOMPARE(view.SelectedIds(), QStringList{"id0"});
        QCOMPARE(view.ScrollBar()->value(), 0);
        QCOMPARE(SelectedRows(view), QStringList{"id0"});
    }

    void extendingForwardThenBack()
    {
        NameList view(65);
        view.show();
        view.SetData(MakeEntries(25, &m_nodes), true);
        view.SelectNext(true);
        view.SelectNext(true);
        QCOMPARE(view.SelectedIds(), (QStringList{"id0", "id1"}));
        // Stepping back while extending takes id1 off again instead of adding another entry.
        view.SelectPrevious(true);
        QCOMPARE(view.SelectedIds(), QStringList{"id0"});
        QCOMPARE(SelectedRows(view), QStringList{"id0"});
    }

    void wheel_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("value");
        // A notch is 120 and a negative delta goes down the list: -120 gives 5 + 1, 240 gives 5 -
        // 2.
        QTest::newRow("one notch down moves one entry") << 25 << 5 << -120 << 6;
        QTest::newRow("two notches up") << 25 << 5 << 240 << 3;
        QTest::newRow("everything fits: no scroll") << 4 << 0 << -120 << 0;
    }

    void wheel()
    {
        QFETCH(int, entries);
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, value);
        NameList view(65);
        view.show();
        view.SetData(MakeEntries(entries, &m_nodes), true);
        view.ScrollBar()->setValue(start);
        QWheelEvent event(QPointF(10, 10),
                          view.mapToGlobal(QPoint(10, 10)),
                          QPoint(),
                          QPoint(0, delta),
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(&view, &event);
        // Accepted even when four entries leave nothing to scroll, so the wheel does not go on to
        // a parent widget.
        QVERIFY(event.isAccepted());
        QCOMPARE(view.ScrollBar()->value(), value);
    }

    void shiftPressSelectsARange()
    {
        NameList view(65);
        view.show();
        view.SetData(MakeEntries(25, &m_nodes), true);
        view.SetItemSelected(QStringLiteral("id1"), true);
        // Made after id1 is selected, so just the click is counted: one signal for the pressed
        // row, not one per row of the range.
        QSignalSpy chosen(&view, &CListView::itemSelected);
        const QRect row4 = view.List()->visualItemRect(view.List()->item(4));
        QTest::mouseClick(
            view.List()->viewport(), Qt::LeftButton, Qt::ShiftModifier, row4.center());
        QCOMPARE(view.SelectedIds(), (QStringList{"id1", "id2", "id3", "id4"}));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toString(), QStringLiteral("id4"));
    }
};

VYN_TEST_MAIN(TestPlayerListView)
#include "tst_playerlistview.moc"
