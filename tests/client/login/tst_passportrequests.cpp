/*
 * Checks the passport requests from both ends: the exact form the service receives for a password
 * sign-in, an SMS sign-in or an SMS code, and what each kind of reply does to the caller's error
 * record and the stored login. The request tests go through Run, which picks the request by a
 * row's name, and inspect what the fake service recorded. The reply tests feed bytes straight into
 * the parsers without any network. One fake service and the DataCenter singleton serve all tests,
 * so init empties the login record and the request log, and cleanup removes faults and replaced
 * routes.
 */
#include "client/api/CRequestHttps.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/login/PassportRequests.h"
#include "client/records/LoginInfo.h"
#include "common/Clock.h"
#include "testing/fakeservice/FakePassport.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrl>

using Outcome = PassportRequests::Outcome;
// QFETCH carries column values in a QVariant, so the enum has to be a known metatype. The macro
// must stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Outcome)

namespace {
// In seconds, as the request's time field has it; the clock source in init multiplies it by 1000
// because it works in milliseconds.
constexpr qint64 kNow = 1700000000;
constexpr qint64 kUserId = FakeApi::kUserId; // "tester", password "secret"
const QString kSession = QStringLiteral("s-17");

// The client functions take the password already hashed, so tests pass these 40 lower-case hex
// digits and never the plain text.
QString Digest(const QByteArray &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password, QCryptographicHash::Sha1).toHex());
}

// Letters, digits and "-._~" stay as they are and the rest becomes %XX, so "@" turns into "%40".
// Bodies are compared as raw text, so the encoding has to match exactly.
QString Encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

LoginInfo StoredLogin()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return login;
}

// Returns a reference, which is why the paths are function statics. A name other than "password"
// or "sms" falls through to the SMS-code path, so a misspelt row would quietly test that one.
const QByteArray &PathOf(const QString &request)
{
    static const QByteArray login = PassportRequests::kLoginPath;
    static const QByteArray sms = PassportRequests::kSmsLoginPath;
    static const QByteArray code = PassportRequests::kSmsCodePath;
    if (request == QLatin1String("password"))
        return login;
    return request == QLatin1String("sms") ? sms : code;
}
} // namespace

// The passport's sign-in and SMS-code requests without a window: the bodies
// the service receives, how often they are tried, and what their replies say.
class TestPassportRequests : public QObject
{
    Q_OBJECT

private:
    FakeApi m_api;

    // secret: the password digest, the SMS code or the captcha answer, by request.
    static Outcome Run(const QString &request,
                       const QString &account,
                       const QString &country,
                       const QString &secret,
                       const QString &codeId,
                       LoginErrorInfo *error)
    {
        if (request == QLatin1String("password"))
            return PassportRequests::RequestPasswordLogin(account, country, secret, codeId, error);
        if (request == QLatin1String("sms"))
            return PassportRequests::RequestSmsLogin(account, country, secret, codeId, error);
        // This request has no separate code id: the captcha answer travels as secret, and codeId
        // is ignored.
        return PassportRequests::RequestSmsCode(account, country, secret, error);
    }

    // The body as the client must send it: the device, the time and the
    // signature the request carried in place of their marks.
    static QString Expected(QString body, const FakeRequest &sent)
    {
        // The same id fills two fields, device_id and mac.
        const QString machine = Encoded(GetMachineId(true));
        // The signature is copied from the request itself, so comparing bodies proves its place
        // and encoding but not its value; the service judges the value.
        return body.replace(QLatin1String("{device}"), Encoded(GetHostName()))
            .replace(QLatin1String("{machine}"), machine)
            .replace(QLatin1String("{time}"), QString::number(kNow))
            .replace(QLatin1String("{sign}"), Encoded(sent.form.value(QStringLiteral("signVyn"))))
            .replace(QLatin1String("{digest}"), Digest("secret"));
    }

private slots:
    // A failure here makes Qt Test skip all the test functions, rather than let each one fail
    // against a service that is not there.
    void initTestCase() { QVERIFY(m_api.IsRunning()); }

