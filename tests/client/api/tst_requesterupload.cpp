/*
 * Follows an upload through Requester up to the point where the bytes would be sent: limits,
 * token, initialisation and the reading of the final callback. The initialisation tests build the
 * engine's form, send it to a fake service and compare the reply's fields with the folders and
 * files that service then holds. The return value and the service's verdict are separate
 * throughout: 1 means a reply was read, while statuscode and status in UploadInitInfo say what the
 * service decided. The parse tests skip the network and hand reply text straight to the parser.
 */
#include "client/api/Requester.h"
#include "client/transfer/CUtility.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/UploadRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>

// Needed so that initUploadFailures can keep a fault in a table column.
Q_DECLARE_METATYPE(FakeFault)

namespace {
const QString kInitUrl
    = ServiceHosts::Url(ServiceHosts::kUploadBroker, QString::fromLatin1(UploadRoutes::kInitPath));

// Builds the target form the service uses for a folder: folder 5 becomes "U_1_5".
QString Target(qint64 folderId)
{
    return QStringLiteral("U_1_%1").arg(folderId);
}

// The transfer engine's initialisation form, signed and with its token.
QString InitBody(const QByteArray &content,
                 const QString &name,
                 const QString &target,
                 const QString &path,
                 const UploadInitInfo &proofFor = UploadInitInfo(),
                 const QString &proof = QString())
{
    QString body;
    // Without a proof, the sign key and sign check go out empty and proofFor is ignored. With one,
    // both are taken from the service's earlier answer, because the proof only makes sense
    // together with the key and range it was asked for.
    CUtility::BuildInitUploadRequest(name,
                                     content.size(),
                                     FakeRouteHelpers::Sha1Hex(content),
                                     target,
                                     path,
                                     proof,
                                     proof.isEmpty() ? QString() : proofFor.sign_key,
                                     &body,
                                     proof.isEmpty() ? QString() : proofFor.sign_check,
                                     0);
    return body;
}

// What the engine answers a proof request with: the SHA-1 of the asked range.
QString RangeProof(const QByteArray &content, const QString &range)
{
    // Both ends of the range are included, hence the + 1 in the length: "1-2" starts at byte 1 and
    // takes two bytes.
    const qint64 first = range.section('-', 0, 0).toLongLong();
    const qint64 last = range.section('-', 1, 1).toLongLong();
    return FakeRouteHelpers::Sha1Hex(content.mid(int(first), int(last - first + 1)));
}

// The variables expected when the service asks for a real upload. Only the target and the task uid
// vary between callers; the keys without a value must still be present.
QMap<QString, QString> CallbackVars(const QString &target, const QString &taskUid)
{
    return {{"x:pick_code", ""},
            {"x:user_id", QString::number(FakeApi::kUserId)},
            {"x:behavior_type", "0"},
            {"x:source", ""},
            {"x:target", target},
            {"x:task_uid", taskUid}};
}
} // namespace

