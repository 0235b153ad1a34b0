// CUtility: file hashing and its progress.
#include "CUtility.h"
#include "Sha1Context.h"
#include "TransferPacing.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>

#include <fcntl.h>

namespace {
constexpr qint64 kHashChunk = 10 * 1024 * 1024;
// Also the size of a buffer on the stack in GetFileRangeSha1, so it has to stay small.
constexpr qint64 kRangeChunk = 16 * 1024;
constexpr int kBusyDisk = 90;
constexpr int kBusyPauseMs = 100;

// The last (merge, hash) progress published by any thread.
struct ProgressPair
{
    // Guards merge and hash, which are compared and replaced together as one pair.
    QMutex mutex;
    int merge = 0;
    int hash = 0;
};

// A function-local static is built on first use, and the language makes that safe with several
// threads. All tasks share this one pair.
ProgressPair &LastProgress()
{
    static ProgressPair pair;
    return pair;
}

QString ToHex(const QByteArray &digest)
{
    return QString::fromLatin1(CUtility::HexEncodeUpper(
        reinterpret_cast<const unsigned char *>(digest.constData()), digest.size()));
}

// Changes the caller's element as well as publishing it. A percentage equal to the last one
// published goes no further than the element.
void PublishHash(int direction, const QString &taskId, TransferElementInfo *element, int percent)
{
    element->hashprogress = percent;
    CUtility::SaveElementProgress(direction, taskId, *element);
}

// Feeds the file to sha1 piece by piece. On false the digest covers only part of the file and must
// be thrown away. For an empty file the loop does not run and the result is true, which leaves the
// digest of no bytes.
bool ReadPieces(QFile *file,
                qint64 size,
                int direction,
                const QString &taskId,
                TransferElementInfo *element,
                const std::atomic_bool *stop,
                Sha1Context *sha1)
{
    const QString drive = TransferPacing::DriveText(element->path);
    // Rounded up so that a last, shorter piece counts: 25 MiB give 2 + 1 = 3 chunks, and with full
    // reads the progress runs 33, 66, 100. A size of 0 gives 0 chunks, but then the division below
    // is not reached.
    const qint64 chunks = size / kHashChunk + (size % kHashChunk ? 1 : 0);
    // Read once from start to end: a larger read-ahead keeps the disk ahead of the digest.
    posix_fadvise(file->handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    qint64 total = 0;
    qint64 done = 0;
    while (total < size) {
        // Looked at once per piece, so a stop takes effect after at most one more read of up to 10
        // MiB. A null stop means the hashing cannot be interrupted.
        if (stop && stop->load()) {
            Logger::GetInstance()->Write(LOG_DEBUG, "hash calculator break");
            return false;
        }
        // Reads by offset, independent of the position of the QFile. The limit of size - total
        // keeps bytes appended since the size was taken out of the digest.
        const qint64 n = sha1->AddFromFile(file->handle(), total, qMin(kHashChunk, size - total));
        if (n < 0) {
            Logger::GetInstance()->Write(
                LOG_ERROR, "getsha1 read failed : %lld", static_cast<long long>(n));
            return false;
        }
        if (n == 0) {
            // The file is shorter than when it was opened: its hash is not the file's.
            Logger::GetInstance()->Write(LOG_ERROR, "read size = 0");
            // Takes back the percentage reached so far, since no hash will come of it.
            PublishHash(direction, taskId, element, 0);
            return false;
        }
        total += n;
        ++done;
        PublishHash(direction, taskId, element, static_cast<int>(done * 100.0 / chunks));
        TransferPacing::ChunkDone(*element);
        // Gives other users of the disk room between two pieces; the count is asked anew after
        // each piece, so the pauses end when the load does.
        if (DataCenter::GetInstance()->GetDiskBusyCount(drive) > kBusyDisk)
            TransferPacing::Pause(kBusyPauseMs, "busy disk");
    }
    return true;
}
} // namespace

QString CUtility::GetSha1(int direction,
                          QString taskId,
                          QString filePath,
                          qint64 *size,
                          TransferElementInfo *element,
                          const std::atomic_bool *stop)
{
    Infor trace(LOG_DEBUG, "CUtility::GetSha1");
    *size = 0;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // The system's reason goes into the element for the caller, and *size stays 0.
        element->message = file.errorString();
        return QString();
    }
    return GetOpenFileSha1(direction, taskId, &file, size, element, stop);
}

