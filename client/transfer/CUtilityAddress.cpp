// CUtility: the download address of one cloud file.
#include "CUtility.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/TransferElementInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/StringEncrypt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Pick codes of files handed over by a companion program are longer.
constexpr int kPickCodeLength = 17;
constexpr int kMaxBlocks = 10;
const QString kMappingSeparator = QStringLiteral("!@@@!");

// A JSON string holding text exactly, quotes and backslashes escaped.
QByteArray JsonString(const QString &text)
{
    // An array of one value is the shortest document QJsonDocument writes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The handed-over file's address and cookies, as the shell stored them.
bool FromMapping(TransferElementInfo *element)
{
    QString value;
    DataCenter::GetInstance()->GetDownloadMapping(element->pick, &value);
    const QStringList parts = value.split(kMappingSeparator);
    if (parts.size() < 2)
        return true;
    element->downloadurl = parts.at(0);
    element->cookies.clear();
    for (const QString &piece : parts.at(1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        element->cookies.append(QNetworkCookie::parseCookies(piece.toLatin1()));
    return true;
}
} // namespace

QByteArray CUtility::DownloadAddrJson(const QString &pickCode, const QString &appVersion)
{
    return "{\"pickcode\":" + JsonString(pickCode) + ",\"app_ver\":" + JsonString(appVersion) + "}";
}

int CUtility::BlockCountFromUrl(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('&'));
    for (const QString &part : parts) {
        const int at = part.indexOf(QLatin1String("c="));
        if (at < 0)
            continue;
        const int count = part.mid(at + 2).toInt();
        return count <= 0 ? 1 : qMin(count, kMaxBlocks);
    }
    return 1;
}

bool CUtility::GetDownloadUrl(QString taskId,
                              TransferElementInfo *element,
                              std::function<bool()> stopRequested)
{
    Infor trace(LOG_DEBUG, "CUtility::GetDownloadUrl");
    if (!element->downloadurl.isEmpty() && element->blockcount != 0)
        return true;
    if (element->pick.size() > kPickCodeLength)
        return FromMapping(element);

    StringEncrypt *codec = StringEncrypt::GetInstance();
    QByteArray sealed;
    QString key;
    if (codec->MEncode(DownloadAddrJson(element->pick, GetAppVersion()), sealed, key) != 0
        || sealed.isEmpty()) {
        Logger::GetInstance()->Write(LOG_ERROR, "encode failed");
        return false;
    }
    const QString body = QStringLiteral("data=") + QString::fromLatin1(sealed.toPercentEncoding());
    QString data;
    QList<QNetworkCookie> cookies;
    if (Requester::GetInstance()->GetDownloadAddr(body, &data, &cookies, element, stopRequested)
        <= 0) {
        Logger::GetInstance()->Write(LOG_ERROR, "failed to get url");
        return false;
    }
    QByteArray information;
    codec->MDecode(data.toLatin1(), information, key);
    QString address;
    Requester::GetInstance()->ParseDownloadInfo(taskId, element, information, &address);
    element->blockcount = BlockCountFromUrl(address);
    element->downloadurl = address;
    element->cookies = cookies;
    return true;
}
