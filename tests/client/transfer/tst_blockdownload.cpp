/*
 * Downloads files through the transfer engine and checks that what lands on disk equals the
 * source, byte for byte. initTestCase writes the source files once and starts an nginx over them;
 * each test then gets a new fake drive service and an empty target folder. A typical test
 * registers a source as a drive file, saves a task, starts its manager, waits for that thread to
 * end and compares the stored record, the file's SHA-1 and the ranges the server saw. Resume tests
 * plant block records and partial files before the start. readBuffer stands apart: it calls the
 * throttle's calculation directly.
 */
#include "DownloadSource.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/LoginInfo.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferThread.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/ReadThrottle.h"
#include "client/transfer/TransferPacing.h"
#include "client/transfer/TransferQuitWait.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/NginxServer.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryDir>

// QTest keeps column values in QVariant, which takes a type of one's own only once it is declared
// as a metatype. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FakeFault)

using namespace TransferEngineFixture;

namespace {
constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
// An upper bound of 400 s for a whole transfer. The waits poll and go on as soon as the manager
// has ended, so a fast machine does not pay for it.
constexpr int kLongWaitMs = 400000;

// The manager's thread id: the task id with the direction 0 for a download, so "dl1" becomes
// "dl1_0".
QString ManagerId(const QString &taskId)
{
    return taskId + QStringLiteral("_0");
}

// The first byte of a "bytes=B-E" header, -1 without one.
qint64 RangeBegin(const QByteArray &range)
{
    // "bytes=409600-819199" gives 409600. A missing or differently shaped header does not match
    // and gives -1, which no real offset can be.
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d+)-"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(range));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
} // namespace

class TestBlockDownload : public QObject
{
    Q_OBJECT

private:
    // Holds the source files for the whole run; both the fake service and nginx serve from here,
    // so a file has the same bytes on either server.
    QTemporaryDir m_served;
    // Keyed by the path relative to the served folder; gives the size and SHA-1 that a finished
    // download is compared with.
    QMap<QString, DownloadSource> m_sources;
    std::unique_ptr<NginxServer> m_nginx;
    std::unique_ptr<FakeApi> m_api;
    // A new folder for each test, so a file found in it was put there by that test or its
    // download.
    std::unique_ptr<QTemporaryDir> m_dest;
    QStringList m_managers;
    // Never reset, because the stores outlive a test and a reused task id would meet the old
    // records.
    int m_serial = 0;

    QString Dest() const { return m_dest->path() + QLatin1Char('/'); }
    QString Served(const QString &relative) const { return m_served.path() + '/' + relative; }

    void AddSource(const QString &relative, qint64 size, const QList<qint64> &patchAt)
    {
        // The seed grows with the number of sources made so far: 1, 17, 33 and so on. No two files
        // start from the same seed, so one delivered in place of another shows in the hash.
        const DownloadSource source = DownloadSource::Make(
            m_served.path(), relative, size, patchAt, quint32(m_sources.size() * 16 + 1));
        QVERIFY(!source.sha1.isEmpty());
        m_sources.insert(relative, source);
    }

    // A drive file backed by a served file; on "nginx" its address is nginx's.
    qint64 AddCloudFile(const QString &server, const QString &relative, qint64 parent = 0)
    {
        // The name picks the address: "nginx" is nginx answering ranges, "whole" is nginx without
        // ranges, and with "fake" no address is set here. The hash goes along in each case.
        QVariantMap fields{{QStringLiteral("sha1"), m_sources.value(relative).sha1}};
        if (server == QLatin1String("nginx"))
            fields.insert(QStringLiteral("download_url"), NginxUrl(relative, true));
        else if (server == QLatin1String("whole"))
            fields.insert(QStringLiteral("download_url"), NginxUrl(relative, false));
        return m_api->AddDiskFile(QFileInfo(relative).fileName(), Served(relative), parent, fields);
    }

    QString NginxUrl(const QString &relative, bool ranges) const
    {
        return m_nginx->Url(relative, ranges) + QStringLiteral("?c=2");
    }

