/*
 * Runs the client's multipart upload calls against a fake object store and broker, and checks both
 * what goes over the wire and what ends up on the fake drive. An upload starts with the broker
 * accepting a real local file, whose reply gives the bucket, object and callback; the client then
 * fetches an upload id, parts are sent with signed PUTs, and a completion names them by ETag. That
 * order matters, as each step needs fields the step before filled in. The race tests run a
 * completion or a part write on a second thread and use the fake's holds to fix the order of
 * events. Other tests pin exact texts (completion body, callback JSON, part list) without an
 * upload.
 */
#include "client/api/UploadInitInfo.h"
#include "client/core/DataCenter.h"
#include "client/records/OssCredentials.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferElementInfo.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/CompleteMultipartUploadRequest.h"
#include "client/transfer/ObjectStorageCallback.h"
#include "client/transfer/ObjectStorageSigner.h"
#include "client/transfer/UploadPartRequest.h"
#include "testing/fakeservice/FakeObjectStore.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/UploadRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

namespace {
// One minute, in the unsigned long that QThread::wait() takes. A thread that has not ended by then
// makes wait() return false, and the QVERIFY around it fails.
constexpr unsigned long kWaitMs = 60000;

// Picks the store's requests out of the service's log by host. The broker call made in Accepted()
// goes to the same fake service, so counts such as the single request in initiation() hold only
// after this filter.
QList<FakeRequest> StoreRequests(FakeApi &api)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : api.Service().Requests()) {
        if (request.host == FakeObjectStore::Host())
            found.append(request);
    }
    return found;
}

// The callback headers carry base64 of a JSON text, so the tests decode them before they compare.
QByteArray Decoded(const QByteArray &base64)
{
    return QByteArray::fromBase64(base64);
}

// A signed part request's PUT of the bytes, as the store answered it.
struct PutReply
{
    // Stays 0 when no HTTP answer came: the status attribute is then an invalid QVariant, and
    // toInt() gives 0.
    int status = 0;
    QByteArray etag;
};

// Sends the request and blocks in a local event loop until the reply finishes. The manager is
// local because it may only be used in the thread it lives in, and partWrittenBeforeClaim() gets
// here from a worker thread.
PutReply Put(const UploadPartRequest &request, const QByteArray &bytes)
{
    QNetworkAccessManager manager;
    // The URL is put together from the request's own host, path and query, so what is sent is what
    // was signed.
    QNetworkRequest sent(QUrl(QStringLiteral("http://%1%2?%3")
                                  .arg(QString::fromStdString(request.Host()),
                                       QString::fromStdString(request.Path()),
                                       QString::fromStdString(request.Query()))));
    for (const auto &header : request.GetHeaders())
        sent.setRawHeader(QByteArray::fromStdString(header.first),
                          QByteArray::fromStdString(header.second));
    QNetworkReply *reply = manager.put(sent, bytes);
    QEventLoop loop;
    // Connecting after put() misses nothing: the reply reports its end from the event loop, which
    // runs only from exec() on.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Status and ETag are copied out before the reply is deleted below.
    const PutReply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                          reply->rawHeader("ETag")};
    delete reply;
    return answer;
}

// One part sent as the block thread sends it: signed PUT, the ETag back.
QString PutPart(const TransferElementInfo &element, int number, const QByteArray &bytes)
{
    // The credentials come from DataCenter, which is also where noCredentialsSendNothing() swaps
    // the source for an empty one.
    QString id, secret, endpoint, token;
    DataCenter::GetInstance()->GetOssToken(&id, &secret, &endpoint, &token);
    UploadPartRequest request(element.bucket.toStdString(),
                              element.objectid.toStdString(),
                              element.uploadid.toStdString(),
                              number,
                              endpoint.toStdString());
    // Signing comes last, once the request has its bucket, object, upload id and part number,
    // since the signature covers them.
    ObjectStorageSigner::Sign({id.toStdString(), secret.toStdString(), token.toStdString()},
                              request);
    // The store's ETag comes in double quotes, which are removed here. With no answer there is no
    // header and the result is empty, which partWrittenBeforeClaim() takes as the sign that the
    // part was not acknowledged.
    return QString::fromLatin1(Put(request, bytes).etag).remove('"');
}

