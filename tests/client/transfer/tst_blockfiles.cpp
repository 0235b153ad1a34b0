/*
 * Exercises, as a Qt Test program, how a download's block files become one file: the SHA-1
 * digests, CUtility::Merge, and the CUtility::IntegrityVerify check behind it. The helpers ahead
 * of the class make the inputs and the faults: patterned or sparse files, changed bytes, a cap on
 * file size and a log of published progress. A typical test lays out an element with its block
 * files, breaks something, merges, and then compares bytes, progress and the files left. The tests
 * share one temporary folder, emptied after each row, and stores loaded once. Hooks and switches
 * set through static functions outlive a test unless it puts them back.
 */
#include "client/core/DataCenter.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/DownloadedItems.h"
#include "client/transfer/MergeFailure.h"
#include "client/transfer/MergedDigest.h"
#include "client/transfer/MergedElement.h"
#include "client/transfer/TransferPacing.h"
#include "platform/FileTag.h"
#include "platform/RangeCopy.h"
#include "platform/WriteLease.h"
#include "testing/support/LogCapture.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"
#include "testing/support/UserAttributes.h"

#include <QCryptographicHash>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {
// A qint64, so that products such as 300 * kMiB are 64-bit and have the type of QFileInfo::size();
// QCOMPARE wants the same type on both sides.
constexpr qint64 kMiB = 1024 * 1024;

// Upper-case hex, because the digests under test are compared as strings and the case counts.
QString Sha1Of(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper());
}

// A digest from another implementation, so that the code under test is not compared with itself.
// With -r the digest comes first in the output, so its first 40 characters are the hex digits. The
// result is empty when the program cannot be started or does not end within a minute.
QString OpenSslSha1(const QString &path)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("sha1"), QStringLiteral("-r"), path});
    if (!openssl.waitForFinished(60000))
        return QString();
    return QString::fromLatin1(openssl.readAllStandardOutput().left(40)).toUpper();
}

// Bytes that depend on their offset. As 131 is odd, i * 131 alone would repeat every 256 bytes; i
// / 4099 moves the sequence on by one every 4099 bytes, so a chunk joined at a wrong offset gives
// other content. Byte 2 is 262 & 0xFF = 6, byte 4099 is 536970 & 0xFF = 138.
QByteArray Pattern(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + i / 4099) & 0xFF);
    return bytes;
}

// Replaces a file of that name in full, since WriteOnly alone truncates. The file is closed when
// the local QFile goes, so callers can open it by path at once.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A sparse file of that size with a mark at its start and its end.
bool SparseFile(const QString &path, qint64 size, char mark)
{
    QFile file(path);
    // resize() sets the length without writing the data between, which reads as zeros. Blocks of
    // 150 MiB stay quick to make, and the two marks still show where each block begins and ends.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return false;
    file.seek(0);
    file.putChar(mark);
    file.seek(size - 1);
    file.putChar(mark);
    return true;
}

// Gives 0 when the file cannot be opened or has no byte there, which differs from the marks 'A'
// and 'B' the tests look for.
char ByteAt(const QString &path, qint64 offset)
{
    QFile file(path);
    char byte = 0;
    if (file.open(QIODevice::ReadOnly) && file.seek(offset))
        file.getChar(&byte);
    return byte;
}

// Changes one byte of the file in place, keeping its size.
bool FlipByte(const QString &path, qint64 offset)
{
    QFile file(path);
    char byte = 0;
    // Reading the byte moves the position on by one, hence the second seek. XOR with a mask that
    // is not zero cannot give the same byte back: 'A' (0x41) becomes 0x01.
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.getChar(&byte)
           && file.seek(offset) && file.putChar(char(byte ^ 0x40));
}

// The SHA-1 of the block files one after the other, as the merge joins them.
QString JoinedSha1(const QString &folder, const QList<TransferBlockInfo> &blocks)
{
    // One running digest takes the files in list order, so the list must be in block order. Call
    // it before Merge, which takes the block files away; a block that cannot be read gives an
    // empty string.
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    for (const TransferBlockInfo &block : blocks) {
        QFile file(MergedElement::BlockFilePath(folder, block.blockid));
        if (!file.open(QIODevice::ReadOnly) || !sha1.addData(&file))
            return QString();
    }
    return QString::fromLatin1(sha1.result().toHex().toUpper());
}

// A cap on the size of the files this process writes, while it lives: a
// write past it fails as on a full disk, instead of ending the process.
class FileSizeCap
{
public:
    explicit FileSizeCap(qint64 bytes)
    {
        // The signal is ignored before the limit comes down: with the default action, a write past
        // the limit would end the process, while with SIG_IGN it fails with EFBIG.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit cap = m_saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        cap.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap()
    {
        // The reverse order of the constructor: the limit is back before the signal gets its
        // former action, so no write can meet the cap with the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    struct rlimit m_saved;
    void (*m_signal)(int);
};

// Collects the element as hashing and merging publish it, piece by piece.
class ChunkLog
{
public:
    // The hook holds this, so the log must stay where it is until its destructor clears the hook.
    // Both lists grow by one entry per published piece, so equal indexes belong to the same
    // moment. The action runs after the entry is added and gets the count so far, which makes the
    // first piece 1.
    explicit ChunkLog(std::function<void(int piece)> action = {})
    {
        TransferPacing::SetChunkHookForTest([this, action](const TransferElementInfo &element) {
            hash << element.hashprogress;
            merge << element.mergeprogress;
            if (action)
                action(hash.size());
        });
    }
    // Without this the hook would go on writing into lists that no longer exist at the next hash
    // or merge.
    ~ChunkLog() { TransferPacing::SetChunkHookForTest({}); }

    QList<int> hash;
    QList<int> merge;
};
} // namespace

// Qt Test runs each private slot once per row of its _data function. The folder is new for each
// row, but the download store is not: what a merge records under the task stays for later tests in
// the same process.
class TestBlockFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Ends in a slash, because file names are appended to it, and to element.path, as they are.
    QString Folder() const { return m_dir.path() + QLatin1Char('/'); }

