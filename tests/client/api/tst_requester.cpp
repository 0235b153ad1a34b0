/*
 * Sends one call per table row to an /echo route on a fake service, then reads the recorded
 * request to see which cookie, content type and encoding arrived. A row holds a closure instead of
 * a finished call, so the request goes out only when sendPath runs it, after init has emptied the
 * request log. One FakeApi serves the whole class, which is why the log has to be emptied between
 * rows. The remaining tests pass text straight to Requester's reply parser and form builder and
 * send nothing.
 */
#include "client/api/HttpFormParts.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <functional>

namespace {
using Sending = std::function<int()>;
// Compared as a prefix of the type that arrives, so it must match from the first character,
// charset included.
const QByteArray kForm = "application/x-www-form-urlencoded;charset=UTF-8";

QString EchoUrl()
{
    return ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/echo"));
}

// Takes the call by value and fills in the url, which lets a row pass an empty call, as in
// SendCall({}). The reply body is dropped, since sendPath looks at what arrived and not at what
// came back.
int SendCall(Requester::ApiCall call)
{
    call.url = EchoUrl();
    QByteArray reply;
    return Requester::Send(call, &reply);
}
} // namespace

// QTest keeps column values in QVariant, so the function type has to be declared as a metatype
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Sending)

class TestRequester : public QObject
{
    Q_OBJECT

