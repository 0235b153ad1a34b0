/*
 * Turns sign-in data into signed form bodies, posts them to the passport host and reads the JSON
 * replies. The Request functions build a form, then PostAndRead sends it through Post and gives
 * the body to a reader, whose answer becomes the Outcome. An accepted sign-in is passed on to
 * StoreLoginReply, so acceptance also means that storing worked. The other readers work on a body
 * the caller already has. Captcha sessions come from the cookie in DataCenter's login record, and
 * signatures from LoginSign.
 */
#include "PassportRequests.h"

#include "LoginReply.h"
#include "LoginSign.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/LoginInfo.h"
#include "common/Clock.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kAttempts = 2;
// What the SMS sign-in sends as its password; the service does not read it.
const QString kSmsPlaceholderPassword = QStringLiteral("brenq");

using Fields = QList<QPair<QString, QString>>;

// The host name and one machine id; the id is read once and sent both as "device_id" and as "mac".
Fields DeviceFields()
{
    const QString machine = GetMachineId(true);
    return {{QStringLiteral("device"), GetHostName()},
            {QStringLiteral("device_id"), machine},
            {QStringLiteral("mac"), machine}};
}

// A captcha answer goes with the session its challenge was issued to, which
// the service cannot see otherwise: these requests carry no cookie.
void AddCaptchaAnswer(const QString &codeId, Fields *fields)
{
    // An empty codeId means there is no captcha to answer, so neither "code_id" nor "sid" is
    // added, even when a session exists.
    if (codeId.isEmpty())
        return;
    fields->append({QStringLiteral("code_id"), codeId});
    const QString sessionId = PassportRequests::GetSessionId();
    if (!sessionId.isEmpty())
        fields->append({QStringLiteral("sid"), sessionId});
}

// The replies carry session cookies and the bodies codes: only sizes are logged.
std::function<void(const QByteArray &)> LogReplySize(const char *name)
{
    // The lambda keeps the pointer and not a copy of the text, so name must outlive it; the
    // callers here pass string literals.
    return [name](const QByteArray &reply) {
        Logger::GetInstance()->Write(LOG_DEBUG, "%s response: %d bytes", name, int(reply.size()));
    };
}

using Reader = bool (*)(const QByteArray &, LoginErrorInfo *);

// The common path of the three Request functions: post, log the size of each attempt's reply, then
// let read judge the body. The reader fills in the error record itself.
PassportRequests::Outcome PostAndRead(
    const char *path, const QString &form, const char *logName, Reader read, LoginErrorInfo *error)
{
    using PassportRequests::Outcome;
    // Only the code is reset. With no answer, or a reply the reader cannot parse, it stays -1,
    // while the record's other fields may still hold what the caller passed in.
    error->code = -1;
    QByteArray reply;
    // Post repeats a send only when the request itself failed. A refusal inside an answered reply
    // goes to the reader and is not sent again.
    if (!PassportRequests::Post(QString::fromLatin1(path), form, &reply, LogReplySize(logName)))
        return Outcome::NoAnswer;
    return read(reply, error) ? Outcome::Accepted : Outcome::Refused;
}
} // namespace

int PassportRequests::Send(const QString &path,
                           const QString &form,
                           QByteArray *reply,
                           const QMap<QString, QString> &extraHeaders)
{
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kPassport, path);
    call.method = 1;
    call.headers = extraHeaders;
    call.signedIn = false;
    call.body = form.toUtf8();
    call.carriesCredentials = true; // passwords, codes, signatures
    return Requester::Send(call, reply);
}

// The same form text goes out on each attempt, with its original time and signature. If the first
// Send returns 0 there is one attempt and one callback; if it fails and the second returns 0 there
// are two of each and the result is true. After two failures *reply is whatever the last attempt
// left there.
bool PassportRequests::Post(const QString &path,
                            const QString &form,
                            QByteArray *reply,
                            const std::function<void(const QByteArray &)> &afterAttempt)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int result = Send(path, form, reply);
        if (afterAttempt)
            afterAttempt(*reply);
        if (result == 0)
            return true;
    }
    return false;
}

