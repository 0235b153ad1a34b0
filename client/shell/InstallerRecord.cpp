#include "InstallerRecord.h"

#include "HttpDownloadTask.h"
#include "client/core/SettingManager.h"
#include "common/Logger.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char *const kKey = "installer_download";
} // namespace

void InstallerRecord::Save(const QString &version,
                           const QString &path,
                           const QString &checkedDigest)
{
    const QFileInfo file(path);
    const QString digest
        = checkedDigest.isEmpty() ? HttpDownloadTask::FileSha256(path) : checkedDigest;
    if (version.isEmpty() || !file.isFile() || digest.isEmpty())
        return;
    const QJsonObject record{{QStringLiteral("version"), version},
                             {QStringLiteral("path"), file.absoluteFilePath()},
                             {QStringLiteral("size"), QString::number(file.size())},
                             {QStringLiteral("sha256"), digest}};
    SettingManager::GetInstance()->SetValue(
        QLatin1String(kKey),
        QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

QString InstallerRecord::Find(const VersionInfo &offer)
{
    const QJsonObject record = QJsonDocument::fromJson(SettingManager::GetInstance()
                                                           ->GetValue(QLatin1String(kKey), false)
                                                           .toString()
                                                           .toUtf8())
                                   .object();
    const QString path = record.value(QStringLiteral("path")).toString();
    const qint64 size = record.value(QStringLiteral("size")).toString().toLongLong();
    const QString digest = record.value(QStringLiteral("sha256")).toString();
    if (offer.version_code.isEmpty()
        || record.value(QStringLiteral("version")).toString() != offer.version_code
        || path.isEmpty() || digest.isEmpty()) {
        return QString();
    }
    const QFileInfo file(path);
    // A link could lead anywhere; only the plain file that was written counts.
    if (file.isSymLink() || !file.isFile() || file.size() != size
        || (offer.version_size > 0 && size != offer.version_size)) {
        return QString();
    }
    const QString found = HttpDownloadTask::FileSha256(path);
    if (found != digest
        || (!offer.version_sha256.isEmpty() && found != offer.version_sha256.toLower())) {
        Logger::GetInstance()->Write(LOG_INFO, "earlier installer changed, not reused");
        return QString();
    }
    return path;
}