    void init()
    {
        // A fixed clock makes the time field predictable, so whole bodies can be compared.
        Clock::SetSourceForTest([] { return kNow * 1000; });
        // A session cookie left by an earlier test would add a sid field to the next body, and an
        // old user id would hide whether this sign-in stored one.
        DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
        m_api.Service().ClearRequests();
    }

    void cleanup()
    {
        Clock::SetSourceForTest({});
        // Runs after a failed test too, so a fault that was not used up cannot reach the next
        // test.
        m_api.Service().ClearFaults();
        m_api.Passport().AddRoutes(); // back from a route a test replaced
    }

    void requestBodies_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("codeId");
        QTest::addColumn<bool>("captchaSession");
        QTest::addColumn<QString>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("code");

        const QString device = "device={device}&device_id={machine}&mac={machine}";
        // The password forms contain "&&time", with an empty field between the two signs. The
        // comparison is literal, so it belongs to the expected text.
        QTest::newRow("password, account form: signed in")
            << "password"
            << "10001"
            << "" << Digest("secret") << "" << false
            << "account=10001&passwd={digest}&app=windows&network=5&" + device
                   + "&&time={time}&signVyn={sign}&from_browser=0"
            << Outcome::Accepted << -1;
        QTest::newRow("password, e-mail account is encoded")
            << "password"
            << "a.b@vyn.net"
            << "" << Digest("secret") << "" << false
            << "account=a.b%40vyn.net&passwd={digest}&app=windows&network=5&" + device
                   + "&&time={time}&signVyn={sign}&from_browser=0"
            << Outcome::Refused << 40101017;
        // The captcha answer goes out as code_id, followed by sid, which is the value of the
        // stored PHPSESSID cookie.
        QTest::newRow("password, phone with captcha answer and its session")
            << "password"
            << "13800000001"
            << "CN" << Digest("secret") << "0123" << true
            << "account=13800000001&passwd={digest}&country=CN&code_id=0123&sid=s-17&app=windows"
               "&network=5&"
                   + device + "&&time={time}&signVyn={sign}&from_browser=0"
            << Outcome::Refused << 40101017;
        // With no session stored, sid is left out altogether instead of being sent empty.
        QTest::newRow("password, captcha answer without a session")
            << "password"
            << "10001"
            << "" << Digest("secret") << "0123" << false
            << "account=10001&passwd={digest}&code_id=0123&app=windows&network=5&" + device
                   + "&&time={time}&signVyn={sign}&from_browser=0"
            << Outcome::Accepted << -1;
        // The SMS sign-in sends a fixed word as passwd, and the six digits go into code.
        QTest::newRow("sms, code not sent")
            << "sms"
            << "13800000001"
            << "CN"
            << "654321"
            << "" << false
            << "account=13800000001&passwd=brenq&country=CN&code=654321&network=5&" + device
                   + "&time={time}&signVyn={sign}"
            << Outcome::Refused << 40101019;
        // An empty SMS code drops the code field entirely, leaving the captcha answer in code_id.
        QTest::newRow("sms, no code but a captcha answer")
            << "sms"
            << "13800000001"
            << "CN"
            << ""
            << "0123" << true
            << "account=13800000001&passwd=brenq&country=CN&code_id=0123&sid=s-17&network=5&"
                   + device + "&time={time}&signVyn={sign}"
            << Outcome::Refused << 40101019;
        QTest::newRow("code, sent") << "code"
                                    << "13800000001"
                                    << "CN"
                                    << ""
                                    << "" << false
                                    << "mobile=13800000001&country=CN&tpl=login_from_sms"
                                       "&time={time}&signVyn={sign}&cv21=2"
                                    << Outcome::Accepted << -1;
        // Here the captcha answer is named code, not code_id as in the two sign-in forms.
        QTest::newRow("code, captcha answer and its session")
            << "code"
            << "13800000001"
            << "CN"
            << "0123"
            << "" << true
            << "mobile=13800000001&country=CN&tpl=login_from_sms&code=0123&sid=s-17"
               "&time={time}&signVyn={sign}&cv21=2"
            << Outcome::Accepted << -1;
        // The client does not check the number itself: the form is sent as typed and the refusal
        // comes from the service.
        QTest::newRow("code, not a phone number")
            << "code"
            << "1380000x"
            << "CN"
            << ""
            << "" << false
            << "mobile=1380000x&country=CN&tpl=login_from_sms&time={time}&signVyn={sign}&cv21=2"
            << Outcome::Refused << 40101011;
    }

    void requestBodies()
    {
        QFETCH(QString, request);
        QFETCH(QString, account);
        QFETCH(QString, country);
        QFETCH(QString, secret);
        QFETCH(QString, codeId);
        QFETCH(bool, captchaSession);
        QFETCH(QString, body);
        QFETCH(Outcome, outcome);
        QFETCH(int, code);
        // The session must be stored before the request is built, since the sid value is taken
        // from this cookie.
        if (captchaSession) {
            DataCenter::GetInstance()->SetLoginInfo(
                {{QStringLiteral("cookie"), QStringLiteral("PHPSESSID=") + kSession + ';'}},
                QString(),
                0);
        }
        LoginErrorInfo error;
        // No row expects 7, so the -1 of the accepted rows shows that the call resets what the
        // caller left in the record.
        error.code = 7;
        QCOMPARE(Run(request, account, country, secret, codeId, &error), outcome);
        // A signature the service refused would show as its own code.
        QCOMPARE(error.code, code);

        const QList<FakeRequest> sent = m_api.RequestsTo(QStringLiteral("POST"), PathOf(request));
        // A refusal is an answer too and is not tried again; only a missing answer is, as attempts
        // checks.
        QCOMPARE(sent.size(), 1);
        // Needed because Expected copies the signature from the request: an empty one would match
        // itself and pass the body comparison.
        QVERIFY(!sent.first().form.value(QStringLiteral("signVyn")).isEmpty());
        QCOMPARE(QString::fromUtf8(sent.first().plainBody), Expected(body, sent.first()));
        QCOMPARE(sent.first().Header("content-type"),
                 QByteArray("application/x-www-form-urlencoded;charset=UTF-8"));
        // Asking for a code signs nobody in, so it is left out. For the two sign-ins, a user id is
        // stored exactly when the outcome is Accepted.
        if (request != QLatin1String("code"))
            QCOMPARE(StoredLogin().userId.isEmpty(), outcome != Outcome::Accepted);
    }

    // A login reply whose cookie would add a header to every later request
    // and be saved for the next start.
    void unsafeCookieRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // CR LF ends a header line, so the text after it would be read as a header of its own.
        QTest::newRow("UID with CR LF") << "UID"
                                        << "1\r\nX-Injected: yes";
        QTest::newRow("SEID with LF") << "SEID"
                                      << "s\nX-Injected: yes";
        // QChar() is the NUL character. The value is put together as a QString because a plain C
        // string would end at the NUL and lose the rest.
        QTest::newRow("CID with NUL") << "CID" << QStringLiteral("c") + QChar() + "X-Injected: yes";
        // A semicolon adds no header, but it separates cookies, so it would slip in a second one.
        // The cookie check at the end of the test covers this case.
        QTest::newRow("CID with a semicolon") << "CID"
                                              << "c;X-Injected=yes";
        // The escape ends at "X", which is not a hex digit, so the value holds the single
        // character 0x1b followed by the text.
        QTest::newRow("UID with another control character") << "UID"
                                                            << "1\x1bX-Injected";
    }

    void unsafeCookieRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        FakeService &service = m_api.Service();
        // Takes the place of the normal sign-in route until cleanup. The answer is a regular
        // successful one with a single cookie changed, so nothing else in it can cause the
        // refusal. QJsonObject works by value, so the changed cookie has to be inserted back at
        // each level.
        service.AddRoute(
            "POST",
            "passport",
            PassportRequests::kLoginPath,
            [&service, name, value](const FakeRequest &, FakeReply &reply) {
                QJsonObject json = service.Edit(
                    [](FakeState &state) { return FakePassport::SignInReply(state, kUserId); });
                QJsonObject data = json.value("data").toObject();
                QJsonObject cookie = data.value("cookie").toObject();
                cookie.insert(name, value);
                data.insert("cookie", cookie);
                json.insert("data", data);
                reply.SetJson(json);
            },
            FakeService::Access::Open);
        LoginErrorInfo error;
        QCOMPARE(Run("password", "10001", "", Digest("secret"), "", &error), Outcome::Refused);
        // Refusing the reply is not enough: neither the id nor the reply's other, harmless cookies
        // may remain stored.
        QVERIFY(StoredLogin().userId.isEmpty());
        QVERIFY(StoredLogin().cookies.isEmpty());

        // The next request carries what was stored: no header of the reply's making.
        QByteArray out;
        HttpRequestInfo info;
        info.url = QStringLiteral("http://webapi.vyn.example/user/info");
        // The stored map doubles as a header list, with its key "cookie" as the header name. That
        // is why a line break in a value would reach the wire as a new header.
        info.headers = StoredLogin().cookies;
        info.out = &out;
        CRequestHttps().Request(info);
        const QList<FakeRequest> sent = service.Requests();
        // Without this the loop below would pass over an empty list and prove nothing.
        QVERIFY(!sent.isEmpty());
        for (const FakeRequest &request : sent) {
            QVERIFY(request.Header("X-Injected").isEmpty());
            QVERIFY(!request.Header("cookie").contains("X-Injected"));
        }
    }

    // A 307 or 308 sends the form again; it must not carry the password off.
    void credentialsStayOnServiceHosts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("307 to a foreign host")
            << 307 << "http://files.other.example/catch" << false;
        QTest::newRow("308 to a foreign host")
            << 308 << "http://files.other.example/catch" << false;
        QTest::newRow("307 to a service host")
            << 307 << "http://passport.vyn.example/catch" << true;
    }

    void credentialsStayOnServiceHosts()
    {
        QFETCH(int, status);
        QFETCH(QString, target);
        QFETCH(bool, followed);
        FakeService &service = m_api.Service();
        // The sign-in route answers only with a redirect, so the row's target decides whether the
        // form travels further.
        service.AddRoute(
            "POST",
            "passport",
            PassportRequests::kLoginPath,
            [status, target](const FakeRequest &request, FakeReply &reply) {
                reply.status = status;
                // The query keeps the request's encoding, so a followed
                // redirect gets an answer the client can read.
                reply.AddHeader("Location", target.toUtf8() + '?' + request.query);
            },
            FakeService::Access::Open);
        const auto caught = [](const FakeRequest &, FakeReply &reply) {
            reply.SetJson(FakePassport::LoginFailure(1, QStringLiteral("caught")));
        };
        const QString label = FakeService::LabelOf(QUrl(target).host());
        // The target gets a route whether it is foreign or not, so a request that was followed
        // there would find an answer and show up in the log.
        service.AddRoute("POST", label, "/catch", caught, FakeService::Access::Open);
        LoginErrorInfo error;
        const Outcome outcome = Run("password", "10001", "", Digest("secret"), "", &error);
        QList<FakeRequest> arrived;
        // The log also holds the first sign-in request, so only those that reached the redirect's
        // target are picked out.
        for (const FakeRequest &request : service.Requests()) {
            if (request.path == "/catch")
                arrived.append(request);
        }
        if (!followed) {
            // A redirect that is not followed counts as no answer, not as a refusal by the
            // service.
            QCOMPARE(outcome, Outcome::NoAnswer);
            QVERIFY(arrived.isEmpty());
            return;
        }
        // On the service's own host the form goes on, password and all.
        QVERIFY(!arrived.isEmpty());
        QCOMPARE(arrived.first().form.value("passwd"), Digest("secret"));
    }

    void attempts_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("failures");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("tries");
        for (const char *request : {"password", "sms", "code"}) {
            // Two failures use up both tries. The count of 2 also shows that no third request is
            // made.
            QTest::addRow("%s, no answer twice", request) << request << 2 << Outcome::NoAnswer << 2;
            // One failure leaves the second try to the normal route. The SMS sign-in is then
            // refused because the test passes no code, while the other two succeed. Wrapping "sms"
            // in a QByteArray compares the text instead of two pointers.
            QTest::addRow("%s, answered the second time", request)
                << request << 1
                << (request == QByteArray("sms") ? Outcome::Refused : Outcome::Accepted) << 2;
        }
    }

    void attempts()
    {
        QFETCH(QString, request);
        QFETCH(int, failures);
        QFETCH(Outcome, outcome);
        QFETCH(int, tries);
        // The fault wears off after the given number of requests: with 1, the second try reaches
        // the real route. A 502 counts as no answer.
        m_api.Service().SetFault(QStringLiteral("POST"),
                                 QStringLiteral("passport"),
                                 PathOf(request),
                                 FakeFault::WithStatus(502).Times(failures));
        LoginErrorInfo error;
        error.code = 7;
        error.message = QStringLiteral("before");
        const QString secret = request == QLatin1String("password") ? Digest("secret") : QString();
        QCOMPARE(Run(request, "10001", "CN", secret, QString(), &error), outcome);
        QCOMPARE(m_api.RequestsTo(QStringLiteral("POST"), PathOf(request)).size(), tries);
        if (outcome == Outcome::NoAnswer) {
            // Without an answer the code goes from 7 to -1 but the message keeps its earlier text,
            // so a caller must not take that message for the service's.
            QCOMPARE(error.code, -1);
            QCOMPARE(error.message, QStringLiteral("before"));
        }
    }

    void loginReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("storedUserId");
        // The id arrives as text here and as a number in the next row, yet both read as the text
        // 20003. A refused reply fills the error record but stores no login.
        QTest::newRow("two-step check, user id as text")
            << Json("{'state':0,'code':40101010,'message':'需要进行短信验证',"
                    "'data':{'user_id':'20003','mobile':'13800000003'}}")
            << false << 40101010 << "需要进行短信验证"
            << "20003"
            << "13800000003"
            << "";
        QTest::newRow("user id as a number")
            << Json("{'state':0,'code':40101010,'message':'m','data':{'user_id':20003}}") << false
            << 40101010 << "m"
            << "20003"
            << ""
            << "";
        // With no data object the user id reads "0", not empty as in the two signed-in rows.
        QTest::newRow("refusal without data")
            << Json("{'state':0,'code':40101017,'message':'账号或密码错误'}") << false << 40101017
            << "账号或密码错误"
            << "0"
            << ""
            << "";
        // Success leaves the message untouched and the id in the error record empty; the id goes
        // into the stored login instead.
        QTest::newRow("signed in: stored")
            << Json("{'state':1,'code':0,'data':{'user_id':10001,"
                    "'cookie':{'UID':'u','SEID':'s','CID':'c'},'user_name':'tester'}}")
            << true << -1 << "before"
            << ""
            << ""
            << "10001";
        // State 1 alone does not make a sign-in: without a user id the result is false, yet the
        // code is -1 and the message is unchanged, so the record gives no reason.
        QTest::newRow("signed in without a user id: nothing stored")
            << Json("{'state':1,'code':0,'data':{}}") << false << -1 << "before"
            << ""
            << ""
            << "";
    }

    void loginReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, userId);
        QFETCH(QString, mobile);
        QFETCH(QString, storedUserId);
        LoginErrorInfo error;
        error.message = QStringLiteral("before");
        // Parsing has a side effect: an accepted reply is also stored, which the last check reads
        // back through DataCenter.
        QCOMPARE(PassportRequests::ParseLoginReply(reply, &error), accepted);
        QCOMPARE(error.code, code);
        QCOMPARE(error.message, message);
        QCOMPARE(error.userId, userId);
        QCOMPARE(error.mobile, mobile);
        QCOMPARE(StoredLogin().userId, storedUserId);
    }

    void unreadableLoginReplyGivesParserText()
    {
        const QByteArray reply = "<html>busy</html>";
        // The expected text comes from Qt's own parser at run time, so the test does not depend on
        // its wording.
        QJsonParseError parseError;
        QJsonDocument::fromJson(reply, &parseError);
        LoginErrorInfo error;
        QVERIFY(!PassportRequests::ParseLoginReply(reply, &error));
        QCOMPARE(error.code, -1);
        QCOMPARE(error.message, parseError.errorString());
    }

    void smsCodeReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The parser leaves the record alone on success. The -1 seen after an accepted code
        // request in requestBodies is therefore set outside this parser.
        QTest::newRow("sent") << Json("{'state':true}") << true << 7 << "before";
        QTest::newRow("captcha wanted")
            << Json("{'state':false,'errno':40103000,'error':'请输入验证码'}") << false << 40103000
            << "请输入验证码";
        // Unlike the login reply, junk puts no parser text into the record; the false result is
        // the only sign of it.
        QTest::newRow("unreadable: record untouched")
            << QByteArray("<html>") << false << 7 << "before";
    }

    void smsCodeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, sent);
        QFETCH(int, code);
        QFETCH(QString, message);
        LoginErrorInfo error;
        error.code = 7;
        error.message = QStringLiteral("before");
        QCOMPARE(PassportRequests::ParseSmsCodeReply(reply, &error), sent);
        QCOMPARE(error.code, code);
        QCOMPARE(error.message, message);
    }

    void bindReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("messageKey");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("errNo");
        QTest::addColumn<QString>("message");
        const QString unreadable = QString::fromUtf8(PassportRequests::kUnreadable);
        // On success both outputs keep what the caller put in, here -1 and "before".
        QTest::newRow("code sent") << Json("{'state':true}") << "error" << true << -1 << "before";
        // The reply holds both an error and a message; the key given by the caller decides which
        // one is read.
        QTest::newRow("code refused: its error")
            << Json("{'state':false,'errno':40103000,'error':'请输入验证码','message':'m'}")
            << "error" << false << 40103000 << "请输入验证码";
        QTest::newRow("binding refused: its message")
            << Json("{'state':false,'errno':40101019,'error':'e','message':'验证码错误'}")
            << "message" << false << 40101019 << "验证码错误";
        // Only the boolean true counts here, while ParseTwoStepCodeReply and the login replies
        // accept the number 1.
        QTest::newRow("state as the number 1 is no success")
            << Json("{'state':1,'errno':5,'message':'m'}") << "message" << false << 5 << "m";
        // Missing fields overwrite the caller's values with 0 and an empty text instead of leaving
        // them.
        QTest::newRow("refusal without fields")
            << Json("{'state':false}") << "message" << false << 0 << "";
        // Valid JSON that is not an object gets the same fixed text as junk, even though the array
        // contains true.
        QTest::newRow("an array") << QByteArray("[true]") << "error" << false << 0 << unreadable;
        QTest::newRow("junk") << QByteArray("<html>busy") << "message" << false << 0 << unreadable;
    }

    // Both replies of the phone binding's dialog.
    void bindReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, messageKey);
        QFETCH(bool, accepted);
        QFETCH(int, errNo);
        QFETCH(QString, message);
        int readErrNo = -1;
        QString readMessage = QStringLiteral("before");
        QCOMPARE(PassportRequests::ParseBindReply(reply, messageKey, &readErrNo, &readMessage),
                 accepted);
        QCOMPARE(readErrNo, errNo);
        QCOMPARE(readMessage, message);
    }

    void twoStepCodeReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        QTest::newRow("state true") << Json("{'state':true}") << true << "before";
        QTest::newRow("state as the number 1") << Json("{'state':1}") << true << "before";
        // The number is not treated as a truth value: 2 is nonzero and still a refusal.
        QTest::newRow("state 2 is a refusal")
            << Json("{'state':2,'error':'发送过于频繁'}") << false << "发送过于频繁";
        QTest::newRow("refused with its error")
            << Json("{'state':false,'errno':1,'error':'手机号错误'}") << false << "手机号错误";
        // A refusal always writes the text, so a missing error field replaces "before" with an
        // empty string.
        QTest::newRow("no state, no error") << Json("{}") << false << "";
    }

    void twoStepCodeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        QString read = QStringLiteral("before");
        QCOMPARE(PassportRequests::ParseTwoStepCodeReply(reply, &read), sent);
        QCOMPARE(read, error);
    }

    void twoStepCodeJunkGivesParserText()
    {
        const QByteArray reply = "<html>busy</html>";
        QJsonParseError parseError;
        QJsonDocument::fromJson(reply, &parseError);
        // Junk overwrites this text with the parser's own, whereas ParseTwoStepLoginReply leaves
        // its message alone.
        QString error;
        QVERIFY(!PassportRequests::ParseTwoStepCodeReply(reply, &error));
        QCOMPARE(error, parseError.errorString());
    }

    void twoStepLoginReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedUserId");
        // The result has three values: 1 when signed in and stored, 0 when the service refused and
        // the message is replaced, and -1 when the reply gives no usable answer and the message
        // stays.
        QTest::newRow("signed in: stored")
            << Json("{'state':1,'data':{'user_id':10001,"
                    "'cookie':{'UID':'u','SEID':'s','CID':'c'},'user_name':'tester'}}")
            << 1 << "before"
            << "10001";
        // State 1 without a user id gives -1, not 0, because the service did not refuse; the
        // caller has to supply its own text.
        QTest::newRow("signed in without a user id: nothing stored")
            << Json("{'state':1,'data':{}}") << -1 << "before"
            << "";
        QTest::newRow("wrong code: its message")
            << Json("{'state':0,'code':40101019,'message':'验证码错误'}") << 0 << "验证码错误"
            << "";
        QTest::newRow("refusal without a message") << Json("{'state':0}") << 0 << ""
                                                   << "";
        QTest::newRow("junk") << QByteArray("<html>") << -1 << "before"
                              << "";
    }

    void twoStepLoginReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, storedUserId);
        QString read = QStringLiteral("before");
        QCOMPARE(PassportRequests::ParseTwoStepLoginReply(reply, &read), result);
        QCOMPARE(read, message);
        QCOMPARE(StoredLogin().userId, storedUserId);
    }

    void countryReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("read");
        // "word:name:code:ios2" per entry, common ones first, "|" between the lists.
        QTest::addColumn<QString>("entries");
        QTest::newRow("common and all, in order")
            << Json("{'state':1,'data':{'cy':[{'word':'Z','name':'中国','code':86,'ios2':'CN'}],"
                    "'all':[{'word':'A','name':'阿根廷','code':54,'ios2':'AR'},"
                    "{'word':'Z','name':'中国','code':86,'ios2':'CN'}]}}")
            << true << "Z:中国:86:CN|A:阿根廷:54:AR,Z:中国:86:CN";
        // The common list is missing, so nothing stands before the bar. The first entry has only a
        // name, giving ":某地:0:", and the 7, which is not an object, still yields an entry with
        // empty fields and dial code 0, giving "::0:".
        QTest::newRow("missing fields read empty")
            << Json("{'state':1,'data':{'all':[{'name':'某地'},7]}}") << true << "|:某地:0:,::0:";
        // State 1 with no data is still a successful read, of two empty lists.
        QTest::newRow("no data") << Json("{'state':1}") << true << "|";
        // The refused reply does carry an entry, which must not end up in the list.
        QTest::newRow("refused") << Json(
            "{'state':0,'message':'busy','data':{'all':[{'word':'A'}]}}")
                                 << false << "|";
        QTest::newRow("no state") << Json("{'data':{'all':[{'word':'A'}]}}") << false << "|";
        // Given as raw bytes, not through Json, and cut off before the closing brace.
        QTest::newRow("junk") << QByteArray("{'state':1") << false << "|";
    }

    void countryReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, read);
        QFETCH(QString, entries);
        PassportRequests::CountryList list;
        QCOMPARE(PassportRequests::ParseCountries(reply, &list), read);
        // Flattens a list into the notation of the entries column, so order, fields and the number
        // of entries are all checked by one comparison.
        const auto text = [](const QList<PassportRequests::CountryEntry> &part) {
            QStringList items;
            for (const PassportRequests::CountryEntry &entry : part) {
                items.append(QStringList{entry.word,
                                         entry.country.name,
                                         QString::number(entry.country.dialCode),
                                         entry.country.countryCode}
                                 .join(QLatin1Char(':')));
            }
            return items.join(QLatin1Char(','));
        };
        QCOMPARE(text(list.common) + QLatin1Char('|') + text(list.all), entries);
    }
};

VYN_TEST_MAIN(TestPassportRequests)
#include "tst_passportrequests.moc"
