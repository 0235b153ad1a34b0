#include "DownloadAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {
constexpr int kMaxBlocks = 10;

// A JSON string holding text exactly, quotes and backslashes escaped.
QByteArray JsonString(const QString &text)
{
    // An array of one value is the shortest document QJsonDocument writes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

QByteArray DownloadAddress::RequestJson(const QString &pickCode, const QString &appVersion)
{
    return "{\"pickcode\":" + JsonString(pickCode) + ",\"app_ver\":" + JsonString(appVersion) + "}";
}

int DownloadAddress::BlockCount(const QString &address)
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