// Hashes text followed directly by the decimal time, for example "abc" and 1700000000 as
// "abc1700000000", and signs the MD5's 32 hex digits, not its 16 raw bytes. The caller must put
// the same time into the form's "time" field.
QString PassportRequests::Signature(const QString &text, qint64 time)
{
    const QByteArray digest = QCryptographicHash::hash((text + QString::number(time)).toLocal8Bit(),
                                                       QCryptographicHash::Md5)
                                  .toHex();
    return LoginSign::GetInstance()->Calc(QString::fromLatin1(digest));
}

// The encoding is part of the result: hashing UTF-8 bytes instead would change the digest of a
// password with letters beyond ASCII.
QString PassportRequests::PasswordDigest(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Sha1).toHex());
}

// Reads the cookie from DataCenter at each call, so the result follows the login record stored at
// that moment.
QString PassportRequests::GetSessionId()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    const QStringList pieces
        = login.cookies.value(QStringLiteral("cookie")).split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        // The whole name is compared, so "PHPSESSID2=x" is passed over while "PHPSESSID=abc" gives
        // "abc". The first match wins.
        if (piece.section(QLatin1Char('='), 0, 0) == QLatin1String("PHPSESSID"))
            return piece.section(QLatin1Char('='), 1, 1);
    }
    return QString();
}

// passwd goes into the form as it comes, so the caller must already have run it through
// PasswordDigest. The signature covers account and time only.
QString PassportRequests::PasswordLoginForm(const QString &account,
                                            const QString &country,
                                            const QString &passwd,
                                            const QString &codeId)
{
    // Taken once and used for both the field and the signature; a second reading could fall into
    // the next second and make the two disagree.
    const qint64 time = Clock::NowSecs();
    Fields fields{{QStringLiteral("account"), account}, {QStringLiteral("passwd"), passwd}};
    if (!country.isEmpty())
        fields.append({QStringLiteral("country"), country});
    AddCaptchaAnswer(codeId, &fields);
    fields << Fields{{QStringLiteral("app"), QStringLiteral("windows")},
                     {QStringLiteral("network"), QStringLiteral("5")}}
           << DeviceFields();
    // The service's form has an empty pair before the time.
    return Requester::FormText(fields) + QStringLiteral("&&")
           + Requester::FormText({{QStringLiteral("time"), QString::number(time)},
                                  {QStringLiteral("signVyn"), Signature(account, time)},
                                  {QStringLiteral("from_browser"), QStringLiteral("0")}});
}

// Differs from the password form in three ways: the country is sent even when empty, there are no
// "app" and "from_browser" fields, and no empty pair stands before the time.
QString PassportRequests::SmsLoginForm(const QString &account,
                                       const QString &country,
                                       const QString &smsCode,
                                       const QString &codeId)
{
    const qint64 time = Clock::NowSecs();
    Fields fields{{QStringLiteral("account"), account},
                  {QStringLiteral("passwd"), kSmsPlaceholderPassword},
                  {QStringLiteral("country"), country}};
    // "code" is the SMS code here; the captcha answer travels separately as "code_id". An empty
    // SMS code is left out of the form.
    if (!smsCode.isEmpty())
        fields.append({QStringLiteral("code"), smsCode});
    AddCaptchaAnswer(codeId, &fields);
    fields << Fields{{QStringLiteral("network"), QStringLiteral("5")}} << DeviceFields()
           << Fields{{QStringLiteral("time"), QString::number(time)},
                     {QStringLiteral("signVyn"), Signature(account, time)}};
    return Requester::FormText(fields);
}

