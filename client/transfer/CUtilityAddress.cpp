// CUtility: the download address of one cloud file.
#include "CUtility.h"
#include "DownloadAddress.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/TransferElementInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/StringEncrypt.h"

namespace {
// Pick codes of files handed over by a companion program are longer.
constexpr int kPickCodeLength = 17;
const QString kMappingSeparator = QStringLiteral("!@@@!");

// The handed-over file's address and cookies, as the shell stored them.
bool FromMapping(TransferElementInfo *element)
{
    // The stored value is the address, the separator, then the cookies as one text. With fewer
    // than two pieces the element stays as it was and the result is still true, so the caller has
    // to look at downloadurl itself.
    QString value;
    DataCenter::GetInstance()->GetDownloadMapping(element->pick, &value);
    const QStringList parts = value.split(kMappingSeparator);
    if (parts.size() < 2)
        return true;
    element->downloadurl = parts.at(0);
    element->cookies.clear();
    // Cut at ";" beforehand because parseCookies would read what follows a ";" as attributes of
    // the same cookie. "a=1;b=2" thus becomes two cookies.
    for (const QString &piece : parts.at(1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        element->cookies.append(QNetworkCookie::parseCookies(piece.toLatin1()));
    return true;
}
} // namespace

bool CUtility::GetDownloadUrl(QString taskId,
                              TransferElementInfo *element,
                              std::function<bool()> stopRequested)
{
    Infor trace(LOG_DEBUG, "CUtility::GetDownloadUrl");
    // Both values are needed: an address whose block count is still 0 is asked for again.
    if (!element->downloadurl.isEmpty() && element->blockcount != 0)
        return true;
    if (element->pick.size() > kPickCodeLength)
        return FromMapping(element);

    StringEncrypt *codec = StringEncrypt::GetInstance();
    QByteArray sealed;
    // MEncode fills in this key and MDecode needs the same one for the reply, so it has to live
    // until the answer is decoded.
    QString key;
    if (codec->MEncode(DownloadAddress::RequestJson(element->pick, GetAppVersion()), sealed, key)
            != 0
        || sealed.isEmpty()) {
        Logger::GetInstance()->Write(LOG_ERROR, "encode failed");
        return false;
    }
    // Percent-encoding keeps characters such as "+", "&" and "=" in the sealed text from being
    // read as form syntax.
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
    // The block count is derived from the address just parsed, so the two are set together; this
    // also satisfies the early return on the next call.
    element->blockcount = DownloadAddress::BlockCount(address);
    element->downloadurl = address;
    element->cookies = cookies;
    return true;
}
