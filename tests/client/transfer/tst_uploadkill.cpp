#include "DownloadSource.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CTransferManageThread.h"
#include "testing/fakeservice/FakeObjectStore.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/UploadRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/RunnerRig.h"
#include "testing/support/TestMain.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>

namespace {
using RunnerSuite::kFile;
using RunnerSuite::kMiB;
using RunnerSuite::kStepWaitMs;
// The small files run with a lowered one-block limit and part size: two
// blocks of six parts each take 12 MiB, where the defaults would need 200 MiB.
constexpr qint64 kSmallPart = kMiB;
constexpr qint64 kTwoBlockLimit = 12 * kSmallPart;
// Shorter than the download suites' run: Qt Test's own watchdog (300 s)
// bounds each function of this suite.
constexpr int kRunWaitMs = 240000;
// Files that run with the lowered limit and part size.
const QString kTwoBlocks = QStringLiteral("two.bin");
const QString kThreeParts = QStringLiteral("three.bin");

enum Point { Hashing, Initiated, PartHeld, PartBody, SomeParts, Completing };
// How a file is resized under its upload, and when.
enum Resize { Half, Emptied, Grown, Shorter };
enum ResizedWhen { Uploading, Stopped, Hashed };
// What the store does while no runner is there, before the next one starts.
enum StoreChange { Nothing, CutLowestPart, OtherBytesInLowestPart, ForgetUpload };
} // namespace

