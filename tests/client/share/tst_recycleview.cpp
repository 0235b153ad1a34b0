/*
 * Checks the recycle bin list without its page: which icon or thumbnail a row gets, when a
 * thumbnail worker starts, and how deleting, emptying and restoring change the service, the rows,
 * the selection and the message signal. Files are put straight into the fake service's bin;
 * ShowBin() lets the view request the list, loads it in place of the file-system thread and has
 * the view take it over. The tests then act on the view and compare its rows with the service's
 * state. Prompts block their caller, so answers are registered first. cleanup() resets the shared
 * singletons and waits for running workers.
 */
#include "client/browser/CFileSystemThread.h"
#include "client/browser/CachedThumb.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/login/SafeVerifyWnd.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/share/CRecycleItem.h"
#include "client/share/CRecycleView.h"
#include "client/widgets/CTextLabel.h"
#include "common/CBaseThread.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/fakeservice/FakeFileOperationRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {
const QString kBin = QString::fromLatin1(RecycleFolderId);

// Outside the test class because the worker class that fills it has no link to the test object.
// cleanup() empties it after the thumbnail thread count is back to 0, so a late worker cannot
// write into the next case.
QStringList s_workers;

// Thumbnail workers of the test: they note their parameter and end.
class NotingThumbThread : public CBaseThread
{
public:
    // Nothing to stop: run() notes the parameter and returns by itself.
    void Quit() override {}

protected:
    void run() override
    {
        CBaseThread::run();
        s_workers.append(GetId().toString());
    }
};

// Joins the text and the number of a notifyMessage call, so that one comparison covers both, as in
// "还原成功|3".
QStringList Messages(const QSignalSpy &spy)
{
    QStringList messages;
    for (const QList<QVariant> &call : spy)
        messages.append(call.at(0).toString() + QLatin1Char('|') + call.at(1).toString());
    return messages;
}
} // namespace

