/*
 * Drives the torrent detail window against a fake offline service and checks its list, the task it
 * posts and the tips it shows. KnowTorrent puts a torrent into the fake, Describe builds the
 * matching client-side node, and the window is made from that node. A click or a Return key then
 * sends the request, which SentTask and AddRequests read back from the fake's log, while Tasks
 * shows what the fake stored. The tests share one fake: cleanup resets its faults, routes and log,
 * but tasks and quota are reset only by KnowTorrent, so a test that sends or counts tasks calls it
 * first.
 */
#include "client/api/CRequestHttps.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/transfer/CUtility.h"
#include "client/transferui/TorrentDetailList.h"
#include "client/transferui/TorrentDetailWnd.h"
#include "client/widgets/ShortcutManager.h"
#include "client/widgets/TextMeasures.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "testing/fakeservice/FakeOfflineRoutes.h"
#include "testing/fakeservice/FakeOfflineTasks.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
const QString kHost = QString::fromLatin1(ServiceHosts::kOfflineTask);
// Serves as info hash in the fake and as pick code on the node. The two must be equal for the fake
// to find the torrent; the "unknown torrent" row breaks the match on purpose.
const QString kHash = QStringLiteral("c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00");
// Only the start of a pad file's name. Describe matches with startsWith, so the digit that
// FiveWithPads appends makes no difference.
const QString kPad = QStringLiteral("_____padding_file_0_");

struct Entry
{
    QString path;
    qint64 size;
    // 1 opens the file ticked, 0 unticked. The value goes to the node through SetPrivate and into
    // the fake torrent's file list.
    int wanted;
};

// The service's description of the torrent: the torrent's entries with the
// pad files left out, each keeping its index as id.
void Describe(const QList<Entry> &entries, CDirNode *torrent)
{
    torrent->SetName(QStringLiteral("课程资料"));
    torrent->SetPickCode(kHash);
    // The index runs over the full list, pads included, and becomes the id. For FiveWithPads the
    // ids are therefore 0, 2 and 4, not 0, 1 and 2, and these are the numbers the service expects
    // back in "wanted".
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).path.startsWith(kPad))
            continue;
        CFileNode file;
        file.SetType(1);
        file.SetId(QString::number(i));
        file.SetName(entries.at(i).path);
        file.SetSize(entries.at(i).size);
        file.SetPrivate(entries.at(i).wanted);
        torrent->AddChild(&file);
    }
    // Counted after the loop, so pads do not enter the total: five entries with two pads give 3.
    torrent->SetTotalCount(torrent->GetChildren().size());
}

// Pads sit at index 1 and 3, between real files, so code that renumbers the visible rows gives
// wrong ids. The wanted files are 0 and 4, with 1000 + 4000 = 5000 bytes; file 2 starts unticked.
QList<Entry> FiveWithPads()
{
    return {{QStringLiteral("课程资料/第一章.pdf"), 1000, 1},
            {kPad + QStringLiteral("1"), 24, 0},
            {QStringLiteral("课程资料/第二章.pdf"), 2000, 0},
            {kPad + QStringLiteral("3"), 48, 0},
            {QStringLiteral("课程资料/习题.zip"), 4000, 1}};
}

// A hidden tip gives an empty string even if its label still holds text, so a comparison succeeds
// only for a tip that is on show.
QString TipText(TorrentDetailWnd &window)
{
    return window.GetTip()->isHidden() ? QString() : window.GetTip()->findChild<QLabel *>()->text();
}
} // namespace