    void StartTask(TransferFileInfo task)
    {
        // The task came by value, so these two fields are set on a copy. The caller's task stays
        // without them, which is why StoredBlock and StoreBlocks fill them in again from the name
        // and Dest().
        task.localname = task.name;
        task.path = Dest();
        QVERIFY(DataCenter::GetInstance()->SaveTaskInfo(false, task.taskid, task));
        m_managers << ManagerId(task.taskid);
        ThreadManager::GetInstance()->StartThread(THREAD_TYPE_TRANSFER_MANAGE,
                                                  ManagerId(task.taskid));
    }

    TransferFileInfo FileTask(const QString &taskId, qint64 id, const QString &relative)
    {
        // The size and hash come from the source itself. A path never passed to AddSource would
        // give a task of size 0 with an empty hash.
        const DownloadSource source = m_sources.value(relative);
        TransferFileInfo task;
        task.taskid = taskId;
        task.type = 1;
        task.fileid = QString::number(id);
        task.pick = m_api->PickCode(id);
        task.name = QFileInfo(relative).fileName();
        task.filesize = source.size;
        task.sha1 = source.sha1;
        return task;
    }

    QString NewTaskId() { return QStringLiteral("dl%1").arg(++m_serial); }

    bool Ended(const QString &taskId)
    {
        return ThreadManager::GetInstance()->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE,
                                                              ManagerId(taskId));
    }

    TransferFileInfo Record(const QString &taskId)
    {
        TransferFileInfo task;
        DataCenter::GetInstance()->GetTaskInfo(false, taskId, &task);
        return task;
    }

    // The ranges the download host was asked for, oldest first.
    QList<QByteArray> AskedRanges(const QString &server)
    {
        QList<QByteArray> ranges;
        // Only requests to the download host count here; the task's other calls to the service are
        // left out.
        if (server == QLatin1String("fake")) {
            for (const FakeRequest &request : m_api->Service().Requests()) {
                if (request.label == QLatin1String(DriveRoutes::kDownloadLabel))
                    ranges << request.Header("Range");
            }
            return ranges;
        }
        // The access log separates its fields with bars, and section() counts from 0, so 2 is the
        // third field, the Range header.
        for (const QString &line : m_nginx->AccessLog())
            ranges << line.section(QLatin1Char('|'), 2, 2).toLatin1();
        return ranges;
    }

    // A block record of the task's element as an earlier run left it.
    TransferBlockInfo StoredBlock(const TransferFileInfo &task, qint64 begin, qint64 size, int no)
    {
        TransferBlockInfo block;
        block.type = 1;
        block.taskid = task.taskid;
        // A block's file is named after its id, so the caller needs this id to plant a matching
        // .tmp or .dat file.
        block.blockid = QUuid::createUuid().toString();
        block.blockno = no;
        block.fileid = task.fileid;
        block.filesize = task.filesize;
        block.pick = task.pick;
        block.name = task.name;
        block.localname = task.name;
        block.path = Dest();
        // Only the place of the block is set. Its loaded count keeps the default until the caller
        // sets how far the earlier run came.
        block.begin = begin;
        block.blocksize = size;
        return block;
    }

    // Has to run before StartTask, so that the manager finds the element and its blocks already in
    // the store and resumes them.
    void StoreBlocks(const TransferFileInfo &task, const QList<TransferBlockInfo> &blocks)
    {
        TransferElementInfo element;
        element.type = 1;
        element.fileid = task.fileid;
        element.pick = task.pick;
        element.name = task.name;
        element.localname = task.name;
        element.path = Dest();
        element.filesize = task.filesize;
        DataCenter::GetInstance()->ResetElementBlocks(false, task.taskid, element, blocks);
    }

