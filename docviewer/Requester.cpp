#include "Requester.h"

#include "CLoginData.h"
#include "CRequestHttps.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace docviewer {

Requester *Requester::GetInstance()
{
    static Requester *instance = new Requester;
    return instance;
}

int Requester::GetPreviewURL(const QString &pickCode,
                             QString *address,
                             QString *message,
                             CRequestHttps *http)
{
    QMap<QString, QString> login;
    QString userId;
    CLoginData::GetInstance()->GetLoginData(&login, &userId);
    const QString base
        = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/document?"));
    const QString url = QStringLiteral("%1pickcode=%2")
                            .arg(base, QString::fromLatin1(QUrl::toPercentEncoding(pickCode)));
    QByteArray reply;
    if (http->Request(url, CRequestHttps::Get, login, QByteArray(), &reply) != 0)
        return -1;
    return ParsePreviewReply(reply, address, message) > 0 ? 1 : -1;
}

int Requester::ParsePreviewReply(const QByteArray &reply, QString *address, QString *message)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(reply, &error).object();
    if (error.error != QJsonParseError::NoError)
        return -1;
    if (object.value(QStringLiteral("code")).toVariant().toLongLong() != 0) {
        *message = object.value(QStringLiteral("message")).toString();
        return -1;
    }
    *address = object.value(QStringLiteral("data"))
                   .toObject()
                   .value(QStringLiteral("prew_url"))
                   .toString();
    return 1;
}

} // namespace docviewer
