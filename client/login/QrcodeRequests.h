#pragma once

#include "client/api/HttpRequestInfo.h"
#include "client/records/QrcodeInfo.h"

#include <QString>

// The QR-code sign-in's exchanges with the QR-code and passport hosts. None
// of them carries the login cookie. Values from replies are percent-encoded
// before they go back into an address.
namespace QrcodeRequests {
// GET with body encoding off, URL rewriting on, encoded mode allowed, time-out on.
HttpRequestInfo Get(const QString &url, QByteArray *out);
// The QR login's form POST, with the same switches.
HttpRequestInfo LoginPost(const QString &uid, QByteArray *out);

QString TokenUrl();
QString ImageUrl(const QString &uid);
QString StatusUrl(const QrcodeInfo &info);

// The whole record into the login model.
void Store(const QrcodeInfo &info);
} // namespace QrcodeRequests
