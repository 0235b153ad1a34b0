#pragma once

#include <QByteArray>
#include <QString>

// The folder sort order the files page keeps on the service (the header's
// column titles), without a window: the request over plain values and the
// reader of its reply. The page shows the outcome.
namespace FileOrderRequests {
inline constexpr const char *kOrderPath = "/pc/ufile/order";

struct OrderResult
{
    bool accepted = false;
    // The service's reason, or the client's own text; may be empty on a refusal.
    QString error;
};

// "file_id=…&user_order=…&user_asc=…&fc_mix=0", the values percent-encoded.
QString OrderForm(const QString &fileId, const QString &order, int asc);
// Sends the order of folder fileId (order a sort key, asc 1 ascending, 0
// descending) and reads the reply.
OrderResult SetOrder(const QString &fileId, const QString &order, int asc);
// A state reply: "state" true accepts; otherwise the reply's "error" as
// text. A reply that is no JSON object says "解析接收接口失败！".
OrderResult ParseOrderReply(const QByteArray &reply);
} // namespace FileOrderRequests
