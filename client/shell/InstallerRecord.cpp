/*
 * Keeps one installer's record as compact JSON text under a single settings key, so a new save
 * replaces the one before. Save fills it from the file on disk. Find loads it and compares the
 * versions on the calling thread, then leaves the file tests to a pool thread. A file that passes
 * every test in Check yields its path; any other outcome is an empty text.
 */
#include "InstallerRecord.h"

#include "HttpDownloadTask.h"
#include "OffThread.h"
#include "client/core/SettingManager.h"
#include "common/Logger.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char *const kKey = "installer_download";

struct Recorded
{
    QString version;
    QString path;
    qint64 size = 0;
    QString digest;
};

// A missing or malformed setting parses to an empty object, so the texts come back empty and the
// size 0; Find then sees no candidate.
Recorded Load()
{
    const QJsonObject record = QJsonDocument::fromJson(SettingManager::GetInstance()
                                                           ->GetValue(QLatin1String(kKey), false)
                                                           .toString()
                                                           .toUtf8())
                                   .object();
    Recorded recorded;
    recorded.version = record.value(QStringLiteral("version")).toString();
    recorded.path = record.value(QStringLiteral("path")).toString();
    // Save writes the size as text; a JSON number here would read as an empty string and become 0.
    recorded.size = record.value(QStringLiteral("size")).toString().toLongLong();
    recorded.digest = record.value(QStringLiteral("sha256")).toString();
    return recorded;
}

// On a pool thread: the recorded file when it is still the one written.
QString Check(const Recorded &recorded, const VersionInfo &offer)
{
    const QFileInfo file(recorded.path);
    // A link could lead anywhere; only the plain file that was written counts.
    if (file.isSymLink() || !file.isFile() || file.size() != recorded.size
        || (offer.version_size > 0 && recorded.size != offer.version_size)) {
        return QString();
    }
    // Last, because it reads the whole file while the tests above need only its metadata. An
    // unreadable file gives an empty digest, which never matches: Find passes on no record without
    // one.
    const QString found = HttpDownloadTask::FileSha256(recorded.path);
    if (found != recorded.digest
        || (!offer.version_sha256.isEmpty() && found != offer.version_sha256.toLower())) {
        Logger::GetInstance()->Write(LOG_INFO, "earlier installer changed, not reused");
        return QString();
    }
    return recorded.path;
}
} // namespace

void InstallerRecord::Save(const QString &version, const QString &path, const QString &digest)
{
    const QFileInfo file(path);
    if (version.isEmpty() || digest.isEmpty() || !file.isFile())
        return;
    const QJsonObject record{{QStringLiteral("version"), version},
                             {QStringLiteral("path"), file.absoluteFilePath()},
                             {QStringLiteral("size"), QString::number(file.size())},
                             {QStringLiteral("sha256"), digest}};
    SettingManager::GetInstance()->SetValue(
        QLatin1String(kKey),
        QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

void InstallerRecord::Find(const VersionInfo &offer,
                           QObject *context,
                           std::function<void(const QString &path)> found)
{
    const Recorded recorded = Load();
    // Without the first test an offer with no version would match an absent record, whose version
    // is empty too.
    const bool candidate = !offer.version_code.isEmpty() && recorded.version == offer.version_code
                           && !recorded.path.isEmpty() && !recorded.digest.isEmpty();
    OffThread::Run(
        context,
        [candidate, recorded, offer] { return candidate ? Check(recorded, offer) : QString(); },
        std::move(found));
}
