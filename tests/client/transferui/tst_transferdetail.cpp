/*
 * Fills the transfer store with tasks that have failed elements and checks the window listing
 * them: row texts, appeal pages, export and layout. PutTask saves a task under a fresh id, SetTask
 * with the same id and direction (0 download, 1 upload) loads it, and Rows reads the items back.
 * Pages, revealed folders and message boxes are caught in three lists that cleanup empties, and a
 * timer confirms the boxes that would otherwise block. Store and settings are singletons shared by
 * the tests, so ids are never reused and a test that changes the download path puts it back.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CUtility.h"
#include "client/transferui/CTransferDetailItem.h"
#include "client/transferui/CTransferDetailView.h"
#include "client/transferui/TranfersDetailWnd.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/DesktopLinks.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QDesktopServices>
#include <QLabel>
#include <QListWidgetItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

// One failed element of a fixture task.
struct Failure
{
    QString name;
    QString path;
    qint64 size = 0;
    // Gives the row's text through CUtility::GetErrorText when message is empty; otherwise the
    // message wins.
    int error = 0;
    // Either plain text, or text and appeal data with "@@@" between them.
    QString message;
    // Loaded bytes of each block, one entry per block; an empty list shows as 0B.
    QList<qint64> blocks;
};
// Lets QList<Failure> be a column of test data. The macro has to stand outside any namespace,
// which is why it comes before the unnamed one.
Q_DECLARE_METATYPE(Failure)

namespace {
const QString kBlocked = QStringLiteral("文件含违规内容！");

// Puts a task with these failed elements into the store of that direction.
void PutTask(int direction,
             const QString &taskId,
             const QString &name,
             const QList<Failure> &failures)
{
    DataCenter *center = DataCenter::GetInstance();
    TransferFileInfo task = StoreFixture::Task(taskId, direction);
    task.name = name;
    // Element ids are built from task id and position, "t1-0", "t1-1" and so on, so they are
    // unique over the run as long as the task ids are.
    for (int i = 0; i < failures.size(); ++i) {
        const Failure &failure = failures.at(i);
        TransferElementInfo element
            = StoreFixture::Element(QStringLiteral("%1-%2").arg(taskId).arg(i), direction);
        element.localname = failure.name;
        element.path = failure.path;
        element.filesize = failure.size;
        element.error = failure.error;
        element.message = failure.message;
        task.failed.append(element);
    }
    // The task is saved before its blocks. A failed check here only leaves this helper: the
    // calling test goes on but is marked as failed.
    QVERIFY(center->SaveTaskInfo(direction != 0, taskId, task));
    for (int i = 0; i < failures.size(); ++i) {
        QList<TransferBlockInfo> blocks;
        // Blocks are tied to their element by a different field in each direction: the pick code
        // for downloads, the file id for uploads. With the wrong one the loaded size could not be
        // summed up for the row.
        const QString key = direction == 0 ? task.failed.at(i).pick : task.failed.at(i).fileid;
        for (int b = 0; b < failures.at(i).blocks.size(); ++b) {
            TransferBlockInfo block = StoreFixture::Block(
                QStringLiteral("%1-b%2").arg(key).arg(b), taskId, key, b, direction);
            block.loaded = failures.at(i).blocks.at(b);
            blocks.append(block);
        }
        // Called for each element, also with an empty list.
        center->ResetElementBlocks(direction != 0, taskId, task.failed.at(i), blocks);
    }
}

// count blocked uploads whose appeal numbers are 1 … count.
QList<Failure> Blocked(int count, const QString &data = QStringLiteral("want_appeal_ids="))
{
    // Entry 1 reads "文件含违规内容！@@@want_appeal_ids=1". The error code is 0, so what marks these as
    // blocked is the message alone.
    QList<Failure> failures;
    for (int i = 1; i <= count; ++i) {
        failures.append({QStringLiteral("f%1.jpg").arg(i),
                         QStringLiteral("/photos"),
                         100,
                         0,
                         kBlocked + QStringLiteral("@@@") + data + QString::number(i),
                         {}});
    }
    return failures;
}

QString WebPage(const char *path)
{
    return ServiceHosts::Url(ServiceHosts::kWeb, QString::fromLatin1(path));
}

// In the order of the view's ids. The cast is unchecked and right only for a view that holds
// CTransferDetailItem rows. The view replaces its rows when it shows another task, so get them
// again after that.
QList<CTransferDetailItem *> Rows(CTransferDetailView *view)
{
    QList<CTransferDetailItem *> rows;
    QStringList ids;
    view->GetItemIds(&ids);
    for (const QString &id : ids)
        rows.append(static_cast<CTransferDetailItem *>(view->GetItemById(id)));
    return rows;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // The marker differs from an empty file, so a file that was never written cannot pass for one
    // written empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestTransferDetail : public QObject
{
    Q_OBJECT

    QStringList m_opened;
    // Filled by Reveal in place of a file manager opening.
    QList<QUrl> m_revealed;
    QStringList m_boxes;
    // Message boxes block the test in their own event loop. A timer still fires there, so it can
    // press the button.
    QTimer m_answer;
    QTemporaryDir m_downloads;
    // Counts up over the whole run and is not reset in cleanup, because the tasks stay in the
    // store.
    int m_taskNo = 0;

public slots:
    // Has to be a slot: QDesktopServices calls its URL handler by name through the meta-object.
    void Reveal(const QUrl &url) { m_revealed.append(url); }

private:
    QString NewTaskId() { return QStringLiteral("t%1").arg(++m_taskNo); }

    // Answers every message box with its confirm button, noting its text.
    void AnswerBoxes()
    {
        // Runs every 20 ms and mostly finds nothing. The cast gives null both without a modal
        // widget and for one of another type, which is then left alone.
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const auto *text = box->findChild<QLabel *>(QStringLiteral("textLabel"));
        // Noted as "title|text", for example "信息|导出成功". A visible cancel button adds a second
        // entry, so a test that expects a single box fails.
        m_boxes.append(box->windowTitle() + QLatin1Char('|') + text->text());
        // Only the confirm button answers these.
        if (!box->findChild<QWidget *>(QStringLiteral("cancelButton"))->isHidden())
            m_boxes.append(QStringLiteral("with cancel"));
        box->accept();
    }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        qunsetenv("VYN_MAIN_DOMAIN");
        qunsetenv("VYN_TEST_DOMAIN");
        // No file manager answers: revealing opens the containing folder.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vyn-test-bus");
        // Takes over "file" URLs for the whole process, so no program is started and the folder
        // can be checked.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Reveal");
        SettingManager::GetInstance()->SetUseHttps(false);
        DataCenter *center = DataCenter::GetInstance();
        center->SetLoginInfo({{"cookie", "UID=77;"}}, QStringLiteral("77"), 0);
        // Replaces the starter for web pages: the address is only noted, and 1 is returned as its
        // result.
        SetDocViewerStarter([this](QString url, QString) {
            m_opened.append(url);
            return 1;
        });
        QCOMPARE(center->InitTransferData(), 0);
        // Both directions are loaded, since the tests write to both stores.
        QVERIFY(center->LoadTransfer(false));
        QVERIFY(center->LoadTransfer(true));
        QVERIFY(m_downloads.isValid());
        SettingManager::GetInstance()->SetDownloadPath(m_downloads.path());
        m_answer.setInterval(20);
        // Connected once for all tests; a box that appears unexpectedly is closed as well and
        // remains in m_boxes.
        connect(&m_answer, &QTimer::timeout, this, &TestTransferDetail::AnswerBoxes);
        m_answer.start();
    }

    // Empties only what was caught. Tasks stay in the store, which does no harm because NewTaskId
    // does not repeat an id.
    void cleanup()
    {
        m_opened.clear();
        m_revealed.clear();
        m_boxes.clear();
    }

    void rows_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<qint64>>("blocks");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("appealData");
        QTest::addColumn<QString>("loaded");
        const int network = TRANSFER_ERROR_NETWORK;
        QTest::newRow("text from the code")
            << 0 << network << "" << QList<qint64>{} << CUtility::GetErrorText(network, 0) << ""
            << "0B";
        // The same error code as in the row above, but the element brings its own message, and
        // that is shown.
        QTest::newRow("message over the code")
            << 1 << network << "空间不足" << QList<qint64>{} << "空间不足"
            << ""
            << "0B";
        QTest::newRow("blocked upload") << 1 << 0 << kBlocked + "@@@want_appeal_ids=12"
                                        << QList<qint64>{} << kBlocked << "want_appeal_ids=12"
                                        << "0B";
        QTest::newRow("blocked download") << 0 << 0 << kBlocked + "@@@&source_key=k9"
                                          << QList<qint64>{} << kBlocked << "&source_key=k9"
                                          << "0B";
        // Splitting at "@@@" gives empty, text, empty, data. With the empty parts dropped two
        // remain, so the row looks like a plain blocked upload.
        QTest::newRow("empty parts dropped")
            << 1 << 0 << "@@@" + kBlocked + "@@@@@@want_appeal_ids=7" << QList<qint64>{} << kBlocked
            << "want_appeal_ids=7"
            << "0B";
        // The trailing separator leaves one part only. That is not a text with appeal data, so the
        // whole message appears, "@@@" included, and no appeal is offered.
        QTest::newRow("one part left shows the text as it is")
            << 1 << 0 << kBlocked + "@@@" << QList<qint64>{} << kBlocked + "@@@"
            << ""
            << "0B";
        // 1500 + 2500 = 4000 bytes, and 4000 / 1024 = 3.906, shown as 3.91K.
        QTest::newRow("loaded over two blocks") << 0 << network << "" << QList<qint64>{1500, 2500}
                                                << CUtility::GetErrorText(network, 0) << ""
                                                << "3.91K";
    }

    void rows()
    {
        QFETCH(int, direction);
        QFETCH(int, error);
        QFETCH(QString, message);
        QFETCH(QList<qint64>, blocks);
        QFETCH(QString, state);
        QFETCH(QString, appealData);
        QFETCH(QString, loaded);
        const QString taskId = NewTaskId();
        PutTask(direction,
                taskId,
                "task",
                {{"报告.docx", "/home/u/文档", 2048, error, message, blocks}});
        TranfersDetailWnd window;
        window.SetTask(taskId, direction);
        const QList<CTransferDetailItem *> rows = Rows(window.GetList());
        QCOMPARE(rows.size(), 1);
        CTransferDetailItem *row = rows.first();
        QCOMPARE(row->GetName()->GetFullText(), QStringLiteral("报告.docx"));
        QCOMPARE(row->GetPath()->GetFullText(), QStringLiteral("/home/u/文档"));
        // 2048 / 1024 with two decimals; the loaded column next to it shows plain bytes without
        // decimals.
        QCOMPARE(row->GetSize()->text(), QStringLiteral("2.00K"));
        QCOMPARE(row->GetLoaded()->text(), loaded);
        QCOMPARE(row->GetState()->text(), state);
        QVERIFY(row->GetState()->styleSheet().contains(QStringLiteral("#ff0000")));
        // The appeal link exists only for a row with appeal data, and it carries that data for the
        // click.
        QCOMPARE(row->GetOperation()->GetFullText(),
                 appealData.isEmpty() ? QString() : QStringLiteral("申诉"));
        QCOMPARE(row->GetOperation()->GetData().toString(), appealData);
        // The box holds its row's id, which ties a click on it to the right row.
        QCOMPARE(row->GetCheckButton()->GetData().toString(), row->GetId());
        // Without this the comparison above would also hold for two empty strings.
        QVERIFY(!row->GetId().isEmpty());
    }

    void taskGoneGivesEmptyList()
    {
        const QString taskId = NewTaskId();
        PutTask(1, taskId, "task", Blocked(2));
        CTransferDetailView view(nullptr);
        view.resize(800, 400);
        view.ShowTask(taskId, 1);
        QCOMPARE(Rows(&view).size(), 2);
        // The same view goes on to a task that does not exist: the two old rows must go and not
        // stay on show.
        view.ShowTask(QStringLiteral("no-such-task"), 1);
        QVERIFY(Rows(&view).isEmpty());
        // The path of the rows just removed; used as an id it gives null and not an entry.
        QVERIFY(view.GetDataById(QStringLiteral("/photos")) == nullptr);
    }

    void appealOneRow_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("url");
        // The upload's data has no "&" in front, so one is added between the fixed part and
        // "want_appeal_ids=12".
        QTest::newRow("upload")
            << 1 << kBlocked + "@@@want_appeal_ids=12"
            << WebPage("/?ct=public_share&ac=appeal&showType=uploadBatch&want_appeal_ids=12");
        // A download's data already starts with "&", so it follows "source=3" directly; a second
        // "&" would break the comparison.
        QTest::newRow("download") << 0 << kBlocked + "@@@&source_key=k9"
                                  << WebPage("/?ct=public_share&ac=appeal&source=3&source_key=k9");
        // The plain message has no appeal data, so an empty address stands for "no page opened".
        QTest::newRow("not blocked") << 1 << "网络异常" << QString();
    }

    void appealOneRow()
    {
        QFETCH(int, direction);
        QFETCH(QString, message);
        QFETCH(QString, url);
        const QString taskId = NewTaskId();
        PutTask(direction, taskId, "task", {{"a.jpg", "/p", 1, 0, message, {}}});
        TranfersDetailWnd window;
        window.SetTask(taskId, direction);
        // Emits the signal directly, so the window need not be shown and a row without a visible
        // link can be tried too.
        emit Rows(window.GetList()).first()->GetOperation()->clicked();
        QCOMPARE(m_opened, url.isEmpty() ? QStringList() : QStringList{url});
    }

    // "appealIds" is only the beginning of the number list, with %2C as the encoded comma; left
    // empty it means that no page opens. "box" is the one message expected, or empty for none.
    void appealSelected_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<Failure>>("failures");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("appealIds");
        const QString prompt = QStringLiteral("信息提示|");
        QTest::newRow("three numbers") << 1 << Blocked(3) << true << ""
                                       << "1%2C2%2C3";
        // 100 files are still allowed and 101 are refused, so the two rows fix the limit from both
        // sides. Only the first four numbers are written out here.
        QTest::newRow("the batch maximum") << 1 << Blocked(100) << true << ""
                                           << "1%2C2%2C3%2C4";
        QTest::newRow("one over the maximum")
            << 1 << Blocked(101) << true << prompt + "每次最多选择100个申诉文件"
            << "";
        // The list has rows that could be appealed but none is selected; the next two cases have
        // nothing to appeal and get another text.
        QTest::newRow("nothing selected")
            << 1 << Blocked(3) << false << prompt + "请选择需要申诉的文件"
            << "";
        QTest::newRow("empty list") << 1 << QList<Failure>{} << false << prompt + "没有可申诉的文件"
                                    << "";
        QTest::newRow("nothing blocked")
            << 1 << QList<Failure>{{"a", "/p", 1, TRANSFER_ERROR_NETWORK, "", {}}} << true
            << prompt + "没有可申诉的文件"
            << "";
        // Blocked downloads are selected, yet neither a page nor a box is expected: the batch
        // appeal is for uploads.
        QTest::newRow("a download opens nothing") << 0 << Blocked(3) << true << ""
                                                  << "";
    }

    void appealSelected()
    {
        QFETCH(int, direction);
        QFETCH(QList<Failure>, failures);
        QFETCH(bool, selectAll);
        QFETCH(QString, box);
        QFETCH(QString, appealIds);
        const QString taskId = NewTaskId();
        PutTask(direction, taskId, "task", failures);
        TranfersDetailWnd window;
        window.SetTask(taskId, direction);
        window.GetList()->SelectAll(selectAll, false);
        window.GetList()->AppealSelected();
        // The box has been confirmed by the timer before AppealSelected returns, so its text is
        // already noted.
        QCOMPARE(m_boxes, box.isEmpty() ? QStringList() : QStringList{box});
        if (appealIds.isEmpty()) {
            QVERIFY(m_opened.isEmpty());
            return;
        }
        QCOMPARE(m_opened.size(), 1);
        const QString start = WebPage("/?ct=public_share&ac=appeal&showType=uploadBatch")
                              + QStringLiteral("&want_appeal_ids=");
        QVERIFY2(m_opened.first().startsWith(start + appealIds), qPrintable(m_opened.first()));
        // The check on the beginning would accept "1%2C2%2C3%2C" for three files; this one rules
        // out the trailing comma.
        QVERIFY(!m_opened.first().endsWith(QStringLiteral("%2C")));
    }

    void exportWritesTheList()
    {
        const QString taskId = NewTaskId();
        PutTask(1,
                taskId,
                "photos",
                {{"a.txt", "/home/u/docs", 2048, TRANSFER_ERROR_NETWORK, "", {512}},
                 {"图.jpg",
                  "/home/u/图片",
                  3 * 1024 * 1024,
                  0,
                  kBlocked + "@@@want_appeal_ids=4",
                  {}}});
        // The name is made of the task's name and "_errorlist.txt", in the configured download
        // folder.
        const QString path = m_downloads.filePath(QStringLiteral("photos_errorlist.txt"));
        {
            // A longer list of an earlier export must not show through.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4096, 'x'));
        }
        TranfersDetailWnd window;
        window.SetTask(taskId, 1);
        window.GetList()->ExportErrorList();
        // One line per element: name, path, size, loaded and state, with five spaces between them
        // and CRLF at the end. 3 × 1024 × 1024 bytes give 3.00M. For the blocked file only the
        // text is written and the appeal data is left out. The two-argument arg() fills both
        // places in one pass, so a "%" in the first text is not taken for a place.
        const QByteArray expected
            = QStringLiteral("a.txt     /home/u/docs     2.00K     512B     %1\r\n"
                             "图.jpg     /home/u/图片     3.00M     0B     %2\r\n")
                  .arg(CUtility::GetErrorText(TRANSFER_ERROR_NETWORK, 1), kBlocked)
                  .toUtf8();
        QCOMPARE(ReadAll(path), expected);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("信息|导出成功")});
        // The folder is revealed, not the file itself, because the session bus cannot be reached
        // in this test.
        QCOMPARE(m_revealed, QList<QUrl>{QUrl::fromLocalFile(m_downloads.path())});
    }

    void exportNameStaysInTheFolder_data()
    {
        QTest::addColumn<QString>("taskName");
        QTest::addColumn<QString>("fileName");
        // Only the slash is replaced; the dots stay, as they are harmless once no separator
        // follows them.
        QTest::newRow("parent step") << "../x"
                                     << ".._x_errorlist.txt";
        QTest::newRow("separator") << "a/b"
                                   << "a_b_errorlist.txt";
        // A name that is just ".." has both dots replaced. Two underscores and the "_" of
        // "_errorlist.txt" make the three at the start.
        QTest::newRow("parent itself") << ".."
                                       << "___errorlist.txt";
    }

    void exportNameStaysInTheFolder()
    {
        QFETCH(QString, taskName);
        QFETCH(QString, fileName);
        QTemporaryDir outer;
        // The download folder lies inside another temporary folder, so a file that slips out
        // through "../" lands in the outer one and is found there.
        const QString folder = outer.filePath(QStringLiteral("down"));
        QVERIFY(QDir().mkpath(folder));
        SettingManager::GetInstance()->SetDownloadPath(folder);
        const QString taskId = NewTaskId();
        PutTask(0, taskId, taskName, Blocked(1));
        TranfersDetailWnd window;
        window.SetTask(taskId, 0);
        window.GetList()->ExportErrorList();
        // Put back before the checks: a failed QCOMPARE leaves the function at once, and later
        // tests would then export into a deleted folder.
        SettingManager::GetInstance()->SetDownloadPath(m_downloads.path());
        // Hidden files have to be listed, because ".._x_errorlist.txt" starts with a dot and would
        // be missed otherwise.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
        QCOMPARE(QDir(outer.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(m_boxes, QStringList{QStringLiteral("信息|导出成功")});
    }

    void exportFailureIsSaid_data()
    {
        // Unwritable even as root: the download folder, or the folder above
        // it, is a plain file, so it cannot be made.
        QTest::addColumn<bool>("parentIsFile");
        QTest::newRow("download folder is a file") << false;
        QTest::newRow("folder above it is a file") << true;
    }

    void exportFailureIsSaid()
    {
        QFETCH(bool, parentIsFile);
        // A configured folder that is gone falls back to the default one.
        SettingManager *settings = SettingManager::GetInstance();
        // This folder is never created, so the export has to turn to the default location, which
        // is made unusable below.
        settings->SetDownloadPath(m_downloads.filePath(QStringLiteral("gone")));
        const QString downloads
            = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // Deletes the default download folder with everything in it, so that a plain file can take
        // its place or the place of the folder inside it.
        QVERIFY(QDir(downloads).removeRecursively());
        QVERIFY(QDir().mkpath(QFileInfo(downloads).path()));
        // The plain file is either the download location itself or "Vyndownload" inside it. In the
        // second case the location has to exist first, which the next step sees to.
        const QString plain = parentIsFile ? downloads : downloads + QStringLiteral("/Vyndownload");
        if (!parentIsFile)
            QVERIFY(QDir().mkpath(downloads));
        {
            // The inner scope closes the file before the export runs; its being there is enough,
            // so nothing is written.
            QFile file(plain);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString taskId = NewTaskId();
        PutTask(1, taskId, "photos", Blocked(2));
        TranfersDetailWnd window;
        window.SetTask(taskId, 1);
        window.GetList()->ExportErrorList();
        // The blocking file and the path setting are cleaned up before the checks, so a failure
        // here does not spoil the tests that follow.
        QFile::remove(plain);
        settings->SetDownloadPath(m_downloads.path());
        QCOMPARE(m_boxes, QStringList{QStringLiteral("信息|导出失败")});
        // After a failed export no folder may be opened.
        QVERIFY(m_revealed.isEmpty());
    }

    // The ids are not in the store, so the buttons depend on the direction alone. One window is
    // used for both to show that the appeal button comes back after a download hid it. isHidden()
    // works without showing the window, where isVisible() would be false for both buttons.
    void appealButtonOnlyForUploads()
    {
        TranfersDetailWnd window;
        window.SetTask(NewTaskId(), 0);
        QVERIFY(window.GetAppealButton()->isHidden());
        QVERIFY(!window.GetExportButton()->isHidden());
        window.SetTask(NewTaskId(), 1);
        QVERIFY(!window.GetAppealButton()->isHidden());
        QVERIFY(!window.GetExportButton()->isHidden());
    }

    void headerBoxAndSelection()
    {
        const QString taskId = NewTaskId();
        PutTask(1, taskId, "task", Blocked(3));
        TranfersDetailWnd window;
        window.SetTask(taskId, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CheckButton *header = window.GetHeaderCheck();
        QTest::mouseClick(header, Qt::LeftButton);
        QCOMPARE(window.GetList()->GetSelectedIds().size(), 3);
        // Tick box and list selection are two separate states and have to move together.
        for (CTransferDetailItem *row : Rows(window.GetList())) {
            QVERIFY(row->GetCheckButton()->IsChecked());
            QVERIFY(row->GetListItem()->isSelected());
        }
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(window.GetList()->GetSelectedIds().isEmpty());

        const QList<CTransferDetailItem *> rows = Rows(window.GetList());
        // Clicks the three rows one after another. The header must still be unticked before each
        // click, also with two of three ticked, and becomes ticked only after the last.
        for (CTransferDetailItem *row : rows) {
            QVERIFY(!header->IsChecked());
            QTest::mouseClick(row->GetCheckButton(), Qt::LeftButton);
        }
        QVERIFY(header->IsChecked());
        // Unticking one row takes the header's tick away but leaves the other two rows selected;
        // the header must not clear them.
        QTest::mouseClick(rows.at(1)->GetCheckButton(), Qt::LeftButton);
        QVERIFY(!header->IsChecked());
        QCOMPARE(window.GetList()->GetSelectedIds().size(), 2);
    }

    void layoutAfterResize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("initial") << QSize(888, 661);
        QTest::newRow("wider and higher") << QSize(1200, 800);
        QTest::newRow("smaller") << QSize(700, 480);
    }

    void layoutAfterResize()
    {
        QFETCH(QSize, size);
        const QString taskId = NewTaskId();
        // More rows than fit at any of the three sizes, so the number found depends on the
        // window's height.
        PutTask(1, taskId, "task", Blocked(30));
        TranfersDetailWnd window;
        window.SetTask(taskId, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(size);
        // The window system may apply a new size later, so this waits for it; the geometry below
        // would otherwise be read too early.
        QTRY_COMPARE(window.size(), size);
        QCOMPARE(window.GetExportButton()->geometry(), QRect(10, 50, 75, 26));
        QCOMPARE(window.GetAppealButton()->geometry(), QRect(95, 50, 75, 26));
        auto *header = window.findChild<QWidget *>(QStringLiteral("widget_fileheader"));
        // Header and list follow the window's width, with 15 and 5 px left over; the two buttons
        // above keep their place and size.
        QCOMPARE(header->geometry(), QRect(0, 85, size.width() - 15, 35));
        QCOMPARE(window.GetList()->geometry(),
                 QRect(0, 119, size.width() - 5, size.height() - 135));
        // The list shows as many whole rows of 40 px as its inner list holds.
        const int rows = Rows(window.GetList()).size();
        // Of the list's height of window height minus 135, another 22 px are not available for
        // rows. At 661 px that leaves 504, and 504 / 40 gives 12 rows; at 800 px it is 16 and at
        // 480 px it is 8. The integer division drops a row that would be cut off.
        QCOMPARE(rows, qMin(30, (size.height() - 135 - 22) / 40));
    }
};

VYN_TEST_MAIN(TestTransferDetail)
#include "tst_transferdetail.moc"
