#pragma once

#include "client/browser/FilesPageOperations.h"
#include "client/browser/UploadIntake.h"
#include "client/core/CTransferData.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/core/TransferDatabase.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CSaveDBThread.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/TaskDirector.h"
#include "client/transfer/TransferQuitWait.h"
#include "client/transfer/TransferThreads.h"
#include "client/transferui/FileTransferUI.h"
#include "client/widgets/CPromptNothing.h"
#include "common/widgets/CTipWindow.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMount.h"
#include "testing/support/TransferEngineFixture.h"
#include "testing/support/WindowNoticesStandIn.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// What the store load suites share: a home of the ordinary user's with the
// download store in a chosen state (damaged, held, unreadable, on a small or
// read-only disk), each row run as that user through the test's own program,
// and the engine started as a start runs it.
namespace StoreLoad {
const char kHomeVariable[] = "VYN_STORE_LOAD_HOME";
const QString kUserId = QStringLiteral("4242");
constexpr int kWait = 30000;

enum Fault {
    CutInHalf,
    CutToOnePage,
    GarbledAfterMagic,
    GarbledAfterHeader,
    OwnWithoutPermission,
    OthersWithoutPermission,
    HeldByAnother,
    // A crash's log and its index, both the user's, at mode 000.
    OwnJournalsWithoutPermission,
    FolderInLogsPlace,
    // A crash's log, given to another user.
    OthersLog,
    // Not SQLite's first bytes, in a folder of another user's that the user
    // may read and not write.
    ForeignHeaderInUnwritableFolder,
    // A folder in the log's place, in a folder the user may read and not write.
    FolderInLogsPlaceInUnwritableFolder,
    // Not SQLite's first bytes, beside a rollback journal of another user's.
    ForeignHeaderWithOthersJournal,
    // A folder where the log's index belongs: the store reads, and cannot write.
    FolderInIndexPlace,
    // A symbolic link in the log's place, to a file that is not there.
    LinkInLogsPlace,
    // A symbolic link in the index's place, to a file of the user's outside.
    LinkInIndexPlace,
    // A sound store in a folder the user may read and not write.
    SoundStoreInUnwritableFolder,
    // The data folder on a read-only bind mount of itself.
    ReadOnlyMount,
    // Both, with the log and its index a killed client leaves: on the mount
    // the store opens read-only, reads, and fails at its first write.
    SoundStoreInUnwritableFolderWithJournals,
    ReadOnlyMountWithJournals,
};
enum Outcome {
    SetAside,
    Loaded,
    KeptUntilReadable,
    FolderMoved,
    DamagedUntilWritable,
    FolderMovedOnceWritable,
    LinkMoved,
    // Neither loaded nor read again as it was: no transfer is taken unsaved.
    ReadOnlyUntilWritable,
};

// The store stays unloaded until the user puts something right.
inline bool WaitsForTheUser(Outcome outcome)
{
    return outcome == KeptUntilReadable || outcome == DamagedUntilWritable
           || outcome == FolderMovedOnceWritable || outcome == ReadOnlyUntilWritable;
}

inline bool Unwritable(Fault fault)
{
    return fault == ForeignHeaderInUnwritableFolder || fault == FolderInLogsPlaceInUnwritableFolder
           || fault == SoundStoreInUnwritableFolder
           || fault == SoundStoreInUnwritableFolderWithJournals;
}

inline bool OnReadOnlyMount(Fault fault)
{
    return fault == ReadOnlyMount || fault == ReadOnlyMountWithJournals;
}

// The row's store carries the log of a killed client, with one more task.
inline bool LeavesLogOfCrash(Fault fault)
{
    return fault == OwnJournalsWithoutPermission || fault == OthersLog
           || fault == SoundStoreInUnwritableFolderWithJournals
           || fault == ReadOnlyMountWithJournals;
}

inline bool Moves(Outcome outcome)
{
    return outcome == FolderMoved || outcome == FolderMovedOnceWritable || outcome == LinkMoved;
}

// The journal file whose place the row's fault takes.
inline QString Journal(Fault fault)
{
    return fault == FolderInIndexPlace || fault == LinkInIndexPlace ? QStringLiteral("-shm")
                                                                    : QStringLiteral("-wal");
}

inline QString UserFolder(const QString &home, const QString &userId = kUserId)
{
    return home + QStringLiteral("/Vyn/Vyn/User Data/") + userId;
}

inline QString Store(const QString &home, const QString &userId = kUserId)
{
    return UserFolder(home, userId) + QStringLiteral("/download.db");
}

// The child tells the parent that it saw the store kept, so the parent can
// make it readable again.
inline QString ToldMark(const QString &home)
{
    return home + QStringLiteral("/told");
}

// Whether the mark the other side of a row leaves came in time.
inline bool WaitForMark(const QString &path)
{
    for (int waited = 0; !QFile::exists(path); waited += 50) {
        if (waited > 2 * kWait)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The row run as the ordinary user in that home, on a thread of its own,
// so that the parent can act on what she left meanwhile; *passed once it ended.
inline std::unique_ptr<QThread> StartRow(const QString &home, bool *passed)
{
    QProcessEnvironment extra;
    extra.insert(QString::fromLatin1(kHomeVariable), home);
    std::unique_ptr<QThread> child(
        QThread::create([extra, passed] { *passed = OrdinaryUser::RunRow(extra); }));
    child->start();
    return child;
}

// Where a link in a journal's place points: outside the data folder.
inline QString LinkTarget(const QString &home, Fault fault)
{
    return home + QStringLiteral("/outside/target") + Journal(fault);
}

const QByteArray kOutsideBytes = QByteArrayLiteral("the user's file outside");

// How a row makes the store full: the store's seam (no page may be added),
// before the download is asked for or while its body is held half-way, or a
// small file system under the data folder, filled before.
enum Fill { SeamBefore, SeamDuring, SmallDisk };

// With the seam no page may be added: a store of small pages, and a folder
// whose name makes every row that holds it spill over a page, makes every
// new such row (a task, an element, a block, an item written) fail as on a
// full disk, while rows rewritten in place, or into pages a delete freed,
// still go in.
inline QString LongFolder(const QString &home)
{
    QString folder = home + QStringLiteral("/down");
    for (int i = 0; i < 4; ++i)
        folder += QLatin1Char('/') + QString(150, QLatin1Char('a' + i));
    return folder + QLatin1Char('/');
}

inline bool WriteSmallPagedStore(const QString &path)
{
    QStringList statements{QStringLiteral("PRAGMA page_size = 512"),
                           QStringLiteral("PRAGMA journal_mode = WAL")};
    statements += StoreFixture::TableStatements();
    return StoreFixture::Exec(path, statements);
}

// The child's home, made the client's data home. The ordinary user must
// reach it, or every later step would fail as the store's own fault does.
inline QString ChildHome()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    const QByteArray path = QFile::encodeName(home);
    if (home.isEmpty()
        || ::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK | X_OK, AT_EACCESS) != 0) {
        const QString why = QStringLiteral("the test's ordinary user cannot reach its home %1: %2")
                                .arg(home, QString::fromLocal8Bit(std::strerror(errno)));
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    }
    qputenv("XDG_DATA_HOME", path);
    return home;
}

inline QStringList Entries(const QString &home, const QString &pattern)
{
    return QDir(UserFolder(home)).entryList({pattern}, QDir::AllEntries | QDir::System);
}

// The stores set aside, without their journal files.
inline QStringList Asides(const QString &home)
{
    QStringList asides;
    for (const QString &name : Entries(home, QStringLiteral("download.db.damaged-*"))) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))
            && !name.endsWith(QLatin1String("-journal")))
            asides.append(name);
    }
    return asides;
}

