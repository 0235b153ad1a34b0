// Times CUtility::GetSha1 on a 1 GiB file beside `openssl sha1`, and the merge
// of two 512 MiB block files beside `cat a b > c`, all in one folder of the
// disk the program runs on, with the files in the page cache.
#include "client/transfer/CUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr qint64 kMiB = 1024 * 1024;

// Fills the file by writing one 16 MiB chunk over and over, so the cost of making the bytes does
// not grow with the file. The seed makes the two block files of the merge differ. False when the
// file cannot be opened or a write fails.
bool WriteBytes(const QString &path, qint64 size, int seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(int(16 * kMiB), Qt::Uninitialized);
    // Without the i / 65521 term the pattern would repeat every 256 bytes. With seed 3, byte 0 is
    // 3, byte 1 is 10, and from byte 65521 on the values are shifted by one more.
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 7 + seed + i / 65521) & 0xFF);
    for (qint64 written = 0; written < size; written += chunk.size()) {
        // The first byte carries the chunk's number, 0 to 63 for 1 GiB, so no two chunks of one
        // file are equal.
        chunk[0] = char(written / chunk.size());
        // The last write is cut to what remains when the size is no multiple of 16 MiB.
        if (file.write(chunk.constData(), qMin<qint64>(chunk.size(), size - written)) < 0)
            return false;
    }
    return true;
}

// Seconds the shell command takes, -1 when it fails.
double TimeShell(const QString &command, const QString &folder, QByteArray *out = nullptr)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // False from the wait covers both a shell that did not start and one still running after ten
    // minutes.
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
        return -1;
    // Taken before the output is read, but with the start of the shell included.
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (out)
        *out = shell.readAllStandardOutput();
    return seconds;
}

// The ratio is one of times, so above 1 means the client is faster. With 1 GiB, mine 2 s and
// theirs 1 s, the row shows 537 and 1074 MB/s and a ratio of 0.50, which is marked against a
// target of 0.9.
void Row(const char *what, double mine, double theirs, double bytes, double target)
{
    const double ratio = theirs / mine;
    std::printf("%-26s %8.0f MB/s   reference %8.0f MB/s   ratio %.2f (target >= %.1f)%s\n",
                what,
                bytes / mine / 1e6,
                bytes / theirs / 1e6,
                ratio,
                target,
                ratio >= target ? "" : "  BELOW TARGET");
}

int HashBench(const QString &folder)
{
    const QString path = folder + QStringLiteral("/one-gib.bin");
    if (!WriteBytes(path, 1024 * kMiB, 3))
        return 1;
    QByteArray reference;
    TimeShell(QStringLiteral("cat one-gib.bin > /dev/null"), folder); // warm the cache
    // With -r openssl prints the digest first and the file name after it, which the startsWith
    // below relies on.
    const double openssl
        = TimeShell(QStringLiteral("openssl sha1 -r one-gib.bin"), folder, &reference);
    TransferElementInfo element;
    element.path = folder + QLatin1Char('/');
    qint64 size = 0;
    const std::atomic_bool stop{false};
    QElapsedTimer timer;
    timer.start();
    const QString sha1 = CUtility::GetSha1(1, QString(), path, &size, &element, &stop);
    const double mine = timer.nsecsElapsed() / 1e9;
    // The empty check is needed because any output starts with an empty string. The reference is
    // put in upper case to match the digits GetSha1 returns.
    if (openssl < 0 || sha1.isEmpty() || !reference.toUpper().startsWith(sha1.toLatin1())) {
        std::fprintf(stderr, "hash mismatch or openssl failed\n");
        return 1;
    }
    Row("GetSha1, 1 GiB", mine, openssl, double(size), 0.9);
    // Gives back 1 GiB of disk before the merge needs its own files.
    QFile::remove(path);
    return 0;
}

int MergeBench(const QString &folder)
{
    const QString prefix = folder + QLatin1Char('/');
    if (!WriteBytes(prefix + "{b0}.dat", 512 * kMiB, 1)
        || !WriteBytes(prefix + "{b1}.dat", 512 * kMiB, 2))
        return 1;
    // The sync makes the time include the writing to disk, as it does for the merge below.
    const double cat = TimeShell(
        QStringLiteral("cat '{b0}.dat' '{b1}.dat' > joined.bin && sync joined.bin"), folder);
    QFile::remove(prefix + "joined.bin");
    QList<TransferBlockInfo> blocks;
    for (int i = 0; i < 2; ++i) {
        TransferBlockInfo block;
        // The ids give {b0} and {b1}, the names of the files written above without their .dat.
        block.blockid = QStringLiteral("{b%1}").arg(i);
        block.blockno = i;
        block.blocksize = 512 * kMiB;
        blocks << block;
    }
    TransferElementInfo element;
    element.path = prefix;
    element.localname = QStringLiteral("merged.bin");
    element.filesize = 1024 * kMiB;
    const std::atomic_bool quit{false};
    QElapsedTimer timer;
    timer.start();
    // The sync runs only after a successful merge, and its shell start counts in the client's
    // time.
    const bool merged = CUtility::Merge(blocks, &element, &quit)
                        && TimeShell(QStringLiteral("sync merged.bin"), folder) >= 0;
    const double mine = timer.nsecsElapsed() / 1e9;
    if (cat < 0 || !merged) {
        std::fprintf(stderr, "merge or cat failed\n");
        return 1;
    }
    // Both make the same 1 GiB file on disk: compared by its size.
    Row("Merge, 2 x 512 MiB", mine, cat, 1024.0 * kMiB, 0.8);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The engine's progress lines would bury the two result lines.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Placed under the current directory instead of the system's temporary one, which may lie in
    // memory. The folder and what is left in it go when dir is destroyed, also after a failure.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-hashing-XXXXXX"));
    if (!dir.isValid())
        return 1;
    // The merge runs only when the hash part returned 0, and the exit code is 1 if either fails.
    return HashBench(dir.path()) || MergeBench(dir.path());
}
