#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// What the operation families of the player's Requester share.
namespace player::RequesterShared {
struct Login
{
    QMap<QString, QString> headers;
    QString userId;
};
Login CurrentLogin();
// Where CurrentLogin reads from: the video player's hub unless another
// program installs its own at start-up, before any request runs.
void SetLoginSource(std::function<Login()> source);

// "http://<api host>" + path; the HTTP client applies the switches.
QString ApiUrl(const QString &path);
// A value for a query, percent-encoded as form values are.
QString Query(const QString &value);
// A form body from name and value pairs, each value percent-encoded.
QByteArray Form(const QStringList &namesAndValues);
// The login headers with the form content type.
QMap<QString, QString> FormHeaders(const Login &login);

// True for a JSON object; *object receives it.
bool ParseObject(const QByteArray &reply, QJsonObject *object);
bool StateIsTrue(const QJsonObject &reply);
// A JSON string, or an empty text for any other type.
QString Text(const QJsonObject &object, const char *key);
} // namespace player::RequesterShared
