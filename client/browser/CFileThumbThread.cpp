/*
 * Gets one item's thumbnail into the cache folder. run() splits the thread's id into item id,
 * address and hash, PrepareThumb chooses between the listing's address and a signed one, and
 * DownloadThumb fetches it and writes the file. The choice travels in m_address and m_itemId, so
 * PrepareThumb has to come first. A file already in the cache ends the work without a request.
 */
#include "CFileThumbThread.h"

#include "client/api/Requester.h"
#include "client/core/SettingManager.h"
#include "client/records/LoginInfo.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {
const QString kFolderHash = QStringLiteral("DIRTHUMB");

// Listings name the address: nothing but the web's own schemes is fetched.
bool IsWebAddress(const QString &address)
{
    const QString scheme = QUrl(address, QUrl::TolerantMode).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
} // namespace

CFileThumbThread::CFileThumbThread()
    : m_cacheFolder(SettingManager::GetInstance()->GetThumbPath())
{
    QDir().mkpath(m_cacheFolder);
}

QString
CFileThumbThread::SignedAddress(const QString &hash, qint64 nowSecs, const QString &signText)
{
    // The same expiry text is hashed and sent as "t", so the two must not be computed apart. With
    // nowSecs 1000 it is "4600".
    const QString expiry = QString::number(nowSecs + kValiditySecs);
    const QByteArray digest
        = QCryptographicHash::hash((signText + hash + expiry).toLatin1(), QCryptographicHash::Md5);
    const QString s = QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The hash's first characters name the folders: "ABCDEFG" gives "/A/BC/DE/ABCDEFG_100".
    // Passing the texts to one arg call keeps a "%" inside them from being taken for a place
    // marker.
    return QStringLiteral("%1/%2/%3/%4/%5_100%6")
        .arg(ServiceHosts::Url(ServiceHosts::kThumbnail, QStringLiteral("/thumb")),
             hash.mid(0, 1),
             hash.mid(1, 2),
             hash.mid(3, 2),
             hash,
             QStringLiteral("?s=%1&t=%2").arg(s, expiry));
}

void CFileThumbThread::PrepareThumb(QString id, QString thumbUrl, QString hash)
{
    if (thumbUrl.contains(QLatin1String("album")) || hash == kFolderHash) {
        m_address = thumbUrl;
    } else {
        m_address = SignedAddress(
            hash, Clock::NowSecs(), SettingManager::GetInstance()->GetThumbSignText());
    }
    m_itemId = id;
}

void CFileThumbThread::run()
{
    CBaseThread::run();
    const QStringList fields = GetId().toString().split(QLatin1Char('@'));
    // Fields are found by position, so no field before the hash may contain an "@".
    if (fields.size() < 3)
        return;
    PrepareThumb(fields[0], fields[1], fields[2]);
    if (m_address.isEmpty())
        return;
    const int result = DownloadThumb(m_address, m_itemId);
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 result >= 1 ? "get thumb success! id:%s"
                                             : "get thumb failed! id:%s",
                                 m_itemId.toUtf8().constData());
}

int CFileThumbThread::DownloadThumb(QString address, QString fileName)
{
    const QString file = SettingManager::GetInstance()->GetThumbFile(fileName);
    if (file.isEmpty())
        return -1;
    // The file is found by item id alone; a changed address does not cause a new download.
    if (QFileInfo(file).isFile())
        return 1;
    if (!IsWebAddress(address))
        return -1;
    const qint64 started = Clock::NowSecs();
    Requester::ApiCall call;
    call.url = address;
    call.ecAllowed = false;
    QByteArray body;
    if (Requester::Send(call, &body) != 0)
        return -1;
    // A reply that took longer than the limit is dropped unsaved; exactly 300 seconds still
    // passes.
    if (Clock::NowSecs() - started > kSlowLimitSecs) {
        Logger::GetInstance()->Write(
            LOG_ERROR, "get; thumb time more than 5min! id:%s", fileName.toUtf8().constData());
        return -1;
    }
    QDir().mkpath(QFileInfo(file).path());
    // Written beside and renamed when whole: a view reading the cache never
    // finds a picture half written.
    QSaveFile out(file);
    // A failure at any step returns before the rename, and QSaveFile then discards what it wrote.
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
        return -1;
    return 1;
}
