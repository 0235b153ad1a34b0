/*
 * Asks the service whether files may be shared, without overriding its warnings. Check posts the
 * text of CheckForm and passes the answer to ParseCheckReply, which needs no network and sorts it
 * into accepted, warned and an error text.
 */
#include "ShareCheckRequests.h"

#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The refusals that say the files may not be shared as they are.
const QList<qint64> kShareWarnings = {4100014, 4100016, 4100005};
} // namespace

QString ShareCheckRequests::CheckForm(const QString &userId, const QStringList &fileIds)
{
    // Ids 12 and 34 become "12,34,"; an empty list sends an empty value.
    QString files;
    for (const QString &id : fileIds)
        files += id + QLatin1Char(',');
    return Requester::FormText({{QStringLiteral("user_id"), userId},
                                {QStringLiteral("file_ids"), files},
                                {QStringLiteral("ignore_warn"), QStringLiteral("0")}});
}

ShareCheckRequests::CheckResult ShareCheckRequests::Check(const QString &userId,
                                                          const QStringList &fileIds)
{
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(kSendPath));
    call.method = 1;
    call.body = CheckForm(userId, fileIds).toLatin1();
    QByteArray reply;
    if (Requester::Send(call, &reply) != 0)
        return {false, false, QStringLiteral("网络异常，请刷新重试")};
    return ParseCheckReply(reply);
}

ShareCheckRequests::CheckResult ShareCheckRequests::ParseCheckReply(const QByteArray &reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {false, false, parseError.errorString()};
    const QJsonObject object = document.object();
    CheckResult result;
    result.accepted = RequesterHelpers::StateIsTrue(object);
    // Read apart from the state: a refusal with errno 4100014 is not accepted but warned, which
    // lets the caller tell a warning from any other failure.
    result.warned
        = kShareWarnings.contains(RequesterHelpers::Size(object.value(QStringLiteral("errno"))));
    // The error stays empty for an accepted reply, even if the service sent a text with it.
    if (!result.accepted)
        result.error = object.value(QStringLiteral("error")).toString();
    return result;
}
