#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QStringList>

// What the operation families of Requester share beyond the frame: the usual
// exchanges and the readings of the service's replies.
namespace RequesterHelpers {
// What the user sees for a request that got no answer.
inline constexpr const char *kNetworkError = "网络异常";

// The usual exchange: login headers, URL rewriting and time-out on.
int Get(const QString &url, QByteArray *reply, bool ecAllowed = true);
// *cookies receives the cookies the service set during the exchange.
int Post(const QString &url,
         const QString &body,
         QByteArray *reply,
         QList<QNetworkCookie> *cookies = nullptr);

// A value for a query, percent-encoded as the form values are.
QString QueryValue(const QString &value);

// True when the reply is valid JSON; *object is its object (empty for an array).
bool ParseJson(const QByteArray &reply, QJsonObject *object);
// True when the reply is a JSON object.
bool ParseObject(const QByteArray &reply, QJsonObject *object);
// "state" as a JSON true.
bool StateIsTrue(const QJsonObject &reply);
// true, or a number other than 0; text never counts as true.
bool IsTrue(const QJsonValue &value);
// A number, or a decimal text; anything else is 0.
qint64 Size(const QJsonValue &value);

// The reading most changes share: a failed request sets "网络异常", a reply
// that is not an object leaves *error alone, "state" true succeeds, else
// *error becomes the reply's text under messageKey.
bool ChangeSucceeded(int result,
                     const QByteArray &reply,
                     const QString &messageKey,
                     QString *error);
} // namespace RequesterHelpers