// The headless runner, a child process, is killed with SIGKILL at chosen
// points of an upload of three parts; the next start must end with the file
// in the drive under its name with the local file's bytes, no drive file of
// other bytes, and a store that never calls the upload finished before the
// drive holds it.
class TestUploadKill : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_local;
    // By name: kFile; kTwoBlocks, of more than the (lowered) one-block
    // limit, two blocks completed by the manager; kThreeParts, one block.
    QMap<QString, DownloadSource> m_sources;
    QString m_file = kFile;
    RunnerRig m_rig;

    void StartRunner(bool addTask, const QStringList &more = {})
    {
        RunnerArgs args = m_rig.Args(m_local.path());
        if (addTask)
            args.Upload(m_local.filePath(m_file));
        if (m_file != kFile) {
            args << QStringLiteral("--one-block-limit") << QString::number(kTwoBlockLimit)
                 << QStringLiteral("--part-size") << QString::number(kSmallPart);
        }
        args << more;
        QVERIFY(m_rig.Start(args));
    }

    void Kill() { QVERIFY(m_rig.Runner().Kill()); }

    DownloadSource Source() const { return m_sources.value(m_file); }

    // The drive's files: never one of other bytes, at most the right one.
    int DriveFiles()
    {
        const QList<FakeEntry> entries = m_rig.Service().Edit(
            [](FakeState &state) { return state.Children(FakeApi::kUserId, 0); });
        for (const FakeEntry &entry : entries) {
            if (entry.folder || entry.sourceFile.isEmpty()
                || FakeDriveHelpers::FileSha1(entry.sourceFile) != Source().sha1
                || entry.name != m_file)
                return -1;
        }
        return entries.size();
    }

    // Completion requests: POSTs naming an upload id.
    int Completions()
    {
        return m_rig.CountRequests([](const FakeRequest &request) {
            return request.host == FakeObjectStore::Host() && request.method == "POST"
                   && request.query.contains("uploadId=");
        });
    }

    void ChangeStore(StoreChange change)
    {
        FakeObjectStore &store = m_rig.Api().ObjectStore();
        if (change == ForgetUpload) {
            store.ForgetUploads();
            return;
        }
        if (change == Nothing)
            return;
        QCOMPARE(store.UploadIds().size(), 1);
        const QString id = store.UploadIds().first();
        QVERIFY(!store.PartNumbers(id).isEmpty());
        const int lowest = store.PartNumbers(id).first();
        // Cut short, or whole but of other bytes: a part as a store that
        // took a cut body, or another client, would leave it.
        const QByteArray bytes = change == CutLowestPart ? QByteArray(int(kSmallPart / 2), '\0')
                                                         : QByteArray(int(kSmallPart), 'o');
        QVERIFY(store.ReplacePart(id, lowest, bytes));
    }

    // Read-only, as a viewer of the store file would: a finished task or
    // element is only ever beside the drive's file.
    void CheckStore()
    {
        bool finished = false;
        if (QFileInfo::exists(m_rig.Store())) {
            bool opened = false;
            for (const QStringList &task :
                 m_rig.ReadStore(QStringLiteral("select status from file"), &opened))
                finished = finished || task.at(0).toInt() == TASK_STATUS_FILE_FINISHED;
            QVERIFY(opened);
            for (const QStringList &element :
                 m_rig.ReadStore(QStringLiteral("select status from element")))
                finished = finished || element.at(0).toInt() == ELEMENT_STATUS_FINISHED;
        }
        QVERIFY(DriveFiles() >= 0);
        if (finished)
            QCOMPARE(DriveFiles(), 1);
    }

    // Runs the stored task again: it ends with the object in the drive and
    // a store that says so.
    void ResumeToTheEnd()
    {
        StartRunner(false);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        CheckStore();
        QCOMPARE(DriveFiles(), 1);
    }

    int StoreRequests(const QString &method)
    {
        return m_rig.CountRequests([&](const FakeRequest &request) {
            return request.host == FakeObjectStore::Host() && request.method == method;
        });
    }

    // Block numbers whose rows say finished, as the next start reads them.
    QList<int> FinishedBlocks()
    {
        QList<int> numbers;
        for (const QStringList &block :
             m_rig.ReadStore(QStringLiteral("select blockno, status from block"))) {
            if (block.at(1).toInt() == BLOCK_STATUS_FINISHED)
                numbers.append(block.at(0).toInt());
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // The part numbers of the part uploads among these requests.
    static QList<int> PartsSent(const QList<FakeRequest> &requests)
    {
        QList<int> numbers;
        for (const FakeRequest &request : requests) {
            if (request.host == FakeObjectStore::Host() && request.method == "PUT")
                numbers.append(QUrlQuery(QString::fromLatin1(request.query))
                                   .queryItemValue(QStringLiteral("partNumber"))
                                   .toInt());
        }
        return numbers;
    }

    // Parts the store file holds as confirmed by object storage.
    int ConfirmedParts()
    {
        return m_rig.ReadStore(QStringLiteral("select count(*) from segment where etag <> ''"))
            .value(0)
            .value(0)
            .toInt();
    }

    // The element row's status and error; with message set, its message.
    QString ElementRow(bool message = false)
    {
        const QStringList element
            = m_rig.ReadStore(QStringLiteral("select status, error, message from element"))
                  .value(0);
        if (element.isEmpty())
            return QString();
        return message ? element.at(2) : element.at(0) + QLatin1Char(' ') + element.at(1);
    }

    // A copy of a source under a name of its own, last changed an hour ago
    // (a change in the same second as the copy would keep its time).
    QString ChangingCopy(const QString &file)
    {
        const QString name = QStringLiteral("changing-") + file;
        const QString path = m_local.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(m_local.filePath(file), path))
            return QString();
        QFile copy(path);
        if (!copy.open(QIODevice::ReadWrite)
            || !copy.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime))
            return QString();
        return name;
    }

    // Other bytes in the second part, which is read only once the first one
    // is answered, the size kept, as a save in place writes them.
    bool ChangeSecondPart(int round)
    {
        QFile file(m_local.filePath(m_file));
        return file.open(QIODevice::ReadWrite) && file.seek(kSmallPart + 100)
               && file.write(QByteArray(4096, char('A' + round))) == 4096;
    }

    bool GrowFile(int bytes)
    {
        QFile file(m_local.filePath(m_file));
        return file.open(QIODevice::Append) && file.write(QByteArray(bytes, 'g')) == bytes;
    }

    bool ResizeFile(Resize resize)
    {
        QFile file(m_local.filePath(m_file));
        if (!file.open(QIODevice::ReadWrite))
            return false;
        const qint64 size = file.size();
        const QByteArray more(int(kSmallPart) + 7, 'g');
        switch (resize) {
        case Half:
            return file.resize(size / 2);
        case Emptied:
            return file.resize(0);
        case Shorter:
            return file.resize(size - 100 * 1024);
        case Grown:
            return file.seek(size) && file.write(more) == more.size();
        }
        return false;
    }

    // Drive files of the changing copy's name, each of the local file's bytes.
    int DriveCopies()
    {
        const QString sha1 = FakeDriveHelpers::FileSha1(m_local.filePath(m_file));
        const QList<FakeEntry> entries = m_rig.Service().Edit(
            [](FakeState &state) { return state.Children(FakeApi::kUserId, 0); });
        int count = 0;
        for (const FakeEntry &entry : entries) {
            if (entry.name != m_file)
                continue;
            // An empty file the broker held already is an entry of no bytes on disk.
            const QString held = entry.sourceFile.isEmpty()
                                     ? FakeRouteHelpers::Sha1Hex(entry.content)
                                     : FakeDriveHelpers::FileSha1(entry.sourceFile);
            if (held != sha1)
                return -1;
            ++count;
        }
        return count;
    }

    // The sizes of the part uploads by upload id, the ids in the order of
    // their first part.
    QList<QPair<QString, QList<qint64>>> PartsByUpload()
    {
        QList<QPair<QString, QList<qint64>>> uploads;
        for (const FakeRequest &request : m_rig.Service().Requests()) {
            if (request.host != FakeObjectStore::Host() || request.method != "PUT")
                continue;
            const QString id = QUrlQuery(QString::fromLatin1(request.query))
                                   .queryItemValue(QStringLiteral("uploadId"));
            auto it = std::find_if(uploads.begin(), uploads.end(), [&](const auto &upload) {
                return upload.first == id;
            });
            if (it == uploads.end())
                it = uploads.insert(uploads.end(), {id, {}});
            it->second.append(request.body.size());
        }
        return uploads;
    }

    // The file sizes the broker was asked to plan uploads for.
    QList<qint64> InitSizes()
    {
        QList<qint64> sizes;
        for (const FakeRequest &request :
             m_rig.Api().RequestsTo(QStringLiteral("POST"), UploadRoutes::kInitPath))
            sizes << request.form.value(QStringLiteral("filesize")).toLongLong();
        return sizes;
    }

    // The part sizes a file of that size is cut into with the lowered
    // limits, as the engine plans them.
    static QList<qint64> PlannedParts(qint64 size)
    {
        const int blocks = size > kTwoBlockLimit ? 2 : 1;
        const qint64 nominal = size / blocks + size % blocks;
        QList<qint64> parts;
        for (int b = 0; b < blocks; ++b) {
            const qint64 block = b + 1 < blocks ? nominal : size - b * nominal;
            const qint64 count = block / kSmallPart;
            for (qint64 i = 1; i < count; ++i)
                parts << kSmallPart;
            parts << (count == 0 ? block : kSmallPart + block % kSmallPart);
        }
        return parts;
    }

    // The drive file downloaded back by the runner as the local file it
    // should be: the SHA-1 of what came, empty when the download failed.
    QString DownloadBack(const FakeEntry &entry)
    {
        QTemporaryDir dest;
        const QStringList args = RunnerArgs(m_rig.Api(), dest.path())
                                     .CycleMs(200)
                                     .File(entry.id, Source().size, Source().sha1, entry.name);
        if (!dest.isValid() || m_rig.Runner().Start(args, m_rig.Home(), kStepWaitMs).isEmpty()
            || !m_rig.Runner().Finish(kRunWaitMs)
            || !m_rig.Runner().Lines().contains(QStringLiteral("done 1")))
            return QString();
        return FakeDriveHelpers::FileSha1(dest.filePath(entry.name));
    }

    void ReachPoint(Point point)
    {
        if (point == Hashing) {
            QVERIFY(!m_rig
                         .WaitForLine([](const QString &line) {
                             return line.startsWith(QLatin1String("progress "))
                                    && !line.endsWith("hash=0");
                         })
                         .isEmpty());
            return;
        }
        if (point == PartBody) {
            // The store has read a part's first bytes, the rest is on its way.
            QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() >= 1, kStepWaitMs);
            return;
        }
        if (point == PartHeld || point == SomeParts) {
            // The part that hangs has reached the store, which keeps it unstored.
            const int puts = point == PartHeld ? 1 : 3;
            QTRY_VERIFY_WITH_TIMEOUT(StoreRequests(QStringLiteral("PUT")) >= puts, kStepWaitMs);
            return;
        }
        // The others hold one answer of object storage, the request handled.
        QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() >= 1, kStepWaitMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_local.isValid());
        const qint64 size = 48 * kMiB + 5;
        m_sources[kFile] = DownloadSource::Make(
            m_local.path(), kFile, size, {0, 16 * kMiB - 16, 32 * kMiB + 7, size - 4096}, 11);
        const qint64 large = kTwoBlockLimit + 3;
        // Bytes of its own in every part, across the border of the blocks
        // and at the end.
        QList<qint64> patches{0, large / 2 - 8, large - 4096};
        for (qint64 at = kSmallPart / 4; at < large; at += kSmallPart)
            patches.append(at);
        std::sort(patches.begin(), patches.end());
        m_sources[kTwoBlocks]
            = DownloadSource::Make(m_local.path(), kTwoBlocks, large, patches, 23);
        const qint64 small = 3 * kSmallPart + 5;
        m_sources[kThreeParts]
            = DownloadSource::Make(m_local.path(),
                                   kThreeParts,
                                   small,
                                   {0, kSmallPart, 2 * kSmallPart + 7, small - 4096},
                                   31);
        for (const DownloadSource &source : qAsConst(m_sources))
            QVERIFY(!source.sha1.isEmpty());
    }

    void init() { QVERIFY(m_rig.Open(RunnerRig::Upload)); }

    void cleanup()
    {
        m_file = kFile;
        m_rig.Close();
    }

    void resumesAfterKill_data()
    {
        QTest::addColumn<int>("point");
        QTest::newRow("during hashing") << int(Hashing);
        QTest::newRow("initiated, before the first part") << int(Initiated);
        QTest::newRow("first part sent, never answered") << int(PartHeld);
        QTest::newRow("inside the first part's body") << int(PartBody);
        QTest::newRow("two parts confirmed, the third never answered") << int(SomeParts);
        QTest::newRow("drive has the file, completion answer held") << int(Completing);
    }

    void resumesAfterKill()
    {
        QFETCH(int, point);
        const QString host = FakeObjectStore::Host();
        const FakeFault hold = FakeFault::HoldAfter(0).Times(1);
        const FakeFault hang = FakeFault::Hanging().Times(1);
        if (point == Initiated)
            m_rig.Service().SetFault(QStringLiteral("POST"), host, "/*", hold);
        else if (point == PartHeld)
            m_rig.Service().SetFault(QStringLiteral("PUT"), host, "/*", hang);
        else if (point == PartBody)
            m_rig.Service().SetFault(
                QStringLiteral("PUT"), host, "/*", FakeFault::HoldRequestAfter(kMiB).Times(1));
        else if (point == SomeParts)
            m_rig.Service().SetFault(QStringLiteral("PUT"), host, "/*", hang.After(2));
        else if (point == Completing)
            m_rig.Service().SetFault(QStringLiteral("POST"), host, "/*", hold.After(1));
        StartRunner(true);
        ReachPoint(Point(point));
        if (QTest::currentTestFailed())
            return;
        Kill();
        if (point == Completing)
            QCOMPARE(DriveFiles(), 1);
        m_rig.ClearFaults();
        CheckStore();

        ResumeToTheEnd();
        if (QTest::currentTestFailed())
            return;
        if (point == SomeParts) {
            // The confirmed parts were not sent again.
            QCOMPARE(StoreRequests(QStringLiteral("PUT")), 4);
        }
        // Whatever the store kept was checked before it was trusted: the one
        // completion was accepted.
        if (point != Completing)
            QCOMPARE(Completions(), 1);
    }

    // Two blocks: parts of both go side by side and the manager completes
    // the upload. What the store holds when the next run starts is not what
    // the last one left.
    void resumesWhenStoreDisagrees_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a listed part cut short") << int(CutLowestPart);
        QTest::newRow("a listed part of other bytes") << int(OtherBytesInLowestPart);
        QTest::newRow("upload id forgotten") << int(ForgetUpload);
    }

    void resumesWhenStoreDisagrees()
    {
        QFETCH(int, change);
        m_file = kTwoBlocks;
        // After two answered parts each block's next part hangs: the store
        // lists just those two.
        m_rig.Service().SetFault(QStringLiteral("PUT"),
                                 FakeObjectStore::Host(),
                                 "/*",
                                 FakeFault::Hanging().After(2).Times(2));
        StartRunner(true);
        // Both are in the store file too: a run that had recorded no part
        // would start afresh and check nothing.
        QTRY_VERIFY_WITH_TIMEOUT(StoreRequests(QStringLiteral("PUT")) >= 4 && ConfirmedParts() >= 2,
                                 kStepWaitMs);
        if (QTest::currentTestFailed())
            return;
        Kill();
        m_rig.Service().ClearFaults();
        FakeObjectStore &store = m_rig.Api().ObjectStore();
        QCOMPARE(store.UploadIds().size(), 1);
        const QList<int> listed = store.PartNumbers(store.UploadIds().first());
        QCOMPARE(listed.size(), 2);
        ChangeStore(StoreChange(change));
        if (QTest::currentTestFailed())
            return;
        CheckStore();
        const int before = m_rig.Service().Requests().size();

        ResumeToTheEnd();
        if (QTest::currentTestFailed())
            return;
        // The parts were checked: the changed one was sent again, the one the
        // store holds as the last run left it was not (a forgotten upload
        // sends both anew). The completion was accepted.
        const QList<int> resent = PartsSent(m_rig.Service().Requests().mid(before));
        QVERIFY(resent.contains(listed.first()));
        QCOMPARE(resent.contains(listed.last()), change == ForgetUpload);
        QCOMPARE(Completions(), 1);
    }

    // Two blocks, completed by the manager. Stopped once block 0 is whole
    // in the store and block 1 is not, or while the completion's answer is
    // held (the drive has the file then): the next run asks the broker for
    // what the completion needs, or learns that it holds the file, and sends
    // no part the store already holds.
    void resumeSendsNoStoredPart_data()
    {
        QTest::addColumn<bool>("completing");
        QTest::newRow("block 0 whole, block 1's first part unanswered") << false;
        QTest::newRow("completion answer held") << true;
    }

    void resumeSendsNoStoredPart()
    {
        QFETCH(bool, completing);
        m_file = kTwoBlocks;
        const QString host = FakeObjectStore::Host();
        if (completing) {
            m_rig.Service().SetFault(
                QStringLiteral("POST"), host, "/*", FakeFault::HoldAfter(0).After(1).Times(1));
        } else {
            // Block 0 of kTwoBlocks holds six parts: part 7 is block 1's first.
            m_rig.Service().SetFault(
                QStringLiteral("PUT"), host, "/*", FakeFault::Hanging().Where("partNumber=7"));
        }
        StartRunner(true);
        const QList<int> whole = completing ? QList<int>{0, 1} : QList<int>{0};
        QTRY_COMPARE_WITH_TIMEOUT(FinishedBlocks(), whole, kStepWaitMs);
        if (completing)
            QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() >= 1, kStepWaitMs);
        Kill();
        m_rig.ClearFaults();
        QList<int> stored;
        if (completing) {
            QCOMPARE(DriveFiles(), 1);
            stored = PartsSent(m_rig.Service().Requests());
        } else {
            QCOMPARE(m_rig.Api().ObjectStore().UploadIds().size(), 1);
            stored = m_rig.Api().ObjectStore().PartNumbers(
                m_rig.Api().ObjectStore().UploadIds().first());
            QCOMPARE(stored.size(), 6);
        }
        CheckStore();
        const int before = m_rig.Service().Requests().size();

        ResumeToTheEnd();
        if (QTest::currentTestFailed())
            return;
        const QList<int> resent = PartsSent(m_rig.Service().Requests().mid(before));
        for (const int part : resent)
            QVERIFY2(!stored.contains(part), qPrintable(QString::number(part)));
        QCOMPARE(resent.isEmpty(), completing);
        QCOMPARE(Completions(), 1);
        QCOMPARE(m_rig.Api().ObjectStore().OpenUploads(), 0);
    }

    // A store, or a proxy before it, that answers parts 200 without an ETag
    // never confirms one: the element ends failed with 0x1000 once its
    // retries are spent, each try sending the file's three parts once.
    void unconfirmedPartsEndFailed()
    {
        m_file = kThreeParts;
        m_rig.Api().ObjectStore().SetPartsWithoutETag(true);
        StartRunner(true);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 0");
        QCOMPARE(ElementRow(),
                 QStringLiteral("%1 %2")
                     .arg(ELEMENT_STATUS_FAILED)
                     .arg(TRANSFER_ERROR_SEGMENT_TRANSFER));
        QCOMPARE(StoreRequests(QStringLiteral("PUT")),
                 (1 + CTransferManageThread::kMaxRetries) * 3);
        QCOMPARE(Completions(), 0);
        QCOMPARE(DriveFiles(), 0);
    }

    // The file changes after its hash was taken and its first part sent:
    // the completion is refused for its digest, the file is hashed anew and
    // the upload starts over. Changed once, it ends with the new bytes in
    // the drive; changed before every completion, it ends failed, naming the
    // cause, once its retries are spent, however many parts were confirmed.
    // A file saved at another size is seen before its next part (below);
    // saved a few bytes longer once its last part was read, it is seen by
    // the refused completion and planned again at its new size: the parts
    // sent are each plan's, nothing more.
    void changedSourceEnds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("always");
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("grown"); // bytes more once the last part is read
        QTest::newRow("one block, changed once") << kThreeParts << false << 3 << 0;
        QTest::newRow("one block, changed every time") << kThreeParts << true << 3 << 0;
        QTest::newRow("two blocks, changed once") << kTwoBlocks << false << 12 << 0;
        QTest::newRow("two blocks, changed every time") << kTwoBlocks << true << 12 << 0;
        QTest::newRow("one block, saved longer after its last part once")
            << kThreeParts << false << 3 << 7;
        QTest::newRow("one block, saved longer after its last part every time")
            << kThreeParts << true << 3 << 7;
    }

    void changedSourceEnds()
    {
        QFETCH(QString, file);
        QFETCH(bool, always);
        QFETCH(int, parts);
        QFETCH(int, grown);
        m_file = ChangingCopy(file);
        QVERIFY(!m_file.isEmpty());
        const qint64 planned = QFileInfo(m_local.filePath(m_file)).size();
        const int rounds = always ? 1 + CTransferManageThread::kMaxRetries : 1;
        // The store holds the first part's body, its bytes already read; to
        // grow the file after the last part, every part of the one block in
        // turn.
        const int holds = grown > 0 ? parts : 1;
        const FakeFault held = grown > 0 ? FakeFault::HoldRequestAfter(4096)
                                         : FakeFault::HoldRequestAfter(4096).Where("partNumber=1");
        m_rig.Service().SetFault(QStringLiteral("PUT"),
                                 FakeObjectStore::Host(),
                                 "/*",
                                 always && grown == 0 ? held : held.Times(rounds * holds));
        StartRunner(true);
        for (int round = 0; round < rounds; ++round) {
            for (int hold = 0; hold < holds; ++hold) {
                QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() > round * holds + hold,
                                         kStepWaitMs);
                if (hold == 0)
                    QVERIFY(ChangeSecondPart(round));
                if (hold == parts - 1)
                    QVERIFY(GrowFile(grown));
                m_rig.Service().ReleaseHolds();
            }
        }
        m_rig.Service().ClearFaults();
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        const QString done = always ? QStringLiteral("done 0") : QStringLiteral("done 1");
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), done);
        QCOMPARE(Completions(), rounds + 1 - int(always));
        QCOMPARE(StoreRequests(QStringLiteral("PUT")), (rounds + 1 - int(always)) * parts);
        QCOMPARE(m_rig.Service().HeldCount(), rounds * holds);
        if (grown > 0) {
            // Each plan at the size the file had when it was planned.
            QList<qint64> sizes;
            for (int run = 0; run < rounds + 1 - int(always); ++run)
                sizes << planned + run * grown;
            QCOMPARE(InitSizes(), sizes);
        }
        if (always) {
            QCOMPARE(ElementRow(),
                     QStringLiteral("%1 %2").arg(ELEMENT_STATUS_FAILED).arg(TRANSFER_ERROR_MERGE));
            QCOMPARE(ElementRow(true), QStringLiteral("文件在上传过程中被修改"));
            QCOMPARE(DriveCopies(), 0);
        } else {
            QCOMPARE(DriveCopies(), 1);
        }
    }

    // The file is cut, emptied or grown while its parts go (the store holds
    // each block's first part in its body meanwhile), while the runner is
    // gone (each block's second part hanging when it went), or while it is
    // hashed (held after its first hash chunk). No part of the old plan is
    // sent once the change is seen: the upload id of the first plan gets
    // only the parts sent before (none when the hash saw the change, nor is
    // the broker asked at the old size), and a new one exactly the parts of
    // the file as it is now, which the drive then holds (an emptied file is
    // held by the broker without a part). Resized in every run, the upload
    // ends failed, naming the cause, once its retries are spent.
    void resizedSourceEnds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("resize");
        QTest::addColumn<int>("when");
        QTest::addColumn<bool>("always");
        QTest::newRow("one block, cut to half while it uploads")
            << kThreeParts << int(Half) << int(Uploading) << false;
        QTest::newRow("one block, emptied while it uploads")
            << kThreeParts << int(Emptied) << int(Uploading) << false;
        QTest::newRow("one block, grown while it uploads")
            << kThreeParts << int(Grown) << int(Uploading) << false;
        QTest::newRow("two blocks, cut to half while they upload")
            << kTwoBlocks << int(Half) << int(Uploading) << false;
        QTest::newRow("two blocks, grown while they upload")
            << kTwoBlocks << int(Grown) << int(Uploading) << false;
        QTest::newRow("one block, cut to half while stopped")
            << kThreeParts << int(Half) << int(Stopped) << false;
        QTest::newRow("one block, emptied while stopped")
            << kThreeParts << int(Emptied) << int(Stopped) << false;
        QTest::newRow("one block, grown while stopped")
            << kThreeParts << int(Grown) << int(Stopped) << false;
        QTest::newRow("two blocks, cut to half while stopped")
            << kTwoBlocks << int(Half) << int(Stopped) << false;
        // Two hash chunks: the hold comes between them.
        QTest::newRow("two blocks, cut to half while hashed")
            << kTwoBlocks << int(Half) << int(Hashed) << false;
        QTest::newRow("two blocks, emptied while hashed")
            << kTwoBlocks << int(Emptied) << int(Hashed) << false;
        QTest::newRow("two blocks, grown while hashed")
            << kTwoBlocks << int(Grown) << int(Hashed) << false;
        QTest::newRow("one block, cut shorter in every run")
            << kThreeParts << int(Shorter) << int(Uploading) << true;
        QTest::newRow("one block, grown in every run")
            << kThreeParts << int(Grown) << int(Uploading) << true;
    }

    void resizedSourceEnds()
    {
        QFETCH(QString, file);
        QFETCH(int, resize);
        QFETCH(int, when);
        QFETCH(bool, always);
        m_file = ChangingCopy(file);
        QVERIFY(!m_file.isEmpty());
        const int blocks = file == kTwoBlocks ? 2 : 1;
        const QString host = FakeObjectStore::Host();
        const FakeFault held = FakeFault::HoldRequestAfter(4096);
        if (when == Stopped) {
            m_rig.Service().SetFault(QStringLiteral("PUT"),
                                     host,
                                     "/*",
                                     FakeFault::Hanging().After(blocks).Times(blocks));
        } else if (when == Uploading) {
            m_rig.Service().SetFault(QStringLiteral("PUT"),
                                     host,
                                     "/*",
                                     always ? held.Where("partNumber=1") : held.Times(blocks));
        }
        const qint64 planned = QFileInfo(m_local.filePath(m_file)).size();
        StartRunner(true,
                    when == Hashed
                        ? QStringList{QStringLiteral("--hold-progress"), QStringLiteral("hash")}
                        : QStringList());
        const int rounds = always ? 1 + CTransferManageThread::kMaxRetries : 1;
        if (when == Stopped) {
            QTRY_VERIFY_WITH_TIMEOUT(StoreRequests(QStringLiteral("PUT")) >= 2 * blocks
                                         && ConfirmedParts() >= blocks,
                                     kStepWaitMs);
            if (QTest::currentTestFailed())
                return;
            Kill();
            m_rig.Service().ClearFaults();
            QVERIFY(ResizeFile(Resize(resize)));
            StartRunner(false);
        } else if (when == Hashed) {
            ReachPoint(Hashing);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(ResizeFile(Resize(resize)));
            m_rig.Runner().Write("go\n");
        } else {
            for (int round = 0; round < rounds; ++round) {
                QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() >= (round + 1) * blocks,
                                         kStepWaitMs);
                QVERIFY(ResizeFile(Resize(resize)));
                m_rig.Service().ReleaseHolds();
            }
            m_rig.Service().ClearFaults();
        }
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        const QString done = always ? QStringLiteral("done 0") : QStringLiteral("done 1");
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), done);
        const QList<QPair<QString, QList<qint64>>> uploads = PartsByUpload();
        const qint64 size = QFileInfo(m_local.filePath(m_file)).size();
        if (always) {
            QCOMPARE(ElementRow(),
                     QStringLiteral("%1 %2").arg(ELEMENT_STATUS_FAILED).arg(TRANSFER_ERROR_MERGE));
            QCOMPARE(ElementRow(true), QStringLiteral("文件在上传过程中被修改"));
            QCOMPARE(DriveCopies(), 0);
            QCOMPARE(Completions(), 0);
            // Every run sent its held first part, nothing after it.
            QCOMPARE(uploads.size(), rounds);
            for (const auto &upload : uploads)
                QCOMPARE(upload.second.size(), 1);
            return;
        }
        QCOMPARE(DriveCopies(), 1);
        // The first plan's parts: those held, those of the run that went, or
        // none when the hash saw the change first.
        const int renewed = size > 0 ? 1 : 0;
        if (when == Hashed) {
            QCOMPARE(uploads.size(), renewed);
            QVERIFY(!InitSizes().contains(planned));
        } else {
            QVERIFY(!uploads.isEmpty());
            QCOMPARE(uploads.first().second.size(), when == Stopped ? 2 * blocks : blocks);
            QCOMPARE(uploads.size(), 1 + renewed);
        }
        if (size > 0) {
            QList<qint64> sent = uploads.last().second;
            QList<qint64> parts = PlannedParts(size);
            std::sort(sent.begin(), sent.end());
            std::sort(parts.begin(), parts.end());
            QCOMPARE(sent, parts);
        }
        QCOMPARE(Completions(), renewed);
    }

    // Killed while object storage assembles the completion (held once the
    // object is whole, before it is checked and handed to the broker): the
    // next run meets the upload id claimed by that completion and ends with
    // the file in the drive. Once the first completion ends as well, the
    // drive still holds one file of the name (the broker adds no second entry
    // of a name and SHA-1 its folder holds), which downloads back whole.
    void killedWhileCompletionAssembles()
    {
        m_file = kThreeParts;
        m_rig.Api().ObjectStore().HoldCompletions(1);
        StartRunner(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() >= 1, kStepWaitMs);
        if (QTest::currentTestFailed())
            return;
        Kill();
        QCOMPARE(m_rig.Api().ObjectStore().Completing(), 1);
        StartRunner(false);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        QCOMPARE(DriveFiles(), 1);
        m_rig.Service().ReleaseHolds();
        QTRY_COMPARE_WITH_TIMEOUT(m_rig.Api().ObjectStore().Completing(), 0, kStepWaitMs);
        QCOMPARE(DriveFiles(), 1);
        const QList<FakeEntry> entries = m_rig.Service().Edit(
            [](FakeState &state) { return state.Children(FakeApi::kUserId, 0); });
        QCOMPARE(DownloadBack(entries.first()), Source().sha1);
    }

    // Many kills in a row on one upload, each at another point: inside a
    // part's body at another offset, with a part hanging, while hashing. Run
    // with VYN_UPLOAD_KILLS set to the number of kills (it takes minutes);
    // every trial of four kills ends with the file in the drive.
    void killLoop()
    {
        const int kills = qEnvironmentVariableIntValue("VYN_UPLOAD_KILLS");
        if (kills <= 0)
            QSKIP("VYN_UPLOAD_KILLS is not set");
        constexpr int kKillsPerTrial = 4;
        QRandomGenerator random(66);
        const QString host = FakeObjectStore::Host();
        for (int kill = 0; kill < kills;) {
            cleanup();
            init();
            // Two blocks of parts side by side: enough parts for every kill.
            m_file = kTwoBlocks;
            for (int inTrial = 0; inTrial < kKillsPerTrial; ++inTrial, ++kill) {
                // The hash is kept after the first run: only that one hashes.
                const int kind = inTrial == 0 ? random.bounded(4) : random.bounded(3);
                const int after = random.bounded(2);
                if (kind == 0) {
                    m_rig.Service().SetFault(QStringLiteral("PUT"),
                                             host,
                                             "/*",
                                             FakeFault::Hanging().After(after).Times(1));
                } else if (kind != 3) {
                    const qint64 offset = random.bounded(int(kSmallPart));
                    m_rig.Service().SetFault(
                        QStringLiteral("PUT"),
                        host,
                        "/*",
                        FakeFault::HoldRequestAfter(offset).After(after).Times(1));
                }
                const int held = m_rig.Service().HeldCount();
                const int puts = StoreRequests(QStringLiteral("PUT"));
                StartRunner(inTrial == 0);
                if (kind == 3) {
                    ReachPoint(Hashing);
                } else {
                    QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() > held
                                                 || StoreRequests(QStringLiteral("PUT"))
                                                        > puts + after,
                                             kStepWaitMs);
                }
                if (QTest::currentTestFailed())
                    return;
                Kill();
                m_rig.ClearFaults();
                CheckStore();
                qInfo("kill %d: kind %d after %d", kill + 1, kind, after);
            }
            ResumeToTheEnd();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The broker refuses the assembled file once, which ends that upload on
    // object storage: the same run starts the upload anew and ends with the file.
    void refusedCompletionStartsAnew_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("one block, completed by its thread") << kFile;
        QTest::newRow("two blocks, completed by the manager") << kTwoBlocks;
    }

    void refusedCompletionStartsAnew()
    {
        QFETCH(QString, file);
        m_file = file;
        m_rig.Api().ObjectStore().SetRefusedCompletions(1);
        StartRunner(true);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        CheckStore();
        QCOMPARE(DriveFiles(), 1);
        QCOMPARE(Completions(), 2);
        QCOMPARE(m_rig.Api().ObjectStore().OpenUploads(), 0);
    }
};

VYN_TEST_MAIN(TestUploadKill)
#include "tst_uploadkill.moc"