    // A download element of two blocks of blockSize bytes each, whose block
    // files exist (sparse, marked 'A' and 'B').
    TransferElementInfo
    TwoBlocks(const QString &name, qint64 blockSize, QList<TransferBlockInfo> *blocks)
    {
        TransferElementInfo element;
        element.type = 1;
        element.path = Folder();
        element.localname = name;
        // The pick shows in the file's name when the wanted one is taken; takenNameGoesBeside
        // expects "a_pk1.b.txt" because of this value.
        element.pick = QStringLiteral("pk1");
        element.filesize = 2 * blockSize;
        for (int i = 0; i < 2; ++i) {
            TransferBlockInfo block;
            block.blockid = QStringLiteral("{block-%1-%2}").arg(name).arg(i);
            block.blockno = i;
            block.taskid = QStringLiteral("task");
            block.blocksize = blockSize;
            // Blocks lie end to end and cover the whole filesize: with blocks of 150 MiB, block 1
            // begins at byte 157286400 and the element has 314572800 bytes.
            block.begin = i * blockSize;
            blocks->append(block);
            SparseFile(MergedElement::BlockFilePath(element.path, block.blockid),
                       blockSize,
                       char('A' + i));
        }
        return element;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The merge records what it wrote, and what it took as it found it,
        // with the task in the download store.
        TransferEngineFixture::LoadStores();
        // The id has to be the taskid that the tests' blocks carry and that they pass to
        // IntegrityVerify.
        TransferEngineFixture::SaveTask(TRANSFER_DOWNLOAD, QStringLiteral("task"), 1);
    }

