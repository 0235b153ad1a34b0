#include "FileOrderRequests.h"

#include "client/api/CRequestHttps.h"
#include "client/api/RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>

QString FileOrderRequests::OrderForm(const QString &fileId, const QString &order, int asc)
{
    return QStringLiteral("file_id=%1&user_order=%2&user_asc=%3&fc_mix=0")
        .arg(RequesterHelpers::QueryValue(fileId),
             RequesterHelpers::QueryValue(order),
             QString::number(asc));
}

HttpRequestInfo
FileOrderRequests::OrderPost(const QString &fileId, const QString &order, int asc, QByteArray *out)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    HttpRequestInfo info;
    info.url = ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(kOrderPath));
    info.method = 1;
    info.headers = login.cookies;
    info.headers.insert(QStringLiteral("Content-Type"),
                        QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
    info.body = OrderForm(fileId, order, asc).toUtf8();
    info.out = out;
    info.encodeBodyAsData = false;
    info.rewriteUrl = true;
    info.ecAllowed = true;
    info.useTimeout = true;
    return info;
}

FileOrderRequests::OrderResult
FileOrderRequests::SetOrder(const QString &fileId, const QString &order, int asc)
{
    QByteArray reply;
    CRequestHttps http;
    const int result = http.Request(OrderPost(fileId, order, asc, &reply));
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
    return {false, object.value(QStringLiteral("error")).toVariant().toString()};
}
