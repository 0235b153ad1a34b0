#include "HttpDownloadTask.h"

#include "HashedFile.h"
#include "OffThread.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/transfer/CUtility.h"
#include "common/Logger.h"
#include "platform/HeldFolder.h"
#include "platform/NoFollowPath.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPair>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
constexpr int kLastNumberedName = 9998;
// Tries at a free name when the one looked at is taken at the rename.
constexpr int kRenameTries = 8;

QMutex s_hashWatchMutex;
std::function<void(const QString &)> s_hashWatch;
std::function<void(const QString &)> s_renameWatch;

void Watch(std::function<void(const QString &)> *watch, const QString &path)
{
    std::function<void(const QString &)> copy;
    {
        QMutexLocker lock(&s_hashWatchMutex);
        copy = *watch;
    }
    if (copy)
        copy(path);
}

QString DownloadFolder()
{
    QString folder = SettingManager::GetInstance()->GetDefaultDownloadPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The first byte and the whole size of a "Content-Range: bytes first-last/total"
// header; -1 for what it does not give.
QPair<qint64, qint64> ContentRange(const QByteArray &header)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-\\d+/(\\d+|\\*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch())
        return {-1, -1};
    bool known = false;
    const qint64 total = match.captured(2).toLongLong(&known);
    return {match.captured(1).toLongLong(), known ? total : -1};
}
} // namespace

HttpDownloadTask::HttpDownloadTask(QObject *parent, QString url)
    : QObject(parent)
    , m_url(std::move(url))
    , m_tempPath(DownloadFolder() + QUuid::createUuid().toString() + QStringLiteral(".tmp"))
    , m_manager(new QNetworkAccessManager(this))
{}

HttpDownloadTask::~HttpDownloadTask()
{
    Stop();
    RemoveFile(m_tempPath);
}

void HttpDownloadTask::Start()
{
    if (m_url.isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO, "download url is empty");
        return;
    }
    // A second request must never append to the file the first one writes.
    Stop();
    const int start = ++m_startCount;
    if (m_received <= 0 && IsDownloaded()) {
        QMetaObject::invokeMethod(
            this,
            [this, start] {
                if (start == m_startCount && IsDownloaded())
                    emit downloadFinished(true, QString());
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_bodyWhole) {
        CheckBody();
        return;
    }
    if (m_received <= 0) {
        RemoveFile(m_tempPath);
        if (CUtility::GetAvailableSpace(QString()) < m_expectedSize) {
            Logger::GetInstance()->Write(LOG_INFO, "create file failed");
            emit downloadFinished(false, QStringLiteral("下载空间不足，请清理空间"));
            return;
        }
    }
    m_restarted = false;
    SendRequest();
}

void HttpDownloadTask::SendRequest()
{
    QUrl url(m_url);
    ApplyUrlSwitches(&url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Logger::GetInstance()->Write(LOG_ERROR, "download url is not a web address");
        emit downloadFinished(false, QStringLiteral("下载地址无效"));
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(m_received) + '-');
    m_requestOffset = m_received;
    m_replyChecked = false;
    Logger::GetInstance()->Write(LOG_DEBUG, "package have loaded:%lld", m_received);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpDownloadTask::onDownloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownloadTask::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownloadTask::onFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &HttpDownloadTask::onError);
}

void HttpDownloadTask::Stop()
{
    ++m_startCount;
    m_checking = false;
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    Forget();
    reply->abort();
}

void HttpDownloadTask::Forget()
{
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->deleteLater();
    m_reply = nullptr;
}

bool HttpDownloadTask::IsDownloaded() const
{
    if (m_finalPath.isEmpty())
        return false;
    const QFileInfo file(m_finalPath);
    return file.exists() && file.size() == m_expectedSize;
}

void HttpDownloadTask::AdoptFinished(const QString &path)
{
    if (path.isEmpty() || IsRunning())
        return;
    m_finalPath = path;
    m_expectedSize = QFileInfo(path).size();
    m_received = 0;
    m_bodyWhole = false;
    m_fileDigest.clear();
    m_adopted = true;
}

void HttpDownloadTask::SetHashWatchForTest(std::function<void(const QString &path)> watch)
{
    QMutexLocker lock(&s_hashWatchMutex);
    s_hashWatch = std::move(watch);
}