// Upper-case hex, the form in which the tests expect the store to give a part's ETag.
QString Md5(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// The HTTP status of every completion the store answers, in the order of
// its answers; the log runs on the service's threads.
struct CompletionAnswers
{
    // Guards statuses, which the service's threads append to while the test thread reads.
    QMutex mutex;
    QStringList statuses;

    // Returns a sorted copy, so a test can compare the answers without knowing their order. A held
    // completion is answered last: the log then reads 404, 200 and this gives 200, 404.
    QStringList Sorted()
    {
        QMutexLocker lock(&mutex);
        QStringList sorted = statuses;
        sorted.sort();
        return sorted;
    }
};

// The log callback holds a share of the answers, so they stay alive for as long as the service
// keeps the callback, even after the test function has returned.
std::shared_ptr<CompletionAnswers> WatchCompletions(FakeService &service)
{
    auto answers = std::make_shared<CompletionAnswers>();
    const QString completion = QStringLiteral("POST ") + FakeObjectStore::Host();
    service.SetRequestLog([answers, completion](const QString &line) {
        // Keeps completions only. An initiation is also a POST to the store, but its query has
        // "uploads" and not "uploadId".
        if (!line.startsWith(completion) || !line.contains(QLatin1String("uploadId")))
            return;
        // The status is the first word after the arrow: a line ending in " -> 404 x" adds "404".
        QMutexLocker lock(&answers->mutex);
        answers->statuses
            << line.section(QStringLiteral(" -> "), 1).section(QLatin1Char(' '), 0, 0);
    });
    return answers;
}

// Completes on a thread of its own, as a block thread does, while the test
// sends more.
struct CompletionThread
{
    // Copies, because callers pass temporaries such as BlockWith({etag}), and because
    // CompleteUpload() gets a pointer to the block and a reference to the element while the test
    // goes on using its own.
    TransferElementInfo element;
    TransferBlockInfo block;
    std::atomic_bool accepted{false};
    std::unique_ptr<QThread> thread;

    // The thread is the last member, so the element, block and flag that its lambda reaches
    // through this are ready before it is created; it starts only in the constructor's body.
    CompletionThread(const TransferElementInfo &of, const TransferBlockInfo &with)
        : element(of)
        , block(with)
        , thread(
              QThread::create([this] { accepted = CUtility::CompleteUpload({&block}, element); }))
    {
        thread->start();
    }
    // Waits before the members go, since the running lambda still uses them. This also covers a
    // test that returns early from a failed QVERIFY.
    ~CompletionThread() { thread->wait(kWaitMs); }
};

// Builds a block whose segments differ only in ETag and stored number. The order of the list is
// what counts: a completion numbers the parts by position, going on from one block to the next.
TransferBlockInfo BlockWith(const QStringList &etags)
{
    TransferBlockInfo block;
    for (int i = 0; i < etags.size(); ++i) {
        TransferSegmentInfo segment;
        segment.segno = 17 + i; // stored numbers play no part
        segment.etag = etags.at(i);
        block.segments.append(segment);
    }
    return block;
}
} // namespace

class TestMultipartClient : public QObject
{
    Q_OBJECT

private:
    // Made afresh in init() and dropped in cleanup(), so that each data row starts with an empty
    // drive, no open uploads and an empty request log.
    std::unique_ptr<FakeApi> m_api;
    QTemporaryDir m_dir;

    // An element the broker accepted for a real upload of content.
    TransferElementInfo Accepted(const QByteArray &content, const QString &name, int blocks)
    {
        // The folder lives as long as the test object, so a second call with the same name
        // overwrites the local file, as secondUploadOfAName() does.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // A file that cannot be written whole, or a broker that refuses, gives a default element.
        // Its empty bucket is what initiation() looks at to tell.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        file.close();
        TransferElementInfo element;
        element.type = 1;
        element.fileid = path;
        element.name = name;
        element.path = m_dir.path() + '/';
        element.parentid = element.path;
        // Size and SHA-1 are those of the content given here. Parts sent later may hold other
        // bytes, which is how completionOfOtherBytesRefused() gets its mismatch.
        element.filesize = content.size();
        element.sha1 = FakeRouteHelpers::Sha1Hex(content);
        element.targetid = QStringLiteral("0");
        element.blockcount = blocks;
        UploadInitInfo reply;
        if (!CUtility::InitUpload(
                QStringLiteral("t") + name, QStringLiteral("b1"), &element, &reply))
            return {};
        // The broker's reply has to be copied into the element: bucket and object address the
        // store, and the callback fields go out again in the completion's headers.
        element.bucket = reply.bucket;
        element.objectid = reply.object;
        element.callbackurl = reply.callbackUrl;
        element.callbackbody = reply.callbackBody;
        element.callbackvars = reply.callbackVars;
        return element;
    }

    // Lists the user's folder 0, the one Accepted() names as the target, so a completed upload
    // shows up here. It reads the fake's state directly, which still works once the service is
    // stopped.
    QList<FakeEntry> RootFiles()
    {
        return m_api->Service().Edit(
            [](FakeState &state) { return state.Children(FakeApi::kUserId, 0); });
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QVERIFY(m_dir.isValid());
    }

    void cleanup() { m_api.reset(); }

