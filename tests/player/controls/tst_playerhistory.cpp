/*
 * Runs the play history panel against a fake service and checks its row texts, its filter, and
 * what deleting, clearing and choosing do. Entries are either built by hand or fetched through
 * Requester after a watch has been recorded; nodes given to Own are freed in cleanup, after the
 * slot's panel is gone. The fake service lives as long as the test object, so records and recycled
 * files can carry over from slot to slot, and slots run in the order of their declaration.
 */
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/controls/CHistoryListView.h"
#include "player/controls/CHistoryListWidget.h"
#include "player/controls/CLabelThumb.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

using namespace player;

namespace {
// The caller owns the node: it goes to Own or into a scoped pointer.
CFileNode *Entry(const QString &id, int position, int length, bool end = false)
{
    auto *file = new CFileNode;
    file->SetId(id);
    file->SetName(QStringLiteral("视频%1.mp4").arg(id));
    file->SetLastPosition(position);
    file->SetPlayLong(length);
    file->SetPlayedEnd(end);
    return file;
}

QStringList ShownIds(const CListView &view)
{
    QStringList ids;
    for (const CNode *entry : view.Entries())
        ids << entry->GetId();
    return ids;
}
} // namespace

class TestPlayerHistory : public QObject
{
    Q_OBJECT

private:
    FakePlayerApi m_api;
    QList<CNode *> m_owned;

    QList<CNode *> Own(const QList<CFileNode *> &files)
    {
        QList<CNode *> nodes(files.begin(), files.end());
        m_owned += nodes;
        return nodes;
    }

    // A watched file of the fake's drive, as the history list gives it back.
    CFileNode *Watched(const QString &name, qint64 *fileId)
    {
        *fileId = m_api.AddFile(name, "video bytes of " + name.toUtf8());
        Requester *requester = Requester::GetInstance();
        requester->UpdatePlayHistory(m_api.PickCode(*fileId), 100, false);
        // Every node in the fetched list is handed to Own, not just the match, since the history
        // may also hold records from earlier slots.
        QList<CFileNode *> list;
        requester->GetPlayHistoryList(&list);
        Own(list);
        for (CFileNode *file : list) {
            if (file->GetId() == QString::number(*fileId))
                return file;
        }
        return nullptr;
    }

    QList<FakeRecycled> Bin()
    {
        // The result is a copy, so a snapshot taken before a deletion can be compared with one
        // taken after it.
        return m_api.Service().Edit(
            [](FakeState &state) { return state.Record(FakePlayerApi::kUserId).recycleBin; });
    }

    void Delete(CHistoryListWidget *panel, bool confirm, bool tick)
    {
        // The answer has to be armed before the click below, which brings up the box. The tick is
        // set first because confirming or cancelling answers the dialog.
        DialogTest::WhenModal<MyMessageBox>([confirm, tick](MyMessageBox *box) {
            if (tick)
                box->findChild<CheckButton *>(QStringLiteral("tickBox"))->SetChecked(true);
            if (confirm)
                box->onConfirm();
            else
                box->onCancel();
        });
        auto *row = static_cast<CHistoryItem *>(panel->List()->Rows().first());
        QTest::mouseClick(row->DeleteButton(), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
    }

    void cleanup()
    {
        // This runs after each data row as well; the clear keeps the next round from deleting the
        // same nodes again.
        qDeleteAll(m_owned);
        m_owned.clear();
    }

    void info_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("end");
        QTest::addColumn<QString>("info");
        // 300 of 1200 seconds is 25%, and 300 seconds are 5 minutes; the zero seconds are left out
        // of the text.
        QTest::newRow("a quarter") << 300 << 1200 << false << "观看至25.00%(5分)";
        // A position of -1 counts as 0, and a time with no parts at all still shows as 0 seconds.
        QTest::newRow("never played") << -1 << 600 << false << "观看至0.00%(0秒)";
        // A length of 0 gives 0% instead of a division by it, while the position is still shown.
        QTest::newRow("no duration") << 30 << 0 << false << "观看至0.00%(30秒)";
        // 3725 / 7200 is 0.51736, rounded to 51.74%, and 3725 = 3600 + 2 * 60 + 5.
        QTest::newRow("hours, minutes and seconds")
            << 3725 << 7200 << false << "观看至51.74%(1小时2分5秒)";
        QTest::newRow("a whole hour") << 3600 << 7200 << false << "观看至50.00%(1小时)";
        QTest::newRow("watched to the end") << 1200 << 1200 << true << "已看完";
    }

    void info()
    {
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(bool, end);
        QFETCH(QString, info);
        QScopedPointer<CFileNode> entry(Entry(QStringLiteral("1"), position, length, end));
        QCOMPARE(CHistoryItem::InfoText(*entry), info);
    }

    void badge_data()
    {
        QTest::addColumn<int>("definition");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1080P with its length") << 4 << "a.mp4"
                                               << "1080P"
                                               << "01:02:05";
        // The key is the part after the last dot, and this row has no caption although its length
        // is set.
        QTest::newRow("definition 7 with .mkv") << 7 << "a.b.mkv"
                                                << "mkv"
                                                << "";
        QTest::newRow("no extension") << 0 << "noext"
                                      << "mp4"
                                      << "";
    }

