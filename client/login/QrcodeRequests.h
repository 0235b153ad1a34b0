#pragma once

#include "client/api/Requester.h"
#include "client/records/QrcodeInfo.h"

#include <QString>

// The QR-code sign-in's exchanges with the QR-code and passport hosts, and
// the readers of their replies, without a window. None of them carries the
// login cookie. Values from replies are percent-encoded before they go back
// into an address.
namespace QrcodeRequests {
// A GET without the login headers, with Send's other defaults.
Requester::ApiCall Get(const QString &url);
// The QR login's form POST, with the same switches.
Requester::ApiCall LoginPost(const QString &uid);

QString TokenUrl();
QString ImageUrl(const QString &uid);
QString StatusUrl(const QrcodeInfo &info);

// One GET of a new code's token, or of the picture of info's code, into
// *reply. False when the service did not answer: info then carries the
// network error (status -3).
bool FetchToken(QrcodeInfo *info, QByteArray *reply);
bool FetchImage(QrcodeInfo *info, QByteArray *reply);

// A token reply: uid, sign, time and the two characters of an accepted one,
// and the service's message. 1 when a uid was read, else -1; an unreadable
// reply is the network error.
int ParseToken(const QByteArray &reply, QrcodeInfo *info);
// A picture: its bytes, 1; an empty reply -1.
int ParseImage(const QByteArray &reply, QrcodeInfo *info);
// A scan-status reply: status and message (-1 for an expired code, -3 for
// any other refusal). -1 when the reply is no JSON object, else 1.
int ParseScanState(const QByteArray &reply, QrcodeInfo *info);

// The whole record into the login model.
void Store(const QrcodeInfo &info);
} // namespace QrcodeRequests