QString PassportRequests::SmsCodeForm(const QString &mobile,
                                      const QString &country,
                                      const QString &tpl,
                                      const QString &captchaAnswer)
{
    const qint64 time = Clock::NowSecs();
    Fields fields{{QStringLiteral("mobile"), mobile},
                  {QStringLiteral("country"), country},
                  {QStringLiteral("tpl"), tpl}};
    // AddCaptchaAnswer does not fit this form, because the captcha answer is called "code" here
    // and not "code_id". The session rule is the same: "sid" is added only when the cookie has
    // one.
    if (!captchaAnswer.isEmpty()) {
        fields.append({QStringLiteral("code"), captchaAnswer});
        const QString sessionId = GetSessionId();
        if (!sessionId.isEmpty())
            fields.append({QStringLiteral("sid"), sessionId});
    }
    fields.append({QStringLiteral("time"), QString::number(time)});
    // Signs the number as given in "mobile"; the country is not part of the signed text.
    fields.append({QStringLiteral("signVyn"), Signature(mobile, time)});
    fields.append({QStringLiteral("cv21"), QStringLiteral("2")});
    return Requester::FormText(fields);
}

// passwd is the digest, not the typed password. Refused also covers an accepted sign-in that
// StoreLoginReply could not store, and in that case the code is still -1.
PassportRequests::Outcome PassportRequests::RequestPasswordLogin(const QString &account,
                                                                 const QString &country,
                                                                 const QString &passwd,
                                                                 const QString &codeId,
                                                                 LoginErrorInfo *error)
{
    return PostAndRead(kLoginPath,
                       PasswordLoginForm(account, country, passwd, codeId),
                       "password login",
                       &ParseLoginReply,
                       error);
}

// Uses the same reader as the password sign-in, so a success is stored and a refusal reported in
// the same way.
PassportRequests::Outcome PassportRequests::RequestSmsLogin(const QString &account,
                                                            const QString &country,
                                                            const QString &smsCode,
                                                            const QString &codeId,
                                                            LoginErrorInfo *error)
{
    return PostAndRead(kSmsLoginPath,
                       SmsLoginForm(account, country, smsCode, codeId),
                       "message login",
                       &ParseLoginReply,
                       error);
}

// The template is fixed to the sign-in one. A code for another purpose needs SmsCodeForm with its
// own template, sent through Post.
PassportRequests::Outcome PassportRequests::RequestSmsCode(const QString &mobile,
                                                           const QString &country,
                                                           const QString &captchaAnswer,
                                                           LoginErrorInfo *error)
{
    return PostAndRead(
        kSmsCodePath,
        SmsCodeForm(mobile, country, QStringLiteral("login_from_sms"), captchaAnswer),
        "account login SendaTextMessage",
        &ParseSmsCodeReply,
        error);
}

bool PassportRequests::ParseLoginReply(const QByteArray &reply, LoginErrorInfo *error)
{
    QJsonParseError parseError;
    // Taking the object before the error test does no harm: a failed parse gives an empty
    // document, and its object is empty too.
    const QJsonObject object = QJsonDocument::fromJson(reply, &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        error->message = parseError.errorString();
        return false;
    }
    // The number decides here: toInt turns a JSON true into 0, which would be read as a refusal.
    // When storing fails, the error record is left as it was.
    if (object.value(QStringLiteral("state")).toInt() != 0)
        return StoreLoginReply(object);
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    const QJsonValue userId = data.value(QStringLiteral("user_id"));
    error->code = object.value(QStringLiteral("code")).toInt();
    error->message = object.value(QStringLiteral("message")).toString();
    error->userId = userId.toString();
    // toString is empty for a JSON number, so a user_id of 12345 is converted here to "12345",
    // while "12345" in quotes was already taken above. A missing user_id also comes this way, as
    // 0.0, so the field does not stay empty.
    if (error->userId.isEmpty())
        error->userId = QString::number(JsonNumbers::ToInt64(userId.toDouble()));
    error->mobile = data.value(QStringLiteral("mobile")).toString();
    return false;
}

bool PassportRequests::ParseSmsCodeReply(const QByteArray &reply, LoginErrorInfo *error)
{
    QJsonParseError parseError;
    const QJsonObject object = QJsonDocument::fromJson(reply, &parseError).object();
    if (parseError.error != QJsonParseError::NoError)
        return false;
    // Only a JSON true passes: toBool turns the number 1 into false, unlike the toInt test for
    // sign-in replies.
    if (object.value(QStringLiteral("state")).toBool())
        return true;
    error->code = object.value(QStringLiteral("errno")).toInt();
    error->message = object.value(QStringLiteral("error")).toString();
    return false;
}