    // Runs after each row. removeRecursively() takes the folder itself as well, so it is made
    // again under the same path, which m_dir still holds. A test that makes the folder read-only
    // must have given its permissions back by now, or the files would stay for the next row.
    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // Progress is published once per piece of 10 MiB and counts pieces, not bytes. A file one byte
    // over 10 MiB has two pieces, so the first publishes 1 of 2, which is 50, though nearly all of
    // it is hashed. An empty file publishes nothing and still has a digest.
    void sha1LikeOpenSsl_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("empty") << qint64(0) << QList<int>{};
        QTest::newRow("10 MiB") << 10 * kMiB << QList<int>{100};
        QTest::newRow("10 MiB + 1") << 10 * kMiB + 1 << QList<int>{50, 100};
    }

    void sha1LikeOpenSsl()
    {
        QFETCH(qint64, size);
        QFETCH(QList<int>, progress);
        const QString path = Folder() + QStringLiteral("file");
        QVERIFY(WriteFile(path, Pattern(size)));
        TransferElementInfo element;
        // Starts at -1 so that the empty file's size of 0 shows that GetSha1 set it.
        qint64 found = -1;
        const std::atomic_bool stop{false};
        ChunkLog log;
        const QString sha1
            = CUtility::GetSha1(1, QStringLiteral("t"), path, &found, &element, &stop);
        QCOMPARE(sha1, OpenSslSha1(path));
        // Rules out two empty strings being equal: OpenSslSha1 gives one when the program fails,
        // and GetSha1 gives one when it fails.
        QCOMPARE(sha1.size(), 40);
        QCOMPARE(found, size);
        QCOMPARE(log.hash, progress);
        // The last progress published was 100 for the files with content; the element itself must
        // come back with 0, ready for another run.
        QCOMPARE(element.hashprogress, 0);
    }

    void sha1FailsOnShortFileStopAndMissingFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("cut while hashed") << "cut";
        QTest::newRow("stopped") << "stop";
        QTest::newRow("missing") << "missing";
    }

    void sha1FailsOnShortFileStopAndMissingFile()
    {
        QFETCH(QString, what);
        const QString path = Folder() + QStringLiteral("file");
        if (what != "missing")
            QVERIFY(WriteFile(path, Pattern(25 * kMiB)));
        std::atomic_bool stop{false};
        // The file has 25 MiB, so three pieces. After the first one, at 10 MiB, it is cut to 12
        // MiB or the stop flag is raised.
        ChunkLog log([&](int piece) {
            if (piece == 1 && what == "cut")
                QFile::resize(path, 12 * kMiB);
            if (piece == 1 && what == "stop")
                stop = true;
        });
        TransferElementInfo element;
        qint64 size = 0;
        QVERIFY(CUtility::GetSha1(0, QStringLiteral("t"), path, &size, &element, &stop).isEmpty());
        // Only the file that cannot be opened leaves a message in the element; a short read or a
        // stop gives the empty digest alone.
        QCOMPARE(element.message.isEmpty(), what != "missing");
        // The cut file publishes its second piece, which gets just 2 of its 10 MiB, and fails
        // after that. The stop is seen before a second piece is published, and a missing file has
        // none.
        QCOMPARE(log.hash.size(), what == "missing" ? 0 : what == "cut" ? 2 : 1);
    }

    void busyDiskSlowsHashingDown()
    {
        const QString path = Folder() + QStringLiteral("busy");
        QVERIFY(WriteFile(path, Pattern(10 * kMiB + 1)));
        QList<int> pauses;
        // The hook holds pauses by reference and is cleared further down. No QVERIFY may stand
        // between the two places: a failing one returns from the test and would leave the hook
        // with a dangling reference.
        TransferPacing::SetPauseForTest([&](int ms, const char *reason) {
            if (qstrcmp(reason, "busy disk") == 0)
                pauses << ms;
        });
        DataCenter *data = DataCenter::GetInstance();
        const QString disk = TransferPacing::DriveText(Folder());
        // The samples go in under the drive's name, or under "disk" where DriveText gives none for
        // the folder.
        const auto sample = [&](int percent) {
            for (int i = 0; i < 100; ++i)
                data->AddDiskActiveSample(disk.isEmpty() ? QStringLiteral("disk") : disk, percent);
        };
        sample(95);
        TransferElementInfo element;
        element.path = Folder();
        qint64 size = 0;
        const std::atomic_bool stop{false};
        const QString busy
            = CUtility::GetSha1(0, QStringLiteral("t"), path, &size, &element, &stop);
        // The same file is hashed again with the disk idle. This also leaves the shared DataCenter
        // idle for the tests that follow.
        sample(0);
        const QString idle
            = CUtility::GetSha1(0, QStringLiteral("t"), path, &size, &element, &stop);
        TransferPacing::SetPauseForTest({});
        // The file has two pieces and the busy run pauses 100 ms for each. Both runs add to this
        // list, so two entries also prove that the idle run did not pause.
        QCOMPARE(pauses, (QList<int>{100, 100}));
        QCOMPARE(busy, idle);
    }

    // Both ends of a range count: "10-20" is 11 bytes, hence mid(10, 11). The end must lie inside
    // the file, so for 40000 bytes the last one allowed is 39999. An empty expected digest stands
    // for a refused range. The bytes must be the same Pattern(40000) that rangeSha1 writes.
    void rangeSha1_data()
    {
        const QByteArray bytes = Pattern(40000);
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("sha1");
        QTest::newRow("first byte") << "0-0" << Sha1Of(bytes.left(1));
        // An end just before the start is a range of no bytes and has the digest of empty input;
        // it is not refused.
        QTest::newRow("no bytes") << "5-4" << Sha1Of(QByteArray());
        QTest::newRow("short range") << "10-20" << Sha1Of(bytes.mid(10, 11));
        QTest::newRow("over 16 KiB") << "100-39999" << Sha1Of(bytes.mid(100));
        QTest::newRow("end at the size") << "0-40000" << QString();
        QTest::newRow("start beyond") << "40000-40001" << QString();
        QTest::newRow("three parts") << "1-2-3" << QString();
        QTest::newRow("one part") << "7" << QString();
    }

    void rangeSha1()
    {
        QFETCH(QString, range);
        QFETCH(QString, sha1);
        const QString path = Folder() + QStringLiteral("range");
        QVERIFY(WriteFile(path, Pattern(40000)));
        QCOMPARE(CUtility::GetFileRangeSha1(path, range), sha1);
        QVERIFY(CUtility::GetFileRangeSha1(Folder() + "missing", "0-0").isEmpty());
    }

    void textSha1AndFingerprint()
    {
        QCOMPARE(CUtility::GetStringSha1("abc"),
                 QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
        TransferElementInfo element;
        element.fileid = QStringLiteral("C:/a.txt");
        element.pick = QStringLiteral("pick9");
        element.filesize = 5;
        element.modifytime = 7;
        // The fingerprint is the MD5 of a key, the size and the modify time joined by dashes. The
        // key is the fileid for an upload and the pick for a download, so the same element gives
        // two different fingerprints.
        const auto md5 = [](const char *text) {
            return QString::fromLatin1(
                QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
        };
        QCOMPARE(CUtility::GetElementFingerprint(TRANSFER_UPLOAD, element), md5("C:/a.txt-5-7"));
        QCOMPARE(CUtility::GetElementFingerprint(TRANSFER_DOWNLOAD, element), md5("pick9-5-7"));
    }

    void mergeTwoBlocks()
    {
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("big.bin"), 150 * kMiB, &blocks);
        const std::atomic_bool quit{false};
        ChunkLog log;
        QVERIFY(CUtility::Merge(blocks, &element, &quit));
        // Block 0's file is the one that grows, so only block 1 is copied: 150 MiB in chunks of 2
        // MiB is 75 reports. The progress is of that copy alone, so the first report is 1 of 75,
        // which is cut to 1 percent.
        QCOMPARE(log.merge.size(), 75);
        QCOMPARE(log.merge.first(), 1);
        QCOMPARE(log.merge.last(), 100);
        const QString target = Folder() + QStringLiteral("big.bin");
        QCOMPARE(QFileInfo(target).size(), 300 * kMiB);
        QCOMPARE(ByteAt(target, 0), 'A');
        // These two offsets are the seam: the last byte of block 0, then the first of block 1. A
        // gap, an overlap or swapped blocks would change one of them.
        QCOMPARE(ByteAt(target, 150 * kMiB - 1), 'A');
        QCOMPARE(ByteAt(target, 150 * kMiB), 'B');
        QCOMPARE(ByteAt(target, 300 * kMiB - 1), 'B');
        for (const TransferBlockInfo &block : blocks)
            QVERIFY(!QFileInfo::exists(MergedElement::BlockFilePath(Folder(), block.blockid)));
        QCOMPARE(element.localname, QStringLiteral("big.bin"));

        // Run again: the target is there and no block file is left.
        QVERIFY(CUtility::Merge(blocks, &element, &quit));
        // With no block file left, a target of another size than the element's is not taken for
        // the merged file. Merge fails and leaves it alone.
        element.filesize += 1;
        QVERIFY(!CUtility::Merge(blocks, &element, &quit));
        QCOMPARE(QFileInfo(target).size(), 300 * kMiB);
    }

    // Two blocks and the cloud's SHA-1: the file is hashed behind the merge,
    // never ahead of it, and the check takes that digest without a read,
    // under a lease on the merge's file. Without one (a file system that has
    // none, or block 0's file open in another program before the merge) the
    // check reads the file after the merge.
    void hashRunsBehindTheMerge_data()
    {
        QTest::addColumn<QString>("lease");
        QTest::newRow("leased") << QString();
        QTest::newRow("no leases on the file system") << "unavailable";
        QTest::newRow("block 0's file open in another program") << "held";
    }

    void hashRunsBehindTheMerge()
    {
        QFETCH(QString, lease);
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("h.bin"), 24 * kMiB, &blocks);
        // Knowing the SHA-1 is what makes Merge hash as it goes; it has to be worked out here,
        // while the block files are still there.
        element.sha1 = JoinedSha1(Folder(), blocks);
        QProcess holder;
        if (lease == "held") {
            holder.start(QStringLiteral(VYN_FILE_POKE),
                         {QStringLiteral("hold"),
                          MergedElement::BlockFilePath(Folder(), blocks.at(0).blockid)});
            // Waits for the helper's first output, so that the merge does not start before the
            // helper is running.
            QVERIFY(holder.waitForReadyRead(60000));
        }
        WriteLease::SetUnavailableForTest(lease == "unavailable");
        // Runs on each way out, also when a QVERIFY fails and returns. Otherwise later rows would
        // find leases switched off, or the helper still at work.
        const auto restore = qScopeGuard([&] {
            WriteLease::SetUnavailableForTest(false);
            holder.closeWriteChannel();
            holder.waitForFinished(60000);
        });
        const std::atomic_bool quit{false};
        MergedDigest digest;
        ChunkLog log;
        QVERIFY(CUtility::Merge(blocks, &element, &quit, &digest));
        bool overlapped = false;
        // The two progress lists are read side by side while the merge is between its ends. The
        // hash may be level with the merge but not ahead of it, as it would then have read bytes
        // not yet merged.
        for (int i = 0; i < log.merge.size(); ++i) {
            if (log.merge.at(i) > 0 && log.merge.at(i) < 100) {
                QVERIFY(log.hash.at(i) <= log.merge.at(i));
                overlapped = overlapped || log.hash.at(i) > 0;
            }
        }
        // Some hash progress must show before the merge is done in the leased row, and none in the
        // other two. Without this the loop above would pass for a merge that does not hash at all.
        QCOMPARE(overlapped, lease.isEmpty());
        if (lease.isEmpty())
            QCOMPARE(log.hash.last(), 100);
        QCOMPARE(element.hashprogress, 0);
        // The log is still listening during the check. An unchanged count means the check took the
        // digest without reading the file, and a higher one means it read the file.
        const int pieces = log.hash.size();
        QVERIFY(CUtility::IntegrityVerify(
            TRANSFER_DOWNLOAD, QStringLiteral("task"), element, &quit, &digest));
        QCOMPARE(log.hash.size() == pieces, lease.isEmpty());
        QCOMPARE(OpenSslSha1(Folder() + QStringLiteral("h.bin")), element.sha1);
    }

    // What the check behind the merge must see: a byte the copy got wrong
    // in the file itself, and the file changed in place at its size once
    // its last byte was merged, before or after its rename.
    void hashBehindTheMergeSeesTheFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("verified");
        QTest::newRow("as merged") << QString() << true;
        QTest::newRow("wrong byte in the main file at a chunk") << "copy" << false;
        QTest::newRow("changed in place once named") << "named" << false;
        QTest::newRow("changed in place between merge and check") << "merged" << false;
    }

    void hashBehindTheMergeSeesTheFile()
    {
        QFETCH(QString, change);
        QFETCH(bool, verified);
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("s.bin"), 12 * kMiB, &blocks);
        element.sha1 = JoinedSha1(Folder(), blocks);
        const QString main = MergedElement::BlockFilePath(Folder(), blocks.at(0).blockid);
        const QString target = Folder() + QStringLiteral("s.bin");
        // Into the chunk just written, before the hash is given it.
        TransferPacing::SetChunkHookForTest([&](const TransferElementInfo &at) {
            // With 12 MiB to copy in chunks of 2 MiB, 50 percent is the third of six chunks. The
            // file then ends at 18 MiB, and the seventh byte from its end lies in that chunk.
            if (change == "copy" && at.mergeprogress == 50)
                FlipByte(main, QFileInfo(main).size() - 7);
        });
        MergedElement::SetMergedHookForTest([&](const TransferElementInfo &) {
            // The file has its final name by now, so it is changed through target. Offset 3 MiB
            // lies in block 0's part, which the merge keeps in place and does not copy.
            if (change == "named")
                FlipByte(target, 3 * kMiB);
        });
        const std::atomic_bool quit{false};
        MergedDigest digest;
        const bool merged = CUtility::Merge(blocks, &element, &quit, &digest);
        // Both hooks hold locals by reference, so they go before the first QVERIFY, which returns
        // from the test when it fails. For the same reason Merge's result is kept in a variable.
        TransferPacing::SetChunkHookForTest({});
        MergedElement::SetMergedHookForTest({});
        QVERIFY(merged);
        if (change == "merged")
            QVERIFY(FlipByte(target, 20 * kMiB));
        // In the "merged" row the digest may have been finished before the byte changed. Comparing
        // it with the SHA-1 alone would then pass, so the check has to notice that the file is no
        // longer the one that was hashed.
        QCOMPARE(CUtility::IntegrityVerify(
                     TRANSFER_DOWNLOAD, QStringLiteral("task"), element, &quit, &digest),
                 verified);
        // The copy's own wrong bytes are the merge's: that file goes.
        if (change.isEmpty() || change == "copy")
            QCOMPARE(QFileInfo::exists(target), verified);
    }

    // The sizes lie one byte below, at and above the 2 MiB chunk, where a wrong loop end would
    // lose or repeat a byte. The rows without the kernel copy send the data through the buffer
    // instead.
    void mergeAndCheck_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("blockSize");
        QTest::addColumn<qint64>("lastSize");
        QTest::addColumn<bool>("kernelCopy");
        QTest::addColumn<int>("corrupt"); // the block with one byte changed, -1 none
        const qint64 chunk = 2 * kMiB;
        // With one block there is nothing to copy. The whole is blockSize * 0 + lastSize, so just
        // lastSize counts.
        QTest::newRow("1 block") << 1 << chunk + 1 << chunk + 1 << true << -1;
        QTest::newRow("2 blocks, one chunk each") << 2 << chunk << chunk << true << -1;
        QTest::newRow("2 blocks, a byte over a chunk") << 2 << chunk + 1 << chunk + 1 << true << -1;
        // The two blocks make 2097151 + 1 = 2097152 bytes, exactly one chunk, though neither of
        // them has that size.
        QTest::newRow("2 blocks, a byte short, 1-byte last")
            << 2 << chunk - 1 << qint64(1) << true << -1;
        QTest::newRow("5 blocks, a byte over a chunk") << 5 << chunk + 1 << chunk - 1 << true << -1;
        QTest::newRow("5 blocks through the buffer") << 5 << chunk + 1 << chunk + 1 << false << -1;
        QTest::newRow("2 blocks through the buffer, a byte short")
            << 2 << chunk - 1 << chunk << false << -1;
        // Block 0 stays in place while the other blocks are copied onto it, so a wrong byte is
        // tried in both kinds of block.
        QTest::newRow("corrupted block 0") << 2 << chunk + 1 << chunk << true << 0;
        QTest::newRow("corrupted last block") << 5 << chunk << chunk + 1 << true << 4;
        QTest::newRow("corrupted block, through the buffer") << 2 << chunk << chunk << false << 1;
    }

    // Block files of distinct bytes joined into the element's file, then the
    // read-back check: the right bytes and SHA-1, or a failed check.
    void mergeAndCheck()
    {
        QFETCH(int, count);
        QFETCH(qint64, blockSize);
        QFETCH(qint64, lastSize);
        QFETCH(bool, kernelCopy);
        QFETCH(int, corrupt);
        // The last block has its own size. For "5 blocks, a byte over a chunk" that is 4 * 2097153
        // + 2097151 = 10485763 bytes.
        const QByteArray whole = Pattern(blockSize * (count - 1) + lastSize);
        TransferElementInfo element;
        element.type = 1;
        element.path = Folder();
        element.localname = QStringLiteral("m.bin");
        element.pick = QStringLiteral("pk1");
        element.filesize = whole.size();
        // Taken from the bytes before one of them is changed below, so a corrupted row merges at
        // the right size and fails only in the check.
        element.sha1 = Sha1Of(whole);
        QList<TransferBlockInfo> blocks;
        for (int i = 0; i < count; ++i) {
            TransferBlockInfo block;
            block.blockid = QStringLiteral("{m-%1}").arg(i);
            block.blockno = i;
            block.taskid = QStringLiteral("task");
            block.begin = i * blockSize;
            block.blocksize = i == count - 1 ? lastSize : blockSize;
            QByteArray bytes = whole.mid(int(block.begin), int(block.blocksize));
            // One byte in the middle changes and the block keeps its length. Merge compares
            // lengths and not content here, so it is expected to succeed all the same.
            if (i == corrupt)
                bytes[int(bytes.size() / 2)] = char(bytes.at(int(bytes.size() / 2)) ^ 0x40);
            QVERIFY(WriteFile(MergedElement::BlockFilePath(element.path, block.blockid), bytes));
            blocks << block;
        }
        RangeCopy::SetUnsupportedForTest(!kernelCopy);
        const std::atomic_bool quit{false};
        const bool merged = CUtility::Merge(blocks, &element, &quit);
        // Put back before the result is looked at: a failing QVERIFY returns and would leave the
        // kernel copy switched off for the rows after it.
        RangeCopy::SetUnsupportedForTest(false);
        QVERIFY(merged);
        const QString target = Folder() + QStringLiteral("m.bin");
        QCOMPARE(QFileInfo(target).size(), qint64(whole.size()));
        for (const TransferBlockInfo &block : qAsConst(blocks))
            QVERIFY(!QFileInfo::exists(MergedElement::BlockFilePath(Folder(), block.blockid)));
        if (corrupt < 0) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == whole);
            file.close();
            QCOMPARE(OpenSslSha1(target), element.sha1);
        }
        QCOMPARE(
            CUtility::IntegrityVerify(TRANSFER_DOWNLOAD, QStringLiteral("task"), element, &quit),
            corrupt < 0);
        // A check that fails with the size right takes the bad file away.
        QCOMPARE(QFileInfo::exists(target), corrupt < 0);
        QFile::remove(target);
    }

    void interruptedMergeIsCutBack()
    {
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("r.bin"), 3 * kMiB, &blocks);
        const QString main = MergedElement::BlockFilePath(Folder(), blocks.at(0).blockid);
        QFile::resize(main, 4 * kMiB); // what an interrupted merge leaves
        const std::atomic_bool quit{false};
        QVERIFY(CUtility::Merge(blocks, &element, &quit));
        // Block 0's file is cut from 4 back to 3 MiB before block 1 is added, which makes 6 MiB.
        // Without the cut the file would have 7 MiB, and offset 3 MiB would hold a zero in place
        // of 'B'.
        QCOMPARE(QFileInfo(Folder() + "r.bin").size(), 6 * kMiB);
        QCOMPARE(ByteAt(Folder() + "r.bin", 3 * kMiB), 'B');
    }

    void takenNameGoesBeside()
    {
        QVERIFY(WriteFile(Folder() + QStringLiteral("a.b.txt"), "theirs"));
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("a.b.txt"), kMiB, &blocks);
        const std::atomic_bool quit{false};
        QVERIFY(CUtility::Merge(blocks, &element, &quit));
        // The pick goes in before the first dot, not the last, so "a.b.txt" becomes "a_pk1.b.txt".
        // The element takes the new name, which is how later steps such as IntegrityVerify find
        // the file.
        QCOMPARE(element.localname, QStringLiteral("a_pk1.b.txt"));
        QCOMPARE(QFileInfo(Folder() + "a_pk1.b.txt").size(), 2 * kMiB);
        QFile theirs(Folder() + QStringLiteral("a.b.txt"));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("theirs"));
    }

    // overlap: the cloud's SHA-1 is known, so that the hash reads behind
    // the merge when it fails; it fails as it does alone, and nothing is
    // removed.
    void failedMergeKeepsBlocks_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("overlap");
        QTest::newRow("quit mid-copy") << "quit" << false;
        QTest::newRow("block file cut short") << "short" << false;
        QTest::newRow("block file missing") << "missing" << false;
        QTest::newRow("quit while hashed behind") << "quit" << true;
        QTest::newRow("write failure while hashed behind") << "write" << true;
    }

    void failedMergeKeepsBlocks()
    {
        QFETCH(QString, fault);
        QFETCH(bool, overlap);
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("f.bin"), 40 * kMiB, &blocks);
        if (overlap)
            element.sha1 = JoinedSha1(Folder(), blocks);
        const QString main = MergedElement::BlockFilePath(Folder(), blocks.at(0).blockid);
        const QString second = MergedElement::BlockFilePath(Folder(), blocks.at(1).blockid);
        // One byte short of the block's size is enough for Merge to refuse the block.
        if (fault == "short")
            QFile::resize(second, 40 * kMiB - 1);
        if (fault == "missing")
            QFile::remove(second);
        std::atomic_bool quit{false};
        // Each block has 20 chunks, so the tenth piece is halfway through the copy of block 1.
        ChunkLog log([&](int piece) {
            if (piece == 10 && fault == "quit")
                quit = true;
        });
        MergedDigest digest;
        bool merged = true;
        {
            // The third chunk does not fit under the cap.
            std::unique_ptr<FileSizeCap> cap;
            // Block 0's 40 MiB and two chunks make 44 MiB, and a third would need 46. The cap is
            // held in an inner scope so that it is gone before the results are checked.
            if (fault == "write")
                cap = std::make_unique<FileSizeCap>(45 * kMiB);
            merged = CUtility::Merge(blocks, &element, &quit, &digest);
        }
        QVERIFY(!merged);
        // Chunks already added are cut off again, so block 0's file is back at its own size and
        // the next merge can start from it.
        QCOMPARE(QFileInfo(main).size(), 40 * kMiB);
        QCOMPARE(QFileInfo::exists(second), fault != "missing");
        QVERIFY(!QFileInfo::exists(Folder() + "f.bin"));
        // The stop is seen before an eleventh chunk, and the capped write gets two chunks in. A
        // short or missing block is found before the first chunk is copied.
        QCOMPARE(log.merge.size(), fault == "quit" ? 10 : fault == "write" ? 2 : 0);
        if (overlap) {
            QVERIFY2(log.hash.last() > 0, "the hash was under way");
            QCOMPARE(QFileInfo(second).size(), 40 * kMiB);
            // Only the two block files may be left; the failed merge leaves no other file in the
            // folder.
            QCOMPARE(QDir(Folder()).entryList(QDir::Files).size(), 2);
        }
    }

    // Why a merge, or the check after it, failed is logged once with its
    // kind, its file and the system's reason, and the element ends with the
    // error it has always had: the merge's 0x80, the check's 0x100. A
    // refused permission is the ordinary user's.
    void failedMergeNamesItsCause_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        // A key into the test's map of paths: the paths come from the block ids, which exist only
        // once the test has laid out its blocks.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("error");
        // The disk is not really full: FileSizeCap makes the write fail with EFBIG, and the
        // failure must be filed under NoSpace with that code kept.
        QTest::newRow("full disk")
            << "full" << int(MergeFailure::NoSpace) << EFBIG << "main" << TRANSFER_ERROR_MERGE;
        QTest::newRow("refused rename") << "rename" << int(MergeFailure::RenameRefused) << EACCES
                                        << "target" << TRANSFER_ERROR_MERGE;
        // A code of 0 goes with the failures found by comparing sizes or digests, where no system
        // call has failed.
        QTest::newRow("block file changed") << "resized" << int(MergeFailure::BlockChanged) << 0
                                            << "second" << TRANSFER_ERROR_MERGE;
        QTest::newRow("merged file changed before its check")
            << "edited" << int(MergeFailure::WrongDigest) << 0 << "target"
            << TRANSFER_ERROR_INTEGRITY;
        QTest::newRow("unreadable block") << "unreadable" << int(MergeFailure::BlockUnreadable)
                                          << EACCES << "second" << TRANSFER_ERROR_MERGE;
        // The kernel's copy meets the block file's end early.
        QTest::newRow("block file cut during the merge")
            << "cut" << int(MergeFailure::BlockChanged) << 0 << "second" << TRANSFER_ERROR_MERGE;
    }

    void failedMergeNamesItsCause()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, file);
        QFETCH(int, error);
        // Root passes over permission bits, so for root these two rows would not fail. They run
        // once more in a child process as an ordinary user, and this process returns after that
        // without running the rest.
        if ((fault == "rename" || fault == "unreadable") && !OrdinaryUser::IsChild()) {
            if (!OrdinaryUser::Available())
                QSKIP("only root can run the row as an ordinary user");
            QVERIFY(OrdinaryUser::RunRow());
            return;
        }
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("c.bin"), 4 * kMiB, &blocks);
        element.sha1 = JoinedSha1(Folder(), blocks);
        const QMap<QString, QString> files{
            {"main", MergedElement::BlockFilePath(Folder(), blocks.at(0).blockid)},
            {"second", MergedElement::BlockFilePath(Folder(), blocks.at(1).blockid)},
            {"target", Folder() + QStringLiteral("c.bin")}};
        if (fault == "resized")
            QVERIFY(QFile::resize(files["second"], 4 * kMiB - 1));
        if (fault == "unreadable")
            QVERIFY(QFile::setPermissions(files["second"], QFile::WriteOwner));
        const QFile::Permissions open = QFileInfo(Folder()).permissions();
        // Without the write bit on the folder, the files in it can still be opened and written,
        // but none can be renamed.
        if (fault == "rename")
            QVERIFY(QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::ExeOwner));
        // Needed on each way out: cleanup() cannot empty a folder that is not writable.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(Folder(), open); });
        const std::atomic_bool quit{false};
        LogCapture log;
        MergeFailure failure;
        const ChunkLog cut([&](int piece) {
            // Block 1 has two chunks of 2 MiB. After the first its file is cut to 3 MiB, so the
            // second finds just 1 MiB.
            if (fault == "cut" && piece == 1)
                QFile::resize(files["second"], 3 * kMiB);
        });
        {
            // The second chunk of block 1 does not fit under the cap.
            std::unique_ptr<FileSizeCap> cap;
            // Block 0's 4 MiB and the first chunk make exactly 6 MiB, which still fits.
            if (fault == "full")
                cap = std::make_unique<FileSizeCap>(6 * kMiB);
            // Meant for the "edited" row alone. If another row's merge succeeded by mistake, the
            // failure would come from the check, and the kind compared below would not match.
            if (CUtility::Merge(blocks, &element, &quit, nullptr, &failure)) {
                // Another byte, the same size: someone's edit before the check.
                QFile edited(files["target"]);
                QVERIFY(edited.open(QIODevice::ReadWrite) && edited.write("Z", 1) == 1);
                edited.close();
                QVERIFY(!CUtility::IntegrityVerify(
                    TRANSFER_DOWNLOAD, QStringLiteral("task"), element, &quit, nullptr, &failure));
            }
        }
        QCOMPARE(int(failure.kind), kind);
        QCOMPARE(failure.code, code);
        QCOMPARE(failure.file, files[file]);
        QCOMPARE(log.Matching(failure.Describe()).size(), 1);
        // The merge's code is passed in for each row, yet the "edited" row must give the integrity
        // one: the kind of failure decides, not the code passed in.
        QCOMPARE(failure.ElementError(false, TRANSFER_ERROR_MERGE), error);
    }

    void foreignFileOfEqualSizeStays()
    {
        const QByteArray theirs = Pattern(2048);
        QVERIFY(WriteFile(Folder() + QStringLiteral("same.bin"), theirs));
        TransferElementInfo element;
        element.path = Folder();
        element.localname = QStringLiteral("same.bin");
        element.filesize = theirs.size();
        element.sha1 = Sha1Of(QByteArray(2048, 'x'));
        TransferBlockInfo block;
        block.blockid = QStringLiteral("{gone}");
        block.taskid = QStringLiteral("task");
        block.blocksize = 2048;
        const std::atomic_bool quit{false};
        // Neither block has a file and the target has the right size, but size alone does not make
        // it the download's: its bytes have another SHA-1. Merge must fail and must not touch it.
        QVERIFY(!CUtility::Merge({block, block}, &element, &quit));
        QFile file(Folder() + QStringLiteral("same.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), theirs);
        // The same file with its own SHA-1 is adopted.
        element.sha1 = Sha1Of(theirs);
        QVERIFY(CUtility::Merge({block, block}, &element, &quit));
    }

    // The folder refuses the merged file its name (not writable for the
    // ordinary user): the merge fails with the system's reason as the
    // element's message, records nothing as written, and keeps both block
    // files; once the folder takes it, the next merge ends with the bytes.
    void refusedRenameKeepsTheBlocks()
    {
        if (!OrdinaryUser::IsChild()) {
            if (!OrdinaryUser::Available())
                QSKIP("only root can run the row as an ordinary user");
            QVERIFY(OrdinaryUser::RunRow());
            return;
        }
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("r.bin"), kMiB, &blocks);
        const QString target = Folder() + QStringLiteral("r.bin");
        const QFile::Permissions open = QFileInfo(Folder()).permissions();
        QVERIFY(QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(Folder(), open); });
        const std::atomic_bool quit{false};
        QVERIFY(!CUtility::Merge(blocks, &element, &quit));
        QList<LocalItem> written;
        QVERIFY(DataCenter::GetInstance()->GetWrittenItems(QStringLiteral("task"), &written));
        // A record would mark the path as the download's own, and IntegrityVerify removes a
        // recorded file that fails its digest.
        for (const LocalItem &item : qAsConst(written))
            QVERIFY2(item.path != target, qPrintable(item.path));
        QVERIFY(!element.message.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
        for (const TransferBlockInfo &block : qAsConst(blocks))
            QVERIFY(QFileInfo::exists(MergedElement::BlockFilePath(Folder(), block.blockid)));

        // The guard runs only at the end of the test, and the second merge needs the folder
        // writable now. Setting the same permissions twice does no harm.
        QVERIFY(QFile::setPermissions(Folder(), open));
        QVERIFY(CUtility::Merge(blocks, &element, &quit));
        QCOMPARE(QFileInfo(target).size(), 2 * kMiB);
        QCOMPARE(ByteAt(target, kMiB - 1), 'A');
        QCOMPARE(ByteAt(target, kMiB), 'B');
        QVERIFY(MergedElement::IsUnchangedSinceMerge(QStringLiteral("task"), target));
    }

    // A run stopped once the merged file had its name, or inside its check:
    // the next run's merge finds block 0's file gone. The file its merge
    // wrote goes on to the check, which takes it away when it fails; a file
    // someone else put there (here a copy of the same bytes) is taken only
    // when it is the cloud file, and never touched. Its own file of other
    // bytes is known by its tag alone, which some file systems cannot keep.
    void stoppedMergeIsCheckedAgain_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("rightSha1");
        QTest::addColumn<bool>("checkStopped");
        // false: a file system that keeps no user attributes, as the
        // ordinary user, who needs no mount of one to see it.
        QTest::addColumn<bool>("tags");
        QTest::newRow("own file, other SHA-1") << false << false << false << true;
        QTest::newRow("own file, check stopped, other SHA-1") << false << false << true << true;
        QTest::newRow("own file, its SHA-1") << false << true << false << true;
        QTest::newRow("another's file, other SHA-1") << true << false << false << true;
        QTest::newRow("another's file, check stopped, other SHA-1")
            << true << false << true << true;
        QTest::newRow("another's file, its SHA-1") << true << true << false << true;
        QTest::newRow("own file, check stopped, other SHA-1, no tags")
            << false << false << true << false;
        QTest::newRow("own file, its SHA-1, no tags") << false << true << false << false;
    }

    void stoppedMergeIsCheckedAgain()
    {
        QFETCH(bool, replaced);
        QFETCH(bool, rightSha1);
        QFETCH(bool, checkStopped);
        QFETCH(bool, tags);
        // Unlike the permission tests, this row is not skipped when no ordinary user can be had:
        // it then runs here, with tags switched off by the call below.
        if (!tags && !OrdinaryUser::IsChild() && OrdinaryUser::Available()) {
            QVERIFY(OrdinaryUser::RunRow());
            return;
        }
        // Only an own file with another SHA-1 depends on its tag to be recognised. The other rows
        // are decided by the SHA-1 or expect a refusal, so they can run without attributes.
        if (tags && !replaced && !rightSha1 && UserAttributes::Unsupported(m_dir.path()))
            QSKIP("the file system of the test's folder keeps no user extended attributes");
        FileTag::SetUnsupportedForTest(!tags);
        const auto restore = qScopeGuard([] { FileTag::SetUnsupportedForTest(false); });
        QList<TransferBlockInfo> blocks;
        TransferElementInfo element = TwoBlocks(QStringLiteral("m.bin"), kMiB, &blocks);
        const QString target = Folder() + QStringLiteral("m.bin");
        std::atomic_bool quit{false};
        QVERIFY(CUtility::Merge(blocks, &element, &quit));
        const QByteArray bytes = [&] {
            QFile file(target);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Set after the first merge, which therefore has no SHA-1 to compare with and leaves a
        // complete target in each row.
        element.sha1 = rightSha1 ? Sha1Of(bytes) : Sha1Of("other");
        // The new file has the same path, size and bytes but is not the one the merge wrote and
        // carries no tag.
        if (replaced) {
            QVERIFY(QFile::remove(target));
            QVERIFY(WriteFile(target, bytes));
        }
        if (checkStopped) {
            // A check that is stopped reports failure like a wrong digest does, but it has not
            // proved the file wrong and must leave it. The flag is lowered again for the merge
            // that follows.
            quit = true;
            QVERIFY(!CUtility::IntegrityVerify(
                TRANSFER_DOWNLOAD, QStringLiteral("task"), element, &quit));
            QVERIFY(QFileInfo::exists(target));
            quit = false;
        }
        // Without a tag the file is the download's own only by its SHA-1.
        const bool adopted = (!replaced && tags) || rightSha1;
        QCOMPARE(CUtility::Merge(blocks, &element, &quit), adopted);
        if (adopted) {
            QCOMPARE(CUtility::IntegrityVerify(
                         TRANSFER_DOWNLOAD, QStringLiteral("task"), element, &quit),
                     rightSha1);
        }
        // An own, tagged file with another SHA-1 is adopted, fails its check and is removed. The
        // same file without tags is not adopted, so it stays as if it were someone else's.
        QCOMPARE(QFileInfo::exists(target), replaced || rightSha1 || !tags);
        if (QFileInfo::exists(target)) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == bytes);
        }
    }

    // The file is removed in a single case: a download whose size is right, whose digest is wrong,
    // and which is unchanged since the merge recorded it. Each other failing row changes one of
    // these and expects the file kept.
    void integrityVerify_data()
    {
        const QByteArray bytes = Pattern(5000);
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("sha1");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("verified");
        // What became of the file since its merge recorded it: "" no
        // record, "as written", "edited" in place at the same size.
        QTest::addColumn<QString>("since");
        QTest::addColumn<bool>("kept");
        const QString written = QStringLiteral("as written");
        QTest::newRow("sha1 matches")
            << 0 << Sha1Of(bytes) << qint64(5000) << false << true << written << true;
        QTest::newRow("equal size, other sha1")
            << 0 << Sha1Of("x") << qint64(5000) << false << false << written << false;
        QTest::newRow("equal size, other sha1, no merge's record")
            << 0 << Sha1Of("x") << qint64(5000) << false << false << QString() << true;
        QTest::newRow("equal size, other sha1, edited since the merge")
            << 0 << Sha1Of("x") << qint64(5000) << false << false << QStringLiteral("edited")
            << true;
        // The size is compared as well as the digest, and a mismatch fails the check without
        // removing the file, although the digest is wrong too.
        QTest::newRow("other size")
            << 0 << Sha1Of("x") << qint64(4999) << false << false << written << true;
        QTest::newRow("size only")
            << 0 << QString() << qint64(5000) << false << true << written << true;
        QTest::newRow("size only, other size")
            << 0 << QString() << qint64(1) << false << false << written << true;
        QTest::newRow("stopped") << 0 << Sha1Of(bytes) << qint64(5000) << true << false << written
                                 << true;
        // An upload's file is the user's own, so it passes without a look at its size or digest,
        // both wrong here.
        QTest::newRow("upload") << 1 << Sha1Of("x") << qint64(1) << false << true << written
                                << true;
    }

    void integrityVerify()
    {
        QFETCH(int, direction);
        QFETCH(QString, sha1);
        QFETCH(qint64, size);
        QFETCH(bool, stop);
        QFETCH(bool, verified);
        QFETCH(QString, since);
        QFETCH(bool, kept);
        const QString file = Folder() + QStringLiteral("v.bin");
        QVERIFY(WriteFile(file, Pattern(5000)));
        // Has to follow the write, because the record is of the file as it stands at that moment.
        // The "edited" row then changes the file behind the record's back.
        if (!since.isEmpty())
            QVERIFY(DownloadedItems::Record(QStringLiteral("task"), file, LocalItem::File));
        if (since == QLatin1String("edited")) {
            // The user's change keeps the size; the time moves on.
            QFile edited(file);
            QVERIFY(edited.open(QIODevice::ReadWrite));
            QVERIFY(edited.seek(10));
            QVERIFY(edited.putChar('u'));
            QVERIFY(edited.setFileTime(QFileInfo(file).lastModified().addSecs(5),
                                       QFileDevice::FileModificationTime));
        }
        TransferElementInfo element;
        element.path = Folder();
        element.localname = QStringLiteral("v.bin");
        element.sha1 = sha1;
        element.filesize = size;
        const std::atomic_bool quit{stop};
        QCOMPARE(CUtility::IntegrityVerify(direction, QStringLiteral("task"), element, &quit),
                 verified);
        QCOMPARE(QFileInfo::exists(Folder() + QStringLiteral("v.bin")), kept);
    }
};

// Q_OBJECT is used in a .cpp here, so the class's moc output is included at the end, where the
// class is already defined.
VYN_TEST_MAIN(TestBlockFiles)
#include "tst_blockfiles.moc"
