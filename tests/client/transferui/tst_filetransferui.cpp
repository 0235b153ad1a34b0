/*
 * Runs the transfer page against the live stores of DataCenter, a fake server and a recording
 * window. Tests usually save tasks, build a page with MakePage, select rows and click or trigger
 * an action, then compare the queued records, the toast, the opened URLs or the calls made to the
 * window. Question boxes are answered by a repeating timer, because the click that opens one waits
 * for its answer. The stores are shared by all tests: init empties them, and the first test needs
 * them not yet loaded.
 */
#include "TransferTasks.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transferui/CTransferListView.h"
#include "client/transferui/FileTransferUI.h"
#include "client/widgets/CPromptNothing.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "testing/support/WindowNoticesStandIn.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <memory>

using namespace TransferTasks;

// Stands in for the shell's main window: records what the page asks of it.
class RecordingWindow : public PageNavigatorStandIn, public WindowNoticesStandIn
{
public:
    // One line per call, such as "shortcut 1 42" or "notice 3 0", in the order the calls came.
    QStringList calls;
    void ActivateShortcut(int id, QVariant value) override
    {
        calls.append(QStringLiteral("shortcut %1 %2").arg(id).arg(value.toString()));
    }
    void ShowTransferNotification(int uploads, int downloads) override
    {
        calls.append(QStringLiteral("notice %1 %2").arg(uploads).arg(downloads));
    }
};

class TestFileTransferUI : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    RecordingWindow m_main;
    QTemporaryDir m_dir;
    // The page has no parent, so this pointer alone owns it. It is declared after the fake server
    // and the window and so is destroyed before them.
    std::unique_ptr<FileTransferUI> m_page;
    QTimer m_answer;
    // Whether AnswerBoxes accepts or rejects the next box.
    bool m_accept = true;
    QStringList m_boxes;
    QList<QUrl> m_revealed;

    void MakePage(int direction)
    {
        // When a page exists already, the new one is built before the old one is destroyed, so
        // both are alive for a moment.
        m_page = std::make_unique<FileTransferUI>(nullptr, direction);
        m_page->resize(1000, 600);
        m_page->show();
        m_page->Reset(true, true);
    }

    QString ToastText() const
    {
        // Reads the label whether or not the toast is on screen. The page must have made its toast
        // by then.
        return m_page->GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
    }

    void Select(const QStringList &ids)
    {
        for (const QString &id : ids)
            m_page->GetList()->SetItemSelected(id, true);
        // Synced once after all rows are marked, so the page sees the whole selection rather than
        // each step towards it.
        m_page->GetList()->SyncSelection();
    }

    void Trigger(int code)
    {
        QAction action(QStringLiteral("x"), nullptr);
        action.setData(code);
        m_page->onMenuTrig(&action);
    }

