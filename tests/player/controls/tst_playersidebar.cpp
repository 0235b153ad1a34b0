/*
 * Drives a side bar that lists the files of a play list held in the DataCenter singleton. The
 * cases that build a bar first put their own list there, as the singleton outlives them, then let
 * Show load and lay out the bar. Keys, clicks and direct selection are judged by two results:
 * which rows are marked, and which file id is current afterwards. A separate case checks that a
 * text label takes clicks on its text alone.
 */
#include "ListRows.h"
#include "player/CDirNode.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/controls/CLabelButton.h"
#include "player/controls/CPlayListView.h"
#include "player/controls/CSiderBar.h"
#include "player/controls/CTextLabel.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>

using namespace player;

namespace {
// A play list of count files "id0".. in the holder, the first current.
void FillPlayList(int count)
{
    CDirNode list;
    list.SetId(QStringLiteral("folder"));
    for (int i = 0; i < count; ++i) {
        CFileNode file;
        file.SetId(QStringLiteral("id%1").arg(i));
        file.SetName(QStringLiteral("第%1集.mp4").arg(i));
        list.AddChild(&file);
    }
    DataCenter::GetInstance()->SetPlayList(list);
    DataCenter::GetInstance()->SetCurrentFileId(QStringLiteral("id0"));
}

// Sends the move straight to the widget with the held buttons stated, so a hover and a drag can
// both be played without touching the real pointer.
void Move(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent move(
        QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// An expanded side bar of the given height over the holder's play list.
void Show(CSiderBar *bar, int height, bool expanded = true)
{
    bar->resize(235, height);
    bar->onNewData(QString());
    bar->SetExpanded(expanded);
    bar->show();
    // Comes last, when size, entries and expanded state are all set, as the number of rows depends
    // on them.
    bar->UpdateLayout();
}

class TestPlayerSideBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WidgetFixture::UseFixedFont(); }

    // 10 rows of 30 pixels fit into the list of a panel 302 high.
    void selectItem_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<QStringList>("marked");
        // Rows 0 to 9 are in view, so id15 is not. It becomes the top row at 15, which is also the
        // last possible position, 25 - 10.
        QTest::newRow("below the view: scrolled to the top row")
            << "id15" << 15 << QStringList{"id15"};
        QTest::newRow("inside the view: no scroll") << "id3" << 0 << QStringList{"id3"};
        // The scroll position stays at 0, but no row is marked at the end: even id0, marked before
        // the call, loses its mark.
        QTest::newRow("unknown id: nothing changes") << "nope" << 0 << QStringList();
    }

    void selectItem()
    {
        QFETCH(QString, id);
        QFETCH(int, scroll);
        QFETCH(QStringList, marked);
        FillPlayList(25);
        CSiderBar bar;
        Show(&bar, 302);
        QCOMPARE(SelectedRows(*bar.List()), QStringList{"id0"});
        bar.SelectItem(id);
        QCOMPARE(bar.List()->ScrollBar()->value(), scroll);
        QCOMPARE(SelectedRows(*bar.List()), marked);
        if (!marked.isEmpty())
            QCOMPARE(bar.List()->Rows().first()->GetId(), scroll ? id : QStringLiteral("id0"));
    }

    void threeEntriesKeepThreeRows()
    {
        FillPlayList(3);
        CSiderBar bar;
        Show(&bar, 523);
        // The panel has room for many more rows of 30 pixels; the pool stops at the number of
        // entries, with no blank rows below.
        QCOMPARE(bar.List()->Rows().size(), 3);
        QCOMPARE(bar.List()->List()->count(), 3);
    }

    void longNamesAreElidedInTheMiddle()
    {
        CDirNode list;
        CFileNode file;
        file.SetId(QStringLiteral("long"));
        const QString name
            = QStringLiteral("一部名字很长很长很长很长很长很长很长很长的电影第一季第一集.mp4");
        file.SetName(name);
        list.AddChild(&file);
        DataCenter::GetInstance()->SetPlayList(list);
        CSiderBar bar;
        Show(&bar, 300);
        auto *row = static_cast<CPlayItem *>(bar.List()->Rows().first());
        QCOMPARE(row->Name()->toolTip(), name);
        // 0x2026 is the ellipsis character. The cut falls in the middle so that the file extension
        // stays readable, while the tool tip keeps the whole name.
        QVERIFY(row->Name()->text().contains(QChar(0x2026)));
        QVERIFY(row->Name()->text().endsWith(QStringLiteral(".mp4")));
    }

    void upAndDown()
    {
        FillPlayList(5);
        CSiderBar bar;
        Show(&bar, 302, false);
        // Collapsed: the keys change nothing.
        bar.SelectNext();
        bar.PlaySelected();
        QCOMPARE(DataCenter::GetInstance()->GetCurrentFileId(), QStringLiteral("id0"));
        QCOMPARE(bar.Button()->GetTipText(), QStringLiteral("展开播放列表"));
        bar.SetExpanded(true);
        bar.UpdateLayout();
        // The mark starts on the current file id0, so one step back wraps to id4. The two steps
        // forward then go to id0 and id1, and playing makes id1 current.
        bar.SelectPrevious();
        QCOMPARE(SelectedRows(*bar.List()), QStringList{"id4"});
        bar.SelectNext();
        bar.SelectNext();
        bar.PlaySelected();
        QCOMPARE(DataCenter::GetInstance()->GetCurrentFileId(), QStringLiteral("id1"));
    }

    void pickingARowPlaysIt()
    {
        FillPlayList(5);
        CSiderBar bar;
        Show(&bar, 302);
        QListWidget *list = bar.List()->List();
        // The click goes to the viewport, since visualItemRect gives viewport coordinates and a
        // list widget takes its mouse events there.
        QTest::mouseClick(list->viewport(),
                          Qt::LeftButton,
                          Qt::NoModifier,
                          list->visualItemRect(list->item(2)).center());
        QCOMPARE(DataCenter::GetInstance()->GetCurrentFileId(), QStringLiteral("id2"));
        QSignalSpy album(&bar, &CSiderBar::clickAlbum);
        QTest::mouseClick(bar.Button(), Qt::LeftButton);
        QCOMPARE(album.size(), 1);
    }

    void textLabelClicks_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("clicks");
        QTest::newRow("press and release on the text") << QPoint(5, 5) << 1;
        // x = 150 is still inside the 200 pixel label but right of the short, left-aligned text: a
        // release there must not count as a click.
        QTest::newRow("moved out before the release") << QPoint(150, 5) << 0;
    }

    void textLabelClicks()
    {
        QFETCH(QPoint, release);
        QFETCH(int, clicks);
        CTextLabel label;
        label.setText(QStringLiteral("最近观看"));
        label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label.resize(200, 30);
        label.show();
        QSignalSpy clicked(&label, &CTextLabel::clicked);
        Move(&label, QPoint(5, 5), Qt::NoButton);
        QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // mouseRelease alone sends no move, so the drag to the release point is played here with
        // the button held.
        Move(&label, release, Qt::LeftButton);
        QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, release);
        QCOMPARE(clicked.size(), clicks);
    }
};

VYN_TEST_MAIN(TestPlayerSideBar)
#include "tst_playersidebar.moc"
