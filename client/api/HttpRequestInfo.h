#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// One request of CRequestHttps::Request. Every caller sets every field.
struct HttpRequestInfo
{
    QString url;
    int method = 0; // 0 GET, 1 POST, 3 HEAD, 4 DELETE
    QMap<QString, QString> headers;
    QByteArray body;
    QByteArray *out = nullptr;
    bool encodeBodyAsData = false;
    bool rewriteUrl = true;
    bool ecAllowed = true;
    bool useTimeout = true;
};
