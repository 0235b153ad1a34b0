/*
 * Checks CListView through SampleListView: which entries get rows, how the scroll bar counts them,
 * and how mouse, keys, wheel and typed text change selection and position. Only the entries in
 * sight have rows, so the tests compare two things: the selected ids the view keeps for the whole
 * list, and the highlight on the rows that exist. A Fixture builds entries, page and view, lays
 * the view out and fills it; tests that click or type then call Show() first.
 */
#include "client/records/CNode.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CListItem.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/ShortcutManager.h"
#include "common/widgets/CheckButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "testing/widgets/SampleEntries.h"
#include "testing/widgets/SampleListItem.h"
#include "testing/widgets/SampleListView.h"

#include <QListWidget>
#include <QScrollBar>

namespace {
const int kRow = SampleListView::kRowHeight;
// The inner list is 22 px lower than the view (the count label's room).
const int kLabelRoom = 22;

// Both ends are included and the order follows the arguments: Range(3, 5) gives e3, e4, e5 and
// Range(5, 3) gives e5, e4, e3. It cannot give an empty list, which is why the tables use
// QStringList() for that.
QStringList Range(int from, int to)
{
    QStringList ids;
    const int step = from <= to ? 1 : -1;
    for (int i = from; i != to + step; i += step)
        ids.append(QStringLiteral("e%1").arg(i));
    return ids;
}

QStringList Names(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("file %1.txt").arg(i));
    return names;
}

// A page that hosts a view, as every list page does.
class Page : public QWidget
{
    Q_OBJECT
public:
    QList<QPair<int, bool>> m_empty;
    QList<int> m_keys;

public slots:
    // Nothing in the fixture connects this slot. The type is private to this file, so the view can
    // reach the slot only through the meta-object; its name and its (int, bool) signature must
    // stay as they are.
    void OnEmpty(int mode, bool isempty) { m_empty.append({mode, isempty}); }

protected:
    // Records the keys that the list and the view let through. The base class is not called, so
    // the keys stop here.
    void keyPressEvent(QKeyEvent *event) override { m_keys.append(event->key()); }
};

// A page with a sample view whose list holds `rows` whole rows and a bit.
struct Fixture
{
    Fixture(int count, int rows, int mode = 0)
        : entries(Names(count))
        , view(new SampleListView(&page, mode))
    {
        // The half row on top makes sure that a partly visible row is not counted as a whole one.
        // Tests that pass 0 rows set their own size afterwards.
        page.resize(420, rows * kRow + kLabelRoom + kRow / 2);
        view->resize(page.size());
        // Qt holds back the resize event of a hidden widget until it is shown, so the layout is
        // brought up to date by hand before the view is filled.
        view->UpdateLayout();
        view->SetData(entries.List(), true, false);
    }

    void Show()
    {
        // Mouse and key tests need a window that is really on screen. A failed check here leaves
        // only this helper, not the test that called it.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }

    QScrollBar *Bar() const
    {
        // Direct children only, because the inner list widget is a scroll area with scroll bars of
        // its own.
        return view->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
    }
    QListWidget *List() const { return view->findChild<QListWidget *>(); }
    QStringList Shown() const
    {
        QStringList ids;
        view->GetItemIds(&ids);
        return ids;
    }
    QStringList Highlighted() const
    {
        QStringList ids;
        for (const QListWidgetItem *item : List()->selectedItems())
            ids.append(item->data(Qt::UserRole).toString());
        // selectedItems() promises no useful order, so the ids are sorted as text, which puts e10
        // before e2. Expected lists must go through Sorted() before they are compared with this.
        ids.sort();
        return ids;
    }
    // The rows that show a find's mark.
    QStringList Marked() const
    {
        QStringList ids;
        for (const CNode *entry : entries.List()) {
            const CListItem *row = view->GetItemById(entry->GetId());
            // An entry that is scrolled out of sight has no row, so the lookup can give null.
            if (row && row->IsMatched())
                ids.append(entry->GetId());
        }
        return ids;
    }
    QPoint RowCentre(const QString &id) const
    {
        // The point is in viewport coordinates, as the mouse calls need it. The id must belong to
        // a row in sight, since the result of the lookup is used unchecked.
        return List()->visualItemRect(view->GetItemById(id)->GetListItem()).center();
    }

    // Members are destroyed from the bottom up: the page goes first and takes the view with it, so
    // the entries outlive the view that was filled from them.
    SampleEntries entries;
    Page page;
    SampleListView *view;
};

QStringList Sorted(QStringList ids)
{
    ids.sort();
    return ids;
}
} // namespace