void HttpDownloadTask::SetRenameWatchForTest(std::function<void(const QString &path)> watch)
{
    QMutexLocker lock(&s_hashWatchMutex);
    s_renameWatch = std::move(watch);
}

QString HttpDownloadTask::FileSha256(const QString &path)
{
    Watch(&s_hashWatch, path);
    HashedFile file;
    return file.Hash(path);
}

void HttpDownloadTask::RemoveFile(const QString &path)
{
    if (!path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
}

QString HttpDownloadTask::TargetFileName(const QString &url)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._()-]"));
    QString name = QUrl(url).fileName();
    name.remove(unsafe);
    // No hidden file and no name made of dots.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? name : name.left(dot);
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("index");
    return base + QStringLiteral(".exe");
}

QString HttpDownloadTask::MakeTargetPath() const
{
    const QString name = TargetFileName(m_url);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = DownloadFolder() + name.left(dot);
    const QString extension = name.mid(dot);
    // A link, even one naming nothing, holds its name.
    if (!NoFollowPath::IsTaken(stem + extension))
        return stem + extension;
    for (int n = 1; n <= kLastNumberedName; ++n) {
        // One arg() call: a folder holding "%1" must not be filled in again.
        const QString path = QStringLiteral("%1(%2)%3").arg(stem, QString::number(n), extension);
        if (!NoFollowPath::IsTaken(path))
            return path;
    }
    return QString();
}

QString HttpDownloadTask::MoveToFreeName(const HashedFile &hashed, QString *error)
{
    const HeldFolder &from = hashed.Folder();
    // Only the file read for the digest is kept: one put at its name since is not.
    if (!hashed.IsAt(from, hashed.Name())) {
        Logger::GetInstance()->Write(LOG_ERROR, "installer, not the file hashed");
        *error = QStringLiteral("下载的文件校验失败");
        return QString();
    }
    for (int tries = 0; tries < kRenameTries; ++tries) {
        const QString target = MakeTargetPath();
        if (target.isEmpty())
            break;
        const QFileInfo info(target);
        HeldFolder::Fault fault;
        const HeldFolder to = HeldFolder::OpenRoot(info.path(), &fault);
        switch (to.IsOpen() ? from.RenameNew(hashed.Name(), to, info.fileName(), &fault)
                            : HeldFolder::Failed) {
        case HeldFolder::Renamed:
            if (hashed.IsAt(to, info.fileName()))
                return target;
            // Swapped between the look and the rename: it goes back to be removed.
            Logger::GetInstance()->Write(LOG_ERROR, "installer, renamed file not the one hashed");
            to.RenameNew(info.fileName(), from, hashed.Name());
            *error = QStringLiteral("下载的文件校验失败");
            return QString();
        case HeldFolder::Taken:
            // Taken since it was looked at: the next free name.
            continue;
        case HeldFolder::Failed:
            Logger::GetInstance()->Write(
                LOG_ERROR, "installer rename failed: %s", fault.text.toUtf8().constData());
            *error = QStringLiteral("无法保存下载的文件");
            return QString();
        }
    }
    *error = QStringLiteral("下载目录中没有可用的文件名");
    return QString();
}

bool HttpDownloadTask::AcceptReplyStart()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QPair<qint64, qint64> range = ContentRange(m_reply->rawHeader("Content-Range"));
    // The whole size from the headers: progress reports are throttled, and a
    // pause before the first one must not leave the remainder as the size.
    if (status == 206 && range.first == m_requestOffset) {
        if (m_expectedSize <= 0 && range.second > 0)
            m_expectedSize = range.second;
        m_replyChecked = true;
        return true;
    }
    if (status == 200) {
        // The whole file: what was held is dropped, never appended to.
        RemoveFile(m_tempPath);
        m_received = 0;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > 0)
            m_expectedSize = length;
        m_replyChecked = true;
        return true;
    }
    if (status == 206 && !m_restarted) {
        Logger::GetInstance()->Write(LOG_ERROR, "package range does not follow, start again");
        m_restarted = true;
        Stop();
        RemoveFile(m_tempPath);
        m_received = 0;
        SendRequest();
    }
    // Any other answer ends with the error or end signal without data written.
    return false;
}

