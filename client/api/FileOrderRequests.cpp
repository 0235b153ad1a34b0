/*
 * Builds a form from the sort choice, posts it to the API host and turns the reply into an
 * accepted flag with an error text. A reply is parsed only when Send returned 0; a transport
 * failure gets its own text.
 */
#include "FileOrderRequests.h"

#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>

QString FileOrderRequests::OrderForm(const QString &fileId, const QString &order, int asc)
{
    // One arg call fills the three markers in a single pass, so an encoded value such as "a%2Cb"
    // is not taken to hold the marker %2.
    return QStringLiteral("file_id=%1&user_order=%2&user_asc=%3&fc_mix=0")
        .arg(RequesterHelpers::QueryValue(fileId),
             RequesterHelpers::QueryValue(order),
             QString::number(asc));
}

FileOrderRequests::OrderResult
FileOrderRequests::SetOrder(const QString &fileId, const QString &order, int asc)
{
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(kOrderPath));
    call.method = 1;
    call.body = OrderForm(fileId, order, asc).toUtf8();
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_INFO, "FileSystemUI::SetFileOrder failed:%d!", result);
        return {false, QStringLiteral("网络异常, 设置排序模式失败！")};
    }
    return ParseOrderReply(reply);
}

FileOrderRequests::OrderResult FileOrderRequests::ParseOrderReply(const QByteArray &reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return {false, QStringLiteral("解析接收接口失败！")};
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("state")).toBool())
        return {true, QString()};
    // Going through QVariant keeps a numeric error: 12 becomes "12", where toString() on the JSON
    // value would give an empty text.
    return {false, object.value(QStringLiteral("error")).toVariant().toString()};
}