class TestListView : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. keysGoToThePage depends on the key table filled here.
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        // The main window fills the key table at its set-up.
        ShortcutManager::GetInstance()->Init(nullptr);
    }

    void visibleRange_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("listHeight");
        QTest::addColumn<int>("scrollTo");
        QTest::addColumn<bool>("barShown");
        // The bar counts the first row in sight: 25 entries with 10 in sight give 25 - 10 = 15,
        // and value 1 shows e1 to e10. The -1 in the rows without a bar is never compared.
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("25 entries in 10 rows, at the end")
            << 25 << 10 * kRow + 20 << 15 << true << 15 << Range(15, 24);
        QTest::newRow("25 entries in 10 rows, one step down")
            << 25 << 10 * kRow + 20 << 1 << true << 15 << Range(1, 10);
        QTest::newRow("9 entries fit") << 9 << 10 * kRow + 20 << 0 << false << -1 << Range(0, 8);
        QTest::newRow("lower than one row") << 25 << kRow - 1 << 0 << false << -1 << QStringList();
    }

    void visibleRange()
    {
        QFETCH(int, count);
        QFETCH(int, listHeight);
        QFETCH(int, scrollTo);
        QFETCH(bool, barShown);
        QFETCH(int, maximum);
        QFETCH(QStringList, shown);
        Fixture f(count, 0);
        // The table gives the height of the inner list, so the room for the count label is added
        // back to get the view's height.
        f.view->resize(420, listHeight + kLabelRoom);
        f.view->UpdateLayout();
        QCOMPARE(!f.Bar()->isHidden(), barShown);
        if (barShown) {
            QCOMPARE(f.Bar()->maximum(), maximum);
            QCOMPARE(f.Bar()->pageStep(), 10);
        }
        f.Bar()->setValue(scrollTo);
        QCOMPARE(f.Shown(), shown);
    }

    void iconGrid()
    {
        // 3 cells of 110 across a 338 px list, 2 of 120 down a 268 px one.
        Fixture f(7, 0, 1);
        f.view->resize(350, 290);
        f.view->UpdateLayout();
        // Here the bar counts grid rows. Seven entries at three across make three grid rows, two
        // of them in sight, so the maximum is 3 - 2 = 1. At value 1 the first grid row is gone and
        // e3 to e6 remain.
        QCOMPARE(f.Shown(), Range(0, 5));
        QCOMPARE(f.Bar()->maximum(), 1);
        QCOMPARE(f.Bar()->pageStep(), 2);
        QCOMPARE(f.List()->spacing(), (338 - 3 * 110) / 6);
        f.view->ScrollToId(QStringLiteral("e6"));
        QCOMPARE(f.Bar()->value(), 1);
        QCOMPARE(f.Shown(), Range(3, 6));

        // A width of 100 cannot hold even one cell of 110, so no entry is shown and there is
        // nothing to scroll.
        f.view->resize(100, 290);
        f.view->UpdateLayout();
        QCOMPARE(f.Shown(), QStringList());
        QVERIFY(f.Bar()->isHidden());
    }

    void emptyListTellsThePage()
    {
        Fixture f(3, 10);
        f.view->SetData({}, true, true);
        // Exactly one report, with the view's mode 0. The fixture's own fill with three entries
        // must not have left one.
        QCOMPARE(f.page.m_empty, (QList<QPair<int, bool>>{{0, true}}));
    }

    void mouseSelection_data()
    {
        // Presses on rows, in order: a row index, after s (Shift), c (Ctrl) or
        // r (right button); "-" is the room below the last row.
        QTest::addColumn<QString>("presses");
        // The ids are in selection order, with the anchor first. In "3 s7 s1" the second Shift
        // press replaces the range 3 to 7 by 1 to 3, still counted from e3, which gives e3, e1,
        // e2.
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("click") << "3" << Range(3, 3);
        QTest::newRow("shift with nothing selected") << "s7" << QStringList();
        QTest::newRow("click then shift") << "3 s7" << Range(3, 7);
        QTest::newRow("shift back keeps the anchor first")
            << "3 s7 s1" << QStringList{"e3", "e1", "e2"};
        QTest::newRow("ctrl on a selected row") << "3 s5 c4" << QStringList{"e3", "e5"};
        QTest::newRow("ctrl on another row") << "3 c6" << QStringList{"e3", "e6"};
        QTest::newRow("right inside the selection") << "3 s5 r4" << Range(3, 5);
        QTest::newRow("right on another row") << "3 s5 r8" << Range(8, 8);
        QTest::newRow("press below the rows") << "3 s5 -" << QStringList();
    }

    void mouseSelection()
    {
        QFETCH(QString, presses);
        QFETCH(QStringList, selected);
        // Nine entries in a list with room for ten leave a blank strip at the bottom, which the
        // "-" press needs.
        Fixture f(9, 10);
        f.Show();
        QSignalSpy changes(f.view, &CListView::selectChange);
        for (QString press : presses.split(QLatin1Char(' '))) {
            Qt::MouseButton button = Qt::LeftButton;
            Qt::KeyboardModifiers modifiers = Qt::NoModifier;
            if (press.startsWith(QLatin1Char('s')))
                modifiers = Qt::ShiftModifier;
            else if (press.startsWith(QLatin1Char('c')))
                modifiers = Qt::ControlModifier;
            else if (press.startsWith(QLatin1Char('r')))
                button = Qt::RightButton;
            // The letter has done its work once button and modifiers are set; what remains is the
            // row index, so "s7" becomes "7" and then the id e7.
            if (!press.at(0).isDigit() && press != QLatin1String("-"))
                press.remove(0, 1);
            const QPoint pos = press == QLatin1String("-")
                                   ? QPoint(50, 9 * kRow + 10)
                                   : f.RowCentre(QStringLiteral("e") + press);
            QTest::mouseClick(f.List()->viewport(), button, modifiers, pos);
        }
        QCOMPARE(f.view->GetSelectedIds(), selected);
        // The order was checked on the line above; the highlight has none, so both sides are
        // compared sorted.
        QCOMPARE(f.Highlighted(), Sorted(selected));
        // A press that changes nothing may emit no signal, as Shift with nothing selected. When
        // there was one, the second argument of the last signal is the number of selected ids.
        if (!changes.isEmpty())
            QCOMPARE(changes.last().at(1).toInt(), selected.size());
    }

    void sharedRowSlots_data()
    {
        // Acts on rows' controls, in order: t (tick box), st (Shift + tick
        // box), n (name clicked), p (name pressed), each with a row index.
        QTest::addColumn<QString>("acts");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("tick") << "t2" << Range(2, 2) << QStringList();
        QTest::newRow("tick twice") << "t2 t2" << QStringList() << QStringList();
        QTest::newRow("tick adds") << "t2 t6" << QStringList{"e2", "e6"} << QStringList();
        QTest::newRow("shift tick selects the range") << "t2 st5" << Range(2, 5) << QStringList();
        QTest::newRow("name click opens") << "t2 n4" << Range(4, 4) << QStringList{"e4"};
        QTest::newRow("name press selects its row") << "t2 t3 p7" << Range(7, 7) << QStringList();
    }

    void sharedRowSlots()
    {
        QFETCH(QString, acts);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, opened);
        Fixture f(9, 10);
        f.Show();
        for (QString act : acts.split(QLatin1Char(' '))) {
            // Only the prefix s is removed here, so "st5" becomes "t5" and the index always starts
            // at the second character. The cast relies on SampleListView building its rows as
            // SampleListItem.
            const bool shift = act.startsWith(QLatin1Char('s'));
            if (shift)
                act.remove(0, 1);
            auto *row = static_cast<SampleListItem *>(
                f.view->GetItemById(QStringLiteral("e") + act.mid(1)));
            QVERIFY(row);
            if (act.at(0) == QLatin1Char('t')) {
                auto *box = row->GetWidget()->findChild<CheckButton *>();
                QTest::mouseClick(box, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
            } else if (act.at(0) == QLatin1Char('n')) {
                // The label's signals are emitted directly, without a mouse, so this covers what
                // the row and the view do with them. A click must select and open the row, a press
                // must only select it.
                emit row->GetName()->clicked();
            } else {
                emit row->GetName()->pressed();
            }
        }
        QCOMPARE(Sorted(f.view->GetSelectedIds()), Sorted(selected));
        QCOMPARE(f.Highlighted(), Sorted(selected));
        QCOMPARE(f.view->m_opened, opened);
    }

    void selectAll()
    {
        Fixture f(25, 10);
        f.Show();
        QSignalSpy changes(f.view, &CListView::selectChange);
        f.view->SelectAll(true, false);
        QCOMPARE(f.view->GetSelectedIds(), Range(0, 24));
        // The selection covers all 25 entries although only the ten rows in sight can carry a
        // highlight. With false as the second argument SelectAll() emits no selectChange.
        QCOMPARE(f.Highlighted(), Sorted(Range(0, 9)));
        QVERIFY(changes.isEmpty());
        f.view->SetItemSelected(QStringLiteral("e24"), false);
        // The signal carries whether the id was selected or deselected, then the new count. e24
        // has no row at this position, so selecting must work without one.
        QCOMPARE(changes.last(), (QVariantList{false, 24}));
        f.view->SetItemSelected(QStringLiteral("e24"), true);
        QCOMPARE(changes.last(), (QVariantList{true, 25}));

        // Scrolling keeps the selection on the rows that come into view.
        f.Bar()->setValue(15);
        QCOMPARE(f.Highlighted(), Sorted(Range(15, 24)));

        f.List()->setSelectionMode(QAbstractItemView::SingleSelection);
        // In single selection mode the call must leave the selection alone; a real deselect would
        // bring the 25 ids down to none.
        f.view->SelectAll(false, true);
        QCOMPARE(f.view->GetSelectedIds().size(), 25);
    }

    // A refill without reset (a refresh, a companion's delete) keeps only the
    // selected ids it still lists and tells the page when any went.
    void refillDropsUnlistedSelection_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<QStringList>("after");
        // The count that selectChange must report after the refill, or -1 when no signal may come.
        // Zero is a real value here: the last selected id went, and the page has to learn that.
        QTest::addColumn<int>("told");
        QTest::newRow("one of two goes")
            << QStringList{"e3", "e1"} << QList<int>{0, 1, 2} << QStringList{"e1"} << 1;
        QTest::newRow("the only one goes")
            << QStringList{"e3"} << QList<int>{0, 1, 2} << QStringList() << 0;
        QTest::newRow("all stay, in their order")
            << QStringList{"e2", "e0"} << QList<int>{0, 2, 3} << QStringList{"e2", "e0"} << -1;
    }

    void refillDropsUnlistedSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(QList<int>, kept);
        QFETCH(QStringList, after);
        QFETCH(int, told);
        Fixture f(4, 10);
        f.Show();
        for (const QString &id : selected)
            f.view->SetItemSelected(id, true);
        // The spy starts after the selecting above, so its signals are not counted with those of
        // the refill.
        QSignalSpy changes(f.view, &CListView::selectChange);
        QList<CNode *> listed;
        for (int index : kept)
            listed.append(f.entries.List().at(index));
        // The second argument is the reset flag, true in the fixture's fill. With false the ids
        // still listed keep their order, so e2, e0 does not become e0, e2.
        f.view->SetData(listed, false, false);
        QCOMPARE(f.view->GetSelectedIds(), after);
        QCOMPARE(f.Highlighted(), Sorted(after));
        QCOMPARE(changes.size(), told < 0 ? 0 : 1);
        if (told >= 0)
            QCOMPARE(changes.last().at(1).toInt(), told);
    }

    void keySteps_data()
    {
        // Steps: n next, p previous, in capitals extending; a number after
        // the letter is the step.
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("selected");
        // The bar's value after the steps. An entry out of sight is scrolled to the top as far as
        // the range allows: e11 gives 11, not the 2 that would just bring it in, and e24 stops at
        // 15. A plain step past the end goes to the first entry, so 23 + 3 gives e0 and not e1.
        QTest::addColumn<int>("value");
        QTest::newRow("next wraps to the first") << Range(24, 24) << "n" << Range(0, 0) << 0;
        QTest::newRow("next extending stays on the last")
            << Range(24, 24) << "N" << Range(24, 24) << 15;
        QTest::newRow("previous wraps to the last") << Range(0, 0) << "p" << Range(24, 24) << 15;
        QTest::newRow("previous extending stays on the first")
            << Range(0, 0) << "P" << Range(0, 0) << 0;
        QTest::newRow("stepping back drops the last added")
            << Range(3, 3) << "N N P" << Range(3, 4) << 0;
        QTest::newRow("extending up") << Range(5, 5) << "P P" << Range(5, 3) << 0;
        QTest::newRow("a grid row down scrolls") << Range(8, 8) << "n3" << Range(11, 11) << 11;
        QTest::newRow("a grid row past the end wraps") << Range(23, 23) << "n3" << Range(0, 0) << 0;
        QTest::newRow("nothing selected, next") << QStringList() << "n" << Range(0, 0) << 0;
        QTest::newRow("nothing selected, previous") << QStringList() << "p" << Range(24, 24) << 15;
    }

    void keySteps()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, steps);
        QFETCH(QStringList, selected);
        QFETCH(int, value);
        Fixture f(25, 10);
        f.Show();
        for (const QString &id : start)
            f.view->SetItemSelected(id, true);
        // Brings the start row into sight first. From e24 the bar thus stands at 15, and the wrap
        // to e0 has to bring it back to 0.
        for (const QString &id : start)
            f.view->ScrollToId(id);
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            // A letter alone means a step of 1; "n3" moves by 3, as one row down in a grid of
            // three columns does.
            const int size = step.size() > 1 ? step.mid(1).toInt() : 1;
            const bool extend = step.at(0).isUpper();
            if (step.at(0).toLower() == QLatin1Char('n'))
                f.view->SelectNext(extend, size);
            else
                f.view->SelectPrevious(extend, size);
        }
        QCOMPARE(f.view->GetSelectedIds(), selected);
        QCOMPARE(f.Bar()->value(), value);
    }

    void keysGoToThePage()
    {
        Fixture f(5, 10);
        f.Show();
        QList<int> shortcuts;
        connect(f.view, &CListView::shortcutActived, this, [&shortcuts](QKeyEvent *, int id) {
            shortcuts.append(id);
        });
        // Shift+Down has an entry in the key table and must come out as a shortcut signal, while Q
        // has none and must go up to the page.
        QTest::keyClick(f.List(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(f.List(), Qt::Key_Q);
        QCOMPARE(shortcuts, QList<int>{31});
        // Keys without a shortcut travel on; the others stay with the list.
        QVERIFY(f.page.m_keys.contains(Qt::Key_Q));
        QVERIFY(!f.page.m_keys.contains(Qt::Key_Down));
    }

    void typeToFindCycles()
    {
        SampleEntries entries({QStringLiteral("ab"), QStringLiteral("b"), QStringLiteral("ab2")});
        SampleListView view;
        view.resize(420, 10 * kRow + kLabelRoom);
        view.UpdateLayout();
        view.SetData(entries.List(), true, false);
        // The calls build on one another, so their order matters. "ab" is in e0 and e2 whatever
        // the case of the key. Direction 1 goes on to the next match and 0 back to the previous
        // one, and both wrap: after e2 comes e0, and back from e0 is e2.
        const struct
        {
            const char *key;
            int direction;
            int ordinal;
            const char *counter;
            const char *marked;
        } calls[] = {
            {"AB", 1, 1, "1/2", "e0"},
            {"AB", 1, 2, "2/2", "e2"},
            {"AB", 1, 1, "1/2", "e0"},
            {"Ab", 0, 2, "2/2", "e2"},
            {"Ab", 0, 1, "1/2", "e0"},
        };
        for (const auto &call : calls) {
            QString counter;
            QCOMPARE(view.SerialFind(QString::fromLatin1(call.key), call.direction, &counter),
                     call.ordinal);
            QCOMPARE(counter, QString::fromLatin1(call.counter));
            // Marked on its row only, not selected.
            QStringList marked;
            for (const CNode *entry : entries.List()) {
                const CListItem *row = view.GetItemById(entry->GetId());
                if (row && row->IsMatched())
                    marked.append(entry->GetId());
            }
            QCOMPARE(marked, QStringList{QString::fromLatin1(call.marked)});
            QVERIFY(view.findChild<QListWidget *>()->selectedItems().isEmpty());
            QVERIFY(view.GetSelectedIds().isEmpty());
        }
    }

    void typeToFindWithoutMatch()
    {
        Fixture f(25, 10);
        f.view->SetItemSelected(QStringLiteral("e1"), true);
        // A value set beforehand shows that a search without a match leaves the counter as it was,
        // besides returning 0 and keeping the selection.
        QString counter = QStringLiteral("1/1");
        QCOMPARE(f.view->SerialFind(QStringLiteral("zz"), 1, &counter), 0);
        QCOMPARE(counter, QStringLiteral("1/1"));
        QCOMPARE(f.view->GetSelectedIds(), Range(1, 1));

        QCOMPARE(f.view->SerialFind(QStringLiteral("FILE 20"), 1, &counter), 1);
        // e20 lies outside the first ten rows, and the scroll to it stops at the maximum of 15.
        // The selected e1 is not among the rows 15 to 24, so no highlight may appear unless the
        // find itself had selected something.
        QCOMPARE(f.Bar()->value(), 15);
        QCOMPARE(f.Marked(), Range(20, 20));
        QVERIFY(f.Highlighted().isEmpty());
        // The next sync of the selection takes the mark away.
        f.view->SyncSelection();
        QVERIFY(f.Marked().isEmpty());
    }

    void autoScrollTick_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<bool>("down");
        QTest::newRow("below the bottom edge") << 0 << 2 << true;
        QTest::newRow("above the top edge") << 10 << 12 << false;
    }

    void autoScrollTick()
    {
        QFETCH(int, start);
        QFETCH(int, pressed);
        QFETCH(bool, down);
        Fixture f(25, 10);
        f.Show();
        f.Bar()->setValue(start);
        QWidget *viewport = f.List()->viewport();
        const QString anchor = QStringLiteral("e%1").arg(pressed);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, f.RowCentre(anchor));
        const QPoint outside(50, down ? f.List()->height() + 40 : -40);
        // Built by hand, because the pointer has to be outside the viewport, 40 pixels past its
        // edge, while the left button is still held. From then on the scrolling must continue
        // without further mouse events.
        QMouseEvent move(QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);

        const int next = down ? start + 1 : start - 1;
        QTRY_VERIFY(f.Bar()->value() != start);
        // Each tick extends the selection from the anchor to the row it brought in.
        const int value = f.Bar()->value();
        // More than one tick may have passed before the check above sees a change, so the value is
        // only bounded, not fixed.
        QVERIFY(down ? value >= next : value <= next);
        // The row at the edge the pointer has left: with ten rows in sight and value 1 that is 1 +
        // 9 = 10, so a drag from e2 has selected e2 to e10. Upwards it is the first row, so value
        // 9 gives e9 to e12.
        const int edge = down ? value + 9 : value;
        QCOMPARE(f.view->GetSelectedIds().first(), anchor);
        QCOMPARE(Sorted(f.view->GetSelectedIds()),
                 Sorted(Range(qMin(pressed, edge), qMax(pressed, edge))));

        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, outside);
        const int stopped = f.Bar()->value();
        // Time enough for further ticks; the bar must stand still once the button is up.
        QTest::qWait(500);
        QCOMPARE(f.Bar()->value(), stopped);
    }

    void wheel_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("fine");
        // The bar starts at 5. An ordinary wheel needs a full 120 units for a row, so -100 moves
        // nothing, while a touchpad's -48 already moves three rows.
        QTest::addColumn<int>("value");
        QTest::newRow("one notch down") << -120 << false << 6;
        QTest::newRow("one notch up") << 120 << false << 4;
        QTest::newRow("part of a notch") << -100 << false << 5;
        QTest::newRow("touchpad") << -48 << true << 8;
    }

    void wheel()
    {
        QFETCH(int, delta);
        QFETCH(bool, fine);
        QFETCH(int, value);
        Fixture f(25, 10);
        f.Bar()->setValue(5);
        const QPoint at(50, 50);
        QWheelEvent event(at,
                          f.view->mapToGlobal(at),
                          QPoint(),
                          QPoint(0, delta),
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false,
                          fine ? Qt::MouseEventSynthesizedBySystem : Qt::MouseEventNotSynthesized);
        // The event goes straight to the view, so the page need not be shown. It must be accepted
        // even when the bar does not move, or it would travel on to the page.
        QApplication::sendEvent(f.view, &event);
        QVERIFY(event.isAccepted());
        QCOMPARE(f.Bar()->value(), value);
    }
};

VYN_TEST_MAIN(TestListView)
#include "tst_listview.moc"
