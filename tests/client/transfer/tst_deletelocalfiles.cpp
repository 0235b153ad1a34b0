#include "DownloadSource.h"
#include "client/records/TransferCodes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/RunnerRig.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/StoreHolder.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>

namespace {
// The runner suites' waits and file. Files above kSegment go in two blocks;
// the check hashes 10 MiB at a time, so a file of two blocks is checked in
// two steps.
using namespace RunnerSuite;
const QString kFolder = QStringLiteral("相册");
const QString kSubfolder = QStringLiteral("子");
const QString kSmall = QStringLiteral("small.txt");
const QByteArray kSmallBytes = QByteArrayLiteral("a small file of the drive");
// A file of the drive's root small enough for one block.
const QString kNote = QStringLiteral("note.txt");
const QByteArray kUserBytes = QByteArrayLiteral("the user's own file");
const QString kWrongSha1 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");

// How the removal meets the session: in it; recorded, then the exit or a
// kill before it ends and the next start completes it; or confirmed in the
// session after the one that finished the download.
enum Mode { Session, Exit, Kill, NextSession };
// What was downloaded, and what the user did around it.
enum Kind {
    File,
    // The user's own file took the download's name before the merge.
    FileBeside,
    // The user's own file took the finished file's place after the download.
    FileReplaced,
    Folder,
    // The user made the folder of the download's name before its walk.
    FolderInUsers,
};
} // namespace

