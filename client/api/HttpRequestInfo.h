#pragma once

#include "common/ReplySizeWatch.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// Files are downloaded by the transfer engine, never through this client: its
// replies are bounded by kDefaultMaxReplyBytes unless a request says otherwise.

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
    // A larger reply, announced or received, ends the exchange with -1.
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
    // The body or headers carry credentials or a signature: redirects are
    // followed only onto the service's own hosts, as with the login cookie.
    bool carriesCredentials = false;
};