inline QFileDevice::Permissions OwnerGroupOther(const QString &path)
{
    return QFile::permissions(path) & QFileDevice::Permissions(0x7077);
}

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A store of several pages, as a client wrote it: one stopped task with
// enough elements to spread its tables over the file.
inline bool WriteStore(const QString &path)
{
    QStringList statements{QStringLiteral("PRAGMA journal_mode = WAL")};
    statements += StoreFixture::TableStatements();
    statements.append(QStringLiteral(
        "insert into file(taskid, type, fileid, name, localname, path, pick, status) "
        "values('t1', 1, 'f1', 'a.bin', 'a.bin', '/tmp/', 'p1', 2)"));
    for (int i = 0; i < 60; ++i) {
        statements.append(QStringLiteral("insert into element(taskid, pick, name, elementtype) "
                                         "values('t1', 'e%1', '%2', 3)")
                              .arg(i)
                              .arg(QString(200, QLatin1Char('n'))));
    }
    return StoreFixture::Exec(path, statements);
}

// The store as the client leaves it, the indexes of its own made: it is
// read without a write.
inline bool LoadOnce(const QString &path)
{
    CTransferData store;
    store.Init(0, path);
    return store.Load();
}

// Leaves the store as a process killed after one more task leaves it: that
// task only in the log, the log's index beside it.
inline bool LeaveLogOfCrash(const QString &path)
{
    const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    bool copied = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "crash");
        db.setDatabaseName(path);
        QSqlQuery query(db);
        copied = db.open() && query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"))
                 && query.exec(QStringLiteral(
                     "insert into file(taskid, type, fileid, name, localname, path, pick, status) "
                     "values('t2', 1, 'f2', 'b.bin', 'b.bin', '/tmp/', 'p2', 2)"));
        for (const QString &file : files)
            copied = copied && QFile::copy(file, file + QStringLiteral(".crash"));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("crash");
    for (const QString &file : files) {
        QFile::remove(file);
        copied = copied && QFile::rename(file + QStringLiteral(".crash"), file);
    }
    return copied;
}

