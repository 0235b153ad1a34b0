#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The share pre-check the files page runs before it asks to share: the
// service's send without ignoring its warnings, over plain values, and the
// reader of its reply.
namespace ShareCheckRequests {
inline constexpr const char *kSendPath = "/pc/share/send";

struct CheckResult
{
    // The service took the request ("state" true).
    bool accepted = false;
    // The service warned that the files may not be shared as they are.
    bool warned = false;
    // Why not, when not accepted: the service's text, the client's own, or empty.
    QString error;
};

// "user_id=…&file_ids=…&ignore_warn=0", each id followed by a comma.
QString CheckForm(const QString &userId, const QStringList &fileIds);
// One form POST with the login cookie.
CheckResult Check(const QString &userId, const QStringList &fileIds);
CheckResult ParseCheckReply(const QByteArray &reply);
} // namespace ShareCheckRequests