// "同时删除本地文件" through the headless runner, a child process, and the
// page's removal: only what the download wrote goes, in the session, across
// an exit or a kill, and whatever the user put under its names stays.
class TestDeleteLocalFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_served;
    DownloadSource m_source;
    // Its outside folder is where links put in the destination point: nothing of it may change.
    RunnerRig m_rig;
    std::unique_ptr<QTemporaryDir> m_logs;
    QString m_noteSha1;
    qint64 m_noteId = 0;
    qint64 m_fileId = 0;
    qint64 m_folderId = 0;
    // The folder walk's first listing waits for the test while set.
    std::atomic<bool> m_holdWalk{false};
    std::atomic<int> m_walks{0};
    QSemaphore m_walkRelease;

    QStringList Args(const QString &entry, bool folder, const QStringList &extra) const
    {
        RunnerArgs args = m_rig.Args(m_rig.Dest());
        args << QStringLiteral("--log-folder") << m_logs->path();
        if (!entry.isEmpty())
            args << (folder ? QStringLiteral("--folder") : QStringLiteral("--file")) << entry;
        return args << extra;
    }

    QString FileEntry(const QString &sha1 = QString()) const
    {
        return RunnerArgs::FileEntry(
            m_rig.Api(), m_fileId, m_source.size, sha1.isEmpty() ? m_source.sha1 : sha1, kFile);
    }

    QString NoteEntry() const
    {
        return RunnerArgs::FileEntry(m_rig.Api(), m_noteId, kSmallBytes.size(), m_noteSha1, kNote);
    }

    QString FolderEntry() const
    {
        return RunnerArgs::FolderEntry(m_rig.Api(), m_folderId, kFolder);
    }

    void Start(const QString &entry, bool folder, const QStringList &extra = {})
    {
        QVERIFY(m_rig.Start(Args(entry, folder, extra)));
    }

    void Finish()
    {
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        QVERIFY2(m_rig.Runner().Lines().contains(QStringLiteral("done 1"))
                     || m_rig.Runner().Lines().contains(QStringLiteral("quit")),
                 qPrintable(m_rig.Runner().Lines().join('\n')));
    }

    // A run that stays removes every task and quits once the removal ended.
    void RemoveAndWait(const QByteArray &box)
    {
        m_rig.Runner().Write("remove" + box);
        QVERIFY2(!m_rig.WaitFor(QStringLiteral("removing")).isEmpty(),
                 qPrintable(m_rig.Runner().Describe()));
        QVERIFY(!m_rig.WaitFor(QStringLiteral("idle")).isEmpty());
        m_rig.Runner().Write("quit\n");
        Finish();
    }

    // The removal's look has begun and stays held, and the page's call has
    // returned: both lines, in whichever order they come.
    bool LookHeldAndCallReturned()
    {
        bool looking = false;
        bool returned = false;
        m_rig.Runner().WaitForLine(
            [&](const QString &line) {
                looking = looking || line == QLatin1String("looking");
                returned = returned || line == QLatin1String("removing");
                return looking && returned;
            },
            kStepWaitMs);
        return looking && returned;
    }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QVERIFY(TestFiles::Write(path, bytes));
    }

    static QByteArray Read(const QString &path) { return TestFiles::Read(path); }

    // Rows the tasks left in the store, its record of removals and of written items among them.
    int StoredRows() const
    {
        int rows = 0;
        for (const char *table : {"file", "element", "block", "segment", "removal", "written"})
            rows += qMax(0, StoreFixture::Count(m_rig.Store(), QString::fromLatin1(table)));
        return rows;
    }

    // The block files under the destination, by their generated names.
    QStringList BlockFiles() const { return RunnerSuite::BlockFiles(m_rig.Dest()); }

    bool Logged(const QString &text) const
    {
        QDirIterator logs(m_logs->path(), QDir::Files);
        while (logs.hasNext()) {
            if (Read(logs.next()).contains(text.toUtf8()))
                return true;
        }
        return false;
    }

    // Everything in the outside folder, links as their targets, not followed.
    QMap<QString, QByteArray> OutsideNow() const
    {
        QMap<QString, QByteArray> seen;
        QDirIterator items(m_rig.Outside(),
                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (items.hasNext()) {
            const QString path = items.next();
            const QFileInfo info = items.fileInfo();
            seen.insert(path,
                        info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
                        : info.isDir()   ? QByteArray("folder")
                                         : Read(path));
        }
        return seen;
    }

    // The plain files under the destination that hold those bytes.
    QStringList Holding(const QString &sha1) const
    {
        QStringList found;
        QDirIterator files(
            m_rig.Dest(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!files.fileInfo().isSymLink() && FakeDriveHelpers::FileSha1(path) == sha1)
                found << path;
        }
        return found;
    }

    static void CheckLink(const QString &path, const QString &target)
    {
        QVERIFY2(QFileInfo(path).isSymLink(), qPrintable(path));
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    }

    QString BesideName() const
    {
        return QStringLiteral("big_%1.bin").arg(m_rig.Api().PickCode(m_fileId));
    }

    // The first run of a kind, to the download's end; stay: the run goes on
    // until told to quit; extra: more of the runner's options.
    void Download(Kind kind, bool stay, QStringList extra = {})
    {
        if (stay)
            extra << QStringLiteral("--stay");
        if (kind == FileBeside)
            extra << QStringLiteral("--hold-renamed");
        const bool folder = kind == Folder || kind == FolderInUsers;
        m_holdWalk = kind == FolderInUsers;
        Start(folder ? FolderEntry() : FileEntry(), folder, extra);
        if (kind == FileBeside) {
            QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
            QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
            WriteFile(m_rig.Dest(kFile), kUserBytes);
            m_rig.Runner().Write("\n\n");
        }
        if (kind == FolderInUsers) {
            QTRY_VERIFY_WITH_TIMEOUT(m_walks.load() > 0, kStepWaitMs);
            QVERIFY(QDir().mkdir(m_rig.Dest(kFolder)));
            WriteFile(m_rig.Dest(kFolder + QStringLiteral("/mine.txt")), kUserBytes);
            m_holdWalk = false;
            m_walkRelease.release();
        }
        QVERIFY(!m_rig.WaitFor(QStringLiteral("finished ")).isEmpty());
    }

    // What the download wrote, which goes with the box ticked.
    QStringList Downloaded(Kind kind) const
    {
        switch (kind) {
        case File:
            return {m_rig.Dest(kFile)};
        case FileBeside:
            return {m_rig.Dest(BesideName())};
        case FileReplaced:
            return {};
        case Folder:
            return {m_rig.Dest(kFolder)};
        case FolderInUsers:
            return {m_rig.Dest(kFolder + QLatin1Char('/') + kFile),
                    m_rig.Dest(kFolder + QLatin1Char('/') + kSubfolder)};
        }
        return {};
    }

    // The user's items, which stay whatever the box says.
    QStringList Users(Kind kind) const
    {
        switch (kind) {
        case FileBeside:
        case FileReplaced:
            return {m_rig.Dest(kFile)};
        case FolderInUsers:
            return {m_rig.Dest(kFolder + QStringLiteral("/mine.txt"))};
        default:
            return {};
        }
    }

    void CheckDownloadedThere(Kind kind)
    {
        switch (kind) {
        case File:
            QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest(kFile)), m_source.sha1);
            break;
        case FileBeside:
            QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest(BesideName())), m_source.sha1);
            break;
        case Folder:
        case FolderInUsers:
            QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest(kFolder + QLatin1Char('/') + kFile)),
                     m_source.sha1);
            QCOMPARE(Read(m_rig.Dest(kFolder + QLatin1Char('/') + kSubfolder + QLatin1Char('/')
                                     + kSmall)),
                     kSmallBytes);
            break;
        case FileReplaced:
            break;
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_served.isValid());
        const qint64 size = 2 * kSegment + 1;
        m_source = DownloadSource::Make(
            m_served.path(), kFile, size, {0, kSegment - 16, size - 4096}, 11);
        QVERIFY(!m_source.sha1.isEmpty());
        const QString note = m_served.path() + QLatin1Char('/') + kNote;
        WriteFile(note, kSmallBytes);
        m_noteSha1 = FakeDriveHelpers::FileSha1(note);
    }

    void init()
    {
        QVERIFY(m_rig.Open(RunnerRig::Download));
        m_logs = std::make_unique<QTemporaryDir>();
        QVERIFY(m_logs->isValid());
        const QString source = m_served.path() + QLatin1Char('/') + kFile;
        const QVariantMap sha1{{QStringLiteral("sha1"), m_source.sha1}};
        m_fileId = m_rig.Api().AddDiskFile(kFile, source, 0, sha1);
        m_folderId = m_rig.Api().AddFolder(kFolder);
        m_rig.Api().AddDiskFile(kFile, source, m_folderId, sha1);
        m_rig.Api().AddFile(kSmall, kSmallBytes, m_rig.Api().AddFolder(kSubfolder, m_folderId));
        m_noteId = m_rig.Api().AddDiskFile(kNote, m_served.path() + QLatin1Char('/') + kNote);
        m_walks = 0;
        m_rig.Service().SetGate([this](const FakeRequest &request, FakeReply &) {
            if (request.path.startsWith("/pc/ufile/downfolders") && m_holdWalk) {
                ++m_walks;
                m_walkRelease.tryAcquire(1, kStepWaitMs);
            }
            return false;
        });
    }

    void cleanup()
    {
        m_holdWalk = false;
        m_walkRelease.release(10);
        m_rig.Service().SetGate({});
        m_rig.Close();
        m_walkRelease.acquire(m_walkRelease.available());
        m_logs.reset();
    }

    // A file of the user's takes the download's name while its blocks
    // arrive (a mail attachment saved there, say); then the task is
    // removed. Nothing of the download had that name yet: the user's file
    // stays, and the block files go either way.
    void usersFileDuringTheBlocksStays_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("deleteLocal");
        for (const bool deleteLocal : {true, false}) {
            const char *box = deleteLocal ? ", local files too" : "";
            QTest::addRow("in the session%s", box) << int(Session) << deleteLocal;
            QTest::addRow("across an exit%s", box) << int(Exit) << deleteLocal;
            QTest::addRow("across a kill -9%s", box) << int(Kill) << deleteLocal;
        }
    }

    void usersFileDuringTheBlocksStays()
    {
        QFETCH(int, mode);
        QFETCH(bool, deleteLocal);
        Start(FileEntry(), false, {QStringLiteral("--hold-renamed")});
        QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
        QVERIFY(!BlockFiles().isEmpty());
        WriteFile(m_rig.Dest(kFile), kUserBytes);
        m_rig.Runner().Write(deleteLocal ? "remove local\n" : "remove\n");
        QVERIFY2(!m_rig.WaitFor(QStringLiteral("removing")).isEmpty(),
                 qPrintable(m_rig.Runner().Describe()));
        if (mode == Session) {
            // The held block threads go on, see the stop and end: the removal ends.
            m_rig.Runner().Write("\n\n");
            Finish();
        } else {
            if (mode == Kill) {
                QVERIFY(m_rig.Runner().Kill());
            } else {
                m_rig.Runner().Write("exit\n");
                Finish();
            }
            Start(QString(), false);
            Finish();
        }
        QCOMPARE(Read(m_rig.Dest(kFile)), kUserBytes);
        QCOMPARE(BlockFiles(), QStringList());
        QCOMPARE(StoredRows(), 0);
    }

    // A finished download removed with the box ticked loses what it wrote;
    // unticked, nothing. What the user put under its names stays: a file
    // that took its name before the merge (the merge went beside it as
    // "big_<pick>.bin"), a file put in the finished file's place between
    // the exit and the next start, a folder made before the walk.
    void finishedDownloadRemoved_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("deleteLocal");
        const QList<QPair<Kind, const char *>> kinds{{File, "file"},
                                                     {FileBeside, "file beside the user's"},
                                                     {Folder, "folder"},
                                                     {FolderInUsers, "folder in the user's"}};
        for (const auto &kind : kinds) {
            QTest::addRow("%s, in the session", kind.second)
                << int(kind.first) << int(Session) << true;
            QTest::addRow("%s, across an exit", kind.second)
                << int(kind.first) << int(Exit) << true;
            QTest::addRow("%s, across a kill -9", kind.second)
                << int(kind.first) << int(Kill) << true;
            QTest::addRow("%s, in the next session", kind.second)
                << int(kind.first) << int(NextSession) << true;
            QTest::addRow("%s, in the session, local files kept", kind.second)
                << int(kind.first) << int(Session) << false;
        }
        QTest::newRow("file replaced, across an exit") << int(FileReplaced) << int(Exit) << true;
        QTest::newRow("file replaced, across a kill -9") << int(FileReplaced) << int(Kill) << true;
        QTest::newRow("file replaced, in the next session")
            << int(FileReplaced) << int(NextSession) << true;
    }

    void finishedDownloadRemoved()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(bool, deleteLocal);
        Download(Kind(kind), mode != NextSession);
        if (QTest::currentTestFailed())
            return;
        CheckDownloadedThere(Kind(kind));
        const QByteArray box = deleteLocal ? " local\n" : "\n";
        if (mode == Session) {
            RemoveAndWait(box);
        } else if (mode == NextSession) {
            Finish();
        } else {
            m_rig.Runner().Write("remove-later" + box);
            QVERIFY2(!m_rig.WaitFor(QStringLiteral("removing")).isEmpty(),
                     qPrintable(m_rig.Runner().Describe()));
            if (mode == Kill) {
                QVERIFY(m_rig.Runner().Kill());
            } else {
                m_rig.Runner().Write("exit\n");
                Finish();
            }
        }
        if (kind == FileReplaced) {
            QVERIFY(QFile::remove(m_rig.Dest(kFile)));
            WriteFile(m_rig.Dest(kFile), kUserBytes);
        }
        if (mode == NextSession) {
            Start(QString(), false, {QStringLiteral("--stay")});
            RemoveAndWait(box);
        } else if (mode != Session) {
            Start(QString(), false);
            Finish();
        }
        for (const QString &path : Downloaded(Kind(kind)))
            QVERIFY2(QFileInfo::exists(path) != deleteLocal, qPrintable(path));
        if (!deleteLocal)
            CheckDownloadedThere(Kind(kind));
        for (const QString &path : Users(Kind(kind)))
            QCOMPARE(Read(path), kUserBytes);
        if (kind == FolderInUsers)
            QVERIFY(QFileInfo(m_rig.Dest(kFolder)).isDir());
        QCOMPARE(StoredRows(), 0);
        // What stays of the user's under the download's own names is told.
        if (deleteLocal && (kind == FileReplaced || kind == FolderInUsers))
            QVERIFY(Logged(QStringLiteral("local item kept")));
    }

    // The run ends before the removal with the local files does: an exit or
    // a kill while the look at what the download wrote is held (the page's
    // call has returned, nothing is deleted yet), or an exit after the look
    // whose stored items the next start finds garbled. Or the look cannot
    // store what it found (another program holds the store): the removal
    // ends in the session from what the look kept, and the next start
    // finds nothing more to take. The next start completes the removal:
    // the download's own items go, the user's stay.
    void removalLookAcrossTheNextStart_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("exit while the look is held") << "exit";
        QTest::newRow("kill -9 while the look is held") << "kill";
        QTest::newRow("the look's items garbled") << "garbled";
        QTest::newRow("the look's items not stored, store held") << "held";
    }

    void removalLookAcrossTheNextStart()
    {
        QFETCH(QString, end);
        const bool garbled = end == QLatin1String("garbled");
        Download(FolderInUsers, true, {QStringLiteral("--hold-look")});
        if (QTest::currentTestFailed())
            return;
        CheckDownloadedThere(FolderInUsers);
        const QString looked = QStringLiteral("select taskid from removal where items is not null");
        if (end == QLatin1String("held")) {
            m_rig.Runner().Write("remove local\n");
            QVERIFY2(LookHeldAndCallReturned(), qPrintable(m_rig.Runner().Describe()));
            // The finished download's own last writes are in: only the look's meets the holder.
            QTRY_COMPARE_WITH_TIMEOUT(
                StoreFixture::Count(m_rig.Store(), QStringLiteral("block")), 0, kStepWaitMs);
            {
                StoreHolder holder(m_rig.Store());
                QVERIFY(holder.Held());
                m_rig.Runner().Write("\n");
                QTRY_VERIFY_WITH_TIMEOUT(Logged(QStringLiteral("removal's look not stored")),
                                         kStepWaitMs);
            }
            // The removal ends in the session, from what the look kept.
            QVERIFY2(!m_rig.WaitFor(QStringLiteral("idle")).isEmpty(),
                     qPrintable(m_rig.Runner().Describe()));
            for (const QString &path : Downloaded(FolderInUsers))
                QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
            for (const QString &path : Users(FolderInUsers))
                QCOMPARE(Read(path), kUserBytes);
            m_rig.Runner().Write("exit\n");
            Finish();
            QCOMPARE(StoredRows(), 0);
        } else if (garbled) {
            m_rig.Runner().Write("remove-later local\n");
            QVERIFY2(LookHeldAndCallReturned(), qPrintable(m_rig.Runner().Describe()));
            m_rig.Runner().Write("\n");
            QTRY_COMPARE_WITH_TIMEOUT(
                StoreFixture::Rows(m_rig.Store(), looked).size(), 1, kStepWaitMs);
            m_rig.Runner().Write("exit\n");
            Finish();
            QVERIFY(
                StoreFixture::Exec(m_rig.Store(), {"update removal set items='[{\"path\":1}'"}));
        } else {
            m_rig.Runner().Write("remove local\n");
            QVERIFY2(LookHeldAndCallReturned(), qPrintable(m_rig.Runner().Describe()));
            if (end == QLatin1String("kill")) {
                QVERIFY(m_rig.Runner().Kill());
            } else {
                m_rig.Runner().Write("exit\n");
                Finish();
            }
            QCOMPARE(StoreFixture::Rows(m_rig.Store(), looked), QList<QStringList>());
            CheckDownloadedThere(FolderInUsers);
        }
        if (end != QLatin1String("held"))
            QCOMPARE(StoreFixture::Count(m_rig.Store(), QStringLiteral("removal")), 1);

        Start(QString(), false);
        Finish();
        for (const QString &path : Downloaded(FolderInUsers))
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : Users(FolderInUsers))
            QCOMPARE(Read(path), kUserBytes);
        QVERIFY(QFileInfo(m_rig.Dest(kFolder)).isDir());
        QCOMPARE(StoredRows(), 0);
    }

    // A folder of the download is shut to the engine's user (run as an
    // ordinary one, as root passes every permission) before the removal's
    // look reaches it: what is in it cannot be shown to be the download's
    // and stays, with the folder; the rest goes, and the removal ends.
    void refusedFolderKeptByTheLook()
    {
        if (const char *why = RunnerRig::WhyNoOrdinaryUser())
            QSKIP(why);
        QVERIFY(m_rig.RunAsOrdinaryUser({m_logs->path()}));
        Download(Folder, true, {QStringLiteral("--hold-look")});
        if (QTest::currentTestFailed())
            return;
        CheckDownloadedThere(Folder);
        const QString refused = m_rig.Dest(kFolder + QLatin1Char('/') + kSubfolder);
        QCOMPARE(QFileInfo(refused).ownerId(), OrdinaryUser::kId);
        m_rig.Runner().Write("remove local\n");
        QVERIFY2(LookHeldAndCallReturned(), qPrintable(m_rig.Runner().Describe()));
        QVERIFY(QFile::setPermissions(refused, QFileDevice::Permissions()));
        m_rig.Runner().Write("\n");
        QVERIFY2(!m_rig.WaitFor(QStringLiteral("idle")).isEmpty(),
                 qPrintable(m_rig.Runner().Describe()));
        m_rig.Runner().Write("quit\n");
        Finish();
        QVERIFY(!QFileInfo::exists(m_rig.Dest(kFolder + QLatin1Char('/') + kFile)));
        QCOMPARE(Read(refused + QLatin1Char('/') + kSmall), kSmallBytes);
        QVERIFY(Logged(QStringLiteral("local item kept")));
        QCOMPARE(StoredRows(), 0);
    }

    // The drive lists a SHA-1 the bytes do not have; the run stops once the
    // merged file has its name, or inside its check, and before the next
    // start the user edits that file in place (same size, its tag kept).
    // The next check fails, and the file, the user's now, stays.
    void failedMergeEditedInPlaceStays_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<bool>("kill");
        QTest::newRow("after the merge's rename, quit") << "merged" << false;
        QTest::newRow("after the merge's rename, kill -9") << "merged" << true;
        QTest::newRow("during the check, quit") << "hash" << false;
        QTest::newRow("during the check, kill -9") << "hash" << true;
    }

    void failedMergeEditedInPlaceStays()
    {
        QFETCH(QString, hold);
        QFETCH(bool, kill);
        QStringList extra{QStringLiteral("--hold-renamed")};
        if (hold == QLatin1String("merged"))
            extra << QStringLiteral("--hold-merged");
        else
            extra << QStringLiteral("--hold-progress") << hold;
        Start(FileEntry(kWrongSha1), false, extra);
        QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
        QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
        m_rig.Runner().Write("\n\n");
        // The check proper comes once the merged file has its name.
        QVERIFY(!m_rig.WaitFor(QStringLiteral("merged ")).isEmpty());
        if (hold != QLatin1String("merged")) {
            QVERIFY(!m_rig.Runner()
                         .WaitForLine(
                             [](const QString &line) {
                                 return line.startsWith(QLatin1String("progress "))
                                        && !line.endsWith(QLatin1String("hash=0"))
                                        && !line.endsWith(QLatin1String("hash=100"));
                             },
                             kStepWaitMs)
                         .isEmpty());
        }
        if (kill) {
            QVERIFY(m_rig.Runner().Kill());
        } else {
            m_rig.Runner().Write("quit\n");
            Finish();
        }
        QCOMPARE(QFileInfo(m_rig.Dest(kFile)).size(), m_source.size);
        {
            QFile file(m_rig.Dest(kFile));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(100));
            QVERIFY(file.write("edited") == 6);
        }
        const QByteArray edited = Read(m_rig.Dest(kFile));

        Start(QString(), false);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        const QString task
            = m_rig.Runner().Lines().filter(QRegularExpression(QStringLiteral("^task "))).value(0);
        QCOMPARE(task.section(QLatin1Char(' '), 2),
                 QStringLiteral("%1 %2").arg(TASK_STATUS_STOPPED).arg(TRANSFER_ERROR_INTEGRITY));
        QVERIFY(Read(m_rig.Dest(kFile)) == edited);
    }

    // A symbolic link at the download's name, naming nothing or a file
    // outside, is a taken name, whether it was there before the start, came
    // while the blocks ran or while they were joined (after the name was
    // looked at); so is one at "_(1)" behind the user's file. The download
    // goes beside it, and neither the download nor its removal with the
    // local files creates, changes or deletes anything outside the destination.
    void linkAtTheDownloadsName_data()
    {
        QTest::addColumn<bool>("oneBlock");
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("numbered");
        QTest::newRow("dangling, two blocks, before the start")
            << false << true << "start" << false;
        QTest::newRow("dangling, one block, before the start") << true << true << "start" << false;
        QTest::newRow("dangling, two blocks, while the blocks run")
            << false << true << "blocks" << false;
        QTest::newRow("dangling, one block, while the block runs")
            << true << true << "blocks" << false;
        QTest::newRow("dangling, two blocks, while they are joined")
            << false << true << "merge" << false;
        QTest::newRow("dangling at _(1) behind the user's file")
            << false << true << "start" << true;
        QTest::newRow("to a file, two blocks, before the start")
            << false << false << "start" << false;
        QTest::newRow("to a file, one block, while the block runs")
            << true << false << "blocks" << false;
    }

    void linkAtTheDownloadsName()
    {
        QFETCH(bool, oneBlock);
        QFETCH(bool, dangling);
        QFETCH(QString, when);
        QFETCH(bool, numbered);
        const QString name = oneBlock ? kNote : kFile;
        const QString sha1 = oneBlock ? m_noteSha1 : m_source.sha1;
        const QString linkName = numbered ? QStringLiteral("big_(1).bin") : name;
        const QString target
            = m_rig.Outside(dangling ? QStringLiteral("gone") : QStringLiteral("kept"));
        if (!dangling)
            WriteFile(target, kUserBytes);
        if (numbered)
            WriteFile(m_rig.Dest(name), kUserBytes);
        const QMap<QString, QByteArray> before = OutsideNow();
        if (when == QLatin1String("start"))
            QVERIFY(QFile::link(target, m_rig.Dest(linkName)));
        QStringList extra{QStringLiteral("--stay")};
        if (when == QLatin1String("blocks"))
            extra << QStringLiteral("--hold-renamed");
        if (when == QLatin1String("merge"))
            extra << QStringLiteral("--hold-progress") << QStringLiteral("merge");
        Start(oneBlock ? NoteEntry() : FileEntry(), false, extra);
        if (when == QLatin1String("blocks")) {
            for (int block = 0; block < (oneBlock ? 1 : 2); ++block)
                QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
            QVERIFY(QFile::link(target, m_rig.Dest(linkName)));
            m_rig.Runner().Write(oneBlock ? "\n" : "\n\n");
        }
        if (when == QLatin1String("merge")) {
            QVERIFY(!m_rig.WaitFor(QStringLiteral("progress merge=")).isEmpty());
            QVERIFY(QFile::link(target, m_rig.Dest(linkName)));
            m_rig.Runner().Write("\n");
        }
        QVERIFY2(!m_rig.WaitFor(QStringLiteral("finished ")).isEmpty(),
                 qPrintable(m_rig.Runner().Describe()));
        const QStringList downloaded = Holding(sha1);
        QCOMPARE(downloaded.size(), 1);
        QVERIFY(downloaded.first() != m_rig.Dest(linkName));
        CheckLink(m_rig.Dest(linkName), target);
        QCOMPARE(OutsideNow(), before);

        RemoveAndWait(" local\n");
        QCOMPARE(Holding(sha1), QStringList());
        CheckLink(m_rig.Dest(linkName), target);
        QCOMPARE(OutsideNow(), before);
        if (numbered)
            QCOMPARE(Read(m_rig.Dest(name)), kUserBytes);
        QCOMPARE(StoredRows(), 0);
    }

    // A symbolic link at a folder download's name: there before the start
    // it is a taken name, and the download goes beside it; put there during
    // the walk, the folder's files fail with the code of a folder that could
    // not be made, rather than landing where it points. The run after and
    // the removal with the local files leave the outside as it was.
    void linkAtTheFoldersName_data()
    {
        QTest::addColumn<bool>("duringWalk");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to an outside folder, during the walk") << true << false;
        QTest::newRow("to an outside folder, before the start") << false << false;
        QTest::newRow("dangling, before the start") << false << true;
    }

    void linkAtTheFoldersName()
    {
        QFETCH(bool, duringWalk);
        QFETCH(bool, dangling);
        const QString target
            = m_rig.Outside(dangling ? QStringLiteral("gone") : QStringLiteral("theirs"));
        if (!dangling) {
            QVERIFY(QDir().mkdir(target));
            WriteFile(target + QStringLiteral("/mine.txt"), kUserBytes);
        }
        const QMap<QString, QByteArray> before = OutsideNow();
        if (!duringWalk)
            QVERIFY(QFile::link(target, m_rig.Dest(kFolder)));
        m_holdWalk = duringWalk;
        Start(FolderEntry(), true);
        if (duringWalk) {
            QTRY_VERIFY_WITH_TIMEOUT(m_walks.load() > 0, kStepWaitMs);
            QVERIFY(QFile::link(target, m_rig.Dest(kFolder)));
            m_holdWalk = false;
            m_walkRelease.release();
        }
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        const QString task
            = m_rig.Runner().Lines().filter(QRegularExpression(QStringLiteral("^task "))).value(0);
        QCOMPARE(
            task.section(QLatin1Char(' '), 2),
            duringWalk
                ? QStringLiteral("%1 %2").arg(TASK_STATUS_STOPPED).arg(TRANSFER_ERROR_CREATE_FOLDER)
                : QStringLiteral("%1 0").arg(TASK_STATUS_FOLDER_FINISHED));
        QCOMPARE(Holding(m_source.sha1).size(), duringWalk ? 0 : 1);
        CheckLink(m_rig.Dest(kFolder), target);
        QCOMPARE(OutsideNow(), before);

        // The next start runs the stopped task again; then it goes with its files.
        Start(QString(), false, {QStringLiteral("--stay")});
        QVERIFY(!m_rig.WaitFor(QStringLiteral("idle")).isEmpty());
        RemoveAndWait(" local\n");
        QCOMPARE(Holding(m_source.sha1), QStringList());
        CheckLink(m_rig.Dest(kFolder), target);
        QCOMPARE(OutsideNow(), before);
        QCOMPARE(StoredRows(), 0);
    }

    // The user moves a finished folder download out of the destination and
    // puts a link to it in its place: the removal with the local files does
    // not reach through the link, and what was moved stays whole.
    void removalNeverFollowsALinkedFolder()
    {
        Download(Folder, true);
        if (QTest::currentTestFailed())
            return;
        const QString moved = m_rig.Outside(kFolder);
        QVERIFY(QDir().rename(m_rig.Dest(kFolder), moved));
        QVERIFY(QFile::link(moved, m_rig.Dest(kFolder)));
        const QMap<QString, QByteArray> before = OutsideNow();
        RemoveAndWait(" local\n");
        CheckLink(m_rig.Dest(kFolder), moved);
        QCOMPARE(OutsideNow(), before);
        QVERIFY(Logged(QStringLiteral("local item kept")));
        QCOMPARE(StoredRows(), 0);
    }

    // Another program holds the store past its busy time-out while the user
    // removes a download: the page's call returns while the store is still
    // held, the record refused as busy. The removal still ends in the session;
    // after an exit right after it, the task is back and nothing of it is
    // deleted: the next start finishes it.
    void heldStoreRemoval_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::newRow("ends in the session") << false;
        QTest::newRow("exit right after") << true;
    }

    void heldStoreRemoval()
    {
        QFETCH(bool, exit);
        Start(FileEntry(), false, {QStringLiteral("--hold-renamed")});
        QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
        {
            StoreHolder holder(m_rig.Store());
            QVERIFY(holder.Held());
            m_rig.Runner().Write("remove local\n");
            QVERIFY2(!m_rig.WaitFor(QStringLiteral("removing")).isEmpty(),
                     qPrintable(m_rig.Runner().Describe()));
        }
        if (exit) {
            m_rig.Runner().Write("exit\n");
            Finish();
        } else {
            m_rig.Runner().Write("\n\n");
            Finish();
        }
        QVERIFY(Logged(QStringLiteral("removal not recorded: the store stayed busy")));
        QVERIFY(Logged(QStringLiteral("removal record failed")));
        if (!exit) {
            QCOMPARE(m_rig.Runner().Lines().filter(QRegularExpression(QStringLiteral("^task "))),
                     QStringList());
            QCOMPARE(BlockFiles(), QStringList());
            QCOMPARE(StoredRows(), 0);
            return;
        }
        Start(QString(), false);
        Finish();
        const QStringList tasks
            = m_rig.Runner().Lines().filter(QRegularExpression(QStringLiteral("^task ")));
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().section(QLatin1Char(' '), 2),
                 QStringLiteral("%1 0").arg(TASK_STATUS_FILE_FINISHED));
        QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest(kFile)), m_source.sha1);
    }
};

VYN_TEST_MAIN(TestDeleteLocalFiles)
#include "tst_deletelocalfiles.moc"