    FakeApi m_api;

private slots:
    // Registers the echo route once for both methods. Access is open because some rows arrive
    // without the account's cookie and must still be answered and recorded.
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        for (const char *method : {"GET", "POST"}) {
            m_api.Service().AddRoute(
                method,
                "webapi",
                "/echo",
                [](const FakeRequest &, FakeReply &reply) {
                    reply.SetJson({{"state", true}});
                },
                FakeService::Access::Open);
        }
    }

    // Runs before every row, so LastRequest can't return a request left by an earlier row.
    void init() { m_api.Service().ClearRequests(); }

    void sendPath_data()
    {
        QTest::addColumn<Sending>("sending");
        // "login" stands for the signed-in account's cookie.
        QTest::addColumn<QByteArray>("cookie");
        // The start of the type that arrived; empty for none.
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("encoded");
        QTest::newRow("signed-in POST: an encoded form") << Sending([] {
            Requester::ApiCall call;
            call.method = 1;
            call.body = "a=1";
            return SendCall(call);
        }) << QByteArray("login") << kForm << true;
        QTest::newRow("signed-in GET: no type")
            << Sending([] { return SendCall({}); }) << QByteArray("login") << QByteArray() << true;
        // Without the login no cookie may arrive, but the POST still gets the default form type:
        // signedIn governs the cookie, not the type.
        QTest::newRow("not signed in: the call's headers alone") << Sending([] {
            Requester::ApiCall call;
            call.method = 1;
            call.body = "a=1";
            call.signedIn = false;
            call.headers.insert("X-Mark", "m");
            return SendCall(call);
        }) << QByteArray() << kForm << true;
        // The expected cookie is exactly UID=9, so the call's own header replaces the login's and
        // isn't joined to it.
        QTest::newRow("a header of the call wins over the login's") << Sending([] {
            Requester::ApiCall call;
            call.headers.insert("cookie", "UID=9");
            return SendCall(call);
        }) << QByteArray("UID=9") << QByteArray() << true;
        QTest::newRow("a POST with its own type keeps it") << Sending([] {
            Requester::ApiCall call;
            call.method = 1;
            call.body = "{}";
            call.headers.insert("Content-Type", "application/json");
            return SendCall(call);
        }) << QByteArray("login") << QByteArray("application/json")
                                                           << true;
        // A bare call loses only the encoding. The login's cookie and the default form type are
        // still added.
        QTest::newRow("bare POST: a plain form") << Sending([] {
            Requester::ApiCall call;
            call.method = 1;
            call.body = "a=1";
            call.bare = true;
            return SendCall(call);
        }) << QByteArray("login") << kForm << false;
        QTest::newRow("bare POST with its own type keeps it") << Sending([] {
            Requester::ApiCall call;
            call.method = 1;
            call.body = "a=1";
            call.bare = true;
            call.headers.insert("Content-Type", "text/plain");
            return SendCall(call);
        }) << QByteArray("login") << QByteArray("text/plain") << false;
        // The call holds only a pointer to parts, so the list must outlive SendCall, which it does
        // as a local of the closure. The expected type stops after "boundary=" because the
        // boundary itself isn't compared.
        QTest::newRow("bare POST of parts: multipart") << Sending([] {
            QList<QHttpPart> parts{CreateTextPart("name", "x")};
            Requester::ApiCall call;
            call.method = 1;
            call.bare = true;
            call.parts = &parts;
            return SendCall(call);
        }) << QByteArray("login") << QByteArray("multipart/form-data;boundary=")
                                                       << false;
        // PublicGet reports success as a truth value. It is turned into 0 or -1 so that sendPath
        // can compare it like a result of Send.
        QTest::newRow("public GET: no login, not encoded") << Sending([] {
            QByteArray reply;
            return Requester::PublicGet(EchoUrl(), &reply) ? 0 : -1;
        }) << QByteArray() << QByteArray() << false;
    }

    // What arrives at the service for each shape of call.
    void sendPath()
    {
        QFETCH(Sending, sending);
        QFETCH(QByteArray, cookie);
        QFETCH(QByteArray, type);
        QFETCH(bool, encoded);
        // Replaces the marker with the real cookie at run time. The check for an empty one
        // matters: an account without a cookie would compare equal to a missing header, and the
        // signed-in rows would pass without proving anything.
        if (cookie == "login") {
            LoginInfo login;
            DataCenter::GetInstance()->GetLoginInfo(&login);
            cookie = login.cookies.value(QStringLiteral("cookie")).toLatin1();
            QVERIFY(!cookie.isEmpty());
        }
        QCOMPARE(sending(), 0);
        const FakeRequest request = m_api.LastRequest();
        QCOMPARE(request.Header("cookie"), cookie);
        const QByteArray arrivedType = request.Header("Content-Type");
        // Needs its own branch, since every value starts with an empty prefix and an unwanted type
        // would go unnoticed.
        if (type.isEmpty())
            QVERIFY2(arrivedType.isEmpty(), arrivedType.constData());
        else
            QVERIFY2(arrivedType.startsWith(type), arrivedType.constData());
        QCOMPARE(request.encoded, encoded);
    }

    // Only the JSON boolean true counts as success. The text "true", a missing state, an array and
    // unreadable input all give -1.
    void parseStateReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::newRow("state true") << QByteArray(R"({"state":true})") << 1;
        QTest::newRow("state false") << QByteArray(R"({"state":false,"error":"失败"})") << -1;
        QTest::newRow("state as text") << QByteArray(R"({"state":"true"})") << -1;
        QTest::newRow("state missing") << QByteArray(R"({"data":{}})") << -1;
        QTest::newRow("array") << QByteArray("[1,2]") << -1;
        QTest::newRow("not json") << QByteArray("<html>") << -1;
    }

    void parseStateReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QCOMPARE(Requester::GetInstance()->ParseStateReply(reply), result);
    }

    // Values are escaped while the pairs keep their order. "a+b&c=d" becomes a%2Bb%26c%3Dd, so its
    // & and = can't split the form, and a blank becomes %20 and not +. Chinese text is escaped
    // byte by byte from UTF-8, three bytes to a character here.
    void formValuesAreEscaped()
    {
        const QString form = Requester::FormText(
            {{"account", "a+b&c=d"}, {"name", QStringLiteral("新建 文件夹")}, {"cid", "0"}});
        QCOMPARE(form,
                 QStringLiteral("account=a%2Bb%26c%3Dd&name=%E6%96%B0%E5%BB%BA%20%E6%96%87"
                                "%E4%BB%B6%E5%A4%B9&cid=0"));
    }
};

VYN_TEST_MAIN(TestRequester)
#include "tst_requester.moc"