bool PassportRequests::ParseBindReply(const QByteArray &reply,
                                      const QString &messageKey,
                                      int *errNo,
                                      QString *message)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    // Covers text that is no JSON as well as valid JSON of another kind, such as an array. The
    // errno of 0 therefore does not mean success; the return value does.
    if (!document.isObject()) {
        *errNo = 0;
        *message = QString::fromUtf8(kUnreadable);
        return false;
    }
    const QJsonObject object = document.object();
    // On success neither *errNo nor *message is written, so the caller must look at the return
    // value first.
    if (object.value(QStringLiteral("state")).toBool())
        return true;
    *errNo = object.value(QStringLiteral("errno")).toInt();
    *message = object.value(messageKey).toString();
    return false;
}

bool PassportRequests::ParseTwoStepCodeReply(const QByteArray &reply, QString *error)
{
    QJsonParseError parse;
    const QJsonObject object = QJsonDocument::fromJson(reply, &parse).object();
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return false;
    }
    // This request reports success as true or as the number 1.
    const QJsonValue state = object.value(QStringLiteral("state"));
    // With a number only 1 passes, so 2 is a refusal. A missing or textual "state" becomes 0 and
    // is refused too.
    if (state.isBool() ? state.toBool() : state.toInt() == 1)
        return true;
    *error = object.value(QStringLiteral("error")).toString();
    return false;
}

int PassportRequests::ParseTwoStepLoginReply(const QByteArray &reply, QString *message)
{
    QJsonParseError parse;
    const QJsonObject object = QJsonDocument::fromJson(reply, &parse).object();
    if (parse.error != QJsonParseError::NoError)
        return -1;
    // Once "state" is not 0 the result is 1 or -1, depending on storage alone. *message is written
    // only for the result 0, so a caller must not show it for -1.
    if (object.value(QStringLiteral("state")).toInt() != 0)
        return StoreLoginReply(object) ? 1 : -1;
    *message = object.value(QStringLiteral("message")).toString();
    return 0;
}

namespace {
// Makes one entry per array element, in the same order. A value that is not an array gives an
// empty list, and an element without the expected keys still gives an entry, with empty texts and
// a dial code of 0.
QList<PassportRequests::CountryEntry> CountryEntries(const QJsonValue &array)
{
    QList<PassportRequests::CountryEntry> entries;
    for (const QJsonValue &value : array.toArray()) {
        const QJsonObject object = value.toObject();
        PassportRequests::CountryEntry entry;
        entry.word = object.value(QStringLiteral("word")).toString();
        entry.country.name = object.value(QStringLiteral("name")).toString();
        // Read as a number: a "code" of 86 gives 86, but the text "86" would give 0.
        entry.country.dialCode = object.value(QStringLiteral("code")).toInt();
        entry.country.countryCode = object.value(QStringLiteral("ios2")).toString();
        entries.append(entry);
    }
    return entries;
}
} // namespace

bool PassportRequests::ParseCountries(const QByteArray &reply, CountryList *list)
{
    QJsonParseError parse;
    const QJsonObject object = QJsonDocument::fromJson(reply, &parse).object();
    if (parse.error != QJsonParseError::NoError)
        return false;
    // A missing "state" also ends here, since toInt gives 0 for it.
    if (object.value(QStringLiteral("state")).toInt() == 0) {
        Logger::GetInstance()->Write(
            LOG_DEBUG,
            "error is %s",
            object.value(QStringLiteral("message")).toString().toUtf8().constData());
        return false;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // Both lists are replaced together and only after the checks above, so a failed reply leaves
    // the caller's earlier lists in place.
    list->common = CountryEntries(data.value(QStringLiteral("cy")));
    list->all = CountryEntries(data.value(QStringLiteral("all")));
    return true;
}
