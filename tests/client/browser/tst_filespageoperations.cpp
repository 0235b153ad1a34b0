// The files page's operations without a window, against the fake service:
// what each one sends, what it leaves in the drive and the folder cache, and
// the toasts it returns for the page to show.
#include "client/api/Requester.h"
#include "client/browser/CloudFolderSource.h"
#include "client/browser/FilesPageOperations.h"
#include "client/browser/UploadIntake.h"
#include "client/records/TransferCodes.h"
#include "client/shell/CompanionStarter.h"
#include "client/transfer/CTransferQueue.h"
#include "common/CompanionRecords.h"
#include "common/ServiceHosts.h"
#include "testing/fakecompanion/FakeCompanionFiles.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/CompanionSenderStandIn.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FileViewFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

#include <QSignalSpy>

using namespace FileViewFixture;

namespace {
// Runs FilesPageOperations through data-driven rows and compares three things after each call: the
// outcome it returns, the form fields that reached the fake service, and the state left in the
// fake's records and in the folder cache behind Center(). A new FakeApi is made for each row,
// while Center() and the transfer queues live on for the whole process, so init() or the test
// itself resets them. MakeDrive() has to run before Ids(), Holders() or Dropped(), because these
// turn row names into ids through the map it fills. Clipboard and export progress live in the
// operations object, so a test of several steps keeps one object throughout.
const int kWait = 20000;
// Holders() walks this list in order and Dropped() is called with it, so expected lists name
// folders in this order too, whatever order the targets had.
const QStringList kDrive{"来源", "甲", "乙"};

// Flattens the toasts to "kind text" strings, so that one comparison covers their number, order,
// kind and wording. A toast of kind 3 with the text 文件复制成功 becomes "3 文件复制成功".
QStringList Texts(const FilesPageOperations::Outcome &outcome)
{
    QStringList texts;
    for (const FilesPageOperations::Toast &toast : outcome.toasts)
        texts.append(QStringLiteral("%1 %2").arg(toast.kind).arg(toast.text));
    return texts;
}

// Takes the document viewer's record, as the companion hub would hand it over.
class DocViewerRecorder : public CompanionSenderStandIn
{
public:
    // File ids in order of arrival. A record that does not decode adds nothing, so a size of 1
    // means that one readable record came.
    QStringList files;
    void SendToDocViewer(QByteArray record) override
    {
        DocViewerInfo doc;
        if (DocViewerInfo::Decode(record, &doc))
            files.append(doc.fileId);
    }
};
} // namespace

// Qt Test uses one object of this class for all rows and calls init() and cleanup() around each of
// them. Members other than m_api therefore carry over from row to row.
class TestFilesPageOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Passed by address to the operations objects, which are locals or temporaries inside the
    // tests, so this member outlives them.
    CloudFolderSource m_source;
    // The drive's folders by the names the rows use; "missing" names none.
    QMap<QString, QString> m_folders;

    // FilesPageOperations has signals and so is a QObject, which cannot be copied. Returning it
    // this way works because the object is built directly in the caller's variable; putting it in
    // a named local here first would not compile.
    FilesPageOperations Operations() { return FilesPageOperations(&m_source, nullptr); }

    // Folders 来源 (holding 图.png), 甲 and 乙, each cached as if shown.
    QString MakeDrive()
    {
        // The map survives from the previous row, but its ids belonged to that row's FakeApi.
        m_folders.clear();
        for (const QString &name : kDrive) {
            m_folders.insert(name, QString::number(m_api->AddFolder(name, 0)));
            LocalFolder(m_folders.value(name)).Put();
        }
        // An id that MakeDrive() never adds to the drive. It is not empty, so the request is still
        // sent and the refusal comes back from the service.
        m_folders.insert(QStringLiteral("missing"), QStringLiteral("987654"));
        // The file's id is returned because the tests send it, while Holders() looks the file up
        // by name.
        return QString::number(m_api->AddFile(
            QStringLiteral("图.png"), "x", m_folders.value(QStringLiteral("来源")).toLongLong()));
    }

    // Keeps order and length, so the result can be compared by index with the requests sent. A
    // name that is not in the map gives an empty string, not a failure.
    QStringList Ids(const QStringList &names) const
    {
        QStringList ids;
        for (const QString &name : names)
            ids.append(m_folders.value(name));
        return ids;
    }

    // The folders among 来源, 甲 and 乙 that hold a file of that name, as
    // often as they hold it.
    QStringList Holders(const QString &file)
    {
        // Looks at the fake's own entries, not at the client's cache, so it shows what really
        // happened in the drive. Only names leave the callback, no reference into the state.
        return m_api->Service().Edit([&](FakeState &state) {
            QStringList holders;
            for (const QString &name : kDrive) {
                const qint64 id = m_folders.value(name).toLongLong();
                for (const FakeEntry &entry : state.Children(FakeApi::kUserId, id)) {
                    if (entry.name == file)
                        holders.append(name);
                }
            }
            return holders;
        });
    }

    // Tells which folders are no longer cached. This means something only after MakeDrive() has
    // cached them, since a folder that was never put there would count as dropped as well.
    QStringList Dropped(const QStringList &names) const
    {
        QStringList dropped;
        for (const QString &name : names) {
            if (!Center()->IsDirNodeExist(m_folders.value(name)))
                dropped.append(name);
        }
        return dropped;
    }