void HttpDownloadTask::onReadyRead()
{
    if (!m_reply || (!m_replyChecked && !AcceptReplyStart()))
        return;
    // Never through a link put at the temporary name between two chunks.
    const int fd = ::open(QFile::encodeName(m_tempPath).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          0666);
    if (fd < 0)
        return;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    const QByteArray data = m_reply->readAll();
    const qint64 written = file.write(data);
    const bool flushed = file.flush();
    if (written == data.size() && flushed) {
        m_received = file.size();
        return;
    }
    // Half a chunk must not stay: the next resume asks for the bytes after m_received.
    Logger::GetInstance()->Write(LOG_ERROR, "package, write data lost");
    file.resize(m_received);
    file.close();
    Stop();
    emit downloadFinished(false, QStringLiteral("写入下载文件失败"));
}

void HttpDownloadTask::onDownloadProgress(qlonglong, qlonglong bytesTotal)
{
    if (m_expectedSize == 0 && bytesTotal > 0)
        m_expectedSize = bytesTotal;
    emit downloadProgress(m_received, m_expectedSize);
}

void HttpDownloadTask::onError(QNetworkReply::NetworkError)
{
    const QString error = m_reply->errorString();
    Logger::GetInstance()->Write(LOG_ERROR,
                                 "download url(%s) failed!error is %s",
                                 QUrl(m_url).toString(QUrl::RemoveQuery).toUtf8().constData(),
                                 error.toUtf8().constData());
    Stop();
    m_received = 0;
    RemoveFile(m_tempPath);
    emit downloadFinished(false, error);
}

void HttpDownloadTask::onFinished()
{
    QNetworkReply *reply = m_reply;
    Forget();
    QString error;
    if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else if (!m_replyChecked || !QFile::exists(m_tempPath))
        error = QStringLiteral("下载保存的文件可能被删除，请重新下载");
    else
        error = CheckFinishedSize(m_tempPath);
    if (!error.isEmpty()) {
        End(error);
        return;
    }
    m_bodyWhole = true;
    CheckBody();
}

void HttpDownloadTask::CheckBody()
{
    m_checking = true;
    const int start = m_startCount;
    // Handed from the reading thread to this one once the digest is read.
    auto hashed = std::make_shared<HashedFile>();
    OffThread::Run(
        this,
        [path = m_tempPath, hashed] {
            Watch(&s_hashWatch, path);
            return hashed->Hash(path);
        },
        [this, start, hashed](const QString &digest) {
            // Stopped or started again meanwhile: that start checks anew.
            if (start != m_startCount)
                return;
            m_checking = false;
            KeepFinishedFile(digest, *hashed);
        });
}

void HttpDownloadTask::KeepFinishedFile(const QString &digest, const HashedFile &hashed)
{
    m_bodyWhole = false;
    QString error;
    if (digest.isEmpty())
        error = QStringLiteral("下载保存的文件可能被删除，请重新下载");
    else if (!m_requiredDigest.isEmpty() && digest != m_requiredDigest)
        error = QStringLiteral("下载的文件校验失败");
    if (error.isEmpty())
        Watch(&s_renameWatch, m_tempPath);
    const QString target = error.isEmpty() ? MoveToFreeName(hashed, &error) : QString();
    if (!error.isEmpty()) {
        End(error);
        return;
    }
    m_finalPath = target;
    m_fileDigest = digest;
    m_adopted = false;
    // A reply without a length: the size it had is the size to keep.
    if (m_expectedSize <= 0)
        m_expectedSize = QFileInfo(target).size();
    End(IsDownloaded() ? QString() : QStringLiteral("下载保存的文件可能被删除，请重新下载"));
}

void HttpDownloadTask::End(const QString &error)
{
    if (!error.isEmpty())
        Logger::GetInstance()->Write(LOG_ERROR, "download failed: %s", error.toUtf8().constData());
    m_bodyWhole = false;
    m_received = 0;
    RemoveFile(m_tempPath);
    emit downloadFinished(error.isEmpty(), error);
}

QString HttpDownloadTask::CheckFinishedSize(const QString &path) const
{
    const qint64 size = QFileInfo(path).size();
    if ((m_expectedSize > 0 && size != m_expectedSize)
        || (m_requiredSize > 0 && size != m_requiredSize)) {
        return QStringLiteral("下载的文件大小不对");
    }
    return QString();
}