class TestRecycleView : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    qint64 m_folder = 0;
    // The thumbnail folder; an id is appended to it directly to name a cache file.
    QString m_thumbs;
    std::unique_ptr<QWidget> m_page;
    // Belongs to m_page as its parent widget, so it is valid from init() until cleanup() resets
    // the page.
    CRecycleView *m_view = nullptr;
    QStringList m_prompts;

    // Files in a folder of the drive, moved into the bin; their ids.
    QStringList Bin(const QStringList &names) { return BinFrom(m_folder, names); }

    QStringList BinFrom(qint64 folder, const QStringList &names)
    {
        QStringList ids;
        for (const QString &name : names) {
            // The content is 9 bytes plus the name in UTF-8, which fixes the size a row shows.
            const qint64 id = m_api.AddFile(name, "bytes of " + name.toUtf8(), folder);
            m_api.Service().Edit([id](FakeState &state) {
                // Changes the service's state directly, so no delete request is sent that a test
                // would have to tell from its own.
                FakeRouteHelpers::MoveToBin(state, id, 1700000000);
                return 0;
            });
            ids.append(QString::number(id));
        }
        return ids;
    }

    // The bin as the service holds it, to set against ShownIds(), which tells what the view
    // believes.
    QList<qint64> BinIds()
    {
        return m_api.Service().Edit([](FakeState &state) {
            QList<qint64> ids;
            for (const FakeRecycled &item : state.Record(FakeApi::kUserId).recycleBin)
                ids.append(item.entryId);
            return ids;
        });
    }

    // The entry must still exist in the service, as the result of the lookup is used unchecked.
    qint64 ParentOf(const QString &id)
    {
        return m_api.Service().Edit(
            [&](FakeState &state) { return state.Entry(id.toLongLong())->parentId; });
    }

    // The file-system thread's part: serves what the view asked for last.
    void Serve()
    {
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
        // Guards against serving some other folder's request left in DataCenter, which would make
        // the list checks meaningless.
        QCOMPARE(request.cid, kBin);
        CDirNode page;
        page.SetId(kBin);
        page.SetRequestPage(request.page);
        QCOMPARE(CFileSystemThread::LoadRecyclePage(request, &page), 1);
        DataCenter::GetInstance()->SetDirNode(page);
    }

    void ShowBin()
    {
        // Loading comes first because it places the request that Serve() reads; CheckData() then
        // finds the stored node.
        m_view->LoadRecycleBin();
        Serve();
        QVERIFY(m_view->CheckData());
    }

    QStringList ShownIds()
    {
        QStringList ids;
        for (const CNode *entry : m_view->GetNode().GetChildren())
            ids.append(entry->GetId());
        return ids;
    }

    // To be called before the action that opens the box, since that action does not return until
    // the box is closed.
    void AnswerBox(bool confirm)
    {
        DialogTest::WhenModal<MyMessageBox>([this, confirm](MyMessageBox *box) {
            m_prompts.append(box->findChild<QLabel *>(QStringLiteral("textLabel"))->text());
            confirm ? box->accept() : box->reject();
        });
    }

    QList<FakeRequest> DeleteRequests()
    {
        return m_api.RequestsTo(QStringLiteral("POST"), "/pc/rb/secret_del");
    }

    // Every field is built from the id, so a worker's parameter can be foretold: id "7201" gives
    // the hash "SHA7201" and the pick code "pc7201".
    CFileNode ThumbFile(const QString &id, const QString &name)
    {
        CFileNode file;
        file.SetId(id);
        file.SetType(1);
        file.SetName(name);
        file.SetThumbUrl(QStringLiteral("https://thumb.example/") + id);
        file.SetSha1(QStringLiteral("SHA") + id);
        file.SetPickCode(QStringLiteral("pc") + id);
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        QVERIFY(m_api.ServeTls({ServiceHosts::Host(ServiceHosts::kPassport)}));
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        m_folder = m_api.AddFolder(QStringLiteral("资料"));
        m_thumbs = SettingManager::GetInstance()->GetThumbPath();
        // rowIcons() writes its cache files here itself, so the folder has to exist.
        QVERIFY(QDir().mkpath(m_thumbs));
        // Registered for the whole run, so a thumbnail request ends in s_workers instead of a
        // download.
        QVERIFY(ThreadManager::GetInstance()->RegisterCreator(
            THREAD_TYPE_THUMB, [] { return new NotingThumbThread; }));
    }

    void init()
    {
        m_page = std::make_unique<QWidget>();
        m_page->resize(1000, 500);
        m_view = new CRecycleView(m_page.get(), 40, 40);
        m_view->setGeometry(0, 0, 995, 480);
        m_page->show();
        m_view->UpdateLayout();
    }

    void cleanup()
    {
        // Destroys the view as well; m_view must not be used again until init() sets it.
        m_page.reset();
        m_api.Service().ClearFaults();
        m_api.Service().ClearRequests();
        m_api.Service().Edit([](FakeState &state) {
            FakeUserRecord &record = state.Record(FakeApi::kUserId);
            for (const FakeRecycled &item : record.recycleBin)
                state.RemoveEntry(item.entryId);
            record.recycleBin.clear();
            // Left in place, the key and the hidden state below would make later deletions ask for
            // a key instead of showing the plain prompt.
            record.securityKey.clear();
            record.profile.spaceUsedExtra = 0;
            return 0;
        });
        DataCenter::GetInstance()->SetHiddenState(QString(), 0);
        DataCenter::GetInstance()->ClearDirNodes();
        // Has to come before s_workers is cleared, as a worker still running could append to it
        // afterwards.
        QTRY_COMPARE(ThreadManager::GetInstance()->GetThumbThreadCount(), 0);
        s_workers.clear();
        m_prompts.clear();
    }

    void rowIcons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("cached");   // invalid: no cache file; empty: a 0-byte file
        QTest::addColumn<int>("definition"); // 0: not a video
        QTest::addColumn<QString>("icon");   // "" shows the thumbnail
        // A negative size is invalid for QSize, while (0, 0) is valid but empty; the test tells
        // its three cache cases apart by this.
        const QSize none(-1, -1);
        QTest::newRow("folder") << 0 << 0 << "文档" << none << 0 << "folder";
        QTest::newRow("private folder") << 0 << 1 << "私密" << none << 0 << "folder_invisible";
        QTest::newRow("empty cached thumbnail")
            << 1 << 0 << "a.jpg" << QSize(0, 0) << 0 << "weigui";
        QTest::newRow("cached thumbnail") << 1 << 0 << "a.jpg" << QSize(100, 60) << 0 << "";
        // At 10000 pixels in either direction the cached picture is not used, and the row falls
        // back to the icon of the name's suffix.
        QTest::newRow("10000 pixels wide") << 1 << 0 << "a.jpg" << QSize(10000, 20) << 0 << "jpg";
        QTest::newRow("10000 pixels high") << 1 << 0 << "a.png" << QSize(20, 10000) << 0 << "png";
        QTest::newRow("source definition") << 1 << 0 << "m.mkv" << none << 100 << "yuanhua";
        QTest::newRow("1080P") << 1 << 0 << "m.mkv" << none << 4 << "1080P";
        // A video whose definition has no icon of its own falls back to the suffix as well, here
        // "mkv".
        QTest::newRow("unknown definition") << 1 << 0 << "m.mkv" << none << 7 << "mkv";
        // Without a suffix there is no icon name either. The empty result does not mean a
        // thumbnail here, so the size check below is skipped for this row.
        QTest::newRow("no dot") << 1 << 0 << "README" << none << 0 << "";
    }

    void rowIcons()
    {
        QFETCH(int, kind);
        QFETCH(int, hidden);
        QFETCH(QString, name);
        QFETCH(QSize, cached);
        QFETCH(int, definition);
        QFETCH(QString, icon);
        const QString id = QStringLiteral("7101");
        const QString cacheFile = m_thumbs + id;
        if (cached.isValid() && cached.isEmpty()) {
            QFile empty(cacheFile);
            // Opening for writing is enough to create the 0-byte file.
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (cached.isValid()) {
            // One bit per pixel keeps the 10000-pixel pictures small, about 25 KB in memory for
            // 10000 x 20. The format is named when saving because the file name has no suffix to
            // tell it.
            QImage image(cached, QImage::Format_Mono);
            image.fill(1);
            QVERIFY(image.save(cacheFile, "PNG"));
        }
        CFileNode file = ThumbFile(id, name);
        // With neither a cache file nor an address there is no thumbnail to look for, and the icon
        // must come from the name or the definition.
        if (!cached.isValid())
            file.SetThumbUrl(QString());
        if (definition != 0) {
            file.SetVideo(1);
            file.SetDefinition(definition);
        }
        CDirNode folder;
        folder.SetId(id);
        folder.SetType(0);
        folder.SetName(name);
        folder.SetPrivate(hidden);
        // The cast gives both branches the common type CNode *; the two derived pointer types do
        // not convert to each other.
        const CNode *node = kind == 0 ? static_cast<CNode *>(&folder) : &file;
        QPixmap thumbnail;
        const QString shown = CRecycleItem::IconName(node, &thumbnail);
        // Removed before the checks, because a failing QCOMPARE leaves the function and the file
        // would stay for the next row.
        QFile::remove(cacheFile);
        QCOMPARE(shown, icon);
        // The 100 x 60 picture must come back in the row's own format, 48 x 60.
        if (cached.isValid() && icon.isEmpty())
            QCOMPARE(thumbnail.size(), QSize(48, 60));
        // The cache answered: no worker was started.
        QVERIFY(s_workers.isEmpty());
    }

    void missingThumbnailStartsTheWorker_data()
    {
        // The parameter joins id, address, hash and pick code with "@". An empty one means that
        // the id is refused: an id also names the cache file, so it may hold neither path parts
        // nor the separator.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("parameter");
        QTest::newRow("service id") << "7201"
                                    << "7201@https://thumb.example/7201@SHA7201@pc7201";
        QTest::newRow("letters, dash, underscore") << "a-b_C9"
                                                   << "a-b_C9@https://thumb.example/"
                                                      "a-b_C9@SHAa-b_C9@pca-b_C9";
        QTest::newRow("parent folder") << "../planted"
                                       << "";
        QTest::newRow("absolute") << "/tmp/planted"
                                  << "";
        QTest::newRow("separator") << "a@b"
                                   << "";
    }

    void missingThumbnailStartsTheWorker()
    {
        QFETCH(QString, id);
        QFETCH(QString, parameter);
        // The very file that the id "../planted" would name from the thumbnail folder. It holds a
        // real picture, so reading it would show up as a thumbnail that is not null.
        const QString planted = QDir(m_thumbs).absoluteFilePath("../planted");
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(planted, "PNG"));
        const CFileNode file = ThumbFile(id, QStringLiteral("a.jpg"));
        QCOMPARE(CachedThumb::WorkerParameter(
                     id, file.GetThumbUrl(), file.GetSha1(), file.GetPickCode()),
                 parameter);
        QPixmap thumbnail;
        // With no thumbnail at hand the row shows the suffix icon at once, whether or not a worker
        // is started.
        QCOMPARE(CRecycleItem::IconName(&file, &thumbnail), QStringLiteral("jpg"));
        QVERIFY(thumbnail.isNull());
        QFile::remove(planted);
        if (parameter.isEmpty()) {
            // That nothing starts cannot be waited for, so a worker gets 50 ms to appear.
            QTest::qWait(50);
            QVERIFY(s_workers.isEmpty());
        } else {
            QTRY_COMPARE(s_workers, QStringList{parameter});
        }
    }

    void rowShowsTheEntry()
    {
        const QStringList ids = Bin({QStringLiteral("报告.docx")});
        ShowBin();
        // The view hands out the base type CListItem; its rows here are CRecycleItem. A missing
        // row stays null through the cast and is caught by the next check.
        auto *row = static_cast<CRecycleItem *>(m_view->GetItemById(ids.first()));
        QVERIFY(row);
        QCOMPARE(row->GetName()->GetFullText(), QStringLiteral("报告.docx"));
        QCOMPARE(row->GetPosition()->GetFullText(), QStringLiteral("资料"));
        // The label shows the former folder's name but carries its id as data.
        QCOMPARE(row->GetPosition()->GetData().toString(), QString::number(m_folder));
        // 9 bytes for "bytes of ", 6 for the two Chinese characters in UTF-8 and 5 for ".docx"
        // make 20.
        QCOMPARE(row->GetSize()->text(), QStringLiteral("20B"));
        QVERIFY(!row->GetTime()->text().isEmpty());
        m_view->SetItemSelected(ids.first(), true);
        QVERIFY(row->GetCheckButton()->IsChecked());
    }

    void deleteSelectionForEver()
    {
        const QStringList ids = Bin({"a.txt", "b.txt", "c.txt"});
        ShowBin();
        QSignalSpy messages(m_view, &CRecycleView::notifyMessage);
        m_view->SetItemSelected(ids[0], true);
        m_view->SetItemSelected(ids[2], true);
        AnswerBox(true);
        m_view->DeleteSelected();
        QCOMPARE(m_prompts, QStringList{QStringLiteral("确认要永久删除文件吗？")});
        const QList<FakeRequest> sent = DeleteRequests();
        QCOMPARE(sent.size(), 1);
        const QString tid = sent.first().form.value(QStringLiteral("tid"));
        // A comma follows each id, the last one too, and the order of the selection is not fixed:
        // for the ids 7 and 9 both "7,9," and "9,7," pass.
        QVERIFY(tid == ids[0] + "," + ids[2] + "," || tid == ids[2] + "," + ids[0] + ",");
        QCOMPARE(BinIds(), QList<qint64>{ids[1].toLongLong()});
        // Serve() has not run yet, so the view took the rows out by itself after the service
        // agreed.
        QCOMPARE(ShownIds(), QStringList{ids[1]});
        QVERIFY(m_view->GetSelectedIds().isEmpty());
        QCOMPARE(Messages(messages), QStringList{QStringLiteral("删除回收站文件成功|3")});
        // The page is fetched again: the service's state comes back.
        Serve();
        QTRY_COMPARE(ShownIds(), QStringList{ids[1]});
    }

    void emptyTheBin()
    {
        Bin({"a.txt", "b.txt"});
        ShowBin();
        QSignalSpy messages(m_view, &CRecycleView::notifyMessage);
        AnswerBox(true);
        m_view->EmptyRecycleBin();
        QCOMPARE(m_prompts.size(), 1);
        const QList<FakeRequest> sent = DeleteRequests();
        QCOMPARE(sent.size(), 1);
        // Emptying sends the field with no ids in it. value() returns an empty string for a
        // missing field too, so its presence is checked separately.
        QVERIFY(sent.first().form.contains(QStringLiteral("tid")));
        QCOMPARE(sent.first().form.value(QStringLiteral("tid")), QString());
        QVERIFY(BinIds().isEmpty());
        QVERIFY(ShownIds().isEmpty());
        QCOMPARE(Messages(messages), QStringList{QStringLiteral("清空回收站成功|3")});
    }

    void declinedPromptSendsNothing_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("delete") << false;
        QTest::newRow("empty") << true;
    }

    void declinedPromptSendsNothing()
    {
        QFETCH(bool, all);
        const QStringList ids = Bin({"a.txt"});
        ShowBin();
        // Selected in both cases, so that declining is the one reason why nothing is sent.
        m_view->SetItemSelected(ids[0], true);
        AnswerBox(false);
        all ? m_view->EmptyRecycleBin() : m_view->DeleteSelected();
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(DeleteRequests().isEmpty());
        QCOMPARE(ShownIds(), ids);
    }

    void nothingSelectedAsksNothing()
    {
        Bin({"a.txt"});
        ShowBin();
        // A prompt would run its own loop, in which this closes it.
        bool asked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&asked] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                asked = true;
                modal->close();
            }
        });
        watch.start(10);
        // Returns without running an event loop, so the watch timer does not get to fire unless a
        // prompt opens.
        m_view->DeleteSelected();
        QVERIFY(!asked);
        QVERIFY(DeleteRequests().isEmpty());
        // Called directly, past the prompt, the deletion must also refuse when nothing is selected
        // and all is false.
        QVERIFY(!m_view->DeleteFiles(QString(), false));
        QVERIFY(DeleteRequests().isEmpty());
    }

    void securityKeyTakesThePromptsPlace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        QTest::newRow("right key") << "135790" << true << "删除回收站文件成功|3";
        QTest::newRow("wrong key") << "000000" << false << "安全密钥错误|1";
        // An empty key stands for closing the dialog, which gives neither a deletion nor a
        // message.
        QTest::newRow("cancelled") << "" << false << "";
    }

    void securityKeyTakesThePromptsPlace()
    {
        QFETCH(QString, typed);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        m_api.Service().Edit([](FakeState &state) {
            state.Record(FakeApi::kUserId).securityKey = QStringLiteral("135790");
            return 0;
        });
        // This state makes the view ask for the security key; the key itself is set in the service
        // above, which has to confirm it.
        DataCenter::GetInstance()->SetHiddenState(QStringLiteral("1"), 0);
        const QStringList ids = Bin({"a.txt"});
        ShowBin();
        m_view->SetItemSelected(ids[0], true);
        QSignalSpy messages(m_view, &CRecycleView::notifyMessage);
        bool plainBox = false;
        // Waits for any dialog, not just the key window, so a plain prompt shown by mistake is
        // closed and noted instead of blocking the test.
        DialogTest::WhenModal<QDialog>([&plainBox, typed](QDialog *dialog) {
            auto *verify = qobject_cast<SafeVerifyWnd *>(dialog);
            plainBox = !verify;
            if (!verify || typed.isEmpty()) {
                dialog->reject();
                return;
            }
            // The window is filled through all of its line edits, so the test does not depend on
            // which of them takes the key.
            for (QLineEdit *edit : verify->findChildren<QLineEdit *>())
                edit->setText(typed);
            verify->onOkClick();
        });
        m_view->DeleteSelected();
        QVERIFY(!plainBox);
        QCOMPARE(BinIds().isEmpty(), deleted);
        // After a wrong key or a cancel the delete request must not go out at all.
        QCOMPARE(DeleteRequests().size(), deleted ? 1 : 0);
        QCOMPARE(Messages(messages), message.isEmpty() ? QStringList() : QStringList{message});
        // A deletion that did not happen keeps the selection, so the user can try again.
        QCOMPARE(m_view->GetSelectedIds().isEmpty(), deleted);
    }

    void refusedDeletionKeepsListAndSelection_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("message");
        QTest::newRow("delete") << false << "删除回收站文件失败|2";
        QTest::newRow("empty") << true << "清空回收站失败|2";
    }

    void refusedDeletionKeepsListAndSelection()
    {
        QFETCH(bool, all);
        QFETCH(QString, message);
        const QStringList ids = Bin({"a.txt", "b.txt"});
        ShowBin();
        m_view->SetItemSelected(ids[1], true);
        // Replaces the service's normal answer until the routes are added again at the end of the
        // test.
        m_api.Answer(
            QStringLiteral("POST"), "/pc/rb/secret_del", Json("{'state':false,'error':'x'}"));
        QSignalSpy messages(m_view, &CRecycleView::notifyMessage);
        // DeleteFiles() does the work without a prompt, so no answer is registered for this call.
        QVERIFY(!m_view->DeleteFiles(QString(), all));
        QCOMPARE(Messages(messages), QStringList{message});
        QCOMPARE(m_view->GetSelectedIds(), QStringList{ids[1]});
        QCOMPARE(ShownIds().size(), 2);
        // The selection stays for another try after a refused deletion.
        AnswerBox(true);
        m_view->DeleteSelected();
        QCOMPARE(m_view->GetSelectedIds(), QStringList{ids[1]});
        // The service lives as long as the test object, so the canned refusal would otherwise also
        // meet the tests that follow.
        AddFileOperationRoutes(m_api.Service());
    }

    void restorePutsEntriesBack()
    {
        const QStringList ids = Bin({"a.txt", "b.txt"});
        ShowBin();
        // A node for the former folder is put into the cache so that the check further down can
        // see it dropped; without it that check would pass for no reason.
        CDirNode cached;
        cached.SetId(QString::number(m_folder));
        cached.SetPageSize(100);
        cached.SetTotalCount(0);
        cached.SetPage(0);
        DataCenter::GetInstance()->SetDirNode(cached);
        QSignalSpy messages(m_view, &CRecycleView::notifyMessage);
        m_view->SetItemSelected(ids[0], true);
        // The view restores without asking, so no box is answered here; in the page the
        // confirmation comes before this step.
        m_view->RevertSelected();
        QCOMPARE(m_api.RequestsTo(QStringLiteral("POST"), "/pc/rb/revert")
                     .first()
                     .form.value(QStringLiteral("tid")),
                 ids[0] + ",");
        QCOMPARE(ParentOf(ids[0]), m_folder);
        QCOMPARE(BinIds(), QList<qint64>{ids[1].toLongLong()});
        QCOMPARE(ShownIds(), QStringList{ids[1]});
        QCOMPARE(Messages(messages), QStringList{QStringLiteral("还原成功|3")});
        // The former folder is fetched afresh when next opened.
        CDirNode out;
        // A result of -1 means that no node is cached for the folder. The old one would lack the
        // file that has just come back.
        QCOMPARE(DataCenter::GetInstance()->GetDirNode(QString::number(m_folder), &out), -1);
        QVERIFY(m_view->GetSelectedIds().isEmpty());
    }

    // The bin lists the newest deletion first: after the restore the file of
    // the top folder, which has no former folder name, moves into the row
    // that showed "资料".
    void restoreLeavesNoFormerPositionOnTheReusedRow()
    {
        // Binned first and therefore listed below the other file. Its parent is 0, the top folder.
        const QString atTop = BinFrom(0, {QStringLiteral("顶层.txt")}).first();
        const QString inFolder = Bin({QStringLiteral("报告.docx")}).first();
        ShowBin();
        CListItem *first = m_view->GetItemById(inFolder);
        QVERIFY(first);
        QCOMPARE(static_cast<CRecycleItem *>(first)->GetPosition()->text(), QStringLiteral("资料"));
        m_view->SetItemSelected(inFolder, true);
        m_view->RevertSelected();
        QCOMPARE(ShownIds(), QStringList{atTop});
        // The same row object now shows another entry, which is what makes leftover text possible.
        QCOMPARE(m_view->GetItemById(atTop), first);
        const CTextLabel *position = static_cast<CRecycleItem *>(first)->GetPosition();
        // Text and tool tip must both be emptied, since the new entry has no folder name to
        // overwrite them with, while the data still gets the parent id 0.
        QCOMPARE(position->text(), QString());
        QCOMPARE(position->toolTip(), QString());
        QCOMPARE(position->GetData().toString(), QStringLiteral("0"));
    }

    void refusedRestore_data()
    {
        QTest::addColumn<bool>("spaceFull");
        QTest::addColumn<QString>("message");
        QTest::newRow("space used up") << true << "还原失败，网盘空间不足|1";
        QTest::newRow("no answer") << false << "网络异常，请刷新重试|1";
    }

    void refusedRestore()
    {
        QFETCH(bool, spaceFull);
        QFETCH(QString, message);
        const QStringList ids = Bin({"a.txt"});
        ShowBin();
        if (spaceFull) {
            m_api.Service().Edit([](FakeState &state) {
                FakeProfile &profile = state.Record(FakeApi::kUserId).profile;
                // Uses up the whole quota, so the service itself refuses the restore.
                profile.spaceUsedExtra = profile.spaceTotal;
                return 0;
            });
        } else {
            // An empty body with status 502 gives the client nothing to parse, which must be
            // reported as a network error and not as lack of space.
            m_api.Answer(QStringLiteral("POST"), "/pc/rb/revert", QByteArray(), 502);
        }
        QSignalSpy messages(m_view, &CRecycleView::notifyMessage);
        m_view->SetItemSelected(ids[0], true);
        m_view->RevertSelected();
        QCOMPARE(Messages(messages), QStringList{message});
        // Whatever the reason for the refusal, the file has to stay in the service's bin.
        QCOMPARE(BinIds(), QList<qint64>{ids[0].toLongLong()});
        // Brings back the normal restore route after the 502 answer; in the other case nothing was
        // replaced.
        AddFileOperationRoutes(m_api.Service());
        // The list comes back from the service either way.
        Serve();
        QTRY_COMPARE(ShownIds(), ids);
    }
};

// The test class is declared in this source file, so its moc output has to be included here to be
// compiled with it.
VYN_TEST_MAIN(TestRecycleView)
#include "tst_recycleview.moc"
