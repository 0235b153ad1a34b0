#pragma once

#include "common/CompanionRecords.h"

#include <QByteArray>
#include <QString>

namespace docviewer {

// The records the viewer sends the main client, each zero-filled with the
// viewer's sender id and only the fields of its command.
namespace BridgeRecords {
// The page's percent-encoded download list.
SubAppInfo Download(const QString &pageText);
SubAppInfo Play(const QString &pickCode);
// The page's percent-encoded upload parameters.
SubAppInfo Upload(const QString &pageText);
// A download the web engine was asked for, with the cookies of its host.
SubAppInfo
DownloadUrl(const QString &address, const QString &name, qint64 size, const QString &cookieText);
// MD5 of "address-name-size" as 32 upper-case hex digits: one download, one id.
QString MakeDownloadId(const QString &address, const QString &name, qint64 size);
} // namespace BridgeRecords

} // namespace docviewer