// Holds the store as another program's exclusive transaction does.
inline bool HoldExclusively(QSqlDatabase &holder, const QString &path)
{
    holder.setDatabaseName(path);
    if (!holder.open())
        return false;
    QSqlQuery lock(holder);
    return lock.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"))
           && lock.exec(QStringLiteral("BEGIN EXCLUSIVE"));
}

inline bool Damage(const QString &path, Fault fault)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (fault == ForeignHeaderInUnwritableFolder || fault == ForeignHeaderWithOthersJournal)
        return file.write("NOT A DATABASE!!") == 16;
    const qint64 size = file.size();
    if (fault == CutInHalf)
        return file.resize(size / 2);
    if (fault == CutToOnePage)
        return file.resize(4096);
    const qint64 from = fault == GarbledAfterMagic ? 16 : 100;
    QByteArray garble(int(size - from), '\0');
    QRandomGenerator noise(7);
    for (char &byte : garble)
        byte = char(noise.bounded(256));
    return file.seek(from) && file.write(garble) == garble.size();
}

inline QString ToastText(FileTransferUI &page)
{
    CTipWindow *toast = page.GetToast();
    if (toast->isHidden())
        return QString();
    return toast->findChild<QLabel *>(QStringLiteral("label"))->text();
}

// A drive file the fake service serves, as the files page hands it over.
inline CFileNode ServedFile(FakeApi &api, const QString &name, const QByteArray &content)
{
    const qint64 id = api.AddFile(name, content);
    CFileNode file;
    file.SetId(QString::number(id));
    file.SetName(name);
    file.SetType(1);
    file.SetSize(content.size());
    file.SetPickCode(api.PickCode(id));
    file.SetParentId(QStringLiteral("0"));
    file.SetSha1(QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().toUpper()));
    return file;
}

inline CFileNode File(const QString &id)
{
    CFileNode file;
    file.SetId(id);
    file.SetName(id + QStringLiteral(".txt"));
    file.SetType(1);
    file.SetSize(100);
    file.SetPickCode(QStringLiteral("pick-") + id);
    file.SetParentId(QStringLiteral("folder-1"));
    file.SetUpdateTime(QStringLiteral("1700000000"));
    return file;
}

// What the user is told while the row's store stays unloaded.
inline QString RefusalText(Fault fault, const QString &home)
{
    if (fault == SoundStoreInUnwritableFolder || OnReadOnlyMount(fault))
        return QStringLiteral("传输记录无法保存：文件夹只读：%1").arg(UserFolder(home));
    if (fault == OthersWithoutPermission)
        return QStringLiteral("下载列表文件暂时无法读取（%1属于其他用户），将自动重试")
            .arg(Store(home));
    if (fault == OthersLog)
        return QStringLiteral("下载列表文件暂时无法读取（%1-wal属于其他用户），将自动重试")
            .arg(Store(home));
    if (Unwritable(fault))
        return QStringLiteral("下载列表文件已损坏，且无法移到一旁（所在文件夹不可写）：%1%2")
            .arg(Store(home),
                 fault == FolderInLogsPlaceInUnwritableFolder ? QStringLiteral("-wal") : QString());
    return QStringLiteral(
        "下载列表文件暂时无法读取（可能被其他程序占用或没有读取权限），将自动重试");
}

class RecordingWindow : public WindowNoticesStandIn
{
public:
    void ShowNotifyMessage(QString msg, int) override { notices.append(msg); }
    QStringList notices;
};

// Counts the opens of a file, by anyone, from its making on.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching
            = m_fd >= 0
              && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool IsWatching() const { return m_watching; }
    int Opens()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                m_opens += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_opens;
    }

private:
    int m_fd;
    bool m_watching = false;
    int m_opens = 0;
};

class Suite : public QObject
{
    Q_OBJECT

protected:
    static void StopThreads(const QList<QPair<ThreadType, QString>> &threads)
    {
        ThreadManager *manager = ThreadManager::GetInstance();
        for (const auto &thread : threads)
            manager->StopThread(thread.first, thread.second);
        for (const auto &thread : threads)
            QTRY_VERIFY_WITH_TIMEOUT(manager->IsThreadFinished(thread.first, thread.second), kWait);
    }
};
} // namespace StoreLoad