private slots:
    void initTestCase()
    {
        TransferEngineFixture::LoadStores();
        // The document viewer starts from the fake's links and gets its record at once.
        CompanionStarter::Install();
        CompanionStarter::SetCompanionFolder(FakeCompanionFiles::LinkFolder());
        CompanionStarter::DocViewerDelayMs() = 0;
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        // A failed check in init() makes Qt Test skip the row, so no test runs against a service
        // that did not start.
        QVERIFY(m_api->IsRunning());
        // The cache outlives the FakeApi, and a folder left by the previous row would spoil the
        // IsDirNodeExist() checks.
        Center()->ClearDirNodes();
        // hiddenMode() can leave the hidden mode on, so it is switched off again for whatever runs
        // next.
        Center()->SetHiddenState(QStringLiteral("0"), 0);
    }

    // Called after failed rows too, so a fake with faults or canned answers set on it does not
    // reach the next row.
    void cleanup() { m_api.reset(); }

    // The limit is inclusive: 1000 entries pass with an empty warning and 1001 do not. Kind 0
    // gives the wording for a move, 1 that for a copy, and the row with kind 2 gets the neutral
    // one.
    void limitWarning_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("warning");
        QTest::newRow("1000 to move") << 0 << 1000 << "";
        QTest::newRow("1001 to move") << 0 << 1001 << "移动文件(夹)个数不能超过1000";
        QTest::newRow("1001 to copy") << 1 << 1001 << "复制文件(夹)个数不能超过1000";
        QTest::newRow("1001 for another use") << 2 << 1001 << "文件(夹)个数不能超过1000";
    }

    void limitWarning()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(QString, warning);
        // QString treats null and empty as equal, so either one satisfies the row without a
        // warning.
        QCOMPARE(FilesPageOperations::LimitWarning(kind, count), warning);
    }

    // In these rows a successful copy drops the target folders from the cache, while a move also
    // drops the source, whose content has changed too. Where the service refuses, the folder
    // concerned stays cached.
    void copyAndMove_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QStringList>("holders");
        QTest::addColumn<QStringList>("dropped");
        // The leading digit is the toast's kind as written by Texts(): 3 for success and 2 for a
        // refusal in these rows.
        const QString copied = QStringLiteral("3 文件复制成功");
        const QString missing = QStringLiteral("2 文件不存在");
        QTest::newRow("copy to one folder")
            << false << QStringList{"甲"} << false << true << QStringList{copied}
            << QStringList{"来源", "甲"} << QStringList{"甲"};
        QTest::newRow("copy to two: each copied and dropped")
            << false << QStringList{"甲", "乙"} << false << true << QStringList{copied, copied}
            << QStringList{"来源", "甲", "乙"} << QStringList{"甲", "乙"};
        QTest::newRow("copy refused: the service's reason")
            << false << QStringList{"missing"} << false << false << QStringList{missing}
            << QStringList{"来源"} << QStringList();
        // Nothing is rolled back: the copy in 甲 stays and has its own toast, yet the refusal of
        // the second folder makes the whole outcome not done.
        QTest::newRow("copy to two, the second refused")
            << false << QStringList{"甲", "missing"} << false << false
            << QStringList{copied, missing} << QStringList{"来源", "甲"} << QStringList{"甲"};
        QTest::newRow("a quiet copy shows nothing")
            << false << QStringList{"甲"} << true << true << QStringList()
            << QStringList{"来源", "甲"} << QStringList{"甲"};
        // With no toast, the false done value is all that tells the caller about the refusal.
        QTest::newRow("a quiet refused copy shows nothing")
            << false << QStringList{"missing"} << true << false << QStringList()
            << QStringList{"来源"} << QStringList();
        // An empty target list is not done, but it gives no toast and, by the count in
        // copyAndMove(), sends no request.
        QTest::newRow("copy to no folder") << false << QStringList() << false << false
                                           << QStringList() << QStringList{"来源"} << QStringList();
        // The targets are 乙 and then 甲, and only 乙 receives the file. 甲 therefore stays cached,
        // and the dropped folders are 来源 and 乙.
        QTest::newRow("move goes to the first folder only")
            << true << QStringList{"乙", "甲"} << false << true << QStringList{"3 文件移动成功"}
            << QStringList{"乙"} << QStringList{"来源", "乙"};
        QTest::newRow("a quiet move shows no success")
            << true << QStringList{"甲"} << true << true << QStringList() << QStringList{"甲"}
            << QStringList{"来源", "甲"};
        // Quiet silences a move's success but not its failure, unlike a copy, where it silences
        // both.
        QTest::newRow("a refused move speaks even when quiet")
            << true << QStringList{"missing"} << true << false << QStringList{missing}
            << QStringList{"来源"} << QStringList();
        QTest::newRow("move to no folder") << true << QStringList() << false << false
                                           << QStringList() << QStringList{"来源"} << QStringList();
    }

    void copyAndMove()
    {
        QFETCH(bool, move);
        QFETCH(QStringList, targets);
        QFETCH(bool, quiet);
        QFETCH(bool, done);
        QFETCH(QStringList, toasts);
        QFETCH(QStringList, holders);
        QFETCH(QStringList, dropped);
        // This must come before Ids(targets) below, which reads the map filled here.
        const QString file = MakeDrive();
        const QString source = m_folders.value(QStringLiteral("来源"));
        FilesPageOperations operations = Operations();
        const FilesPageOperations::Outcome outcome
            = move ? operations.Move(source, {file}, Ids(targets), quiet)
                   : operations.Copy(source, {file}, Ids(targets), quiet);
        QCOMPARE(outcome.done, done);
        QCOMPARE(Texts(outcome), toasts);
        // The drive and the cache are checked separately, since a copy could succeed and still
        // leave a stale listing behind.
        QCOMPARE(Holders(QStringLiteral("图.png")), holders);
        QCOMPARE(Dropped(kDrive), dropped);
        // Ids go each with a comma after it; a copy asks once per folder.
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", "/pc/ufile/copy")
                                        + m_api->RequestsTo("POST", "/pc/ufile/move");
        // A copy sends one request for each target and a move at most one: two targets give 2 for
        // a copy and 1 for a move, and no target gives 0 for both. As the list joins both paths, a
        // stray request to the other one would show here as well.
        QCOMPARE(sent.size(), move ? qMin(1, int(targets.size())) : int(targets.size()));
        for (int i = 0; i < sent.size(); ++i) {
            const FakeRequest &request = sent.at(i);
            // The two calls name their fields differently: a move sends "ids" and "to_cid", a copy
            // "fid" and "pid". Even a single id ends in a comma.
            QCOMPARE(request.form.value(move ? "ids" : "fid"), file + QLatin1Char(','));
            // Requests come in the order of the targets, so index i fits both lists. A move gets
            // no further than index 0.
            QCOMPARE(request.form.value(move ? "to_cid" : "pid"), Ids(targets).at(i));
            if (move)
                QCOMPARE(request.form.value("cid"), source);
        }
    }

    // The tip starts at 501 entries; 500 still pass without it. Quiet suppresses it for a copy but
    // not for a move.
    void waitTip_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QString>("tip");
        QTest::newRow("500 to copy") << false << 500 << false << "";
        QTest::newRow("501 to copy") << false << 501 << false << "正在复制文件...";
        QTest::newRow("501 to copy quietly") << false << 501 << true << "";
        QTest::newRow("500 to move") << true << 500 << false << "";
        QTest::newRow("501 to move, quiet or not") << true << 501 << true << "正在移动文件...";
    }

    void waitTip()
    {
        QFETCH(bool, move);
        QFETCH(int, count);
        QFETCH(bool, quiet);
        QFETCH(QString, tip);
        MakeDrive();
        // The ids are made up, as just their number decides about the tip. Whether the service
        // accepts them does not matter, and the outcome is ignored.
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids.append(QString::number(700000 + i));
        FilesPageOperations operations = Operations();
        // The spy has to be attached before the call, because nothing is waited for afterwards:
        // the signal must have come by the time Move() or Copy() returns.
        QSignalSpy waiting(&operations, &FilesPageOperations::waiting);
        const QStringList target = Ids({"甲"});
        move ? operations.Move(QStringLiteral("0"), ids, target, quiet)
             : operations.Copy(QStringLiteral("0"), ids, target, quiet);
        // One tip covers the whole operation, however many ids it has.
        QCOMPARE(waiting.size(), tip.isEmpty() ? 0 : 1);
        if (!tip.isEmpty())
            QCOMPARE(waiting.first().first().toString(), tip);
    }

    // Kind 0 is a cut and kind 1 a copy, the same numbers that LimitWarning() takes for moving and
    // copying.
    void pasteTwice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("holders");
        QTest::addColumn<bool>("clipboardKept");
        QTest::newRow("a cut pastes once") << 0 << QStringList{"甲"} << false;
        // The original stays in 来源, and each of the two pastes leaves a file of the same name in
        // 甲, hence 甲 twice.
        QTest::newRow("a copy pastes again") << 1 << QStringList{"来源", "甲", "甲"} << true;
    }

    void pasteTwice()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, holders);
        QFETCH(bool, clipboardKept);
        const QString file = MakeDrive();
        FilesPageOperations operations = Operations();
        // The clipboard is held by this object, so both pastes must go through it; another one
        // from Operations() would not have these ids.
        operations.TakeClipboard(kind, m_folders.value(QStringLiteral("来源")), {file});
        const QString target = m_folders.value(QStringLiteral("甲"));
        QVERIFY(operations.Paste(target, false).done);
        const FilesPageOperations::Outcome second = operations.Paste(target, false);
        QCOMPARE(second.done, clipboardKept);
        // Pasting from an emptied clipboard fails silently: not done and no toast. A copy's second
        // paste reports success again.
        QCOMPARE(second.toasts.isEmpty(), !clipboardKept);
        QCOMPARE(Holders(QStringLiteral("图.png")), holders);
        QCOMPARE(operations.GetClipboardIds(), clipboardKept ? QStringList{file} : QStringList());
        // An emptied clipboard asks nothing more of the service.
        QCOMPARE(m_api->RequestsTo("POST", "/pc/ufile/move").size(), kind == 0 ? 1 : 0);
        // Two pastes of a copy make two requests here, while a cut makes one request to the move
        // path and none to this one.
        QCOMPARE(m_api->RequestsTo("POST", "/pc/ufile/copy").size(), kind == 0 ? 0 : 2);
    }

    void shareAgreement_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("accepted") << 200 << true << QStringList();
        QTest::newRow("the service fails") << 500 << false << QStringList{"2 网络异常，分享失败！"};
    }

    void shareAgreement()
    {
        QFETCH(int, status);
        QFETCH(bool, done);
        QFETCH(QStringList, toasts);
        // The fault has to be in place before the call. With status 200 none is set and the fake
        // answers by itself.
        if (status != 200)
            m_api->Service().SetFault("POST",
                                      ServiceHosts::kApi,
                                      "/pc/user/allow_protocol",
                                      FakeFault::WithStatus(status));
        FilesPageOperations operations = Operations();
        const FilesPageOperations::Outcome outcome = operations.AcceptShareAgreement();
        QCOMPARE(outcome.done, done);
        QCOMPARE(Texts(outcome), toasts);
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", "/pc/user/allow_protocol");
        // One request in both rows, so a failure is reported at once and not tried again.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("action"), QStringLiteral("pubshare"));
        // The fake's record shows that the service really took the agreement, which an answer
        // without an error would not prove.
        if (done) {
            QVERIFY(m_api->Service().Edit([](FakeState &state) {
                return state.Record(FakeApi::kUserId).shareAgreementAccepted;
            }));
        }
    }

    // Caches the folder of shares first, so that its absence afterwards is the work of
    // ForgetShares() and the next listing cannot come from the cache.
    void sharedListLoadsAgain()
    {
        LocalFolder(QString::fromLatin1(ShareFolderId)).Put();
        Operations().ForgetShares();
        QVERIFY(!Center()->IsDirNodeExist(QString::fromLatin1(ShareFolderId)));
    }

    // "reloads" counts shortcutsChanged signals, and "shortcutsAfter" the shortcuts the fake holds
    // at the end. The two can differ, because a canned answer in "fixture" leaves the fake's
    // record as it was.
    void shortcuts_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<int>("reloads");
        QTest::addColumn<int>("shortcutsAfter");
        const QString set = QStringLiteral("3 设置成功");
        QTest::newRow("added") << true << QStringList{"甲", "乙"} << QByteArray()
                               << QStringList{set} << 1 << 2;
        // The test sets up 甲 and 乙 first, so removing 甲 leaves one.
        QTest::newRow("removed") << false << QStringList{"甲"} << QByteArray() << QStringList{set}
                                 << 1 << 1;
        // One unknown folder refuses the whole request: 甲 is not added either, so the count stays
        // 0.
        QTest::newRow("a folder the drive lacks")
            << true << QStringList{"甲", "missing"} << QByteArray() << QStringList{"2 文件夹不存在"}
            << 0 << 0;
        // This row and the next differ just in the error text of the answer, so it is the text
        // that decides whether shortcutsChanged is sent.
        QTest::newRow("the service stopped at its limit: reloaded all the same")
            << true << QStringList{"甲"} << Json("{'state':false,'error':'一次最多添加500个'}")
            << QStringList{"2 一次最多添加500个"} << 1 << 0;
        QTest::newRow("another refusal")
            << true << QStringList{"甲"} << Json("{'state':false,'error':'操作太频繁'}")
            << QStringList{"2 操作太频繁"} << 0 << 0;
    }

    void shortcuts()
    {
        QFETCH(bool, add);
        QFETCH(QStringList, folders);
        QFETCH(QByteArray, fixture);
        QFETCH(QStringList, toasts);
        QFETCH(int, reloads);
        QFETCH(int, shortcutsAfter);
        MakeDrive();
        // A removal needs something to remove. Two are set, so that the one left over shows that
        // the other folder was not touched.
        if (!add) {
            const qint64 first = m_folders.value(QStringLiteral("甲")).toLongLong();
            const qint64 second = m_folders.value(QStringLiteral("乙")).toLongLong();
            m_api->Service().Edit([&](FakeState &state) {
                state.Record(FakeApi::kUserId).shortcuts = {{first, 1}, {second, 2}};
            });
        }
        if (!fixture.isEmpty())
            m_api->Answer("POST", "/pc/category/shortcut", fixture);
        FilesPageOperations operations = Operations();
        QSignalSpy changed(&operations, &FilesPageOperations::shortcutsChanged);
        const FilesPageOperations::Outcome outcome = operations.SetShortcut(add, Ids(folders));
        QCOMPARE(Texts(outcome), toasts);
        QCOMPARE(changed.size(), reloads);
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", "/pc/category/shortcut");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("op"), add ? QStringLiteral("add") : "delete");
        // All folders go in one request, joined by commas with none at the end, unlike the ids of
        // a copy or move.
        QCOMPARE(sent.first().form.value("file_id"), Ids(folders).join(QLatin1Char(',')));
        const int held = m_api->Service().Edit(
            [](FakeState &state) { return int(state.Record(FakeApi::kUserId).shortcuts.size()); });
        QCOMPARE(held, shortcutsAfter);
    }

    // "pendingPolls" is how long the fake keeps the job unfinished, and "polls" how often
    // PollExport() gets called before polling stops. With 2 pending the third call finds the file;
    // with 10 the fifth call gives up, after four requests.
    void exportTree_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("pendingPolls");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("opened");
        QTest::newRow("ready at the third poll") << true << 2 << QStringList() << 3 << true;
        QTest::newRow("given up after five") << true << 10 << QStringList() << 5 << false;
        QTest::newRow("refused: no poll")
            << false << 0 << QStringList{"2 文件不存在"} << 0 << false;
    }

    void exportTree()
    {
        QFETCH(bool, exists);
        QFETCH(int, pendingPolls);
        QFETCH(QStringList, toasts);
        QFETCH(int, polls);
        QFETCH(bool, opened);
        MakeDrive();
        // MakeDrive() does not cache the top folder, so it is put here to let the check below see
        // whether it was dropped.
        LocalFolder(m_source.Root()).Put();
        const QString folder = m_folders.value(exists ? QStringLiteral("甲") : "missing");
        // Created before the export starts, so that it is there when the viewer's record is sent.
        DocViewerRecorder viewer;
        FilesPageOperations operations = Operations();
        QSignalSpy ended(&operations, &FilesPageOperations::exportEnded);
        const FilesPageOperations::Outcome outcome = operations.StartExport({folder});
        QCOMPARE(Texts(outcome), toasts);
        // The polling state already tells whether the service took the job, before any poll is
        // made.
        QCOMPARE(operations.IsExportPolling(), exists);
        const QList<FakeRequest> started = m_api->RequestsTo("POST", "/pc/2.0/ufile/export_dir");
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().form.value("file_ids"), folder);
        QCOMPARE(started.first().form.value("target"), QStringLiteral("U_1_0"));
        // Set only now, because the job exists in the fake once StartExport() has been accepted.
        m_api->Service().Edit([&](FakeState &state) {
            for (FakeExport &job : state.Record(FakeApi::kUserId).exports)
                job.pendingPolls = pendingPolls;
        });
        int made = 0;
        // The test calls the polls itself and waits for no timer. The bound of 10 ends the loop if
        // polling never stops, and the count then fails the comparison below.
        while (operations.IsExportPolling() && made < 10) {
            operations.PollExport();
            ++made;
        }
        QCOMPARE(made, polls);
        QCOMPARE(operations.GetExportPolls(), 0);
        // An accepted export ends with exactly one signal, also when it gives up; its argument
        // tells whether the file was opened. A refused one sends none.
        QCOMPARE(ended.size(), exists ? 1 : 0);
        if (exists)
            QCOMPARE(ended.first().first().toBool(), opened);
        // The last poll never asks: it gives up.
        QCOMPARE(m_api->RequestsTo("GET", "/pc/2.0/ufile/export_dir").size(),
                 opened ? polls : qMax(0, polls - 1));
        // The tree file lands in the top folder, which loads afresh.
        QCOMPARE(Center()->IsDirNodeExist(m_source.Root()), !opened);
        // The viewer is started only when the file was opened; the other rows have nothing to wait
        // for or to shut down.
        if (!opened)
            return;
        // The record goes out once the viewer has started, which happens after PollExport() has
        // returned, so it is awaited.
        QTRY_COMPARE_WITH_TIMEOUT(viewer.files.size(), 1, kWait);
        const CompanionInfo &info = CompanionInfoOf(CompanionProgram::DocViewer);
        // The viewer is a program of its own and would outlive this row, so it is told to quit and
        // the test waits until it no longer counts as running.
        FakeCompanionFiles::Quit(CompanionProgram::DocViewer);
        QTRY_VERIFY_WITH_TIMEOUT(!Requester::GetInstance()->IsAppRunning(QLatin1String(info.name),
                                                                         QLatin1String(info.appId)),
                                 kWait);
    }

    // "show" is the value expected in the switch request: "0" when leaving, "1" when entering, and
    // empty when no request may be sent.
    void hiddenMode_data()
    {
        QTest::addColumn<int>("hiddenBefore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QString>("show");
        QTest::newRow("left without a key") << 1 << "" << true << QStringList() << "0";
        QTest::newRow("entered with the right key") << 0 << "2468" << true << QStringList() << "1";
        // A wrong key stops before the switch: the mode, the cache and the service's setting stay
        // as they were.
        QTest::newRow("a wrong key") << 0 << "1357" << false << QStringList{"1 安全密钥错误"} << "";
    }

    void hiddenMode()
    {
        QFETCH(int, hiddenBefore);
        QFETCH(QString, typed);
        QFETCH(bool, done);
        QFETCH(QStringList, toasts);
        QFETCH(QString, show);
        QVERIFY(m_api->ServeTls({ServiceHosts::Host(ServiceHosts::kPassport)}));
        m_api->Service().Edit(
            [](FakeState &state) { state.Record(FakeApi::kUserId).securityKey = "2468"; });
        Center()->SetHiddenState(QStringLiteral("1"), hiddenBefore);
        LocalFolder(QStringLiteral("0")).Put();
        FilesPageOperations operations = Operations();
        const FilesPageOperations::Outcome outcome
            = hiddenBefore != 0 ? operations.LeaveHidden() : operations.EnterHidden(typed);
        QCOMPARE(outcome.done, done);
        QCOMPARE(Texts(outcome), toasts);
        QString flag;
        // Neither 0 nor 1, so a GetHiddenState() that wrote nothing could not pass for a right
        // answer.
        int hidden = -1;
        Center()->GetHiddenState(&flag, &hidden);
        QCOMPARE(flag, QStringLiteral("1"));
        // Success flips the mode, so 1 becomes 0 and 0 becomes 1. The flag beside it keeps its "1"
        // in both directions.
        QCOMPARE(hidden, done ? 1 - hiddenBefore : hiddenBefore);
        // Every cached folder was listed in the other mode.
        QCOMPARE(Center()->IsDirNodeExist(QStringLiteral("0")), !done);
        const QList<FakeRequest> switched = m_api->RequestsTo("GET", "/pc/ufile/hiddenswitch");
        QCOMPARE(switched.size(), show.isEmpty() ? 0 : 1);
        if (!show.isEmpty())
            QCOMPARE(switched.first().params.value("show"), show);
    }

    void handOver()
    {
        TransferEngineFixture::ResetQueues();
        // Paused before the hand-over, so that the queue does not start the tasks while the test
        // still reads them as stored.
        TransferEngineFixture::Queue(TRANSFER_UPLOAD)->Pause();
        const UploadIntake intake(10, 100, [](const QString &) { return false; });
        // The trailing slash marks a folder. In the stored tasks the file has type 1 and the
        // folder type 0, both with target 42.
        const UploadIntake::Plan plan
            = intake.Take({"/home/u/a.txt", "/home/u/docs/"}, "42", "42", false);
        Operations().HandOver(plan);
        QList<TransferFileInfo> tasks;
        Center()->GetAllTasks(true, &tasks);
        QStringList seen;
        QStringList ids;
        for (const TransferFileInfo &task : tasks) {
            seen.append(QStringLiteral("%1 %2 %3").arg(task.fileid, task.targetid).arg(task.type));
            ids.append(task.taskid);
        }
        // The order in which the store returns tasks is not part of the check.
        seen.sort();
        // Cleaned up before the comparison, because a failing QCOMPARE returns at once and would
        // leave both tasks in the store for later tests.
        TransferEngineFixture::ResetQueues();
        Center()->RemoveTasksFromDB(true, ids, false);
        QCOMPARE(seen, (QStringList{"/home/u/a.txt 42 1", "/home/u/docs/ 42 0"}));
    }
};

VYN_TEST_MAIN(TestFilesPageOperations)
#include "tst_filespageoperations.moc"