public slots:
    // Called by name through QDesktopServices, so it has to stay a slot that takes a QUrl. Qt Test
    // runs private slots as tests, which is why this one and AnswerBoxes are public.
    void Reveal(const QUrl &url) { m_revealed.append(url); }

    // Answers every question box, ticking the option when it is offered;
    // records its text and whether the option was there.
    void AnswerBoxes()
    {
        // On most ticks no box is open and nothing happens.
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        auto *option = box->findChild<CheckButton *>(QStringLiteral("tickBox"));
        // The suffix lets one string prove both the question and the offer: "确定清空已完成任务？|option"
        // for downloads, the same without "|option" for uploads.
        m_boxes.append(box->findChild<QLabel *>(QStringLiteral("textLabel"))->text()
                       + (option->isHidden() ? QString() : QStringLiteral("|option")));
        if (!option->isHidden())
            option->SetChecked(true);
        // Closing the box in the same tick that recorded it keeps each box to one entry in
        // m_boxes.
        if (m_accept)
            box->accept();
        else
            box->reject();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        QVERIFY(m_dir.isValid());
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        // One hour, so the list's own tick doesn't fire during a run and tests call TickForTest
        // when they need one.
        CTransferListView::SetTickPeriodForTest(3600 * 1000);
        // Names a socket that doesn't exist, so no file manager can be reached over the session
        // bus. Revealing an item then falls back to opening a file URL, which the handler set
        // below catches.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vyn-test-bus");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Reveal");
        // The stores load in the first test, which shows the pages before.
        QCOMPARE(DataCenter::GetInstance()->InitTransferData(), 0);
        // The timer also fires in the event loop of a modal box, which is how a box gets its
        // answer while the click that opened it is still waiting.
        m_answer.setInterval(20);
        connect(&m_answer, &QTimer::timeout, this, &TestFileTransferUI::AnswerBoxes);
        m_answer.start();
    }

    void init()
    {
        DataCenter *center = DataCenter::GetInstance();
        // The stores can't go back to the unloaded state here, so "prompts" has to stay the first
        // test and must find them unloaded. Any other test loads what is missing, which also lets
        // it run alone.
        if (QByteArray(QTest::currentTestFunction()) != "prompts") {
            for (bool upload : {false, true}) {
                if (!center->IsTransferLoaded(upload))
                    QVERIFY(center->LoadTransfer(upload));
            }
        }
        // Also drops records left in the queue by the test before, as cleanup() doesn't touch the
        // stores.
        Clear();
    }

    // Before a store has loaded its page says so; afterwards an empty page
    // says there are no tasks.
    void prompts()
    {
        DataCenter *center = DataCenter::GetInstance();
        const QString loading = QStringLiteral("%1任务正在加载中...（删除无用任务可提高加载速度）");
        FileTransferUI downloads(nullptr, 0);
        FileTransferUI uploads(nullptr, 1);
        for (FileTransferUI *page : {&downloads, &uploads}) {
            page->resize(1000, 600);
            page->show();
            page->Reset(true, true);
            QVERIFY(page->IsLoadTimerActive());
            // Ticks by hand, so the test doesn't wait for the timer. The stores are still
            // unloaded, so the loading text appears and the stop button is off.
            page->LoadTickForTest();
            QVERIFY(!page->GetPrompt()->isHidden());
            QVERIFY(!page->GetStopButton()->isEnabled());
        }
        QCOMPARE(downloads.GetPrompt()->GetTextLabel()->text(), loading.arg("下载"));
        QCOMPARE(uploads.GetPrompt()->GetTextLabel()->text(), loading.arg("上传"));
        // Only the download store is loaded here. The upload page must go on loading, as each page
        // follows the store of its own direction.
        QVERIFY(center->LoadTransfer(false));
        downloads.LoadTickForTest();
        uploads.LoadTickForTest();
        QVERIFY(!downloads.IsLoadTimerActive());
        QVERIFY(uploads.IsLoadTimerActive());
        QCOMPARE(downloads.GetPrompt()->GetTextLabel()->text(), QStringLiteral("暂无下载任务"));
        QCOMPARE(uploads.GetPrompt()->GetTextLabel()->text(), loading.arg("上传"));
        QVERIFY(center->LoadTransfer(true));
        uploads.LoadTickForTest();
        QCOMPARE(uploads.GetPrompt()->GetTextLabel()->text(), QStringLiteral("暂无上传任务"));
        // A task shows: the prompt goes and the buttons work.
        Add(1, QStringLiteral("t"), TASK_STATUS_WAITING);
        // The task was saved after the page had settled on its empty prompt, and this reset brings
        // it in.
        uploads.Reset(true, true);
        QVERIFY(uploads.GetPrompt()->isHidden());
        QVERIFY(uploads.GetStopButton()->isEnabled());
    }

    // The load timer ends with the load, whether the page was ever shown or not.
    void loadTimerEndsWithTheLoad()
    {
        FileTransferUI hidden(nullptr, TRANSFER_DOWNLOAD);
        // init() has loaded both stores, yet a new page starts its timer anyway; the first tick
        // notices the load and stops it.
        QVERIFY(hidden.IsLoadTimerActive());
        hidden.LoadTickForTest();
        QVERIFY(!hidden.IsLoadTimerActive());
        QCOMPARE(hidden.GetPrompt()->GetTextLabel()->text(), QStringLiteral("暂无下载任务"));
    }

    // Runs after every test and every data row. The page goes first, so whatever it might still
    // report is cleared with the rest.
    void cleanup()
    {
        m_page.reset();
        m_boxes.clear();
        m_revealed.clear();
        m_main.calls.clear();
        // deleteWithoutSelection sets this to false and may stop at a failed check before setting
        // it back.
        m_accept = true;
    }

    void stopAndStart_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("record");
        // Operate 2 stops and 1 starts. With nothing selected the record carries the id "$Vyn$"
        // and no list; with a selection the id is empty and the list names the rows.
        QTest::newRow("stop all") << true << QStringList() << "2:$Vyn$::0";
        QTest::newRow("start all") << false << QStringList() << "1:$Vyn$::0";
        QTest::newRow("stop two") << true << QStringList{"a", "c"} << "2::a,c:0";
        QTest::newRow("start one") << false << QStringList{"b"} << "1::b:0";
    }

    void stopAndStart()
    {
        QFETCH(bool, stop);
        QFETCH(QStringList, selected);
        QFETCH(QString, record);
        for (const char *id : {"a", "b", "c"})
            Add(0, QString::fromLatin1(id), TASK_STATUS_WAITING);
        MakePage(0);
        Select(selected);
        CLabelButton *button = stop ? m_page->GetStopButton() : m_page->GetStartButton();
        // The label says "all" only while nothing is selected, so it must agree with what the
        // click will send.
        QCOMPARE(button->text().startsWith(QStringLiteral("全部")), selected.isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(DescribeAll(0), QStringList{record});
    }

    // The delete button with nothing selected selects every row and asks
    // about them; Del with nothing selected does nothing.
    void deleteWithoutSelection()
    {
        Add(0, QStringLiteral("a"), TASK_STATUS_STOPPED);
        Add(0, QStringLiteral("b"), TASK_STATUS_TRANSFERRING);
        MakePage(0);
        m_page->DeleteSelected();
        // Five periods of the answer timer, enough for a box opened by mistake to be answered and
        // recorded.
        QTest::qWait(100);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(DescribeAll(0).isEmpty());

        m_accept = false;
        QTest::mouseClick(m_page->GetDeleteButton(), Qt::LeftButton);
        QCOMPARE(m_boxes, QStringList{"确定删除所选任务？|option"});
        // Refusing the question sends nothing, but the rows selected by the click stay selected.
        QCOMPARE(m_page->GetList()->GetSelectedIds().size(), 2);
        QVERIFY(DescribeAll(0).isEmpty());

        m_accept = true;
        // Without this the rows left over from the refused question would make the second click
        // start with a selection.
        m_page->GetList()->ClearSelection();
        QTest::mouseClick(m_page->GetDeleteButton(), Qt::LeftButton);
        // The tasks are stopped before they are deleted, both in one record each, even though "a"
        // was stopped already. The final 1 comes from the option that AnswerBoxes ticked.
        QCOMPARE(DescribeAll(0), QStringList({"2::a,b:0", "3::a,b:1"}));
        // After the delete the selection is gone, so the button and the header box return to their
        // state for no selection.
        QCOMPARE(m_page->GetDeleteButton()->text(), QStringLiteral("全部删除"));
        QVERIFY(!m_page->GetHeaderCheck()->IsChecked());
    }

    void clearFinished_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("remove");
        // Only downloads offer the option, which AnswerBoxes ticks, so their delete record ends in
        // 1 and that of uploads in 0.
        QTest::newRow("downloads") << 0 << "确定清空已完成任务？|option"
                                   << "3::f,g:1";
        QTest::newRow("uploads") << 1 << "确定清空已完成任务？"
                                 << "3::f,g:0";
    }

    void clearFinished()
    {
        QFETCH(int, direction);
        QFETCH(QString, box);
        QFETCH(QString, remove);
        Add(direction, QStringLiteral("r"), TASK_STATUS_TRANSFERRING);
        MakePage(direction);
        // Nothing finished: nothing asked, nothing sent.
        QTest::mouseClick(m_page->GetClearButton(), Qt::LeftButton);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(DescribeAll(direction).isEmpty());
        // Saved after the page was made and without a reset, so the button has to find tasks that
        // finished later. The running task "r" must stay out of the records.
        Add(direction, QStringLiteral("f"), TASK_STATUS_FILE_FINISHED);
        Add(direction, QStringLiteral("g"), TASK_STATUS_FOLDER_FINISHED, QString(), 0);
        QTest::mouseClick(m_page->GetClearButton(), Qt::LeftButton);
        QCOMPARE(m_boxes, QStringList{box});
        QCOMPARE(DescribeAll(direction), QStringList({"2::f,g:0", remove}));
    }

    void menu_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("two");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("height");
        // Several rows use codes of their own: 7, 6 and 8 for stop, start and delete, where a
        // single row uses 2, 1 and 5. The heights come to 30 for each entry plus 2, so three
        // entries give 92 and four give 122.
        QTest::newRow("two selected") << 0 << 1 << 1 << true << QStringList{"停止", "开始", "删除"}
                                      << QList<int>{7, 6, 8} << 92;
        QTest::newRow("finished file")
            << 0 << 8 << 1 << false << QStringList{"打开文件", "打开云目录", "打开本地目录", "删除"}
            << QList<int>{4, 9, 3, 5} << 122;
        // A finished folder has no entry to open a file. The local folder comes first for a
        // download and the cloud folder first for an upload.
        QTest::newRow("finished download folder")
            << 0 << 16 << 0 << false << QStringList{"打开本地目录", "打开云目录", "删除"}
            << QList<int>{3, 9, 5} << 92;
        QTest::newRow("finished upload folder")
            << 1 << 16 << 0 << false << QStringList{"打开云目录", "打开本地目录", "删除"}
            << QList<int>{9, 3, 5} << 92;
        QTest::newRow("stopped") << 1 << 2 << 1 << false
                                 << QStringList{"开始", "打开云目录", "打开本地目录", "删除"}
                                 << QList<int>{1, 9, 3, 5} << 122;
        QTest::newRow("running") << 0 << 1 << 1 << false
                                 << QStringList{"停止", "打开云目录", "打开本地目录", "删除"}
                                 << QList<int>{2, 9, 3, 5} << 122;
    }

    void menu()
    {
        QFETCH(int, direction);
        QFETCH(int, status);
        QFETCH(int, type);
        QFETCH(bool, two);
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, codes);
        QFETCH(int, height);
        Add(direction, QStringLiteral("a"), status, QString(), type);
        Add(direction, QStringLiteral("b"), status, QString(), type);
        MakePage(direction);
        // With nothing selected there is no menu, so callers must expect a null pointer.
        QVERIFY(!m_page->BuildMenu());
        Select(two ? QStringList{"a", "b"} : QStringList{"a"});
        // The caller owns the menu, and the smart pointer deletes it even when a check below
        // returns early.
        std::unique_ptr<QMenu> menu(m_page->BuildMenu());
        QVERIFY(menu);
        QStringList texts;
        QList<int> data;
        for (QAction *action : menu->actions()) {
            texts.append(action->text());
            data.append(action->data().toInt());
        }
        QCOMPARE(texts, entries);
        QCOMPARE(data, codes);
        QCOMPARE(menu->size(), QSize(150, height));
    }

    // The local folder of an unfinished download shows its first block
    // file; without blocks the folder itself, and a missing folder is said.
    void openLocalFolder_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("withBlock");
        QTest::addColumn<QString>("revealedFolder");
        QTest::addColumn<QString>("toast");
        QTest::newRow("block file") << true << true << "downloads" << QString();
        // Without blocks the item shown is the folder itself, so the one that opens is its parent,
        // the temporary directory. That is why the expected name is empty here and "downloads" in
        // the row above.
        QTest::newRow("no blocks") << true << false << "" << QString();
        QTest::newRow("no folder") << false << true << QString() << "目录不存在";
    }

    void openLocalFolder()
    {
        QFETCH(bool, folderExists);
        QFETCH(bool, withBlock);
        QFETCH(QString, revealedFolder);
        QFETCH(QString, toast);
        const QString folder = m_dir.path() + QStringLiteral("/downloads/");
        // All rows use the same path, so what an earlier row created has to go first.
        QDir(folder).removeRecursively();
        if (folderExists)
            QVERIFY(QDir().mkpath(folder));
        TransferFileInfo task = Add(0, QStringLiteral("t"), TASK_STATUS_TRANSFERRING);
        task.path = folder;
        task.filesize = 1000;
        task.loaded = 400;
        DataCenter *center = DataCenter::GetInstance();
        // Add has already saved the task, so the changed path and progress need a second save
        // under the same id.
        center->SaveTaskInfo(false, task.taskid, task);
        TransferElementInfo element;
        element.fileid = QStringLiteral("e");
        element.name = task.name;
        element.localname = task.localname;
        element.path = folder;
        element.filesize = 1000;
        // Registers the element with no blocks, which is all the "no blocks" row needs.
        center->ResetElementBlocks(false, task.taskid, element, {});
        if (withBlock) {
            TransferBlockInfo block;
            block.blockid = QStringLiteral("blk1");
            block.taskid = task.taskid;
            block.path = folder;
            block.loaded = 400;
            center->ResetElementBlocks(false, task.taskid, element, {block});
            // The block's file on disk is its id plus ".tmp". In the "no folder" row the store
            // knows the block, but there is nowhere to write the file.
            if (folderExists) {
                QFile file(folder + QStringLiteral("blk1.tmp"));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        MakePage(0);
        Select({QStringLiteral("t")});
        Trigger(FileTransferUI::kOpenLocalFolder);
        if (!toast.isEmpty()) {
            QVERIFY(m_revealed.isEmpty());
            QCOMPARE(ToastText(), toast);
            return;
        }
        // Without a file manager the folder holding the shown item opens.
        const QString expected = QDir::cleanPath(m_dir.path() + QLatin1Char('/') + revealedFolder);
        QCOMPARE(m_revealed, QList<QUrl>{QUrl::fromLocalFile(expected)});
    }

    void openMissingFile()
    {
        // Marked as finished, but with no path set and no file written, so the status alone must
        // not be enough to open it.
        Add(0, QStringLiteral("t"), TASK_STATUS_FILE_FINISHED);
        MakePage(0);
        Select({QStringLiteral("t")});
        Trigger(FileTransferUI::kOpenFile);
        QCOMPARE(ToastText(), QStringLiteral("文件不存在"));
        QVERIFY(m_revealed.isEmpty());
    }

    // The cloud folder: a malformed id opens nothing, a private folder is
    // refused, any other opens in the Files page.
    void openCloudFolder_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("kind");
        QTest::newRow("malformed id") << 0 << "malformed";
        QTest::newRow("private download folder") << 0 << "private";
        QTest::newRow("upload target") << 1 << "plain";
    }

    void openCloudFolder()
    {
        QFETCH(int, direction);
        QFETCH(QString, kind);
        QVariantMap fields;
        if (kind == QLatin1String("private"))
            fields.insert(QStringLiteral("is_private"), QStringLiteral("1"));
        const qint64 folderId = m_api.AddFolder(QStringLiteral("资料"), 0, fields);
        // The malformed id isn't a plain number, so the page has to reject it before it asks the
        // server.
        const QString cloudId = kind == QLatin1String("malformed") ? QStringLiteral("U_1_0")
                                                                   : QString::number(folderId);
        TransferFileInfo task = Add(direction, QStringLiteral("t"), TASK_STATUS_FILE_FINISHED);
        // Both ids get the same value, so the test holds whichever of them the page reads for the
        // direction.
        task.parentid = cloudId;
        task.targetid = cloudId;
        DataCenter::GetInstance()->SaveTaskInfo(direction == 1, task.taskid, task);
        // The fake server keeps its requests across rows, so only the difference from this count
        // belongs to the click.
        const int before = m_api.RequestsTo(QStringLiteral("GET"), "/pc/category/get").size();
        MakePage(direction);
        Select({QStringLiteral("t")});
        Trigger(FileTransferUI::kOpenCloudFolder);
        const int asked
            = m_api.RequestsTo(QStringLiteral("GET"), "/pc/category/get").size() - before;
        if (kind == QLatin1String("malformed")) {
            QCOMPARE(asked, 0);
            QVERIFY(m_main.calls.isEmpty());
        } else if (kind == QLatin1String("private")) {
            // One request is made, because only the server's answer shows that the folder is
            // private.
            QCOMPARE(asked, 1);
            QCOMPARE(ToastText(), QStringLiteral("云端目录不存在"));
            QVERIFY(m_main.calls.isEmpty());
        } else {
            QCOMPARE(asked, 1);
            QCOMPARE(m_main.calls, QStringList{QStringLiteral("shortcut 1 %1").arg(folderId)});
        }
    }

    // The list sums the speeds of the running tasks at its tick; the page
    // shows that sum in its own label.
    void totalSpeedFromTheList_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("downloads") << 0;
        QTest::newRow("uploads") << 1;
    }

    void totalSpeedFromTheList()
    {
        QFETCH(int, direction);
        // 1.25 and 2.5 add up to 3.75. The stopped task still carries a speed of 4.0, which would
        // make it 7.75 if it were counted. These values are exact in binary, so rounding can't
        // disturb the text.
        const QList<QPair<int, float>> tasks{{TASK_STATUS_TRANSFERRING, 1.25f},
                                             {TASK_STATUS_TRANSFERRING, 2.5f},
                                             {TASK_STATUS_STOPPED, 4.0f}};
        for (int i = 0; i < tasks.size(); ++i) {
            TransferFileInfo task = Add(direction, QStringLiteral("s%1").arg(i), tasks.at(i).first);
            task.speed = tasks.at(i).second;
            DataCenter::GetInstance()->SaveTaskInfo(direction == 1, task.taskid, task);
        }
        MakePage(direction);
        m_page->GetList()->TickForTest();
        QCOMPARE(m_page->GetTotalSpeedLabel()->text(), QStringLiteral("总速度: 3.75MB/S"));
    }

    void totalSpeedAndNotice()
    {
        MakePage(1);
        m_page->SetTotalSpeed(2.5f);
        QCOMPARE(m_page->GetTotalSpeedLabel()->text(), QStringLiteral("总速度: 2.50MB/S"));
        // A count of zero sends no notice, so only the 3 shows up below.
        m_page->OnTransferSuccess(0);
        m_page->OnTransferSuccess(3);
        MakePage(0);
        m_page->OnTransferSuccess(2);
        // The page's direction decides the place of the count: 3 from the upload page gives "3 0",
        // 2 from the download page gives "0 2".
        QCOMPARE(m_main.calls, QStringList({"notice 3 0", "notice 0 2"}));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included at the end, after the class
// is defined.
VYN_TEST_MAIN(TestFileTransferUI)
#include "tst_filetransferui.moc"
