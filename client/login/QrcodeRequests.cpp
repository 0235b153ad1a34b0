#include "QrcodeRequests.h"

#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "common/ServiceHosts.h"

#include <QRandomGenerator>

namespace {
constexpr int kPasswordLength = 9;

// The service ignores the password of a QR login but wants one.
QString RandomPassword()
{
    static const QString letters
        = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString password;
    for (int i = 0; i < kPasswordLength; ++i)
        password += letters.at(QRandomGenerator::global()->bounded(letters.size()));
    return password;
}

QString QrcodeUrl(const QString &path)
{
    return ServiceHosts::Url(ServiceHosts::kQrCode, path);
}
} // namespace

HttpRequestInfo QrcodeRequests::Get(const QString &url, QByteArray *out)
{
    HttpRequestInfo info;
    info.url = url;
    info.method = 0;
    info.out = out;
    info.encodeBodyAsData = false;
    info.rewriteUrl = true;
    info.ecAllowed = true;
    info.useTimeout = true;
    return info;
}

HttpRequestInfo QrcodeRequests::LoginPost(const QString &uid, QByteArray *out)
{
    HttpRequestInfo info
        = Get(ServiceHosts::Url(ServiceHosts::kPassport,
                                QStringLiteral("/app/1.0/windows/1.0/login/qrcode")),
              out);
    info.method = 1;
    info.headers.insert(QStringLiteral("Content-Type"),
                        QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
    const QString machine = GetMachineId(false);
    info.body = Requester::FormText({{QStringLiteral("account"), uid},
                                     {QStringLiteral("passwd"), RandomPassword()},
                                     {QStringLiteral("network"), QStringLiteral("5")},
                                     {QStringLiteral("app"), QStringLiteral("windows")},
                                     {QStringLiteral("device_id"), machine},
                                     {QStringLiteral("mac"), machine},
                                     {QStringLiteral("device"), GetHostName()}})
                    .toUtf8();
    return info;
}

QString QrcodeRequests::TokenUrl()
{
    return QrcodeUrl(QStringLiteral("/api/1.0/windows/1.0/token"));
}

QString QrcodeRequests::ImageUrl(const QString &uid)
{
    return QrcodeUrl(QStringLiteral("/api/1.0/windows/1.0/qrcode?"))
           + Requester::FormText({{QStringLiteral("qrfrom"), QStringLiteral("1")},
                                  {QStringLiteral("client"), QStringLiteral("5")},
                                  {QStringLiteral("uid"), uid},
                                  {QStringLiteral("device_id"), GetMachineId(true)}});
}

QString QrcodeRequests::StatusUrl(const QrcodeInfo &info)
{
    return QrcodeUrl(QStringLiteral("/get/status/?"))
           + Requester::FormText({{QStringLiteral("uid"), info.uid},
                                  {QStringLiteral("sign"), info.sign},
                                  {QStringLiteral("time"), QString::number(info.time)}});
}

void QrcodeRequests::Store(const QrcodeInfo &info)
{
    DataCenter::GetInstance()->SetQrcodeInfo(info.state,
                                             info.status,
                                             info.message,
                                             info.uid,
                                             info.time,
                                             info.sign,
                                             info.qrcode,
                                             info.bindCode,
                                             info.image);
}
