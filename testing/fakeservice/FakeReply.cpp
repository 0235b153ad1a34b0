/*
 * Builds the common parts of a route's answer: a compact JSON body, extra headers and two fixed
 * objects a handler can pass to SetJson.
 */
#include "FakeReply.h"

#include <QJsonDocument>

void FakeReply::SetJson(const QJsonObject &object)
{
    contentType = "application/json; charset=utf-8";
    body = QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void FakeReply::AddHeader(const QByteArray &name, const QByteArray &value)
{
    // Appended, never replaced, so a reply can set several cookies under the same header name.
    headers.append({name, value});
}

void FakeReply::SetCookie(const QByteArray &name, const QByteArray &value)
{
    AddHeader("Set-Cookie", name + '=' + value + "; path=/");
}

QJsonObject FakeReply::ForcedLogout()
{
    return {{QStringLiteral("state"), false},
            {QStringLiteral("errno"), 99},
            {QStringLiteral("error"), QStringLiteral("登录已失效，请重新登录")}};
}

QJsonObject FakeReply::SecurityCheck(const QString &url)
{
    // The address sits inside data, one level below state and code.
    return {{QStringLiteral("state"), false},
            {QStringLiteral("code"), 911},
            {QStringLiteral("error"), QStringLiteral("需要安全验证")},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("url"), url}}}};
}
