/*
 * Tests the first step of an upload: hashing the local file and asking the broker for a place to
 * put it. A test writes a file and its element with Element, runs QuickUpload or InitUpload, then
 * checks the element for the outcome and InitRequests for what was sent. QuickUpload hashes the
 * file itself; tests that call InitUpload directly set the SHA-1 first. Folder locks live in the
 * shared DataCenter under a task id, so tests take a new id from TaskId and check that no lock
 * stays behind.
 */
#include "client/api/Requester.h"
#include "client/api/UploadInitInfo.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TransferPacing.h"
#include "testing/fakeservice/FakeObjectStore.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/UploadRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

Q_DECLARE_METATYPE(FakeFault)

namespace {
// The recorded requests in the order they came; an empty list proves that the broker was not
// asked.
QList<FakeRequest> InitRequests(FakeApi &api)
{
    return api.RequestsTo(QStringLiteral("POST"), UploadRoutes::kInitPath);
}

// Reads the names from the raw body, because their order matters to the tests and a parsed form
// would not show it.
QStringList Keys(const QByteArray &form)
{
    QStringList keys;
    for (const QByteArray &pair : form.split('&'))
        keys << QString::fromLatin1(pair.left(pair.indexOf('=')));
    return keys;
}
} // namespace

class TestUploadInit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not reset between tests, so a task id is used once in the whole run and locks of one test
    // cannot meet those of another.
    int m_serial = 0;

    QString Root() const { return m_dir->path() + QLatin1Char('/'); }

    // A local file below the task's folder and its element.
    TransferElementInfo Element(const QString &relative, const QByteArray &content)
    {
        // For "A/x.txt" the path ends in "A/" and the parent is the root, so the part between them
        // is the folder to create in the cloud. The SHA-1 is left unset.
        const QString path = Root() + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        TransferElementInfo element;
        element.type = 1;
        element.fileid = path;
        element.name = QFileInfo(path).fileName();
        element.path = QFileInfo(path).path() + QLatin1Char('/');
        element.parentid = Root();
        element.filesize = content.size();
        element.targetid = QStringLiteral("0");
        return element;
    }

    QString TaskId() { return QStringLiteral("init%1").arg(++m_serial); }

    // Reads the fake drive's state under the service's Edit call and returns the list; folder 0 is
    // the top, where these tests upload.
    QList<FakeEntry> Children(qint64 folder)
    {
        return m_api->Service().Edit(
            [&](FakeState &state) { return state.Children(FakeApi::kUserId, folder); });
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        m_api.reset();
        m_dir.reset();
    }

    // A top-level file: the default target, no path pair, the sorted
    // parameters and the token last; no folder lock left behind.
    void topLevelFile()
    {
        // The space in the name shows how the form is encoded.
        TransferElementInfo element = Element(QStringLiteral("top file.txt"), "top level");
        const QString task = TaskId();
        QVERIFY(
            CUtility::QuickUpload(TRANSFER_UPLOAD, task, QStringLiteral("b1"), &element, nullptr));
        QCOMPARE(element.sha1, FakeRouteHelpers::Sha1Hex("top level"));
        // The plain folder id 0 was rewritten to the broker's form, U_1_ followed by the folder
        // id.
        QCOMPARE(element.targetid, QStringLiteral("U_1_0"));
        QCOMPARE(element.bucket, QString::fromLatin1(FakeObjectStore::kBucket));
        QVERIFY(!element.objectid.isEmpty() && element.uploadid.isEmpty());
        QVERIFY(!element.callbackurl.isEmpty());
        // value(0) gives an empty request if none was sent, so the comparisons fail instead of
        // reading past the list.
        const FakeRequest sent = InitRequests(*m_api).value(0);
        QCOMPARE(Keys(sent.plainBody),
                 QStringList({"appid",
                              "appversion",
                              "fileid",
                              "filename",
                              "filesize",
                              "sig",
                              "t",
                              "target",
                              "topupload",
                              "userid",
                              "token"}));
        QCOMPARE(sent.form.value("filename"), QStringLiteral("top file.txt"));
        // Checked on the raw body: the space must travel as %20, which the parsed form above
        // cannot show.
        QVERIFY(sent.plainBody.contains("filename=top%20file.txt&"));
        QString rest;
        // Trying to take the lock is the test: an empty pair means that no other block held it.
        QCOMPARE(DataCenter::GetInstance()->LockUploadPath(task, QString(), &rest, QString()),
                 (QPair<QString, QString>()));
    }

    // The broker holds the bytes: a proof over a range, then finished at
    // once, nothing sent to object storage.
    void quickUploadWithProof()
    {
        // Neighbouring bytes differ by 31 (7, 38, 69 and so on), so a proof taken one byte off
        // gives another SHA-1.
        QByteArray content;
        for (int i = 0; i < 200000; ++i)
            content.append(char(i * 31 + 7));
        m_api->AddFile(QStringLiteral("held.bin"), content);
        TransferElementInfo element = Element(QStringLiteral("copy.bin"), content);
        QVERIFY(CUtility::QuickUpload(
            TRANSFER_UPLOAD, TaskId(), QStringLiteral("b1"), &element, nullptr));
        QCOMPARE(element.status, ELEMENT_STATUS_FINISHED);
        QCOMPARE(element.error, 0);
        const QList<FakeRequest> sent = InitRequests(*m_api);
        // The first request is answered with a range to prove, the second repeats the question
        // with the proof.
        QCOMPARE(sent.size(), 2);
        const QStringList keys = Keys(sent.at(1).plainBody);
        // The proof pairs follow the sorted parameters, and the token still closes the form.
        QCOMPARE(keys.mid(keys.size() - 4),
                 QStringList({"sign_key", "sign_val", "sign_check", "token"}));
        // The range names its first and last byte, both included: "10-19" means ten bytes, hence
        // the + 1 below.
        const QString range = sent.at(1).form.value("sign_check");
        const qint64 first = range.section('-', 0, 0).toLongLong();
        const qint64 last = range.section('-', 1, 1).toLongLong();
        QCOMPARE(sent.at(1).form.value("sign_val"),
                 FakeRouteHelpers::Sha1Hex(content.mid(int(first), int(last - first + 1))));
        // The held file and its copy: the broker made the new entry without receiving the content.
        QCOMPARE(Children(0).size(), 2);
        for (const FakeRequest &request : m_api->Service().Requests())
            QVERIFY(request.host != FakeObjectStore::Host());
    }

    // The asked range lies beyond the local file: 703, locks removed.
    void proofBeyondFile()
    {
        const QByteArray held(300000, 'h');
        m_api->AddFile(QStringLiteral("big.bin"), held);
        TransferElementInfo element = Element(QStringLiteral("dir/short.bin"), "short");
        // The element claims the hash and size of the 300000 bytes the broker holds, while the
        // local file has five. InitUpload is called directly because QuickUpload would hash the
        // real file.
        element.sha1 = FakeRouteHelpers::Sha1Hex(held);
        element.filesize = held.size();
        const QString task = TaskId();
        UploadInitInfo reply;
        QVERIFY(!CUtility::InitUpload(task, QStringLiteral("b1"), &element, &reply));
        QCOMPARE(reply.statuscode, 703);
        QCOMPARE(element.errorcode, 703);
        QCOMPARE(element.message, QStringLiteral("上传校验失败"));
        QString rest;
        QCOMPARE(DataCenter::GetInstance()->LockUploadPath(
                     task, QStringLiteral("dir/"), &rest, QString()),
                 (QPair<QString, QString>()));
        // Without a proof there is no second request.
        QCOMPARE(InitRequests(*m_api).size(), 1);
    }

    // A nonzero appeal id is added to the message after @@@; with 0 the message ends before it.
    void refused_data()
    {
        QTest::addColumn<int>("appeal");
        QTest::addColumn<QString>("message");
        QTest::newRow("with appeal") << 7 << QStringLiteral("上传失败,3@@@want_appeal_ids=7");
        QTest::newRow("without") << 0 << QStringLiteral("上传失败,3");
    }

    void refused()
    {
        QFETCH(int, appeal);
        QFETCH(QString, message);
        const QByteArray content = "refused content";
        UploadRoutes::Options options;
        options.refused = {{FakeRouteHelpers::Sha1Hex(content), appeal}};
        // Registered again before the upload, so the broker knows which SHA-1 to refuse and with
        // which appeal id.
        UploadRoutes::Register(&m_api->Service(), options);
        TransferElementInfo element = Element(QStringLiteral("bad.bin"), content);
        QVERIFY(!CUtility::QuickUpload(
            TRANSFER_UPLOAD, TaskId(), QStringLiteral("b1"), &element, nullptr));
        QCOMPARE(element.status, ELEMENT_STATUS_FAILED);
        // The two fields differ: error holds the client's kind of failure, errorcode the 414.
        QCOMPARE(element.error, TRANSFER_ERROR_NO_PARAMETERS);
        QCOMPARE(element.errorcode, 414);
        QCOMPARE(element.message, message);
    }

    // A stop cuts the hash short: the element fails, but the stop is no
    // hashing error of the file's, and nothing is asked of the broker.
    void stoppedHashingKeepsTheError()
    {
        TransferElementInfo element = Element(QStringLiteral("stopped.bin"), "stopped");
        // Set before the call, so the hash meets the stop at its first look.
        const std::atomic_bool stop{true};
        QVERIFY(!CUtility::QuickUpload(
            TRANSFER_UPLOAD, TaskId(), QStringLiteral("b1"), &element, &stop));
        QCOMPARE(element.status, ELEMENT_STATUS_FAILED);
        QCOMPARE(element.error, TRANSFER_ERROR_NONE);
        QVERIFY(InitRequests(*m_api).isEmpty());
    }

    // Two files of one new folder at once: one request creates the folder,
    // the other waits for it and names its target without a path.
    void twoFilesOfOneNewFolder()
    {
        const QString task = TaskId();
        TransferElementInfo x = Element(QStringLiteral("A/x.txt"), "x");
        TransferElementInfo y = Element(QStringLiteral("A/y.txt"), "y");
        x.sha1 = FakeRouteHelpers::Sha1Hex("x");
        y.sha1 = FakeRouteHelpers::Sha1Hex("y");
        // Only the first request is held back, for 400 ms; in that time the second thread has to
        // find the folder locked.
        m_api->Service().SetFault(
            "POST", "uplb", UploadRoutes::kInitPath, FakeFault::Delayed(400).Times(1));
        bool okX = false;
        bool okY = false;
        QScopedPointer<QThread> first(QThread::create([&] {
            UploadInitInfo reply;
            okX = CUtility::InitUpload(task, QStringLiteral("bx"), &x, &reply);
        }));
        first->start();
        // The second thread starts once the first request has arrived, which settles that x
        // creates the folder and y waits.
        QTRY_COMPARE_WITH_TIMEOUT(InitRequests(*m_api).size(), 1, 10000);
        QScopedPointer<QThread> second(QThread::create([&] {
            UploadInitInfo reply;
            okY = CUtility::InitUpload(task, QStringLiteral("by"), &y, &reply);
        }));
        second->start();
        // Both threads must have ended before the results and elements they write to are read.
        QVERIFY(first->wait(30000));
        QVERIFY(second->wait(30000));
        QVERIFY(okX && okY);
        const QList<FakeRequest> sent = InitRequests(*m_api);
        QCOMPARE(sent.size(), 2);
        // x sends the folder's path with the top folder as target. y sends no path, as the folder
        // exists by then, and puts its id in the target: folder 12 would give U_1_12.
        QCOMPARE(sent.at(0).form.value("path"), QStringLiteral("A/"));
        QCOMPARE(sent.at(0).form.value("target"), QStringLiteral("U_1_0"));
        QVERIFY(!sent.at(1).form.contains("path"));
        const QList<FakeEntry> folders = Children(0);
        // A second folder here would mean that both requests had created one.
        QCOMPARE(folders.size(), 1);
        QCOMPARE(sent.at(1).form.value("target"), QStringLiteral("U_1_%1").arg(folders.first().id));
        // Each element keeps the target it was sent with, so x still names the top folder.
        QCOMPARE(x.targetid, QStringLiteral("U_1_0"));
        QCOMPARE(y.targetid, sent.at(1).form.value("target"));
    }

    // A folder another block is creating, and a stop: the wait ends.
    void stopEndsFolderWait()
    {
        const QString task = TaskId();
        QString rest;
        // The test takes the lock under another block's name and gives it back only after
        // InitUpload has returned, so the folder does not become free during the wait.
        DataCenter::GetInstance()->LockUploadPath(
            task, QStringLiteral("B/"), &rest, QStringLiteral("other"));
        TransferElementInfo element = Element(QStringLiteral("B/z.txt"), "z");
        element.sha1 = FakeRouteHelpers::Sha1Hex("z");
        std::atomic_bool stop{false};
        // Raises the stop after 200 ms, when InitUpload should already be waiting.
        QScopedPointer<QThread> stopper(QThread::create([&stop] {
            QThread::msleep(200);
            stop = true;
        }));
        stopper->start();
        UploadInitInfo reply;
        QVERIFY(!CUtility::InitUpload(task, QStringLiteral("b1"), &element, &reply, &stop));
        QVERIFY(stopper->wait(10000));
        QVERIFY(InitRequests(*m_api).isEmpty());
        // Released under the name that took it, so the shared DataCenter keeps no lock of this
        // task.
        DataCenter::GetInstance()->UnlockUploadPath(
            task, QStringLiteral("B/"), QStringLiteral("other"));
    }

    // The last row leaves the token as it was and changes the size, which shows that the token
    // covers the size.
    void forgedRequestsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("sig") << "sig";
        QTest::newRow("token") << "token";
        QTest::newRow("size under the token") << "filesize";
    }

    void forgedRequestsRefused()
    {
        QFETCH(QString, field);
        const QByteArray content = "forged";
        QString body;
        const QString url = CUtility::BuildInitUploadRequest(QStringLiteral("f.bin"),
                                                             content.size(),
                                                             FakeRouteHelpers::Sha1Hex(content),
                                                             QStringLiteral("U_1_0"),
                                                             QString(),
                                                             QString(),
                                                             QString(),
                                                             &body,
                                                             QString(),
                                                             0);
        QVERIFY(!url.isEmpty());
        QStringList pairs = body.split('&');
        // Changes one pair and leaves the others: filesize=6 becomes filesize=60, while sig or
        // token gets an extra A. The "=" in the match keeps "sig" from matching longer names.
        for (QString &pair : pairs) {
            if (pair.startsWith(field + '='))
                pair += field == "filesize" ? "0" : "A";
        }
        UploadInitInfo reply;
        // The call returns 1 for a refusal too, since a reply was read; the verdict is in
        // statuscode.
        QCOMPARE(Requester::GetInstance()->InitResumableUpload(url, pairs.join('&'), &reply), 1);
        QVERIFY(reply.statuscode != 0);
        QVERIFY(reply.bucket.isEmpty());
        // The untouched body is accepted.
        UploadInitInfo accepted;
        QCOMPARE(Requester::GetInstance()->InitResumableUpload(url, body, &accepted), 1);
        // Same address, same body but for one pair: the refusal above is due to the changed field
        // alone.
        QCOMPARE(accepted.statuscode, 0);
    }

    // A resumed element keeps its object and upload id but takes the new callback.
    void resumedElementKeepsObject()
    {
        TransferElementInfo element = Element(QStringLiteral("again.bin"), "again");
        // Set as if from an earlier attempt. topLevelFile shows that an unset bucket and object id
        // are filled in from the reply, so keeping these is a choice made by the upload.
        element.bucket = QStringLiteral("kept-bucket");
        element.objectid = QStringLiteral("kept/object");
        element.uploadid = QStringLiteral("KEPT");
        QVERIFY(CUtility::QuickUpload(
            TRANSFER_UPLOAD, TaskId(), QStringLiteral("b1"), &element, nullptr));
        QCOMPARE(element.bucket, QStringLiteral("kept-bucket"));
        QCOMPARE(element.objectid, QStringLiteral("kept/object"));
        QCOMPARE(element.uploadid, QStringLiteral("KEPT"));
        QVERIFY(!element.callbackurl.isEmpty());
        QVERIFY(element.callbackvars.contains("x:user_id"));
    }

    // A file no longer the size its upload was planned for, seen by the
    // hash (cut or grown before it, cut between its chunks): no SHA-1 of it
    // is kept and nothing is asked of the broker; the element fails for a
    // resized file, which is planned again, not as unreadable.
    void resizedFileFailsHashing_data()
    {
        // Exactly one of the two is set in each row; the planned size is the size of the content
        // written first.
        QTest::addColumn<qint64>("before");  // bytes the file holds before the hash, -1 planned
        QTest::addColumn<qint64>("between"); // bytes after its first chunk, -1 unchanged
        QTest::newRow("cut before the hash") << qint64(1000) << qint64(-1);
        QTest::newRow("grown before the hash") << qint64(5000) << qint64(-1);
        QTest::newRow("cut between its chunks") << qint64(-1) << qint64(1000);
        QTest::newRow("emptied between its chunks") << qint64(-1) << qint64(0);
    }

    void resizedFileFailsHashing()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, between);
        // Two hash chunks when it is cut between them.
        const QByteArray content(between >= 0 ? 10 * 1024 * 1024 + 1 : 3000, 'r');
        TransferElementInfo element = Element(QStringLiteral("resized.bin"), content);
        QFile file(element.fileid);
        // Only the file changes; element.filesize keeps the planned 3000.
        if (before >= 0)
            QVERIFY(file.resize(before));
        if (between >= 0) {
            // Runs with the chunks of the hash. The size check makes it cut once: after that the
            // file no longer has its first size.
            TransferPacing::SetChunkHookForTest([&](const TransferElementInfo &) {
                if (file.size() == content.size())
                    file.resize(between);
            });
        }
        // The result is kept and checked only after the hook is gone. A failing check returns at
        // once, and the hook would otherwise stay set with references to locals of this test.
        const bool asked = CUtility::QuickUpload(
            TRANSFER_UPLOAD, TaskId(), QStringLiteral("b1"), &element, nullptr);
        TransferPacing::SetChunkHookForTest({});
        QVERIFY(!asked);
        QCOMPARE(element.status, ELEMENT_STATUS_FAILED);
        // Merge error and resized code together mark the file for planning again; an unreadable
        // file gets TRANSFER_ERROR_INIT instead.
        QCOMPARE(element.error, TRANSFER_ERROR_MERGE);
        QCOMPARE(element.errorcode, UPLOAD_ERRORCODE_RESIZED);
        QVERIFY(element.sha1.isEmpty());
        QVERIFY(InitRequests(*m_api).isEmpty());
    }

    // The file is deleted after its element was made, so the hash cannot open it. Unlike a stop,
    // this is recorded as an error of the element.
    void unreadableFileFailsHashing()
    {
        TransferElementInfo element = Element(QStringLiteral("gone.bin"), "gone");
        QFile::remove(element.fileid);
        QVERIFY(!CUtility::QuickUpload(
            TRANSFER_UPLOAD, TaskId(), QStringLiteral("b1"), &element, nullptr));
        QCOMPARE(element.status, ELEMENT_STATUS_FAILED);
        QCOMPARE(element.error, TRANSFER_ERROR_INIT);
        QVERIFY(InitRequests(*m_api).isEmpty());
    }
};

VYN_TEST_MAIN(TestUploadInit)
#include "tst_uploadinit.moc"
