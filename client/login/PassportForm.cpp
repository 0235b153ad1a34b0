/*
 * Builds and sends signed form posts to the passport host. A form such as SmsCodeForm takes the
 * time once, signs its text with it through LoginSign and lists both as fields; Post then sends
 * the finished text through Send. The only shared state read here is the cookie in DataCenter's
 * login record and the signing key held by LoginSign.
 */
#include "PassportForm.h"

#include "LoginSign.h"
#include "client/api/CRequestHttps.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "common/Clock.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>

namespace {
constexpr int kAttempts = 2;
}

int PassportForm::Send(const QString &path,
                       const QString &form,
                       QByteArray *reply,
                       const QMap<QString, QString> &extraHeaders)
{
    HttpRequestInfo info;
    info.url = ServiceHosts::Url(ServiceHosts::kPassport, path);
    info.method = 1;
    info.headers = extraHeaders;
    // Inserted after extraHeaders is copied, so this value replaces a Content-Type the caller may
    // have given.
    info.headers.insert(QStringLiteral("Content-Type"),
                        QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
    info.body = form.toUtf8();
    info.out = reply;
    CRequestHttps http;
    return http.Request(info);
}

bool PassportForm::Post(const QString &path,
                        const QString &form,
                        QByteArray *reply,
                        const std::function<void(const QByteArray &)> &afterAttempt)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int result = Send(path, form, reply);
        // Runs before the result is tested, so the callback also sees the reply of a failed
        // attempt.
        if (afterAttempt)
            afterAttempt(*reply);
        if (result == 0)
            return true;
    }
    return false;
}

// The time is appended as decimal digits: "abc" at 1700000000 hashes "abc1700000000", and the 32
// hex digits of that MD5 are what gets signed.
QString PassportForm::Signature(const QString &text, qint64 time)
{
    const QByteArray digest = QCryptographicHash::hash((text + QString::number(time)).toLocal8Bit(),
                                                       QCryptographicHash::Md5)
                                  .toHex();
    return LoginSign::GetInstance()->Calc(QString::fromLatin1(digest));
}

QString PassportForm::PasswordDigest(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Sha1).toHex());
}

// A cookie text of "a=1;PHPSESSID=xyz" gives "xyz".
QString PassportForm::GetSessionId()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    const QStringList pieces
        = login.cookies.value(QStringLiteral("cookie")).split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        if (piece.startsWith(QLatin1String("PHPSESSID")))
            return piece.section(QLatin1Char('='), 1, 1);
    }
    return QString();
}

QString PassportForm::SmsCodeForm(const QString &mobile,
                                  const QString &country,
                                  const QString &tpl,
                                  const QString &captchaAnswer)
{
    // Read once, because the "time" field and the signature must carry the same second.
    const qint64 time = Clock::NowSecs();
    QList<QPair<QString, QString>> fields{{QStringLiteral("mobile"), mobile},
                                          {QStringLiteral("country"), country},
                                          {QStringLiteral("tpl"), tpl}};
    if (!captchaAnswer.isEmpty()) {
        fields.append({QStringLiteral("code"), captchaAnswer});
        const QString sessionId = GetSessionId();
        // Without a session the answer is still sent, only without "sid".
        if (!sessionId.isEmpty())
            fields.append({QStringLiteral("sid"), sessionId});
    }
    fields.append({QStringLiteral("time"), QString::number(time)});
    fields.append({QStringLiteral("signVyn"), Signature(mobile, time)});
    fields.append({QStringLiteral("cv21"), QStringLiteral("2")});
    return Requester::FormText(fields);
}