private slots:
    void initTestCase()
    {
        LoadStores();
        ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                                      [] { return new CTransferManageThread; });
        TransferQuitWait::SetPassMsForTest(5);
        // The manager's retry pauses (5 s and more) shrink to a tick.
        TransferPacing::SetPauseForTest([](int ms, const char *reason) {
            // Other pauses keep their length up to 20 ms: 5 stays 5 and 500 becomes 20.
            QThread::msleep(qstrcmp(reason, "retry") == 0 ? 1 : qMin(ms, 20));
        });
        SettingManager::GetInstance()->SetAwayModeBlockSleep(false);
        QVERIFY(m_served.isValid());
        // Sizes and patches below follow the engine's own segment length, so the borders under
        // test move along if it changes.
        const qint64 segment = CTransferThread::kDownloadSegment;
        AddSource(QStringLiteral("empty.bin"), 0, {});
        // The last patch begins 64 KiB before the end and, being 64 KiB long, reaches the last
        // byte exactly.
        AddSource(QStringLiteral("one.bin"), kMiB, {0, 64 * kKiB, 512 * kKiB, kMiB - 64 * kKiB});
        // Two blocks, 200 MiB + 1 and 200 MiB; block 0 has two segments.
        const qint64 big = 2 * segment + 1;
        // The patches at segment - 16 and big / 2 + 1 - 16 lie across the segment border and the
        // block border, 16 bytes before each and the rest behind. Bytes written at a wrong offset
        // there change the hash, which zeros alone would not show.
        AddSource(QStringLiteral("big.bin"), big, {0, segment - 16, big / 2 + 1 - 16, big - 1000});
        // Two blocks of 500 MiB.
        const qint64 huge = 1000 * kMiB;
        // Noise lies across 300 MiB, where resumeAsksTheRest goes on, and across the block border
        // at 500 MiB. A gap or an overlap at either place would spoil the hash.
        AddSource(
            QStringLiteral("huge.bin"), huge, {0, 300 * kMiB - 16, huge / 2 - 16, huge - 4096});
        // Large enough that the speed limit test takes about 10 s at 1 MiB/s.
        AddSource(QStringLiteral("ten.bin"), 10 * kMiB, {0, 5 * kMiB, 10 * kMiB - 64 * kKiB});
        AddSource(QStringLiteral("tree/a.txt"), 5, {0});
        AddSource(QStringLiteral("tree/sub/b.bin"), 300 * kKiB, {0, 200 * kKiB});
        AddSource(QStringLiteral("tree/sub/deeper/c.bin"), 1, {0});
        // Without nginx the whole suite fails here; it does not skip the nginx rows.
        QVERIFY(NginxServer::IsInstalled());
        m_nginx = std::make_unique<NginxServer>(m_served.path());
        QVERIFY(m_nginx->Start());
    }

    void init()
    {
        ResetQueues();
        m_dest = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dest->isValid());
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        DriveRoutes::Register(&m_api->Service());
        // One nginx serves all tests, so its log is emptied here; otherwise the request counts
        // would include earlier tests. The fake service needs no such step, as it is made anew.
        m_nginx->ClearAccessLog();
    }

    void cleanup()
    {
        // The managers are stopped and awaited before the service and the target folder go away,
        // because they work with both until they end.
        for (const QString &id : qAsConst(m_managers))
            ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, id);
        CUtility::WaitAllTransferQuit(m_managers);
        m_managers.clear();
        ResetQueues();
        // Puts back the stall time that faults() sets and the speed limit that speedLimit() sets,
        // since both outlive the test.
        CTransferThread::SetStallMsForTest(0);
        SettingManager::GetInstance()->SetDownloadSpeed(0);
        m_api.reset();
        m_dest.reset();
    }

    void filesArriveByteForByte_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("file");
        // Two servers and three files make six rows. The files stand for no bytes at all, a single
        // small block, and two blocks with a segment border.
        for (const QString server : {"fake", "nginx"}) {
            for (const QString file : {"empty.bin", "one.bin", "big.bin"}) {
                QTest::addRow("%s %s", qPrintable(server), qPrintable(file)) << server << file;
            }
        }
    }

    void filesArriveByteForByte()
    {
        QFETCH(QString, server);
        QFETCH(QString, file);
        const QString taskId = NewTaskId();
        StartTask(FileTask(taskId, AddCloudFile(server, file), file));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(taskId), kLongWaitMs);
        QCOMPARE(Record(taskId).status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(FakeDriveHelpers::FileSha1(Dest() + file), m_sources.value(file).sha1);
        // Only the finished file is left: no block file stays behind.
        QCOMPARE(QDir(Dest()).entryList(QDir::Files), QStringList{file});
        // With segments of 200 MiB, block 0 asks for bytes 0 to 209715199 and then for the single
        // byte 209715200; block 1 asks for 209715201 to 419430400, exactly one segment.
        if (file == QLatin1String("big.bin")) {
            // Block 0 in two segments, block 1 in one.
            QCOMPARE(AskedRanges(server).size(), 3);
        }
    }

    void folderArrivesByteForByte_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("fake") << QStringLiteral("fake");
        QTest::newRow("nginx") << QStringLiteral("nginx");
    }

    void folderArrivesByteForByte()
    {
        QFETCH(QString, server);
        const qint64 root = m_api->AddFolder(QStringLiteral("tree"));
        const qint64 sub = m_api->AddFolder(QStringLiteral("sub"), root);
        const qint64 deeper = m_api->AddFolder(QStringLiteral("deeper"), sub);
        // An empty folder: no file's path leads to it, so it can only appear on disk if the
        // download creates folders in their own right.
        m_api->AddFolder(QStringLiteral("none"), sub);
        // The path finds the served file, while the drive entry gets just its last part as name;
        // the parent ids rebuild the tree.
        AddCloudFile(server, QStringLiteral("tree/a.txt"), root);
        AddCloudFile(server, QStringLiteral("tree/sub/b.bin"), sub);
        AddCloudFile(server, QStringLiteral("tree/sub/deeper/c.bin"), deeper);
        TransferFileInfo task;
        task.taskid = NewTaskId();
        task.type = 0;
        task.fileid = QString::number(root);
        task.pick = m_api->PickCode(root);
        task.name = QStringLiteral("tree");
        // Takes the task's name as the local name, so the tree lands in Dest() under "tree" and
        // the same relative paths serve for source and target.
        StartTask(task);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(task.taskid), kLongWaitMs);
        QCOMPARE(Record(task.taskid).status, TASK_STATUS_FOLDER_FINISHED);
        for (const QString file : {"tree/a.txt", "tree/sub/b.bin", "tree/sub/deeper/c.bin"})
            QCOMPARE(FakeDriveHelpers::FileSha1(Dest() + file), m_sources.value(file).sha1);
        QVERIFY(QFileInfo(Dest() + "tree/sub/none").isDir());
    }

    void loginCookieStaysOffForeignHosts()
    {
        const QString taskId = NewTaskId();
        StartTask(FileTask(taskId, AddCloudFile("nginx", "one.bin"), "one.bin"));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(taskId), kLongWaitMs);
        QCOMPARE(Record(taskId).status, TASK_STATUS_FILE_FINISHED);
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        const QStringList loginPairs = login.cookies.value(QStringLiteral("cookie"))
                                           .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // With no pairs the loop at the end would check nothing and the test would pass without
        // proof.
        QVERIFY(!loginPairs.isEmpty());
        const QStringList log = m_nginx->AccessLog();
        // The file fits in one segment, so there is one request, and the line looked at below is
        // the one that fetched the file.
        QCOMPARE(log.size(), 1);
        // The fourth field of the log line is the Cookie header as nginx received it.
        const QString cookie = log.first().section(QLatin1Char('|'), 3, 3);
        // The address's own cookie goes as name=value, without its attributes.
        QVERIFY2(cookie.startsWith(QLatin1String("DLS=")), qPrintable(cookie));
        QVERIFY2(!cookie.contains(QLatin1String("path=")), qPrintable(cookie));
        // Splitting at the semicolon leaves a blank before each later pair; untrimmed, a leaked
        // first pair could be missed.
        for (const QString &pair : loginPairs)
            QVERIFY2(!cookie.contains(pair.trimmed()), qPrintable(cookie));
    }

    void resumeAsksTheRest_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("fake") << QStringLiteral("fake");
        QTest::newRow("nginx") << QStringLiteral("nginx");
    }

    // 1000 MiB in two blocks of 500 MiB; block 0 was stopped at 300 MiB.
    void resumeAsksTheRest()
    {
        QFETCH(QString, server);
        const QString file = QStringLiteral("huge.bin");
        const DownloadSource source = m_sources.value(file);
        const TransferFileInfo task = FileTask(NewTaskId(), AddCloudFile(server, file), file);
        // 524288000 bytes, the size of either block and the start of the second.
        const qint64 half = source.size / 2;
        TransferBlockInfo first = StoredBlock(task, 0, half, 0);
        // 314572800 bytes. The .tmp file written below has exactly this length, so the store and
        // the disk agree on where to go on.
        first.loaded = 300 * kMiB;
        const TransferBlockInfo second = StoredBlock(task, half, half, 1);
        StoreBlocks(task, {first, second});
        QVERIFY(source.WritePrefix(Dest() + first.blockid + ".tmp", first.loaded));
        StartTask(task);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(task.taskid), kLongWaitMs);
        QCOMPARE(Record(task.taskid).status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(FakeDriveHelpers::FileSha1(Dest() + file), source.sha1);
        // The two blocks need not ask in a fixed order, so the ranges are sorted. Sorting as text
        // works because each first byte here has nine digits.
        QList<QByteArray> ranges = AskedRanges(server);
        std::sort(ranges.begin(), ranges.end());
        // Segments are counted from the block's begin and not from the resume point. Block 0 goes
        // on at 300 MiB, stops at its 400 MiB border and then takes the last 100 MiB. Block 1
        // starts at 500 MiB and is cut at 700 and 900 MiB.
        const QList<QByteArray> expected{"bytes=314572800-419430399",
                                         "bytes=419430400-524287999",
                                         "bytes=524288000-734003199",
                                         "bytes=734003200-943718399",
                                         "bytes=943718400-1048575999"};
        QCOMPARE(ranges, expected);
    }

    void resumeCheck_data()
    {
        QTest::addColumn<QString>("kind");  // "tmp", "dat" or "none"
        QTest::addColumn<qint64>("good");   // leading bytes that are the file's
        QTest::addColumn<qint64>("junk");   // wrong bytes after them
        QTest::addColumn<qint64>("loaded"); // what the store says
        QTest::addColumn<bool>("target");   // the finished file is there
        QTest::addColumn<qint64>("asked");  // first byte asked for; -1 none
        // 409600 bytes, short of the 1 MiB block, so a resumed download still has something to
        // fetch.
        const qint64 part = 400 * kKiB;
        QTest::newRow("tmp equal") << "tmp" << part << 0LL << part << false << part;
        // The file has 600 KiB but the store vouches for 400. The download has to go on at 409600,
        // and the hash shows whether the junk behind that point was replaced.
        QTest::newRow("tmp longer") << "tmp" << part << 200 * kKiB << part << false << part;
        // The store claims more than the 200 KiB on disk, so the count cannot be relied on and the
        // block starts over from byte 0.
        QTest::newRow("tmp shorter") << "tmp" << 0LL << 200 * kKiB << part << false << 0LL;
        // The full .dat outweighs the store's 400 KiB: nothing is asked for and the file still has
        // to come out right.
        QTest::newRow("dat of the block's size") << "dat" << kMiB << 0LL << part << false << -1LL;
        QTest::newRow("dat shorter") << "dat" << part << 0LL << part << false << part;
        // The block is complete but 100 bytes too long. No request is expected, and the hash only
        // matches if the surplus is cut off.
        QTest::newRow("dat longer") << "dat" << kMiB << 100LL << kMiB << false << -1LL;
        // With no block file but the finished target in place, the task ends well without a
        // request.
        QTest::newRow("neither, target there") << "none" << 0LL << 0LL << kMiB << true << -1LL;
        // The store's 400 KiB have no file behind them, so the download starts at byte 0.
        QTest::newRow("neither, nothing there") << "none" << 0LL << 0LL << part << false << 0LL;
    }

    // Plants one block's record and the files of the row, lets the task run and checks the result
    // by hash and by the first byte asked for. The hash alone would not do: a download that threw
    // everything away and started over would pass it too.
    void resumeCheck()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, good);
        QFETCH(qint64, junk);
        QFETCH(qint64, loaded);
        QFETCH(bool, target);
        QFETCH(qint64, asked);
        const QString file = QStringLiteral("one.bin");
        const DownloadSource source = m_sources.value(file);
        const TransferFileInfo task = FileTask(NewTaskId(), AddCloudFile("fake", file), file);
        TransferBlockInfo block = StoredBlock(task, 0, source.size, 0);
        block.loaded = loaded;
        StoreBlocks(task, {block});
        if (kind != QLatin1String("none")) {
            const QString path = Dest() + block.blockid + '.' + kind;
            QVERIFY(source.WritePrefix(path, good));
            QFile extra(path);
            // Append keeps the good prefix and puts the junk behind it. The file closes at the end
            // of this scope, so its bytes are written out before the task starts.
            QVERIFY(extra.open(QIODevice::Append));
            extra.write(QByteArray(int(junk), 'J'));
        }
        // The finished file has to be in place before StartTask, as the manager may look for it at
        // once.
        if (target)
            QVERIFY(source.WritePrefix(Dest() + file, source.size));
        StartTask(task);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(task.taskid), kLongWaitMs);
        QCOMPARE(Record(task.taskid).status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(FakeDriveHelpers::FileSha1(Dest() + file), source.sha1);
        const QList<QByteArray> ranges = AskedRanges("fake");
        QCOMPARE(ranges.isEmpty() ? -1 : RangeBegin(ranges.first()), asked);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("file");
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<int>("error"); // 0: the task finishes after retries
        const QString one = QStringLiteral("one.bin");
        const QString big = QStringLiteral("big.bin");
        // Times(1) spends the fault on the first request, so a retry gets a proper answer and the
        // task finishes. Without it the fault stays, and the row names the error left in the end.
        QTest::newRow("fake cut-off body once")
            << "fake" << one << FakeFault::CutOff().Times(1) << 0;
        QTest::newRow("fake cut-off body always")
            << "fake" << one << FakeFault::CutOff() << TRANSFER_ERROR_NETWORK;
        QTest::newRow("fake 500 once") << "fake" << one << FakeFault::WithStatus(500).Times(1) << 0;
        QTest::newRow("fake 500 always")
            << "fake" << one << FakeFault::WithStatus(500) << TRANSFER_ERROR_TRANSFER;
        QTest::newRow("fake hang once") << "fake" << one << FakeFault::Hanging().Times(1) << 0;
        QTest::newRow("fake hang always")
            << "fake" << one << FakeFault::Hanging() << TRANSFER_ERROR_NETWORK;
        // These rows use big.bin because it needs several ranges. Writing a whole body into the
        // place of one range would put bytes at the wrong offsets.
        QTest::newRow("fake 200 for a range once")
            << "fake" << big << FakeFault::WholeBodyForRange().Times(1) << 0;
        QTest::newRow("fake 200 for a range always")
            << "fake" << big << FakeFault::WholeBodyForRange() << TRANSFER_ERROR_TRANSFER;
        // The empty fault is only a filler: this nginx address ignores ranges by itself, and
        // faults() installs a fault for "fake" alone.
        QTest::newRow("nginx 200 for a range")
            << "whole" << big << FakeFault() << TRANSFER_ERROR_TRANSFER;
        // A whole body is fine here, because one.bin is a single block in a single segment and the
        // answer is just what was wanted.
        QTest::newRow("nginx 200 for the whole file") << "whole" << one << FakeFault() << 0;
    }

    void faults()
    {
        QFETCH(QString, server);
        QFETCH(QString, file);
        QFETCH(FakeFault, fault);
        QFETCH(int, error);
        // Short only where the fake hangs: on a busy machine a half-second
        // gap in another reply read as a stall and ended it as a network error.
        CTransferThread::SetStallMsForTest(fault.kind == FakeFault::Hang ? 500 : 10000);
        if (server == QLatin1String("fake")) {
            // Bound to GET requests for files on the download host, so listing and address calls
            // still work and the failure comes from the block's own transfer.
            m_api->Service().SetFault(QStringLiteral("GET"),
                                      QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                      "/file/*",
                                      fault);
        }
        const QString taskId = NewTaskId();
        StartTask(FileTask(taskId, AddCloudFile(server, file), file));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(taskId), kLongWaitMs);
        const TransferFileInfo task = Record(taskId);
        const QString target = Dest() + file;
        // In these rows the fault has to leave no trace: the status and the hash are the same as
        // after an undisturbed download.
        if (error == 0) {
            QCOMPARE(task.status, TASK_STATUS_FILE_FINISHED);
            QCOMPARE(FakeDriveHelpers::FileSha1(target), m_sources.value(file).sha1);
            return;
        }
        QVERIFY(task.status != TASK_STATUS_FILE_FINISHED);
        // A failed task keeps one entry for its one file, with the row's error, and nothing may
        // stand under the final name that could pass for a complete download.
        QCOMPARE(task.failed.size(), 1);
        QCOMPARE(task.failed.first().error, error);
        QVERIFY(!QFileInfo::exists(target));
    }

    void tls_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("test authority trusted") << true;
        QTest::newRow("not trusted") << false;
    }

    void tls()
    {
        QFETCH(bool, trusted);
        const QString host = QLatin1String(DriveRoutes::kDownloadLabel) + QLatin1Char('.')
                             + ServiceHosts::MainDomain();
        // The host name is handed over so that the served certificate can match the https address
        // built below.
        QVERIFY(m_api->ServeTls({host}));
        if (!trusted) {
            // Limits the default configuration to the system's authorities, which do not include
            // the test's. It comes after ServeTls so that this setting has the last word.
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setCaCertificates(QSslConfiguration::systemCaCertificates());
            QSslConfiguration::setDefaultConfiguration(config);
        }
        const QString file = QStringLiteral("one.bin");
        const qint64 id = AddCloudFile("fake", file);
        const QString pick = m_api->PickCode(id);
        // The address contains the pick code, which exists only once the file has been added, so
        // it is set in a second step.
        m_api->Service().Edit([&](FakeState &state) {
            state.Entry(id)->fields.insert(
                QStringLiteral("download_url"),
                QStringLiteral("https://%1/file/%2?c=2").arg(host, pick));
            return true;
        });
        const QString taskId = NewTaskId();
        StartTask(FileTask(taskId, id, file));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(taskId), kLongWaitMs);
        const TransferFileInfo task = Record(taskId);
        if (trusted) {
            QCOMPARE(task.status, TASK_STATUS_FILE_FINISHED);
            QCOMPARE(FakeDriveHelpers::FileSha1(Dest() + file), m_sources.value(file).sha1);
        } else {
            // A refused handshake has to show up as a network error, with no target file left
            // behind.
            QCOMPARE(task.failed.size(), 1);
            QCOMPARE(task.failed.first().error, TRANSFER_ERROR_NETWORK);
            QVERIFY(!QFileInfo::exists(Dest() + file));
        }
    }

    void speedLimit()
    {
        // Set before the task starts, so that the very first read is already limited.
        SettingManager::GetInstance()->SetDownloadSpeed(kMiB);
        const QString file = QStringLiteral("ten.bin");
        const QString taskId = NewTaskId();
        QElapsedTimer clock;
        // Starts before the task, so the measured time covers the entire transfer. Only a lower
        // bound is checked, and a slow machine cannot break it; 9 s leaves a margin below the
        // nominal 10.
        clock.start();
        StartTask(FileTask(taskId, AddCloudFile("nginx", file), file));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(taskId), kLongWaitMs);
        // At 1 MiB/s no machine moves 10 MiB in less than 9 s.
        QVERIFY2(clock.elapsed() >= 9000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(Record(taskId).status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(FakeDriveHelpers::FileSha1(Dest() + file), m_sources.value(file).sha1);
    }

    // Each row gives a speed limit, a file size, a task id and a reading of the machine, then the
    // buffer size and flag expected. Many rows sit on either side of a threshold, so a comparison
    // changed from "above" to "at least" turns one of them red.
    void readBuffer_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<int>("memory");
        QTest::addColumn<int>("disk");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("modified");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("throttled");
        const qint64 full = ReadThrottle::kFullBuffer;
        const qint64 small = 100 * kMiB;
        const qint64 large = 300 * kMiB;
        QTest::newRow("no limit") << 0LL << small << "t" << 50 << 10 << 8000LL << 100LL << full
                                  << false;
        // The buffer is a tenth of the limit: 1048576 / 10 = 104857.6, cut to 104857.
        QTest::newRow("1 MiB/s, small file")
            << kMiB << small << "t" << 50 << 10 << 8000LL << 100LL << 104857LL << false;
        // At 300 MiB the share is halved: 1048576 / 20 = 52428.8, cut to 52428.
        QTest::newRow("1 MiB/s, large file shares the limit")
            << kMiB << large << "t" << 50 << 10 << 8000LL << 100LL << 52428LL << false;
        // Only the task id differs from the small-file row, so it alone lifts the limit.
        QTest::newRow("document preview is never limited")
            << kMiB << small << "{x}pdf" << 50 << 10 << 8000LL << 100LL << full << false;
        // Two bounds apply: 104857 from the limit and 629145 from the busy disk, as the next row
        // shows. The smaller one is the size, but the flag still reports the disk.
        QTest::newRow("disk 92 %, limited")
            << kMiB << small << "t" << 50 << 92 << 8000LL << 100LL << 104857LL << true;
        QTest::newRow("disk 92 %, no limit")
            << 0LL << small << "t" << 50 << 92 << 8000LL << 100LL << 629145LL << true;
        // The cast cuts the fraction off, so BufferSize has to cut as well and not round.
        QTest::newRow("disk 96 %")
            << 0LL << small << "t" << 50 << 96 << 8000LL << 100LL << qint64(0.2 * full) << true;
        QTest::newRow("disk 95 %")
            << 0LL << small << "t" << 50 << 95 << 8000LL << 100LL << qint64(0.24 * full) << true;
        QTest::newRow("disk 90 %")
            << 0LL << small << "t" << 50 << 90 << 8000LL << 100LL << qint64(0.28 * full) << true;
        QTest::newRow("disk 81 %")
            << 0LL << small << "t" << 50 << 81 << 8000LL << 100LL << qint64(0.32 * full) << true;
        // The border itself: 80 % leaves the buffer full, while 81 % in the row before reduces it.
        QTest::newRow("disk 80 %")
            << 0LL << small << "t" << 50 << 80 << 8000LL << 100LL << full << false;
        // 410 of 1000 MiB is 41 %, just over the threshold; 400 in the next row is exactly 40 %
        // and does not count.
        QTest::newRow("modified above 40 % of available")
            << 0LL << small << "t" << 50 << 10 << 1000LL << 410LL << qint64(0.02 * full) << true;
        QTest::newRow("modified at 40 %")
            << 0LL << small << "t" << 50 << 10 << 1000LL << 400LL << full << false;
        // 4097 of 100000 MiB is only about 4 %, so it is the absolute bound and not the share that
        // takes effect.
        QTest::newRow("modified above 4096 MiB")
            << 0LL << small << "t" << 50 << 10 << 100000LL << 4097LL << qint64(0.02 * full) << true;
        // With the disk at 75 % the memory decides: 86, 81 and 76 % give the factors 0.02, 0.04
        // and 0.08 in this row and the next two.
        QTest::newRow("disk 75 %, memory 86 %")
            << 0LL << small << "t" << 86 << 75 << 8000LL << 100LL << qint64(0.02 * full) << true;
        QTest::newRow("disk 75 %, memory 81 %")
            << 0LL << small << "t" << 81 << 75 << 8000LL << 100LL << qint64(0.04 * full) << true;
        QTest::newRow("disk 75 %, memory 76 %")
            << 0LL << small << "t" << 76 << 75 << 8000LL << 100LL << qint64(0.08 * full) << true;
        // Memory at 90 % has no effect by itself: at 70 % the disk is not busy enough for it to
        // count.
        QTest::newRow("disk 70 %, memory 90 %")
            << 0LL << small << "t" << 90 << 70 << 8000LL << 100LL << full << false;
        // The factors are not multiplied: memory's 0.02 is taken alone, being below the disk's.
        QTest::newRow("disk 92 % and memory 86 %: the smaller factor")
            << 0LL << small << "t" << 86 << 92 << 8000LL << 100LL << qint64(0.02 * full) << true;
    }

    // The reading of the machine is passed in as a sample, so the results do not depend on the
    // computer that runs the test.
    void readBuffer()
    {
        QFETCH(qint64, limit);
        QFETCH(qint64, fileSize);
        QFETCH(QString, taskId);
        QFETCH(int, memory);
        QFETCH(int, disk);
        QFETCH(qint64, available);
        QFETCH(qint64, modified);
        QFETCH(qint64, size);
        QFETCH(bool, throttled);
        ReadThrottle::Sample sample;
        sample.memoryPercent = memory;
        sample.diskPercent = disk;
        sample.availableMib = available;
        sample.modifiedMib = modified;
        const ReadThrottle::Result result
            = ReadThrottle::BufferSize(limit, fileSize, taskId, sample);
        QCOMPARE(result.size, size);
        QCOMPARE(result.throttled, throttled);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below, after
// the class is complete.
VYN_TEST_MAIN(TestBlockDownload)
#include "tst_blockdownload.moc"