    void completeBody()
    {
        // The ETags go into the body as they are: quotes kept, the ampersand not escaped, an empty
        // one as an empty element. Part 10 follows 2, so the numbers need not be consecutive.
        const CompleteMultipartUploadRequest request(
            "b", "o", "U1", {{1, "AA"}, {2, "\"B&B\""}, {10, ""}}, "E");
        QCOMPARE(
            QByteArray::fromStdString(request.Body()),
            QByteArray(
                "<CompleteMultipartUpload>\n"
                "  <Part>\n    <PartNumber>1</PartNumber>\n    <ETag>AA</ETag>\n  </Part>\n"
                "  <Part>\n    <PartNumber>2</PartNumber>\n    <ETag>\"B&B\"</ETag>\n  </Part>\n"
                "  <Part>\n    <PartNumber>10</PartNumber>\n    <ETag></ETag>\n  </Part>\n"
                "</CompleteMultipartUpload>\n"));
        // The resource string that goes into the signature: bucket, object and the upload id as
        // sub-resource. A different text here would make a signature the store does not accept.
        QCOMPARE(QByteArray::fromStdString(ObjectStorageSigner::CanonicalResource(request)),
                 QByteArray("/b/o?uploadId=U1"));
        QCOMPARE(QByteArray::fromStdString(request.GetHeader("content-type")),
                 QByteArray("application/octet-stream"));
    }

