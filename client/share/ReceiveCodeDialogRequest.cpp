// ReceiveCodeDialog: the request for a share's details and the reading of
// its reply, which both share dialogs use.
#include "ReceiveCodeDialog.h"
#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
QJsonObject Object(const QJsonObject &parent, const char *key)
{
    return parent.value(QLatin1String(key)).toObject();
}

QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// A number, or a number written as text.
qint64 Number(const QJsonObject &object, const char *key)
{
    return RequesterHelpers::Size(object.value(QLatin1String(key)));
}

int Int(const QJsonObject &object, const char *key)
{
    const qint64 value = Number(object, key);
    return int(qBound<qint64>(INT_MIN, value, INT_MAX));
}
} // namespace

bool ReceiveCodeDialog::GetShareDetail(QString share_code,
                                       QString receive_code,
                                       ShareSnapInfo *info,
                                       int *errorCode,
                                       QString *errorText)
{
    using RequesterHelpers::QueryValue;
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/share/snap?"))
               + QStringLiteral("share_code=%2&offset=0&limit=1&receive_code=%3&cid=")
                     .arg(QueryValue(share_code), QueryValue(receive_code));
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result == 0 && ParseShareDetail(reply, info, errorCode, errorText))
        return true;
    Logger::GetInstance()->Write(LOG_DEBUG, "get share detail failed:%d!", result);
    return false;
}

bool ReceiveCodeDialog::ParseShareDetail(QByteArray reply,
                                         ShareSnapInfo *info,
                                         int *errorCode,
                                         QString *errorText)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QJsonObject data = Object(root, "data");
    // Read whatever "state" says: a refusal still tells who shared and how
    // long the access code is.
    const QJsonObject user = Object(data, "userinfo");
    info->user_id = Text(user, "user_id");
    info->user_name = Text(user, "user_name");
    info->face = Text(user, "face");
    const QJsonObject share = Object(data, "shareinfo");
    info->recvcode_len = Int(share, "recvcode_len");
    info->receive_code = Text(share, "receive_code");
    info->have_vio_file = Number(share, "have_vio_file") == 1;
    info->can_global_appeal = Number(Object(data, "user_appeal"), "can_global_appeal") == 1;
    if (root.value(QStringLiteral("state")).toBool()) {
        info->share_title = Text(share, "share_title");
        info->share_state = Int(share, "share_state");
        info->forbid_reason = Text(share, "forbid_reason");
        info->expire_time = Number(share, "expire_time");
        info->snap_id = Text(share, "snap_id");
        return true;
    }
    *errorCode = Int(root, "errno");
    // An empty text would read as success to the callers: theirs stays.
    const QString error = Text(root, "error");
    if (!error.isEmpty())
        *errorText = error;
    Logger::GetInstance()->Write(LOG_INFO, "parse failed! error is %s", qPrintable(error));
    return false;
}