    void badge()
    {
        QFETCH(int, definition);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, caption);
        // The entry sits on the stack and is declared before the panel, so it outlives the row
        // that shows it.
        CFileNode entry;
        entry.SetId(QStringLiteral("9"));
        entry.SetName(name);
        entry.SetDefinition(definition);
        entry.SetPlayLong(3725);
        bool hasCaption = false;
        QCOMPARE(CHistoryItem::BadgeKey(entry, &hasCaption), key);
        CHistoryListWidget panel;
        panel.SetHistory({&entry});
        auto *row = static_cast<CHistoryItem *>(panel.List()->Rows().first());
        QCOMPARE(row->Thumb()->GetText(), caption);
        QCOMPARE(row->Info()->text(), QStringLiteral("观看至0.00%(0秒)"));
        QCOMPARE(row->Title()->toolTip(), name);
    }

    void filterOnAndOff()
    {
        // Entry 1 stopped at 10 of 100 but has its end flag set, so hiding it proves that the
        // filter goes by the flag, not the position.
        const QList<CNode *> entries = Own({Entry(QStringLiteral("1"), 10, 100, true),
                                            Entry(QStringLiteral("2"), 10, 100, false),
                                            Entry(QStringLiteral("3"), 100, 100, true)});
        CHistoryListWidget panel;
        panel.show();
        panel.SetHistory(entries);
        QCOMPARE(ShownIds(*panel.List()), (QStringList{"1", "2", "3"}));
        QTest::mouseClick(panel.FilterButton(), Qt::LeftButton);
        QVERIFY(panel.FilterButton()->IsChecked());
        QCOMPARE(ShownIds(*panel.List()), QStringList{"2"});
        QTest::mouseClick(panel.FilterButton(), Qt::LeftButton);
        QCOMPARE(ShownIds(*panel.List()), (QStringList{"1", "2", "3"}));
        QCOMPARE(panel.List()->ScrollBar()->value(), 0);
    }

    void cancelSendsNothing()
    {
        qint64 fileId = 0;
        CFileNode *watched = Watched(QStringLiteral("取消.mp4"), &fileId);
        QVERIFY(watched);
        CHistoryListWidget panel;
        panel.show();
        panel.SetHistory({watched});
        const int before = m_api.PlayerRecord().history.size();
        Delete(&panel, false, true);
        QCOMPARE(m_api.PlayerRecord().history.size(), before);
        // This needs a bin that is still empty, so the slot has to stay ahead of deleteRecord,
        // whose ticked row puts a file there.
        QVERIFY(Bin().isEmpty());
    }

    void deleteRecord_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::newRow("the record only") << false;
        QTest::newRow("the record and the file") << true;
    }

    void deleteRecord()
    {
        QFETCH(bool, tick);
        qint64 fileId = 0;
        // The flag becomes 0 or 1 in the name, so the two rows use different files.
        CFileNode *watched = Watched(QStringLiteral("删除%1.mp4").arg(tick), &fileId);
        QVERIFY(watched);
        const int binBefore = Bin().size();
        CHistoryListWidget panel;
        panel.show();
        panel.SetHistory({watched});
        Delete(&panel, true, tick);
        for (const FakeWatch &watch : m_api.PlayerRecord().history)
            QVERIFY(watch.fileId != fileId);
        const QList<FakeRecycled> bin = Bin();
        QCOMPARE(bin.size(), binBefore + (tick ? 1 : 0));
        if (tick)
            QCOMPARE(bin.last().entryId, fileId);
        // The row stays until the history is loaded again.
        QCOMPARE(panel.List()->Rows().size(), 1);
    }

    void choosingARowMakesItCurrent()
    {
        const QList<CNode *> entries
            = Own({Entry(QStringLiteral("81"), 10, 100), Entry(QStringLiteral("82"), 20, 100)});
        CHistoryListWidget panel;
        panel.show();
        panel.SetHistory(entries);
        QListWidget *list = panel.List()->List();
        // The click goes to the viewport because visualItemRect gives viewport coordinates; item 1
        // is the second row, id 82.
        QTest::mouseClick(list->viewport(),
                          Qt::LeftButton,
                          Qt::NoModifier,
                          list->visualItemRect(list->item(1)).center());
        DataCenter *hub = DataCenter::GetInstance();
        QCOMPARE(hub->GetCurrentFileId(), QStringLiteral("82"));
        // The start value of -1 belongs to no entry here, so 20 has to come from GetHistory.
        int position = -1;
        bool end = true;
        hub->GetHistory(QStringLiteral("82"), &position, &end);
        QCOMPARE(position, 20);
        QVERIFY(!panel.isVisible());
    }

    void deactivationClosesThePanel()
    {
        CHistoryListWidget panel;
        panel.show();
        // Sending the event directly makes the check independent of the window system's focus
        // handling.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&panel, &deactivate);
        QVERIFY(!panel.isVisible());
    }

    void clearEmptiesTheServiceAndTheList()
    {
        qint64 fileId = 0;
        CFileNode *watched = Watched(QStringLiteral("清空.mp4"), &fileId);
        CHistoryListWidget panel;
        panel.show();
        panel.SetHistory({watched});
        // No dialog answer is armed, so clearing is expected to go ahead without a question.
        // Records left by earlier slots have to go too, hence the check for an empty history
        // instead of a count.
        QTest::mouseClick(panel.ClearButton(), Qt::LeftButton);
        QVERIFY(m_api.PlayerRecord().history.isEmpty());
        QVERIFY(panel.List()->Rows().isEmpty());
        QVERIFY(!panel.isVisible());
    }
};

VYN_TEST_MAIN(TestPlayerHistory)
#include "tst_playerhistory.moc"