    void callbackTexts_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("json");
        // The whole text is compared, so key order and spacing count: the body comes before the
        // URL, and a comma and two spaces stand between them.
        QTest::newRow("body first, comma and two spaces")
            << QByteArray("u") << QByteArray("b")
            << QByteArray("{\"callbackBody\":\"b\",  \"callbackUrl\":\"u\"}");
        // An empty value drops its key altogether, so two empty values leave a bare pair of
        // braces.
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray("{}");
        QTest::newRow("quotes and backslashes escaped")
            << QByteArray("http://h/c?a=\"1\"") << QByteArray("x=${object}\\\n")
            << QByteArray("{\"callbackBody\":\"x=${object}\\\\\\u000a\",  "
                          "\"callbackUrl\":\"http://h/c?a=\\\"1\\\"\"}");
    }

    void callbackTexts()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, json);
        ObjectStorageCallback callback;
        callback.SetCallback(url.toStdString(), "", body.toStdString(), "");
        QCOMPARE(Decoded(QByteArray::fromStdString(callback.Callback())), json);
        // Checks the expected text itself, so that a row cannot pin something a JSON parser would
        // reject.
        QVERIFY(QJsonDocument::fromJson(json).isObject());
    }

    void callbackVars()
    {
        ObjectStorageCallback callback;
        // Variables keep the order they are given in, x:b before x:a, and an empty value stays,
        // unlike the empty URL and body in callbackTexts().
        callback.SetCallbackVar({{"x:b", "2"}, {"x:a", ""}});
        QCOMPARE(Decoded(QByteArray::fromStdString(callback.CallbackVar())),
                 QByteArray("{\"x:b\":\"2\",\"x:a\":\"\"}"));
        // Setting an empty list replaces the earlier variables rather than adding to them.
        callback.SetCallbackVar({});
        QCOMPARE(Decoded(QByteArray::fromStdString(callback.CallbackVar())), QByteArray("{}"));
    }

    void partList_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("uploadId");
        QTest::addColumn<QStringList>("parts");
        // Six parts go in and two come out. Double and single quotes are stripped from 2 and 3;
        // the others fall out for a missing number, number 0, an ETag empty once unquoted, and a
        // number that does not parse.
        QTest::newRow("quotes removed, bad parts dropped") << QStringLiteral(
            "<ListPartsResult><UploadId>U</UploadId>"
            "<Part><PartNumber>2</PartNumber><ETag>\"AB\"</ETag><Size>5</Size></Part>"
            "<Part><PartNumber>3</PartNumber><ETag>'CD'</ETag><Size>7</Size></Part>"
            "<Part><ETag>EF</ETag><Size>1</Size></Part>"
            "<Part><PartNumber>0</PartNumber><ETag>EF</ETag></Part>"
            "<Part><PartNumber>4</PartNumber><ETag>\"\"</ETag></Part>"
            "<Part><PartNumber>x</PartNumber><ETag>GH</ETag></Part>"
            "</ListPartsResult>") << 1 << QStringLiteral("U")
                                                           << QStringList{"2:AB:5", "3:CD:7"};
        QTest::newRow("no parts") << QStringLiteral(
            "<ListPartsResult><UploadId>U</UploadId></ListPartsResult>")
                                  << 1 << QStringLiteral("U") << QStringList();
        // Text that is not XML gives -1 and leaves the id empty, while a valid list without parts
        // counts as success with 1.
        QTest::newRow("not xml") << QStringLiteral("{\"state\":true}") << -1 << QString()
                                 << QStringList();
        QTest::newRow("empty") << QString() << -1 << QString() << QStringList();
    }

    void partList()
    {
        QFETCH(QString, xml);
        QFETCH(int, result);
        QFETCH(QString, uploadId);
        QFETCH(QStringList, parts);
        QString id;
        QList<UploadedPartInfo *> list;
        QCOMPARE(CUtility::GetPartList(xml, id, list), result);
        QCOMPARE(id, uploadId);
        QStringList texts;
        for (const UploadedPartInfo *part : qAsConst(list))
            texts
                << QStringLiteral("%1:%2:%3").arg(part->partNumber).arg(part->etag).arg(part->size);
        // The caller owns the parts. They are freed before the comparison, because a failing
        // QCOMPARE returns from the function at once.
        qDeleteAll(list);
        QCOMPARE(texts, parts);
    }

    void initiation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("contentType");
        // One block asks for a sequential upload, two blocks do not; the content type comes from
        // the file name's extension.
        QTest::newRow("one block, sequential")
            << "a.doc" << 1 << QByteArray("sequential&uploads") << QByteArray("application/msword");
        QTest::newRow("two blocks")
            << "a.bin" << 2 << QByteArray("uploads") << QByteArray("application/octet-stream");
        // "PDF" in capitals is not found in the type table, so the default type is sent.
        QTest::newRow("look-up is case-sensitive")
            << "report.PDF" << 1 << QByteArray("sequential&uploads")
            << QByteArray("application/octet-stream");
        QTest::newRow("last extension") << "archive.tar.gz" << 1 << QByteArray("sequential&uploads")
                                        << QByteArray("application/octet-stream");
        QTest::newRow("no extension") << "README" << 1 << QByteArray("sequential&uploads")
                                      << QByteArray("application/octet-stream");
        QTest::newRow("mapped") << "clip.mp4" << 2 << QByteArray("uploads")
                                << QByteArray("video/mp4");
    }

    void initiation()
    {
        QFETCH(QString, name);
        QFETCH(int, blocks);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, contentType);
        TransferElementInfo element = Accepted("initiated " + name.toUtf8(), name, blocks);
        QVERIFY(!element.bucket.isEmpty());
        QVERIFY(CUtility::InitMultipartUpload(element));
        QVERIFY(!element.uploadid.isEmpty());
        const QList<FakeRequest> sent = StoreRequests(*m_api);
        // Exactly one request: InitMultipartUpload() is the only call here that reaches the store,
        // since Accepted() talks to the broker.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QStringLiteral("POST"));
        QCOMPARE(sent.first().query, query);
        QCOMPARE(sent.first().Header("Content-Type"), contentType);
        // An element that has its upload id sends nothing more.
        QVERIFY(CUtility::InitMultipartUpload(element));
        QCOMPARE(StoreRequests(*m_api).size(), 1);
    }

    // Parts of two blocks, completed by number order; the drive then holds
    // the bytes, the broker's callback having checked their SHA-1.
    void completeRenumbersAndReachesDrive_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::newRow("one block") << 1;
        QTest::newRow("two blocks") << 2;
    }

    void completeRenumbersAndReachesDrive()
    {
        QFETCH(int, blocks);
        // 70000, 6 and 3 bytes, 70009 in all. The last piece is zero bytes, so text handling that
        // stops at a NUL would show in the final comparison.
        const QList<QByteArray> pieces{QByteArray(70000, 'a'), "second", QByteArray(3, '\0')};
        const QByteArray content = pieces.at(0) + pieces.at(1) + pieces.at(2);
        TransferElementInfo element = Accepted(content, "whole.bin", blocks);
        QVERIFY(CUtility::InitMultipartUpload(element));
        QStringList etags;
        for (int i = 0; i < pieces.size(); ++i) {
            etags << PutPart(element, i + 1, pieces.at(i));
            QCOMPARE(etags.last(), Md5(pieces.at(i)));
        }
        // Parts 1 and 2 go to the first block and part 3 to the second. Both blocks start their
        // stored numbers at 17, so a completion built from those would name one number twice.
        TransferBlockInfo first = BlockWith(etags.mid(0, 2));
        TransferBlockInfo second = BlockWith(etags.mid(2));
        QVERIFY(CUtility::CompleteUpload({&first, &second}, element));
        QCOMPARE(element.errorcode, 0);

        // The completion is the last thing sent to the store, so last() finds it.
        const FakeRequest completion = StoreRequests(*m_api).last();
        // The third ETag must stand under number 3: numbering runs on across blocks and does not
        // start again at 1.
        QVERIFY(completion.body.contains("<PartNumber>3</PartNumber>\n    <ETag>"
                                         + etags.at(2).toLatin1()));
        // The whole file's SHA-1 goes along only for an upload of one block; with two blocks the
        // header is absent, which reads as empty.
        QCOMPARE(completion.Header("x-oss-hash-sha1"),
                 blocks == 1 ? element.sha1.toLatin1() : QByteArray());
        const QJsonObject callback
            = QJsonDocument::fromJson(Decoded(completion.Header("x-oss-callback"))).object();
        QCOMPARE(callback.value("callbackUrl").toString(), element.callbackurl);
        QCOMPARE(callback.value("callbackBody").toString(), element.callbackbody);
        const QJsonObject vars
            = QJsonDocument::fromJson(Decoded(completion.Header("x-oss-callback-var"))).object();
        QCOMPARE(vars.value("x:user_id").toString(), QString::number(FakeApi::kUserId));
        // The store is reached with signed headers alone; the drive's session cookie must not go
        // to it.
        for (const FakeRequest &request : StoreRequests(*m_api))
            QVERIFY(request.Header("Cookie").isEmpty());

        const QList<FakeEntry> files = RootFiles();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().name, QStringLiteral("whole.bin"));
        QFile stored(files.first().sourceFile);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), content);
        // A completed upload leaves the store's list of open ones.
        QCOMPARE(m_api->ObjectStore().OpenUploads(), 0);
    }

    // A completion claims its upload id: a second one, sent while the first
    // is held with its object assembled or once the first ended, answers
    // NoSuchUpload, and the drive file of the first keeps its bytes.
    void secondCompletionRefused_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("while the first is held, its object assembled") << true;
        QTest::newRow("after the first ended") << false;
    }

    void secondCompletionRefused()
    {
        QFETCH(bool, held);
        const QByteArray content = QByteArray(70000, 'c') + "end";
        TransferElementInfo element = Accepted(content, "once.bin", 1);
        QVERIFY(CUtility::InitMultipartUpload(element));
        const TransferBlockInfo block = BlockWith({PutPart(element, 1, content)});
        const auto answers = WatchCompletions(m_api->Service());
        // Set before the thread starts, so the first completion is sure to run into the hold; 0
        // holds none.
        m_api->ObjectStore().HoldCompletions(held ? 1 : 0);
        CompletionThread first(element, block);
        // Waits until the first completion is held, or has ended, so the second one is certain to
        // arrive after the claim.
        if (held)
            QTRY_COMPARE(m_api->Service().HeldCount(), 1);
        else
            QVERIFY(first.thread->wait(kWaitMs));
        QCOMPARE(m_api->ObjectStore().Completing(), held ? 1 : 0);
        // The second call gets its own copies, as CompleteUpload() may write an error into the
        // element it is given.
        TransferElementInfo second = element;
        TransferBlockInfo again = block;
        QVERIFY(!CUtility::CompleteUpload({&again}, second));
        // Lets the held completion go on. Until then its thread is stuck waiting for the answer,
        // and the wait below would run out.
        m_api->Service().ReleaseHolds();
        QVERIFY(first.thread->wait(kWaitMs));
        QVERIFY(first.accepted);
        // One success and one refusal in both rows, whichever was answered first.
        QCOMPARE(answers->Sorted(), (QStringList{"200", "404"}));
        QCOMPARE(m_api->ObjectStore().Completing(), 0);
        const QList<FakeEntry> files = RootFiles();
        QCOMPARE(files.size(), 1);
        QFile stored(files.first().sourceFile);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), content);
        QCOMPARE(m_api->ObjectStore().OpenUploads(), 0);
    }

    // A claim ends without the upload: a completion refused for its part
    // list, or one whose service stops while it is held, gives the id back
    // open with its parts, and leaves no object behind.
    void claimGivenBack_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("part list refused") << false;
        QTest::newRow("service stopped while held") << true;
    }

    void claimGivenBack()
    {
        QFETCH(bool, stopped);
        const QByteArray content = "given back";
        TransferElementInfo element = Accepted(content, "back.bin", 1);
        QVERIFY(CUtility::InitMultipartUpload(element));
        const QString etag = PutPart(element, 1, content);
        FakeObjectStore &store = m_api->ObjectStore();
        if (stopped) {
            store.HoldCompletions(1);
            // This has to run on another thread: the call returns only when the hold ends, and
            // here the main thread ends it by stopping the service.
            CompletionThread first(element, BlockWith({etag}));
            QTRY_COMPARE(m_api->Service().HeldCount(), 1);
            m_api->Service().Stop();
            QVERIFY(first.thread->wait(kWaitMs));
            QVERIFY(!first.accepted);
        } else {
            // The ETag is that of other bytes, so it does not match the stored part 1 and the part
            // list is refused.
            TransferBlockInfo wrong = BlockWith({Md5("other")});
            QVERIFY(!CUtility::CompleteUpload({&wrong}, element));
        }
        // The same state is expected after both ways of failing: no claim, the id open again, part
        // 1 still stored and no assembled object in the folder.
        QCOMPARE(store.Completing(), 0);
        QCOMPARE(store.UploadIds(), QStringList{element.uploadid});
        QCOMPARE(store.PartNumbers(element.uploadid), QList<int>{1});
        QVERIFY(QDir(store.Directory()).entryList({QStringLiteral("*.object")}).isEmpty());
        if (stopped)
            return;
        // With the right ETag the same upload id completes, which shows that the refused attempt
        // did not use it up. A stopped service could not answer this, hence the return above.
        TransferBlockInfo right = BlockWith({etag});
        QVERIFY(CUtility::CompleteUpload({&right}, element));
        QCOMPARE(RootFiles().size(), 1);
    }

    // A part write that passed its check before a completion claimed the id
    // ends before the claim takes the parts: the completion meets the part's
    // new ETag, and no part file changes while it assembles. When the
    // service stops while the part is held, the part is not stored and the
    // completion takes the parts as they were.
    void partWrittenBeforeClaim_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("the part is stored, then claimed") << false;
        QTest::newRow("the service stops while the part is held") << true;
    }

    void partWrittenBeforeClaim()
    {
        QFETCH(bool, stopped);
        // Both versions of the part have the same length, so only the bytes and the ETag tell them
        // apart.
        const QByteArray before(70000, 'a');
        const QByteArray after(70000, 'b');
        TransferElementInfo element = Accepted(before, "raced.bin", 1);
        QVERIFY(CUtility::InitMultipartUpload(element));
        const QString first = PutPart(element, 1, before);
        FakeObjectStore &store = m_api->ObjectStore();
        const auto answers = WatchCompletions(m_api->Service());
        // Set after the first PutPart(), so it is the resent part 1 that gets held and not the
        // original.
        store.HoldPartWrites(1);
        QString resent;
        // PutPart() blocks until the store answers, so the resend needs its own thread. It writes
        // to resent, which is read only after wait() has returned.
        std::unique_ptr<QThread> part(
            QThread::create([&] { resent = PutPart(element, 1, after); }));
        part->start();
        QTRY_COMPARE(m_api->Service().HeldCount(), 1);
        // This completion names the ETag of the old bytes, which matches only if the held write
        // never lands.
        CompletionThread completion(element, BlockWith({first}));
        // Claimed and waiting for the part; a store that does not wait ends.
        QTRY_VERIFY(store.Completing() == 1 || completion.thread->isFinished());
        if (stopped)
            m_api->Service().Stop();
        else
            m_api->Service().ReleaseHolds();
        QVERIFY(part->wait(kWaitMs));
        QVERIFY(completion.thread->wait(kWaitMs));
        QCOMPARE(store.Completing(), 0);
        if (stopped) {
            // The stopped service gave no answer with an ETag, and the drive file below holds the
            // old bytes.
            QVERIFY(resent.isEmpty());
            const QList<FakeEntry> files = RootFiles();
            QCOMPARE(files.size(), 1);
            QFile stored(files.first().sourceFile);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), before);
            return;
        }
        QCOMPARE(resent, Md5(after));
        // The part now has the ETag of the new bytes while the completion named the old one, so it
        // is answered with 400. The upload stays open, and listing it shows the new part.
        QVERIFY(!completion.accepted);
        QCOMPARE(answers->Sorted(), QStringList{"400"});
        QVERIFY(RootFiles().isEmpty());
        QList<UploadedPartInfo *> parts;
        QCOMPARE(CUtility::ListUploadedParts(element, parts), 1);
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first()->etag, Md5(after));
        qDeleteAll(parts);
        QVERIFY(QDir(store.Directory()).entryList({QStringLiteral("*.object")}).isEmpty());
    }

    // A second upload of a name its folder holds, initiated before the first
    // one completed: of the same bytes it adds no entry and is answered as
    // accepted (as its quick upload would be); of other bytes it goes beside.
    void secondUploadOfAName_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("entries");
        QTest::newRow("same bytes") << QByteArray("twice, same bytes") << 1;
        QTest::newRow("other bytes") << QByteArray("twice, other bytes") << 2;
    }

    void secondUploadOfAName()
    {
        QFETCH(QByteArray, second);
        QFETCH(int, entries);
        const QByteArray content = "twice, same bytes";
        // Both elements are accepted before either completes, so the broker cannot answer the
        // second from a file already on the drive.
        TransferElementInfo one = Accepted(content, "twice.bin", 1);
        TransferElementInfo two = Accepted(second, "twice.bin", 1);
        // Separate objects, so that one upload's bytes cannot overwrite the other's in the store.
        QVERIFY(one.objectid != two.objectid);
        for (TransferElementInfo *element : {&one, &two}) {
            QVERIFY(CUtility::InitMultipartUpload(*element));
            const QByteArray bytes = element == &one ? content : second;
            TransferBlockInfo block = BlockWith({PutPart(*element, 1, bytes)});
            QVERIFY(CUtility::CompleteUpload({&block}, *element));
        }
        const QList<FakeEntry> files = RootFiles();
        QCOMPARE(files.size(), entries);
        QStringList held;
        for (const FakeEntry &file : files) {
            // With other bytes the drive holds two entries of the same name; the second is not
            // renamed.
            QCOMPARE(file.name, QStringLiteral("twice.bin"));
            QFile stored(file.sourceFile);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            held << QString::fromLatin1(stored.readAll());
        }
        // Sorted on both sides, so the test does not depend on the order in which the folder lists
        // its files.
        held.sort();
        QStringList expected{QString::fromLatin1(content)};
        if (entries == 2)
            expected << QString::fromLatin1(second);
        expected.sort();
        QCOMPARE(held, expected);
        QCOMPARE(m_api->ObjectStore().OpenUploads(), 0);
    }

    // The broker records the file only when the bytes are the ones it was told of.
    void completionOfOtherBytesRefused()
    {
        // Both texts are 14 bytes long, so the size cannot give the mismatch away. With two blocks
        // the completion carries no SHA-1 header either, which leaves the check to the broker's
        // callback.
        TransferElementInfo element = Accepted("the real bytes", "claimed.bin", 2);
        QVERIFY(CUtility::InitMultipartUpload(element));
        const QString etag = PutPart(element, 1, "other bytes!!!");
        TransferBlockInfo block = BlockWith({etag});
        QVERIFY(!CUtility::CompleteUpload({&block}, element));
        QVERIFY(element.errorcode != 0 || !element.message.isEmpty());
        QVERIFY(RootFiles().isEmpty());
    }

    void completionNeedsEveryETag()
    {
        TransferElementInfo element = Accepted("abc", "gap.bin", 1);
        QVERIFY(CUtility::InitMultipartUpload(element));
        // Drops the initiation from the log, so that an empty log below means no completion was
        // sent.
        m_api->Service().ClearRequests();
        // The middle part lacks its ETag. The client has to refuse the whole completion before
        // sending it, not leave that part out and join the rest.
        TransferBlockInfo block = BlockWith({"AA", QString(), "CC"});
        QVERIFY(!CUtility::CompleteUpload({&block}, element));
        QVERIFY(StoreRequests(*m_api).isEmpty());
    }

    void listing()
    {
        TransferElementInfo element = Accepted("listed", "listed.bin", 2);
        QVERIFY(CUtility::InitMultipartUpload(element));
        // Numbers 2 and 5 leave gaps: the listing reports the parts' own numbers, not their
        // positions.
        PutPart(element, 2, "two");
        PutPart(element, 5, "five!");
        QList<UploadedPartInfo *> parts;
        QCOMPARE(CUtility::ListUploadedParts(element, parts), 1);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(1)->partNumber, 5);
        QCOMPARE(parts.at(1)->etag, Md5("five!"));
        QCOMPARE(parts.at(1)->size, qint64(5));

        // Another upload's listing leaves the caller's list alone.
        m_api->Service().AddRoute(
            QStringLiteral("GET"),
            FakeObjectStore::Host(),
            "/" + element.objectid.toUtf8(),
            [](const FakeRequest &, FakeReply &reply) {
                // A well-formed list, but of another upload id. The call still returns 1, and the
                // two parts from before must neither be replaced nor joined by this one.
                reply.body = "<ListPartsResult><UploadId>OTHER</UploadId><Part>"
                             "<PartNumber>1</PartNumber><ETag>\"X\"</ETag>"
                             "</Part></ListPartsResult>";
            },
            FakeService::Access::Open);
        QCOMPARE(CUtility::ListUploadedParts(element, parts), 1);
        QCOMPARE(parts.size(), 2);
        m_api->Service().SetFault("GET", FakeObjectStore::Host(), "/*", FakeFault::WithStatus(500));
        // An HTTP error gives -2, apart from the -1 returned when there are no credentials.
        QCOMPARE(CUtility::ListUploadedParts(element, parts), -2);
        QCOMPARE(parts.size(), 2);
        qDeleteAll(parts);
    }

    void noCredentialsSendNothing()
    {
        TransferElementInfo element = Accepted("abc", "nocred.bin", 1);
        // Swapped only after Accepted(), so the broker step is done and the calls below are the
        // first to meet the empty credentials.
        DataCenter::GetInstance()->SetOssTokenFetch([] { return OssCredentials(); });
        m_api->Service().ClearRequests();
        QVERIFY(!CUtility::InitMultipartUpload(element));
        QList<UploadedPartInfo *> parts;
        // Set by hand, so that the listing and the completion fail for want of credentials and not
        // of an upload id.
        element.uploadid = QStringLiteral("U");
        QCOMPARE(CUtility::ListUploadedParts(element, parts), -1);
        TransferBlockInfo block = BlockWith({"AA"});
        QVERIFY(!CUtility::CompleteUpload({&block}, element));
        // Looks at the service's whole log, not just the store's share of it.
        QVERIFY(m_api->Service().Requests().isEmpty());
    }

    // The store's own check: a request signed with another secret or an
    // old date is refused.
    // The client goes in the middle of a part's body: the store keeps nothing of it.
    void storeRefusesPartCutShort()
    {
        TransferElementInfo element = Accepted("abc", "cut.bin", 1);
        QVERIFY(CUtility::InitMultipartUpload(element));
        QString id, secret, endpoint, token;
        DataCenter::GetInstance()->GetOssToken(&id, &secret, &endpoint, &token);
        UploadPartRequest request(element.bucket.toStdString(),
                                  element.objectid.toStdString(),
                                  element.uploadid.toStdString(),
                                  1,
                                  endpoint.toStdString());
        ObjectStorageSigner::Sign({id.toStdString(), secret.toStdString(), token.toStdString()},
                                  request);
        // The request is written by hand over a socket, because a network manager would send the
        // whole body. The head is properly signed, so only the cut can be the reason for keeping
        // nothing.
        QByteArray head = "PUT http://" + QByteArray::fromStdString(request.Host() + request.Path())
                          + '?' + QByteArray::fromStdString(request.Query()) + " HTTP/1.1\r\n";
        for (const auto &header : request.GetHeaders())
            head += QByteArray::fromStdString(header.first + ": " + header.second) + "\r\n";
        // Announces 3000 bytes, of which 1000 are sent below. The hold starts after 500, when the
        // store is already reading the body.
        head += "Content-Length: 3000\r\n\r\n";
        m_api->Service().SetFault(QStringLiteral("PUT"),
                                  FakeObjectStore::Host(),
                                  "/*",
                                  FakeFault::HoldRequestAfter(500).Times(1));
        QTcpSocket socket;
        // Connects straight to the local port, whatever proxy the application has set.
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress::LocalHost, m_api->Service().Port());
        QVERIFY(socket.waitForConnected());
        socket.write(head + QByteArray(1000, 'x'));
        QVERIFY(socket.waitForBytesWritten());
        QTRY_COMPARE(m_api->Service().HeldCount(), 1);
        // Closes the connection at once while the request is held; after the release the store
        // finds the other 2000 bytes missing.
        socket.abort();
        m_api->Service().ReleaseHolds();
        // The initiation and the cut PUT: the unfinished request is logged too, marked as
        // incomplete.
        QTRY_COMPARE(StoreRequests(*m_api).size(), 2);
        QVERIFY(!StoreRequests(*m_api).last().bodyComplete);
        QVERIFY(m_api->ObjectStore().PartNumbers(element.uploadid).isEmpty());
    }

    void storeRefusesBadSignatures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("wrong secret") << "secret";
        QTest::newRow("old date") << "date";
        QTest::newRow("no token") << "token";
    }

    void storeRefusesBadSignatures()
    {
        QFETCH(QString, what);
        TransferElementInfo element = Accepted("abc", "signed.bin", 1);
        QVERIFY(CUtility::InitMultipartUpload(element));
        QString id, secret, endpoint, token;
        DataCenter::GetInstance()->GetOssToken(&id, &secret, &endpoint, &token);
        UploadPartRequest request(element.bucket.toStdString(),
                                  element.objectid.toStdString(),
                                  element.uploadid.toStdString(),
                                  1,
                                  endpoint.toStdString());
        // Set before signing, so that the old date is in the request when the signature is made.
        if (what == "date")
            request.SetHeader("Date", "Mon, 01 Jan 2001 00:00:00 GMT");
        // One thing is wrong per row: the secret gets an extra letter, or the token is left empty,
        // while the rest stays valid.
        ObjectStorageSigner::Sign({id.toStdString(),
                                   (what == "secret" ? secret + "x" : secret).toStdString(),
                                   what == "token" ? std::string() : token.toStdString()},
                                  request);
        // A refused part must leave no trace either, so the upload still has no parts.
        QCOMPARE(Put(request, QByteArray("abc")).status, 403);
        QVERIFY(m_api->ObjectStore().PartNumbers(element.uploadid).isEmpty());
    }
};

VYN_TEST_MAIN(TestMultipartClient)
#include "tst_multipartclient.moc"
