/*
 * Makes the file that a download test serves: zeros with patches of seeded noise at chosen
 * offsets. Make keeps the patches and the file's SHA-1, and WritePrefix can write the first bytes
 * of the same content again from the patches alone.
 */
#include "DownloadSource.h"

#include "testing/support/FakeDriveHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
constexpr int kPatch = 64 * 1024;

// The same seed gives the same bytes, so a source can be repeated from run to run.
QByteArray Noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}
} // namespace

DownloadSource DownloadSource::Make(const QString &folder,
                                    const QString &relative,
                                    qint64 size,
                                    const QList<qint64> &patchAt,
                                    quint32 seed)
{
    DownloadSource source;
    source.relative = relative;
    source.size = size;
    // Each patch takes the next seed and is cut at the file's end: at size - 4096 it holds 4096
    // bytes, not 65536.
    for (qint64 at : patchAt)
        source.patches.append({at, Noise(int(qMin<qint64>(kPatch, size - at)), seed++)});
    const QString path = folder + QLatin1Char('/') + relative;
    // sha1 stays empty when writing fails, which is how a caller can tell.
    if (source.WritePrefix(path, size))
        source.sha1 = FakeDriveHelpers::FileSha1(path);
    return source;
}

bool DownloadSource::WritePrefix(const QString &path, qint64 length) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // resize fills the file with zeros up to length, so only the patches need writing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(length))
        return false;
    for (const auto &patch : patches) {
        if (patch.first >= length)
            continue;
        // A patch that crosses the end is shortened: starting at 100 with length 150, its first 50
        // bytes are written.
        const QByteArray bytes = patch.second.left(int(length - patch.first));
        if (!file.seek(patch.first) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}