class TestTorrentDetail : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    // Drive folder made once in initTestCase and used as a save target; it stays in the fake for
    // the whole run.
    qint64 m_folder = 0;

    // Puts the torrent into the fake under kHash and gives the user a fresh start: no offline
    // tasks and a quota of 10. A test that wants another quota has to set it after this call, or
    // it is overwritten.
    void KnowTorrent(const QList<Entry> &entries)
    {
        m_api.Service().Edit([&entries](FakeState &state) {
            FakeTorrent torrent;
            torrent.infoHash = kHash;
            torrent.name = QStringLiteral("课程资料");
            for (const Entry &entry : entries)
                torrent.files.append({entry.path, entry.size, entry.wanted});
            state.AddTorrent(torrent);
            state.Record(FakeApi::kUserId).offlineTasks.clear();
            state.Record(FakeApi::kUserId).offlineQuota = 10;
            return 0;
        });
    }

    // Picks the task posts out of the fake's log by host and path together, in log order. Requests
    // of other kinds do not disturb the counts.
    QList<FakeRequest> AddRequests()
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : m_api.Service().Requests()) {
            if (request.label == kHost && request.path == "/lixianssp/")
                found.append(request);
        }
        return found;
    }

    // Parses the last task post from its plain body. With no post at all it gives an empty object,
    // so a field check then fails on an empty value instead of calling last() on an empty list.
    QJsonObject SentTask()
    {
        const QList<FakeRequest> requests = AddRequests();
        return requests.isEmpty() ? QJsonObject()
                                  : QJsonDocument::fromJson(requests.last().plainBody).object();
    }

    QList<FakeOfflineTask> Tasks()
    {
        // Edit hands back what the lambda returns, here a list by value. The result is a snapshot:
        // later changes in the fake do not show in it.
        return m_api.Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).offlineTasks; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        CTipWindow::SetTiming({0, 600000, 600000, 0, 0});
        // The main window's key table, which the lists read.
        ShortcutManager::GetInstance()->Init(nullptr);
        m_folder = m_api.AddFolder(QStringLiteral("学习"));
    }

    // Runs after each test, failed ones too. AddOfflineRoutes comes back in because
    // refusalsKeepTheWindowOpen replaces the route for "/lixianssp/", and the timeout because its
    // last row cuts it to 300 ms. Without this the next test would meet canned answers or an early
    // network error.
    void cleanup()
    {
        m_api.Service().ClearFaults();
        AddOfflineRoutes(m_api.Service());
        m_api.Service().ClearRequests();
        CRequestHttps::SetTimeoutMs(30000);
    }

    // Nothing is posted here, so the torrent need not be known to the fake. Every file is wanted:
    // the header box is ticked from the start and the label says 3/3 with 100 + 200 + 300 = 600
    // bytes.
    void allWantedOpensAllTicked()
    {
        CDirNode torrent;
        Describe({{"a.txt", 100, 1}, {"b.txt", 200, 1}, {"c.txt", 300, 1}}, &torrent);
        TorrentDetailWnd window(nullptr, &torrent);
        QStringList ids;
        window.GetList()->GetSelectedItems(&ids);
        QCOMPARE(ids, (QStringList{"0", "1", "2"}));
        QVERIFY(window.findChild<CheckButton *>(QStringLiteral("checkBox"))->IsChecked());
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("selected"))->text(),
                 QStringLiteral("已经选择<font color=\"#FF0000\">3/3</font>个，总共<font "
                                "color=\"#FF0000\">%1</font>")
                     .arg(CUtility::FormatSize(600)));
    }

    void padEntriesKeepTheirIndexes()
    {
        KnowTorrent(FiveWithPads());
        CDirNode torrent;
        Describe(FiveWithPads(), &torrent);
        torrent.SetParentId(QString::number(m_folder));
        torrent.SetParentName(QStringLiteral("学习"));
        TorrentDetailWnd window(nullptr, &torrent);
        window.show();
        QStringList ids;
        window.GetList()->GetItemIds(&ids);
        // Pads are absent, and the gaps in the numbering remain.
        QCOMPARE(ids, (QStringList{"0", "2", "4"}));
        int selected = 0, total = 0;
        qint64 bytes = 0;
        window.GetList()->GetSelectionInfo(&selected, &total, &bytes);
        // Two of the three listed files are wanted, 1000 + 4000 bytes. One row is unticked, so the
        // header box must start unticked as well, and the click below then selects all rows
        // instead of clearing them.
        QCOMPARE(selected, 2);
        QCOMPARE(total, 3);
        QCOMPARE(bytes, qint64(5000));
        auto *header = window.findChild<CheckButton *>(QStringLiteral("checkBox"));
        QVERIFY(!header->IsChecked());
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(header->IsChecked());
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("download")),
                          Qt::LeftButton);
        // Read straight after the click, with no waiting: the post and its answer are finished
        // before the click handler returns.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        const QJsonObject sent = SentTask();
        // Row 2 was ticked by the header box, so all three original indexes go out, joined by
        // commas and without the pads at 1 and 3.
        QCOMPARE(sent.value("wanted").toString(), QStringLiteral("0,2,4"));
        QCOMPARE(sent.value("info_hash").toString(), kHash);
        QCOMPARE(sent.value("wp_path_id").toString(), QString::number(m_folder));
        QCOMPARE(sent.value("uid").toString(), QString::number(FakeApi::kUserId));
        QCOMPARE(sent.value("ac").toString(), QStringLiteral("add_task_bt"));
        QCOMPARE(sent.value("savepath").toString(), QStringLiteral("课程资料"));
        QVERIFY(AddRequests().last().messageEncoded);
        const QList<FakeOfflineTask> tasks = Tasks();
        QCOMPARE(tasks.size(), 1);
        // The fake took over just the three wanted files out of the five in the torrent.
        QCOMPARE(tasks.first().files.size(), 3);
        QCOMPARE(tasks.first().savePathId, m_folder);
    }

    // Fetched, the wanted files lie under the save name, without the
    // torrent's own folder again.
    void filesLandUnderTheSaveNameOnce()
    {
        // A folder of its own, so the tree read at the end holds nothing from other tests that
        // save into m_folder.
        const qint64 folder = m_api.AddFolder(QStringLiteral("下载"));
        KnowTorrent(FiveWithPads());
        CDirNode torrent;
        Describe(FiveWithPads(), &torrent);
        torrent.SetParentId(QString::number(folder));
        TorrentDetailWnd window(nullptr, &torrent);
        window.findChild<QLineEdit *>(QStringLiteral("save_path"))
            ->setText(QStringLiteral("我的课程"));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("download")),
                          Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        m_api.Service().Edit([](FakeState &state) {
            // Each step moves the fake's tasks on; the loop ends when none is unfinished, and only
            // then are the files in the drive.
            while (FakeOfflineTasks::UnfinishedCount(state.Record(FakeApi::kUserId)) > 0)
                FakeOfflineTasks::Step(state, FakeApi::kUserId);
            return 0;
        });
        // The entry "课程资料/第一章.pdf" lands as "我的课程/第一章.pdf": the save name takes the place of the
        // torrent's own folder. Chapter two is missing because it was not wanted.
        QCOMPARE(FakeDriveHelpers::Tree(m_api.Service(), FakeApi::kUserId, folder).keys(),
                 (QStringList{"我的课程/", "我的课程/习题.zip", "我的课程/第一章.pdf"}));
    }

    // With the name box cleared the field is left out of the post altogether, not sent empty, and
    // the stored task carries the torrent's name. The selection is untouched, so "wanted" is the
    // initial 0,4.
    void emptySubFolderSendsNoSavePath()
    {
        KnowTorrent(FiveWithPads());
        CDirNode torrent;
        Describe(FiveWithPads(), &torrent);
        TorrentDetailWnd window(nullptr, &torrent);
        window.findChild<QLineEdit *>(QStringLiteral("save_path"))->clear();
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("download")),
                          Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!SentTask().contains(QStringLiteral("savepath")));
        QCOMPARE(SentTask().value("wanted").toString(), QStringLiteral("0,4"));
        QCOMPARE(Tasks().first().name, QStringLiteral("课程资料"));
    }

    // The torrent is known and quota is left, so the only thing that can stop the download is the
    // empty selection. It must be caught before any request is made.
    void nothingSelectedSendsNothing()
    {
        KnowTorrent(FiveWithPads());
        CDirNode torrent;
        Describe(FiveWithPads(), &torrent);
        TorrentDetailWnd window(nullptr, &torrent);
        window.show();
        window.GetList()->SelectAll(false, true);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("download")),
                          Qt::LeftButton);
        QCOMPARE(TipText(window), QStringLiteral("请选择要下载的文件"));
        QVERIFY(AddRequests().isEmpty());
        // Needed beside the result check: a QDialog's result is Rejected from the start, so only
        // visibility shows that the window was not closed.
        QVERIFY(window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    // "how" picks the branch in the test: 0 and 1 replace the route's answer, 2 empties the quota,
    // 3 changes the pick code and 4 lets the request hang. Row 0 carries errno 10010 too, yet its
    // own error_msg is shown and not the quota text of row 2.
    void refusalsKeepTheWindowOpen_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("tip");
        QTest::newRow("outer refusal") << 0 << QStringLiteral("用户不匹配");
        QTest::newRow("outer refusal without a reason") << 1 << QStringLiteral("添加BT任务失败");
        QTest::newRow("quota used up, 10010") << 2 << QStringLiteral("本月云下载配额已用完");
        QTest::newRow("unknown torrent") << 3 << QStringLiteral("种子文件不存在");
        QTest::newRow("no answer") << 4 << QStringLiteral("网络异常, 创建云下载失败！");
    }

    void refusalsKeepTheWindowOpen()
    {
        QFETCH(int, how);
        QFETCH(QString, tip);
        KnowTorrent(FiveWithPads());
        // The inner lambda holds the body by value because the route keeps it and runs it later,
        // when the window posts. The replaced route stays until cleanup registers the offline
        // routes again.
        const auto answer = [this](const QByteArray &body) {
            m_api.Service().AddRoute(
                QStringLiteral("POST"),
                kHost,
                "/lixianssp/",
                [body](const FakeRequest &, FakeReply &reply) { reply.body = body; });
        };
        CDirNode torrent;
        Describe(FiveWithPads(), &torrent);
        if (how == 0)
            answer("{\"state\":false,\"error_msg\":\"用户不匹配\",\"errno\":10010}");
        else if (how == 1)
            answer("{\"state\":false}");
        else if (how == 2)
            m_api.Service().Edit([](FakeState &state) {
                state.Record(FakeApi::kUserId).offlineQuota = 0;
                return 0;
            });
        else if (how == 3)
            torrent.SetPickCode(QStringLiteral("feedfacefeedface"));
        else
            m_api.Service().SetFault(
                QStringLiteral("POST"), kHost, "/lixianssp/", FakeFault::Hanging());
        // Only the hanging row needs a short limit. The others keep 30 seconds, so a slow machine
        // cannot turn a refusal into the network error text.
        CRequestHttps::SetTimeoutMs(how == 4 ? 300 : 30000);
        TorrentDetailWnd window(nullptr, &torrent);
        window.show();
        // Sent to the window itself, not to a button, so this also covers Return as a shortcut for
        // the download.
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(TipText(window), tip);
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(window.isVisible());
        QVERIFY(Tasks().isEmpty());
        // One post in each row: the refusal came from the service's side, even with the quota at
        // 0, and the window did not try again.
        QCOMPARE(AddRequests().size(), 1);
        // This window offers no VIP upgrade.
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->inherits("CUpgrateVipDlg") || !widget->isVisible(), "VIP notice");
    }

    // Which words the tip uses is left open; the user must be told something and the window must
    // stay.
    void replyNotJson()
    {
        KnowTorrent(FiveWithPads());
        m_api.Service().SetFault(
            QStringLiteral("POST"), kHost, "/lixianssp/", FakeFault::NotJsonBody());
        CDirNode torrent;
        Describe(FiveWithPads(), &torrent);
        TorrentDetailWnd window(nullptr, &torrent);
        window.show();
        QTest::keyClick(&window, Qt::Key_Return);
        QVERIFY(!TipText(window).isEmpty());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(window.isVisible());
    }

    void returnCreatesAndAccepts()
    {
        KnowTorrent(FiveWithPads());
        CDirNode torrent;
        Describe(FiveWithPads(), &torrent);
        TorrentDetailWnd window(nullptr, &torrent);
        window.show();
        // Here the focus target is the name box: Return typed there has to start the download just
        // as it does on the window.
        QTest::keyClick(window.findChild<QLineEdit *>(QStringLiteral("save_path")), Qt::Key_Return);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(Tasks().size(), 1);
    }

    // No file is wanted, so the selection starts empty and everything selected later comes from
    // the keys. The keys go to the inner QListWidget, which is the widget that handles them.
    void keyboardSelection()
    {
        CDirNode torrent;
        Describe({{"a", 1, 0}, {"b", 1, 0}, {"c", 1, 0}, {"d", 1, 0}}, &torrent);
        TorrentDetailWnd window(nullptr, &torrent);
        window.show();
        auto *list = window.GetList()->findChild<QListWidget *>();
        QVERIFY(list);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window.GetList()->GetSelectedIds(), (QStringList{"0", "1", "2", "3"}));
        QVERIFY(window.findChild<CheckButton *>(QStringLiteral("checkBox"))->IsChecked());
        window.GetList()->ClearSelection();
        // Makes row 1 the starting point; Shift+Down then extends the selection by one row, to 1
        // and 2.
        window.GetList()->SetItemSelected(QStringLiteral("1"), true);
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        QStringList ids = window.GetList()->GetSelectedIds();
        // Sorted because the order in which ids were selected is not what is checked.
        ids.sort();
        QCOMPARE(ids, (QStringList{"1", "2"}));
        // The counts stand between font tags, so the angle brackets make sure that 2/4 is the
        // whole text and not a piece of 12/40.
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("selected"))->text().contains(">2/4<"));
    }

    // The long name has 6 × 12 = 72 characters, far more than half the window can hold. The empty
    // name stands for a target without a parent name, which shows as "云下载".
    void targetLabelWidth_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << QStringLiteral("学习") << false;
        QTest::newRow("long") << QStringLiteral("很长的目录名").repeated(12) << true;
        QTest::newRow("default") << QString() << false;
    }

    void targetLabelWidth()
    {
        QFETCH(QString, folder);
        QFETCH(bool, elided);
        CDirNode torrent;
        Describe({{"a", 1, 1}}, &torrent);
        torrent.SetParentName(folder);
        TorrentDetailWnd window(nullptr, &torrent);
        auto *label = window.findChild<QLabel *>(QStringLiteral("save_pid"));
        auto *edit = window.findChild<QLineEdit *>(QStringLiteral("save_path"));
        const QString full = QStringLiteral("保存到：")
                             + (folder.isEmpty() ? QStringLiteral("云下载") : folder)
                             + QStringLiteral("/");
        // Half of what is left after 20 px on both sides. A window 640 px wide gives 300, so the
        // label is at most 305 px wide; a shorter text gets its own width plus 5. The exact widths
        // rely on the fixed font set in initTestCase.
        const int limit = (window.width() - 40) / 2;
        QCOMPARE(label->width(), elided ? limit + 5 : GetTextWidth(full) + 5);
        QCOMPARE(label->text() != full, elided);
        QVERIFY(label->width() <= limit + 5);
        // The edit box starts where the label ends and runs to 20 px before the right border, so
        // it grows as the label shrinks.
        QCOMPARE(edit->x(), label->x() + label->width());
        QCOMPARE(edit->x() + edit->width(), window.width() - 20);
        QCOMPARE(edit->text(), QStringLiteral("课程资料"));
    }
};

VYN_TEST_MAIN(TestTorrentDetail)
#include "tst_torrentdetail.moc"
