/*
 * Runs whole uploads through the real transfer threads against a fake drive service and a fake
 * object store, then checks what arrived and which requests were sent. Source files are made once
 * and shared. A test usually builds a task from one of them, saves it in DataCenter, starts a
 * manager thread under an id derived from the task id and waits for that thread to finish. Results
 * are read from the stored task, from the drive's tree and from the service's request log, so
 * faults and credentials have to be set up before the thread starts. Each test gets a new service,
 * while threads and queues are process-wide and are cleared between tests.
 */
#include "DownloadSource.h"
#include "client/api/UploadInitInfo.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/OssCredentials.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferThread.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TransferPacing.h"
#include "client/transfer/TransferQuitWait.h"
#include "testing/fakeservice/FakeObjectStore.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace TransferEngineFixture;

namespace {
constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
// Upper limit of 400 seconds for a wait on a transfer thread. The waits end as soon as their
// condition holds, so only a stuck transfer uses the full time.
constexpr int kLongWaitMs = 400000;

// Task "up3" is managed by thread "up3_1". The thread is started with this id alone and the task
// is stored under the plain one, so starting, stopping and waiting must all build the id here.
QString ManagerId(const QString &taskId)
{
    return taskId + QStringLiteral("_1");
}
} // namespace

// One object serves all tests and data rows. The temporary folder, the sources and the serial
// number last for the whole run; the service and the list of managers belong to a single test.
class TestBlockUpload : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<FakeApi> m_api;
    // Keyed by path relative to the temporary folder. Uploads go to the drive's top level, so the
    // same key also finds the file in Drive().
    QMap<QString, DownloadSource> m_sources;
    // Managers started by the current test. cleanup() stops these even when a check failed and the
    // test returned early.
    QStringList m_managers;
    // Never reset, so a task id is not reused and a test can't pick up the stored state of an
    // earlier one.
    int m_serial = 0;

    QString Local() const { return m_local->path() + QLatin1Char('/'); }

    // Makes a local file and keeps its description for later SHA-1 comparison. The last argument
    // of Make depends on how many sources exist already: 3 for the first, 19 for the second, 35
    // for the third. A failed QVERIFY leaves only this helper, though the test is still marked as
    // failed.
    void AddSource(const QString &relative, qint64 size, const QList<qint64> &patchAt)
    {
        const DownloadSource source = DownloadSource::Make(
            m_local->path(), relative, size, patchAt, quint32(m_sources.size() * 16 + 3));
        QVERIFY(!source.sha1.isEmpty());
        m_sources.insert(relative, source);
    }

    // Describes a local file or folder as an upload task. The full local path serves as the file
    // id, and both path and parent are the temporary folder with its trailing slash. The file must
    // exist by now because its size is read from disk; a folder is given size 0.
    TransferFileInfo Task(const QString &relative, bool folder)
    {
        TransferFileInfo task;
        task.taskid = QStringLiteral("up%1").arg(++m_serial);
        task.type = folder ? 0 : 1;
        task.fileid = Local() + relative;
        task.name = QFileInfo(task.fileid).fileName();
        task.localname = task.name;
        task.path = Local();
        task.parentid = Local();
        task.targetid = QStringLiteral("0");
        task.filesize = folder ? 0 : QFileInfo(task.fileid).size();
        return task;
    }

    // The task must be saved before the thread starts, since the thread receives only an id. The
    // manager is noted before the start so that cleanup() can stop it if the wait times out. The
    // wait keeps processing events while it polls.
    void Run(const TransferFileInfo &task)
    {
        QVERIFY(DataCenter::GetInstance()->SaveTaskInfo(true, task.taskid, task));
        m_managers << ManagerId(task.taskid);
        ThreadManager::GetInstance()->StartThread(THREAD_TYPE_TRANSFER_MANAGE,
                                                  ManagerId(task.taskid));
        QTRY_VERIFY_WITH_TIMEOUT(ThreadManager::GetInstance()->IsThreadFinished(
                                     THREAD_TYPE_TRANSFER_MANAGE, ManagerId(task.taskid)),
                                 kLongWaitMs);
    }

    // Reads the stored task, because Run() takes its task as const and the caller's copy keeps its
    // initial status.
    int Status(const QString &taskId)
    {
        TransferFileInfo task;
        DataCenter::GetInstance()->GetTaskInfo(true, taskId, &task);
        return task.status;
    }

    // Filters the request log down to the object store's host; an empty method matches all of
    // them. Log order is kept, and the tests rely on it when they take the first POST as the
    // initiation and the last as the completion.
    QList<FakeRequest> StoreRequests(const QString &method = QString())
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : m_api->Service().Requests()) {
            if (request.host == FakeObjectStore::Host()
                && (method.isEmpty() || request.method == method))
                found.append(request);
        }
        return found;
    }

    // Drive entries by path ("a/b.txt", folders ending in "/").
    QMap<QString, FakeEntry> Drive()
    {
        return FakeDriveHelpers::Tree(m_api->Service(), FakeApi::kUserId, 0);
    }

    static QString DriveSha1(const FakeEntry &entry) { return FakeDriveHelpers::EntrySha1(entry); }

    // A request's headers, lower-case names, in order.
    static QList<QPair<QByteArray, QByteArray>> Headers(const FakeRequest &request)
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        for (const auto &header : request.headers)
            headers.append({header.first.toLower(), header.second});
        std::sort(headers.begin(), headers.end());
        return headers;
    }

    // The headers of a part of that size: Qt's own, the user agent, and
    // the object-storage headers signed over the date and resource sent.
    static QList<QPair<QByteArray, QByteArray>>
    ExpectedPartHeaders(const FakeRequest &part, const QByteArray &resource, qint64 size)
    {
        // The same credentials the transfer uses, so the signature can be computed again here.
        QString id, secret, endpoint, token;
        DataCenter::GetInstance()->GetOssToken(&id, &secret, &endpoint, &token);
        const QByteArray date = part.Header("Date");
        // The sending time can't be known beforehand, so the date is taken from the request and
        // only its form is checked. The fixed English locale keeps day and month names independent
        // of the machine's settings.
        const QDateTime sent = QLocale(QLocale::English, QLocale::UnitedStates)
                                   .toDateTime(QString::fromLatin1(date),
                                               QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
        // An empty list can't equal the headers of a real request, so a malformed date fails the
        // caller's comparison.
        if (!sent.isValid())
            return {};
        // The two empty lines after the verb are the places of Content-MD5 and Content-Type,
        // neither of which a part sends. The token header comes next and the resource last; a
        // change in this order gives another signature.
        const QByteArray signedText
            = "PUT\n\n\n" + date + "\nx-oss-security-token:" + token.toUtf8() + '\n' + resource;
        const QByteArray signature = QMessageAuthenticationCode::hash(
                                         signedText, secret.toUtf8(), QCryptographicHash::Sha1)
                                         .toBase64();
        QList<QPair<QByteArray, QByteArray>> headers{
            {"accept-encoding", "gzip, deflate"},
            {"accept-language", "en,*"},
            {"authorization", "OSS " + id.toUtf8() + ':' + signature},
            {"connection", "Keep-Alive"},
            {"content-length", QByteArray::number(size)},
            {"date", date},
            {"host", FakeObjectStore::Host().toUtf8()},
            {"user-agent", DataCenter::GetInstance()->GetUserAgent().toUtf8()},
            {"x-oss-security-token", token.toUtf8()}};
        std::sort(headers.begin(), headers.end());
        return headers;
    }

    // Cookies belong to the drive service and must not reach the storage host. With no requests to
    // the store the loop passes without checking anything, so callers must establish separately
    // that uploads took place.
    void CheckNoCookieToStore()
    {
        for (const FakeRequest &request : StoreRequests())
            QVERIFY(request.Header("Cookie").isEmpty());
    }

private slots:
    void initTestCase()
    {
        LoadStores();
        // The manager and block threads are created by type through ThreadManager, so both
        // creators must be registered before the first task runs.
        ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                                      [] { return new CTransferManageThread; });
        ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_UPLOAD_BLOCK,
                                                      [] { return new CTransferThread; });
        TransferQuitWait::SetPassMsForTest(5);
        // Shortens the engine's pauses: a "retry" pause becomes 1 ms and others are capped at 20
        // ms, so 5000 becomes 20 while 7 stays 7.
        TransferPacing::SetPauseForTest([](int ms, const char *reason) {
            QThread::msleep(qstrcmp(reason, "retry") == 0 ? 1 : qMin(ms, 20));
        });
        SettingManager::GetInstance()->SetAwayModeBlockSleep(false);
        m_local = std::make_unique<QTemporaryDir>();
        QVERIFY(m_local->isValid());
        AddSource(QStringLiteral("one.bin"), 300 * kKiB, {0, 100 * kKiB});
        // Sent as two parts, 16 MiB and 24 MiB + 5 bytes. The second offset lies 8 bytes before
        // the boundary between them, the last one 65 bytes before the end of the file.
        AddSource(QStringLiteral("three.bin"),
                  40 * kMiB + 5,
                  {0, 16 * kMiB - 8, 32 * kMiB, 40 * kMiB - 60});
        // Two blocks: 101.5 MiB each, six parts each.
        const qint64 big = 203 * kMiB + 7;
        // Each block of 101.5 MiB has room for six whole parts of 16 MiB, and the sixth also takes
        // the 5.5 MiB left over. The offsets include one just before the middle of the file and
        // one a part's length beyond it.
        AddSource(QStringLiteral("big.bin"),
                  big,
                  {0, 16 * kMiB - 16, big / 2 - 16, big / 2 + 16 * kMiB, big - 4096});
        AddSource(QStringLiteral("tree/a.txt"), 5, {0});
        AddSource(QStringLiteral("tree/sub/b.bin"), 70 * kKiB, {0});
        AddSource(QStringLiteral("tree/sub/deeper/c.bin"), 1, {0});
        // Sources are files, so a folder without any has to be created by hand.
        QVERIFY(QDir().mkpath(Local() + "tree/empty"));
    }

    // A new service starts with an empty request log and drive, which lets the tests compare exact
    // request counts and complete listings.
    void init()
    {
        ResetQueues();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    // The order matters: threads are told to stop, then waited for, and only then are the queues
    // and the service they use taken away. Qt Test also calls this after a failed test, when a
    // transfer may still be running.
    void cleanup()
    {
        for (const QString &id : qAsConst(m_managers))
            ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, id);
        CUtility::WaitAllTransferQuit(m_managers);
        m_managers.clear();
        ResetQueues();
        m_api.reset();
    }

    void filesArriveInDrive_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("parts");
        QTest::newRow("one part") << "one.bin" << 1;
        QTest::newRow("three parts, the last absorbing the rest") << "three.bin" << 2;
        QTest::newRow("two blocks") << "big.bin" << 12;
    }

    void filesArriveInDrive()
    {
        QFETCH(QString, file);
        QFETCH(int, parts);
        const TransferFileInfo task = Task(file, false);
        Run(task);
        QCOMPARE(Status(task.taskid), TASK_STATUS_FILE_FINISHED);
        // Keys come out sorted, and the comparison with a one-element list also rules out stray
        // entries.
        const QMap<QString, FakeEntry> drive = Drive();
        QCOMPARE(drive.keys(), QStringList{file});
        QCOMPARE(DriveSha1(drive.value(file)), m_sources.value(file).sha1);
        const QList<FakeRequest> puts = StoreRequests("PUT");
        QCOMPARE(puts.size(), parts);
        // As many distinct numbers as PUTs means no part was sent twice. With numbering from 1, a
        // highest number equal to the count leaves no gap: 12 parts are numbered 1 to 12.
        QSet<int> numbers;
        for (const FakeRequest &put : puts)
            numbers.insert(put.params.value("partNumber").toInt());
        QCOMPARE(numbers.size(), parts);
        QCOMPARE(*std::max_element(numbers.cbegin(), numbers.cend()), parts);
        const QList<FakeRequest> posts = StoreRequests("POST");
        QCOMPARE(posts.size(), 2);
        // A single-block upload is initiated as sequential and its completion carries a SHA-1
        // header. The two-block file, recognised by its 12 parts, has neither.
        QCOMPARE(posts.first().query,
                 parts == 12 ? QByteArray("uploads") : QByteArray("sequential&uploads"));
        QCOMPARE(posts.last().Header("x-oss-hash-sha1").isEmpty(), parts == 12);
        CheckNoCookieToStore();
        // Nothing may remain initiated but not completed in the store.
        QCOMPARE(m_api->ObjectStore().OpenUploads(), 0);
    }

    // One part's request as object storage takes it: the verb, the target
    // with its part number and upload id, the signed headers and nothing
    // more, the part's bytes whole as its body. The completion names the
    // part with the ETag its answer gave: the MD5 of those bytes.
    void partRequestAsSigned()
    {
        const QString file = QStringLiteral("three.bin");
        const TransferFileInfo task = Task(file, false);
        Run(task);
        QCOMPARE(Status(task.taskid), TASK_STATUS_FILE_FINISHED);
        const QList<FakeRequest> puts = StoreRequests("PUT");
        // The trailing ampersand keeps numbers such as 20 from matching. The parts may be logged
        // in any order, so the second is searched for and not taken by index.
        const auto found = std::find_if(puts.cbegin(), puts.cend(), [](const FakeRequest &put) {
            return put.query.startsWith("partNumber=2&");
        });
        QVERIFY(found != puts.cend());
        const FakeRequest &part = *found;
        // The 9 is the length of "uploadId=". Everything after it is taken, so a further parameter
        // would spoil the 32-digit pattern checked next.
        const QByteArray uploadId = part.query.mid(part.query.indexOf("uploadId=") + 9);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"))
                    .match(QString::fromLatin1(uploadId))
                    .hasMatch());
        QCOMPARE(part.query, "partNumber=2&uploadId=" + uploadId);
        QCOMPARE(part.host, FakeObjectStore::Host());
        // The signed resource names the bucket in front of the path, although the request line
        // carries only path and query.
        const QByteArray resource
            = '/' + QByteArray(FakeObjectStore::kBucket) + part.path + '?' + part.query;
        // The second part, the last, takes the remainder.
        QFile source(Local() + file);
        // Part two begins after the first 16 MiB: 40 MiB + 5 less 16 MiB leaves the 24 MiB + 5
        // checked below.
        QVERIFY(source.open(QIODevice::ReadOnly) && source.seek(16 * kMiB));
        const QByteArray bytes = source.readAll();
        QCOMPARE(bytes.size(), 24 * kMiB + 5);
        QCOMPARE(Headers(part), ExpectedPartHeaders(part, resource, bytes.size()));
        QVERIFY(part.body == bytes);
        const QByteArray md5
            = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
        const QList<FakeRequest> posts = StoreRequests("POST");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.last().query, "uploadId=" + uploadId);
        QVERIFY(posts.last().body.contains("  <Part>\n    <PartNumber>2</PartNumber>\n    <ETag>"
                                           + md5 + "</ETag>\n  </Part>\n"));
    }

    // Stopped while a part travels (the store holds its body): the block
    // ends, its part's MD5 joined, and nothing is completed.
    void stopWhileAPartTravels()
    {
        // Holds one PUT after 4096 bytes of it, which gives the test a fixed moment in the middle
        // of a part.
        m_api->Service().SetFault(
            "PUT", FakeObjectStore::Host(), "/*", FakeFault::HoldRequestAfter(4096).Times(1));
        const TransferFileInfo task = Task(QStringLiteral("three.bin"), false);
        QVERIFY(DataCenter::GetInstance()->SaveTaskInfo(true, task.taskid, task));
        const QString manager = ManagerId(task.taskid);
        m_managers << manager;
        ThreadManager *threads = ThreadManager::GetInstance();
        // Run() can't be used here, as it returns only once the manager has finished and the stop
        // has to come before that.
        threads->StartThread(THREAD_TYPE_TRANSFER_MANAGE, manager);
        QTRY_VERIFY_WITH_TIMEOUT(m_api->Service().HeldCount() >= 1, kLongWaitMs);
        threads->StopThread(THREAD_TYPE_TRANSFER_MANAGE, manager);
        // The hold is released only after this wait, so the thread has to end without an answer to
        // its part.
        QTRY_VERIFY_WITH_TIMEOUT(threads->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE, manager),
                                 kLongWaitMs);
        m_api->Service().ReleaseHolds();
        QVERIFY(Status(task.taskid) != TASK_STATUS_FILE_FINISHED);
        // The one POST is the initiation; a completion would have been a second.
        QCOMPARE(StoreRequests("POST").size(), 1);
        QVERIFY(Drive().isEmpty());
    }

    void quickUpload()
    {
        QFile held(Local() + "one.bin");
        QVERIFY(held.open(QIODevice::ReadOnly));
        // The drive gets the same bytes under another name, so a match can only be made by
        // content.
        m_api->AddFile(QStringLiteral("already.bin"), held.readAll());
        const TransferFileInfo task = Task(QStringLiteral("one.bin"), false);
        Run(task);
        QCOMPARE(Status(task.taskid), TASK_STATUS_FILE_FINISHED);
        QCOMPARE(Drive().size(), 2);
        QCOMPARE(DriveSha1(Drive().value("one.bin")), m_sources.value("one.bin").sha1);
        // Neither an initiation nor a part went out: the new entry was made from content the drive
        // already held.
        QVERIFY(StoreRequests().isEmpty());
    }

    // Every cloud folder is created once, the empty one included.
    void folderArrivesInDrive()
    {
        const TransferFileInfo task = Task(QStringLiteral("tree"), true);
        Run(task);
        QCOMPARE(Status(task.taskid), TASK_STATUS_FOLDER_FINISHED);
        const QMap<QString, FakeEntry> drive = Drive();
        // The list must be in sorted order, as that is how the map returns its keys. The uploaded
        // folder itself is the prefix of all paths.
        QCOMPARE(drive.keys(),
                 QStringList({"tree/",
                              "tree/a.txt",
                              "tree/empty/",
                              "tree/sub/",
                              "tree/sub/b.bin",
                              "tree/sub/deeper/",
                              "tree/sub/deeper/c.bin"}));
        for (const QString file : {"tree/a.txt", "tree/sub/b.bin", "tree/sub/deeper/c.bin"})
            QCOMPARE(DriveSha1(drive.value(file)), m_sources.value(file).sha1);
        CheckNoCookieToStore();
    }

    // Faults of object storage: the element is retried and ends with the
    // right bytes in the drive, never with other bytes.
    void faultsRecover_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("puts");
        // The part whose answer was wrong is listed whole with the local
        // bytes' MD5: kept, not sent again.
        QTest::newRow("wrong ETag") << "etag" << 2;
        // Two parts go out, the completion fails, and the new upload sends both again: 2 + 2 = 4.
        QTest::newRow("lost part") << "lost" << 4;
        // Two parts go out, one with a wrong ETag in its answer. With no listing to confirm that
        // part, it alone is sent again: 2 + 1 = 3.
        QTest::newRow("failing list, stored parts trusted") << "list" << 3;
    }

    void faultsRecover()
    {
        QFETCH(QString, fault);
        QFETCH(int, puts);
        // The "list" case needs the wrong ETag too, since that is what leads the client to ask
        // which parts are stored. The failing GET has no Times limit, so the listing doesn't
        // recover by asking again.
        if (fault == "etag" || fault == "list")
            m_api->ObjectStore().SetWrongETags(1);
        if (fault == "lost")
            m_api->ObjectStore().SetLostParts(1);
        if (fault == "list")
            m_api->Service().SetFault(
                "GET", FakeObjectStore::Host(), "/*", FakeFault::WithStatus(500));
        const TransferFileInfo task = Task(QStringLiteral("three.bin"), false);
        Run(task);
        QCOMPARE(Status(task.taskid), TASK_STATUS_FILE_FINISHED);
        const QMap<QString, FakeEntry> drive = Drive();
        QCOMPARE(drive.size(), 1);
        QCOMPARE(DriveSha1(drive.first()), m_sources.value("three.bin").sha1);
        QCOMPARE(StoreRequests("PUT").size(), puts);
        // A part left open resumes under the same upload; a completion that
        // failed (a lost part) starts the element over.
        int initiations = 0;
        // Only an initiation has the "uploads" parameter; a completion carries "uploadId". The
        // bool adds 1 for each initiation.
        for (const FakeRequest &post : StoreRequests("POST"))
            initiations += post.params.contains("uploads");
        QCOMPARE(initiations, fault == "lost" ? 2 : 1);
    }

    // Object storage refuses a part: the element fails (such a refusal is
    // not retried), the task shows the element's error and the drive gets nothing.
    void refusedPartFails()
    {
        // Lets the first PUT through and refuses the second, once. A repeated PUT would therefore
        // succeed, so the stopped status below also shows that the part was not retried.
        m_api->Service().SetFault(
            "PUT", FakeObjectStore::Host(), "/*", FakeFault::WithStatus(500).Times(1).After(1));
        const TransferFileInfo task = Task(QStringLiteral("three.bin"), false);
        Run(task);
        TransferFileInfo stored;
        DataCenter::GetInstance()->GetTaskInfo(true, task.taskid, &stored);
        QCOMPARE(stored.status, TASK_STATUS_STOPPED);
        // The error has to appear both on the one failed element and on the task as a whole.
        QCOMPARE(stored.failed.size(), 1);
        QCOMPARE(stored.failed.first().error, TRANSFER_ERROR_TRANSFER);
        QCOMPARE(stored.error, TRANSFER_ERROR_TRANSFER);
        QVERIFY(Drive().isEmpty());
    }

    // No credentials at all: the element fails, nothing reaches the drive.
    void missingCredentialsFail()
    {
        // Replaced before the run, so the upload has no credentials from its start and not even an
        // initiation reaches the store.
        DataCenter::GetInstance()->SetOssTokenFetch([] { return OssCredentials(); });
        const TransferFileInfo task = Task(QStringLiteral("one.bin"), false);
        Run(task);
        QVERIFY(Status(task.taskid) != TASK_STATUS_FILE_FINISHED);
        QVERIFY(Drive().isEmpty());
        QVERIFY(StoreRequests().isEmpty());
    }

    // Credentials that vanish after the upload was initiated: the single
    // block stops short; the element must not count as uploaded.
    void tokenLostAfterInitiation()
    {
        const TransferFileInfo task = Task(QStringLiteral("one.bin"), false);
        // The test prepares the element itself so that credentials can be withdrawn between
        // initiation and the first part, a moment Run() offers no way to reach.
        TransferElementInfo element;
        element.type = 1;
        element.fileid = task.fileid;
        element.name = task.name;
        element.localname = task.name;
        element.path = task.path;
        element.parentid = task.parentid;
        element.targetid = task.targetid;
        element.filesize = task.filesize;
        element.blockcount = 1;
        // No file with these bytes is in the drive yet, so this step can't finish the upload and a
        // multipart upload follows. Both calls must come while credentials are still available.
        QVERIFY(CUtility::QuickUpload(
            TRANSFER_UPLOAD, task.taskid, QStringLiteral("b0"), &element, nullptr));
        QVERIFY(CUtility::InitMultipartUpload(element));
        // QuickUpload was given the element's address and can write to it, so the task's target is
        // set again before the element is stored.
        element.targetid = task.targetid;
        // Stored under the task id before the manager starts, so that the run finds an element
        // whose upload is already initiated.
        DataCenter::GetInstance()->SetElementInfo(true, task.taskid, element);
        DataCenter::GetInstance()->SetOssTokenFetch([] { return OssCredentials(); });
        Run(task);
        QVERIFY(Status(task.taskid) != TASK_STATUS_FILE_FINISHED);
        QVERIFY(Drive().isEmpty());
        // Only PUTs are examined, because the initiation made above is itself a request to the
        // store.
        QVERIFY(StoreRequests("PUT").isEmpty());
    }
};

// The .moc include after this line is required because a class with Q_OBJECT is defined in a
// source file and not in a header.
VYN_TEST_MAIN(TestBlockUpload)
#include "tst_blockupload.moc"
