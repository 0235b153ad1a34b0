/*
 * Wraps Requester::Send for plain GET and POST calls and turns reply bytes and JSON values into
 * results the other Requester methods can test. Get and Post return the result of Send, which
 * callers compare with 0 before they use the reply. ChangeSucceeded joins that test with the
 * parsing and the "state" check. Nothing here keeps state between calls.
 */
#include "RequesterHelpers.h"

#include "Requester.h"
#include "common/JsonNumbers.h"

#include <QJsonDocument>
#include <QUrl>

int RequesterHelpers::Get(const QString &url, QByteArray *reply, bool ecAllowed)
{
    Requester::ApiCall call;
    call.url = url;
    call.ecAllowed = ecAllowed;
    return Requester::Send(call, reply);
}

int RequesterHelpers::Post(const QString &url,
                           const QString &body,
                           QByteArray *reply,
                           QList<QNetworkCookie> *cookies)
{
    Requester::ApiCall call;
    call.url = url;
    // 1 selects POST; Get leaves this field at its default.
    call.method = 1;
    call.body = body.toUtf8();
    return Requester::Send(call, reply, nullptr, cookies);
}

QString RequesterHelpers::QueryValue(const QString &value)
{
    // Percent-encoded text is pure ASCII, so Latin-1 loses nothing. "a&b" becomes "a%26b" and
    // cannot split the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool RequesterHelpers::ParseJson(const QByteArray &reply, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *object = doc.object();
    return true;
}

bool RequesterHelpers::ParseObject(const QByteArray &reply, QJsonObject *object)
{
    // Broken JSON gives a null document, which fails the object test too, so no parse error needs
    // to be read.
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

bool RequesterHelpers::StateIsTrue(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("state")).toBool();
}

bool RequesterHelpers::IsTrue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    return value.isDouble() && value.toDouble() != 0;
}

qint64 RequesterHelpers::Size(const QJsonValue &value)
{
    // A JSON number is held as a double, exact for whole numbers up to 2^53; the text form below
    // has the full 64-bit range. A text such as "1.5" is no whole number and gives 0.
    if (value.isDouble())
        return JsonNumbers::ToInt64(value.toDouble());
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return 0;
}

bool RequesterHelpers::ChangeSucceeded(int result,
                                       const QByteArray &reply,
                                       const QString &messageKey,
                                       QString *error)
{
    if (result != 0) {
        *error = QString::fromUtf8(kNetworkError);
        return false;
    }
    QJsonObject object;
    if (!ParseObject(reply, &object))
        return false;
    // A numeric "state" of 1 fails here, because toBool() accepts only a JSON boolean. If the
    // reply has no text under messageKey, *error becomes empty.
    if (StateIsTrue(object))
        return true;
    *error = object.value(messageKey).toString();
    return false;
}

// metaObject() is virtual, so a subclass with its own meta object appears in the trace under its
// own class name.
std::string Requester::TraceName(const char *operation) const
{
    return std::string(metaObject()->className()) + "_Requester::" + operation;
}