class TestRequesterUpload : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeApi> m_api;

    // Returns what the Requester made of the exchange, not the service's verdict. A refused upload
    // still gives 1 here, so tests must look at info as well.
    static int Init(const QString &body, UploadInitInfo *info)
    {
        return Requester::GetInstance()->InitResumableUpload(kInitUrl, body, info);
    }

    // Reads the folder through Edit, as the tests do for other service state, and hands back a
    // list of its own for use after the call.
    QList<FakeEntry> Children(qint64 folderId)
    {
        return m_api->Service().Edit(
            [&](FakeState &state) { return state.Children(FakeApi::kUserId, folderId); });
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        UploadRoutes::Options options;
        // Seven GiB is 7516192768, which does not fit in 32 bits, so a size cut short on the way
        // would be noticed. The LL on the first factor keeps the multiplication in 64 bits.
        options.sizeLimit = 7LL * 1024 * 1024 * 1024;
        options.maxFileCount = 123;
        // Maps the SHA-1 of refused content to its appeal number; 7 turns up in the reply as
        // want_appeal_ids=7, and 0 stands for no appeal.
        options.refused = {{FakeRouteHelpers::Sha1Hex("refused, appeal"), 7},
                           {FakeRouteHelpers::Sha1Hex("refused"), 0}};
        UploadRoutes::Register(&m_api->Service(), options);
    }

    void cleanup() { m_api.reset(); }

    void uploadLimit_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("count");
        // An empty reply column means that no route is added and the limits set in init answer.
        QTest::newRow("the service's limits")
            << QByteArray() << true << 7LL * 1024 * 1024 * 1024 << 123;
        QTest::newRow("state false keeps the defaults")
            << QByteArray(R"({"state":false,"size_limit":1,"max_file_num":1})") << false << 99LL
            << 9;
        // The text "true" is not accepted as a true state, so the limits beside it are ignored.
        QTest::newRow("state as text keeps the defaults")
            << QByteArray(R"({"state":"true","size_limit":1,"max_file_num":1})") << false << 99LL
            << 9;
        QTest::newRow("not json") << QByteArray("<html>") << false << 99LL << 9;
    }

    void uploadLimit()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(qint64, size);
        QFETCH(int, count);
        if (!reply.isEmpty()) {
            // Answers for the address in this row only; the rows depend on this route being used
            // in place of the service's own limits.
            m_api->Service().AddRoute(
                "GET", "webapi", "/app/uploadinfo", [reply](const FakeRequest &, FakeReply &r) {
                    r.body = reply;
                });
        }
        // Preset to values that the service does not send, so a failed call can be seen to have
        // left both outputs alone.
        qint64 gotSize = 99;
        int gotCount = 9;
        QCOMPARE(Requester::GetInstance()->GetUploadLimit(&gotSize, &gotCount), result);
        QCOMPARE(gotSize, size);
        QCOMPARE(gotCount, count);
    }

    void tokenFromTokenAddress()
    {
        Requester *requester = Requester::GetInstance();
        QString endpoint;
        QString tokenUrl;
        // The address found here is the one passed to GetUploadToken below, so the two calls are
        // checked in the order an upload needs them.
        QCOMPARE(requester->GetTokenUrl(&endpoint, &tokenUrl), 1);
        QCOMPARE(endpoint, QStringLiteral("oss-named.storage.example"));
        QCOMPARE(tokenUrl,
                 ServiceHosts::Url(ServiceHosts::kUploadBroker,
                                   QString::fromLatin1(UploadRoutes::kTokenPath)));
        QString id;
        QString secret;
        QString token;
        QCOMPARE(requester->GetUploadToken(tokenUrl, &id, &secret, &token), 1);
        QVERIFY(id.startsWith("STS.id"));
        QVERIFY(secret.startsWith("secret"));
        QVERIFY(token.startsWith("token"));

        // The same token address now fails, which checks that an error does not wipe a token
        // already held.
        m_api->Service().SetFault(
            "GET", "uplb", UploadRoutes::kTokenPath, FakeFault::WithStatus(500));
        QString kept = token;
        QCOMPARE(requester->GetUploadToken(tokenUrl, &id, &secret, &kept), -1);
        QCOMPARE(kept, token);
    }

    void parseUploadToken_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("token");
        QTest::newRow("status 200") << QByteArray(
            R"({"StatusCode":"200","AccessKeyId":"i","AccessKeySecret":"s","SecurityToken":"t"})")
                                    << 1 << "t";
        // The status code is compared as text, so the number 200 is not accepted. The result is
        // still 1 because the reply was readable; the return value alone does not tell a caller
        // that it received a token.
        QTest::newRow("status as number writes nothing")
            << QByteArray(R"({"StatusCode":200,"SecurityToken":"t"})") << 1 << "old";
        QTest::newRow("refused writes nothing")
            << QByteArray(R"({"StatusCode":"403","SecurityToken":"t"})") << 1 << "old";
        // Only text that is not JSON gives -1, and the output keeps its old value here too.
        QTest::newRow("not json") << QByteArray("denied") << -1 << "old";
    }

    void parseUploadToken()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(QString, token);
        QString id;
        QString secret;
        QString got = QStringLiteral("old");
        QCOMPARE(Requester::GetInstance()->ParseUploadToken(reply, &id, &secret, &got), result);
        QCOMPARE(got, token);
    }

    void initUploadNewFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("made");
        QTest::newRow("top level") << QString() << QStringList();
        // The path names folders below the target, each followed by a slash; the service has to
        // create those that do not exist.
        QTest::newRow("folder chain") << "A/B/" << QStringList{"A", "B"};
    }

    void initUploadNewFile()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, made);
        const qint64 folder = m_api->AddFolder(QStringLiteral("uploads"));
        // No stored file has these bytes, so the service cannot reuse one and must ask for a real
        // upload, which is status 1.
        const QByteArray content = "bytes nobody holds " + path.toUtf8();

        UploadInitInfo info;
        QCOMPARE(Init(InitBody(content, "new.txt", Target(folder), path), &info), 1);

        QCOMPARE(info.statuscode, 0);
        QCOMPARE(info.status, 1);
        QStringList targets;
        qint64 parent = folder;
        // Walks down the created chain. Each level must hold exactly one folder, and its id leads
        // to the next: for "A/B/", uploads holds A and A holds B. Afterwards parent is the
        // innermost folder, or uploads itself when no path was given.
        for (const QString &name : made) {
            const QList<FakeEntry> children = Children(parent);
            QCOMPARE(children.size(), 1);
            QCOMPARE(children.first().name, name);
            parent = children.first().id;
            targets << Target(parent);
        }
        // With a path, the reply lists the targets of the created folders joined by slashes and
        // leaves out the starting folder.
        const QString target = made.isEmpty() ? Target(folder) : targets.join('/');
        QCOMPARE(info.target, target);
        QCOMPARE(info.bucket, QStringLiteral("vyn-fake-bucket"));
        // The storage name starts with the user id and the content's SHA-1; what follows is not
        // fixed, so only the beginning is compared.
        QVERIFY(info.object.startsWith(QStringLiteral("%1/%2/")
                                           .arg(FakeApi::kUserId)
                                           .arg(FakeRouteHelpers::Sha1Hex(content))));
        QVERIFY(info.callbackUrl.startsWith(ServiceHosts::Url(ServiceHosts::kUploadBroker)));
        QVERIFY(info.callbackBody.contains("${object}"));
        // The callback needs a single folder, so only the last part of the joined target is
        // expected: "U_1_5/U_1_6" gives "U_1_6".
        QCOMPARE(info.callbackVars, CallbackVars(target.section('/', -1), QString()));
        // Initialising creates the folders but no file; the entry may only appear once the bytes
        // have arrived.
        QVERIFY(Children(parent).isEmpty());
        // value(0) gives an empty request if none was recorded, so a missing request fails the
        // checks below instead of reading past the list.
        const FakeRequest sent = m_api->RequestsTo("POST", UploadRoutes::kInitPath).value(0);
        QVERIFY(sent.encoded);
        QCOMPARE(sent.form.value("path"), path);
    }

    void quickUploadAfterProof_data()
    {
        QTest::addColumn<bool>("honest");
        QTest::newRow("proof of the asked range") << true;
        QTest::newRow("wrong proof") << false;
    }

    void quickUploadAfterProof()
    {
        QFETCH(bool, honest);
        QByteArray content;
        // The pattern repeats every 256 bytes, and the added 1 or 2 gives the two rows different
        // contents and so different hashes.
        for (int i = 0; i < 300000; ++i)
            content.append(char(i * 7 + (honest ? 1 : 2)));
        m_api->AddFile(QStringLiteral("held.bin"), content);
        const qint64 folder = m_api->AddFolder(QStringLiteral("target"));

        UploadInitInfo ask;
        // The first attempt carries no proof. The service knows the hash but wants evidence that
        // the sender has the bytes, so it answers 701 with a key and a byte range.
        QCOMPARE(Init(InitBody(content, "copy.bin", Target(folder), QString()), &ask), 1);
        QCOMPARE(ask.statuscode, 701);
        QVERIFY(!ask.sign_key.isEmpty());
        QVERIFY(ask.sign_check.contains('-'));
        // While a proof is outstanding there is no place to upload to, so the bucket and the
        // callback must be empty.
        QVERIFY(ask.bucket.isEmpty() && ask.callbackUrl.isEmpty());

        // The wrong proof is the hash of bytes 1 and 2, whatever range was asked for.
        const QString proof = honest ? RangeProof(content, ask.sign_check)
                                     : RangeProof(content + "x", QStringLiteral("1-2"));
        UploadInitInfo done;
        // The same form is sent again, now with the proof and with the key and range from the
        // first answer.
        QCOMPARE(Init(InitBody(content, "copy.bin", Target(folder), QString(), ask, proof), &done),
                 1);
        const QList<FakeEntry> placed = Children(folder);
        // A wrong proof is a readable answer with statuscode 1, not a failed call, and no file may
        // appear in the folder.
        if (!honest) {
            QCOMPARE(done.statuscode, 1);
            QVERIFY(placed.isEmpty());
            return;
        }
        QCOMPARE(done.statuscode, 0);
        // Status 2 means the service placed the file from the bytes it already holds, so the
        // transfer is finished without sending them.
        QCOMPARE(done.status, 2);
        QCOMPARE(done.target, Target(folder));
        QCOMPARE(placed.size(), 1);
        QCOMPARE(placed.first().content, content);
        QCOMPARE(done.pickcode, m_api->PickCode(placed.first().id));
        QVERIFY(done.bucket.isEmpty() && done.callbackVars.isEmpty());
    }

    void refusedUpload_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("appeal");
        // The appeal number reaches the caller as a ready query fragment, or as an empty string
        // where no appeal is possible.
        QTest::newRow("appealable") << QByteArray("refused, appeal") << "want_appeal_ids=7";
        QTest::newRow("not appealable") << QByteArray("refused") << QString();
    }

    void refusedUpload()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, appeal);
        UploadInitInfo info;
        QCOMPARE(Init(InitBody(content, "bad.txt", Target(0), QString()), &info), 1);
        QCOMPARE(info.statuscode, 414);
        QCOMPARE(info.statusmsg, QStringLiteral("上传失败,3"));
        QCOMPARE(info.appeal, appeal);
        QVERIFY(info.pickcode.isEmpty() && info.target.isEmpty());
    }

    void initUploadFailures_data()
    {
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("statuscode");
        // The result must be checked first: statuscode stays at 0 when no reply could be read, and
        // 0 is also what a successful initialisation reports.
        QTest::newRow("refused request") << FakeFault::WithStatus(503) << -1 << 0;
        QTest::newRow("not json") << FakeFault::NotJsonBody() << -1 << 0;
    }

    void initUploadFailures()
    {
        QFETCH(FakeFault, fault);
        QFETCH(int, result);
        QFETCH(int, statuscode);
        m_api->Service().SetFault("POST", "uplb", UploadRoutes::kInitPath, fault);
        UploadInitInfo info;
        QCOMPARE(Init(InitBody("abc", "a.txt", Target(0), QString()), &info), result);
        QCOMPARE(info.statuscode, statuscode);
    }

    void parseInitUpload_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("callbackUrl");
        QTest::addColumn<QStringList>("vars");
        // The bucket in this reply must not reach the caller, because a file already held needs no
        // upload.
        QTest::newRow("already held") << QByteArray(
            R"({"statuscode":0,"status":2,"pickcode":"p","target":"U_1_1","bucket":"b"})")
                                      << 2 << QString() << QStringList();
        QTest::newRow("empty callback")
            << QByteArray(R"({"statuscode":0,"status":1,"bucket":"b","callback":{}})") << 1
            << QString() << QStringList();
        // Both callback members are JSON text inside JSON, hence the double escaping. Variables
        // absent from the reply are filled in with empty values, so six keys come out although one
        // was sent.
        QTest::newRow("variables without task uid")
            << QByteArray("{\"statuscode\":0,\"status\":1,\"bucket\":\"b\",\"callback\":{"
                          "\"callback\":\"{\\\"callbackUrl\\\":\\\"u\\\"}\","
                          "\"callback_var\":\"{\\\"x:user_id\\\":\\\"5\\\"}\"}}")
            << 1 << "u"
            << QStringList{"x:behavior_type=",
                           "x:pick_code=",
                           "x:source=",
                           "x:target=",
                           "x:task_uid=",
                           "x:user_id=5"};
        // An unreadable callback leaves the callback fields empty but does not spoil the rest:
        // status 1 and the bucket are still read.
        QTest::newRow("callback text not json") << QByteArray(
            R"({"statuscode":0,"status":1,"bucket":"b","callback":{"callback":"oops"}})")
                                                << 1 << QString() << QStringList();
        // Text "1" is not read as a number, so the status becomes 0 and the bucket is dropped with
        // it.
        QTest::newRow("status as text")
            << QByteArray(R"({"statuscode":0,"status":"1","bucket":"b"})") << 0 << QString()
            << QStringList();
    }

    void parseInitUpload()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, callbackUrl);
        QFETCH(QStringList, vars);
        UploadInitInfo info;
        QCOMPARE(Requester::GetInstance()->ParseInitUpload(reply, &info), 1);
        QCOMPARE(info.status, status);
        // The bucket is handed on for status 1 alone; each row's reply contains one, so an empty
        // result shows that it was held back.
        QCOMPARE(info.bucket.isEmpty(), status != 1);
        QCOMPARE(info.callbackUrl, callbackUrl);
        QStringList got;
        // QMap iterates in key order, which is why the expected lists are alphabetical.
        for (auto it = info.callbackVars.cbegin(); it != info.callbackVars.cend(); ++it)
            got << it.key() + '=' + it.value();
        QCOMPARE(got, vars);
    }

    void parseUploadCallback_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // A true state succeeds without touching the message, even though the reply carries one;
        // the "status" form in the next rows clears it.
        QTest::newRow("state true") << R"({"state":true,"message":"x"})" << 0 << "before";
        QTest::newRow("status true") << R"({"status":true})" << 0 << "";
        QTest::newRow("status 1") << R"({"status":1,"statuscode":0})" << 0 << "";
        // An appealable refusal packs two things into one message: the service's text, then @@@
        // and the appeal fragment.
        QTest::newRow("refused, appealable")
            << R"({"status":false,"statuscode":414,"statusmsg":"违规","data":{"is_appeal":1,"want_appeal_id":12}})"
            << 414 << "违规@@@want_appeal_ids=12";
        QTest::newRow("refused") << R"({"status":false,"statuscode":990,"statusmsg":"满了"})" << 990
                                 << "满了";
        // Code 0 is a success here, yet its message is still passed on.
        QTest::newRow("code 0 with a message")
            << R"({"code":0,"message":"稍后再试"})" << 0 << "稍后再试";
        QTest::newRow("failure number") << R"({"state":false,"code":5})" << 5 << "";
        QTest::newRow("no status at all") << R"({"state":false})" << -1 << "";
        // A zero statuscode beside a false status must not look like success, so it becomes -1.
        QTest::newRow("status false, nothing else")
            << R"({"status":false,"statuscode":0})" << -1 << "";
        QTest::newRow("state as text") << R"({"state":"true"})" << -1 << "";
        // An empty object is treated like unreadable text: the code is -1 and the message stays as
        // it was.
        QTest::newRow("empty object") << "{}" << -1 << "before";
        QTest::newRow("not json") << "<Error>InternalError</Error>" << -1 << "before";
        QTest::newRow("empty") << "" << -1 << "before";
    }

    void parseUploadCallback()
    {
        QFETCH(QString, reply);
        QFETCH(int, code);
        QFETCH(QString, message);
        QString gotMessage = QStringLiteral("before");
        // No row expects 77, so each row also proves that the code is written, whatever the reply
        // looks like.
        int gotCode = 77;
        Requester::GetInstance()->ParseUploadCallback(reply, &gotMessage, &gotCode);
        QCOMPARE(gotCode, code);
        QCOMPARE(gotMessage, message);
    }
};

VYN_TEST_MAIN(TestRequesterUpload)
#include "tst_requesterupload.moc"