QString CUtility::GetOpenFileSha1(int direction,
                                  QString taskId,
                                  QFile *file,
                                  qint64 *size,
                                  TransferElementInfo *element,
                                  const std::atomic_bool *stop)
{
    *size = file->size();
    Sha1Context sha1;
    if (!ReadPieces(file, *size, direction, taskId, element, stop, &sha1))
        return QString();
    // The finished hash puts the progress back to 0, so 100 is not the value that remains in the
    // element.
    PublishHash(direction, taskId, element, 0);
    return ToHex(sha1.Finish());
}

QString CUtility::GetFileRangeSha1(QString filePath, QString range)
{
    // Empty pieces are dropped, so "-9" or "5-" yields one piece and is turned down rather than
    // read as an open range.
    const QStringList parts = range.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return QString();
    const qint64 start = parts.at(0).toLongLong();
    const qint64 end = parts.at(1).toLongLong();
    // Both ends belong to the range: "5-9" covers 9 - 5 + 1 = 5 bytes and "0-0" covers one.
    const qint64 length = end - start + 1;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const qint64 fileSize = file.size();
    // An end beyond the file is refused, not shortened. An empty file has no valid start, since
    // even 0 is not below its size.
    if (start < 0 || end < 0 || length < 0 || start >= fileSize || end >= fileSize
        || !file.seek(start)) {
        return QString();
    }
    Sha1Context sha1;
    char buffer[kRangeChunk];
    qint64 added = 0;
    while (added < length) {
        const qint64 n = file.read(buffer, qMin(kRangeChunk, length - added));
        if (n <= 0)
            break;
        sha1.Add(buffer, n);
        added += n;
    }
    return ToHex(sha1.Finish());
}

QString CUtility::GetStringSha1(QByteArray text)
{
    Sha1Context sha1;
    sha1.Add(text.constData(), text.size());
    return ToHex(sha1.Finish());
}

QByteArray CUtility::HexEncodeUpper(const unsigned char *bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    // May start uninitialized because the loop writes each of the 2 * count characters.
    QByteArray text(2 * count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        // High half first: the byte 0x3F becomes "3F".
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}

QString CUtility::GetElementFingerprint(int direction, TransferElementInfo element)
{
    // Uploads are identified by fileid and downloads by pick. Size and modification time are part
    // of the text, so a file that changes in either gets another fingerprint and does not meet its
    // old cache entry.
    const QString key = direction != TRANSFER_DOWNLOAD ? element.fileid : element.pick;
    const QString text
        = QStringLiteral("%1-%2-%3").arg(key).arg(element.filesize).arg(element.modifytime);
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

void CUtility::SaveElementProgress(int direction, QString taskId, TransferElementInfo element)
{
    ProgressPair &last = LastProgress();
    {
        // Comparing and replacing under one lock lets just one of several threads with the same
        // new pair through. The lock ends with this block, so logging and the DataCenter call do
        // not hold up other threads.
        QMutexLocker lock(&last.mutex);
        if (last.merge == element.mergeprogress && last.hash == element.hashprogress)
            return;
        last.merge = element.mergeprogress;
        last.hash = element.hashprogress;
    }
    Logger::GetInstance()->Write(
        LOG_DEBUG, "merge:%d hash:%d", element.mergeprogress, element.hashprogress);
    DataCenter::GetInstance()->SetElementInfo(direction != TRANSFER_DOWNLOAD, taskId, element);
}
