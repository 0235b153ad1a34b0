// The download store as the first start finds it, through the save thread's
// load, the download page and the task director's refusal: a damaged store
// is set aside and told once and downloads work on a new one; a sound store
// that cannot be read or written is kept as it is, told, and loaded once it
// can be; the user's own files beside it are put right, and what stands in a
// journal file's place is moved aside; transfers asked for while the stored
// tasks are queued wait for nothing. And the store whose writes fail for
// space while a download runs: told once, written whole once there is room.
// Every row runs as an ordinary user, so that none passes only as root.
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
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"
#include "testing/support/WindowNoticesStandIn.h"
#include "tests/client/core/StoreFixture.h"
#include "tests/client/transfer/TransferEngineFixture.h"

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

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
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
bool WaitsForTheUser(Outcome outcome)
{
    return outcome == KeptUntilReadable || outcome == DamagedUntilWritable
           || outcome == FolderMovedOnceWritable || outcome == ReadOnlyUntilWritable;
}

bool Unwritable(Fault fault)
{
    return fault == ForeignHeaderInUnwritableFolder || fault == FolderInLogsPlaceInUnwritableFolder
           || fault == SoundStoreInUnwritableFolder;
}

bool Moves(Outcome outcome)
{
    return outcome == FolderMoved || outcome == FolderMovedOnceWritable || outcome == LinkMoved;
}

// The journal file whose place the row's fault takes.
QString Journal(Fault fault)
{
    return fault == FolderInIndexPlace || fault == LinkInIndexPlace ? QStringLiteral("-shm")
                                                                    : QStringLiteral("-wal");
}

QString UserFolder(const QString &home, const QString &userId = kUserId)
{
    return home + QStringLiteral("/Vyn/Vyn/User Data/") + userId;
}

QString Store(const QString &home, const QString &userId = kUserId)
{
    return UserFolder(home, userId) + QStringLiteral("/download.db");
}

// The child tells the parent that it saw the store kept, so the parent can
// make it readable again.
QString ToldMark(const QString &home)
{
    return home + QStringLiteral("/told");
}

// Where a link in a journal's place points: outside the data folder.
QString LinkTarget(const QString &home, Fault fault)
{
    return home + QStringLiteral("/outside/target") + Journal(fault);
}

const QByteArray kOutsideBytes = QByteArrayLiteral("the user's file outside");

// A mount on a folder while it lives, gone before the folder: the folder
// bound read-only on itself, or a small file system.
class TestMount
{
public:
    explicit TestMount(const QString &folder)
        : m_path(QFile::encodeName(folder))
    {}
    ~TestMount()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;

    // Each false, with errno kept, when this process may not mount.
    bool BindReadOnly()
    {
        m_mounted = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
        return m_mounted
               && ::mount(nullptr,
                          m_path.constData(),
                          nullptr,
                          MS_REMOUNT | MS_BIND | MS_RDONLY,
                          nullptr)
                      == 0;
    }
    bool Small()
    {
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=1m,mode=0700") == 0;
        return m_mounted;
    }
    bool MakeWritable()
    {
        return ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
    }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

// Why this process cannot make such a mount; empty when it can.
QString MountRefused(bool small)
{
    QTemporaryDir scratch;
    TestMount mount(scratch.path());
    if (small ? mount.Small() : mount.BindReadOnly())
        return QString();
    return QStringLiteral("needs CAP_SYS_ADMIN to mount %1 (%2)")
        .arg(small ? QStringLiteral("a small tmpfs") : QStringLiteral("a read-only bind"),
             QString::fromLocal8Bit(std::strerror(errno)));
}

// How a row makes the store full: the store's seam (no page may be added),
// before the download is asked for or while its body is held half-way, or a
// small file system under the data folder, filled before.
enum Fill { SeamBefore, SeamDuring, SmallDisk };

// With the seam no page may be added: a store of small pages, and a folder
// whose name makes every row that holds it spill over a page, makes every
// new such row (a task, an element, a block, an item written) fail as on a
// full disk, while rows rewritten in place, or into pages a delete freed,
// still go in.
QString LongFolder(const QString &home)
{
    QString folder = home + QStringLiteral("/down");
    for (int i = 0; i < 4; ++i)
        folder += QLatin1Char('/') + QString(150, QLatin1Char('a' + i));
    return folder + QLatin1Char('/');
}

bool WriteSmallPagedStore(const QString &path)
{
    QStringList statements{QStringLiteral("PRAGMA page_size = 512"),
                           QStringLiteral("PRAGMA journal_mode = WAL")};
    statements += StoreFixture::TableStatements();
    return StoreFixture::Exec(path, statements);
}

// Writes into the folder's file system until it has no room left.
bool FillUp(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(4096, 'f');
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
    return filler.error() != QFileDevice::NoError;
}

// The child's home, made the client's data home. The ordinary user must
// reach it, or every later step would fail as the store's own fault does.
QString ChildHome()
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

QStringList Entries(const QString &home, const QString &pattern)
{
    return QDir(UserFolder(home)).entryList({pattern}, QDir::AllEntries | QDir::System);
}

// The stores set aside, without their journal files.
QStringList Asides(const QString &home)
{
    QStringList asides;
    for (const QString &name : Entries(home, QStringLiteral("download.db.damaged-*"))) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))
            && !name.endsWith(QLatin1String("-journal")))
            asides.append(name);
    }
    return asides;
}

QFileDevice::Permissions OwnerGroupOther(const QString &path)
{
    return QFile::permissions(path) & QFileDevice::Permissions(0x7077);
}

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A store of several pages, as a client wrote it: one stopped task with
// enough elements to spread its tables over the file.
bool WriteStore(const QString &path)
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
bool LoadOnce(const QString &path)
{
    CTransferData store;
    store.Init(0, path);
    return store.Load();
}

// Leaves the store as a process killed after one more task leaves it: that
// task only in the log, the log's index beside it.
bool LeaveLogOfCrash(const QString &path)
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
bool HoldExclusively(QSqlDatabase &holder, const QString &path)
{
    holder.setDatabaseName(path);
    if (!holder.open())
        return false;
    QSqlQuery lock(holder);
    return lock.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"))
           && lock.exec(QStringLiteral("BEGIN EXCLUSIVE"));
}

bool Damage(const QString &path, Fault fault)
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

QString ToastText(FileTransferUI &page)
{
    CTipWindow *toast = page.GetToast();
    if (toast->isHidden())
        return QString();
    return toast->findChild<QLabel *>(QStringLiteral("label"))->text();
}

// A drive file the fake service serves, as the files page hands it over.
CFileNode ServedFile(FakeApi &api, const QString &name, const QByteArray &content)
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

CFileNode File(const QString &id)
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
QString RefusalText(Fault fault, const QString &home)
{
    if (fault == SoundStoreInUnwritableFolder || fault == ReadOnlyMount)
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
} // namespace

class TestStoreLoad : public QObject
{
    Q_OBJECT

    // The row's fault, planted once the home is the ordinary user's.
    static bool Plant(Fault fault, const QString &home)
    {
        const QString store = Store(home);
        const QByteArray root = QFile::encodeName(UserFolder(home));
        switch (fault) {
        case OwnWithoutPermission:
            return QFile::setPermissions(store, QFileDevice::Permissions());
        case OwnJournalsWithoutPermission:
            return QFile::setPermissions(store + "-wal", QFileDevice::Permissions())
                   && QFile::setPermissions(store + "-shm", QFileDevice::Permissions());
        case OthersWithoutPermission:
            return ::chown(QFile::encodeName(store).constData(), 0, 0) == 0
                   && QFile::setPermissions(store, kOwnerOnly);
        case OthersLog:
            return ::chown(QFile::encodeName(store + "-wal").constData(), 0, 0) == 0
                   && QFile::setPermissions(store + "-wal", kOwnerOnly);
        case ForeignHeaderInUnwritableFolder:
        case FolderInLogsPlaceInUnwritableFolder:
        case SoundStoreInUnwritableFolder:
            return ::chown(root.constData(), 0, 0) == 0 && ::chmod(root.constData(), 0755) == 0;
        case ForeignHeaderWithOthersJournal:
            return ::chown(QFile::encodeName(store + "-journal").constData(), 0, 0) == 0
                   && QFile::setPermissions(store + "-journal", kOwnerOnly);
        default:
            return true;
        }
    }

    // The parent's side: prepares the store as root, runs the row as the
    // ordinary user, puts a kept store right once the child told it.
    void RunAsOrdinaryUser(Fault fault, Outcome outcome)
    {
        QTemporaryDir home(OrdinaryUser::TempPath() + QStringLiteral("/vyn-row-XXXXXX"));
        QVERIFY(QDir().mkpath(UserFolder(home.path())));
        const QString store = Store(home.path());
        QVERIFY(WriteStore(store));
        if (fault == OwnJournalsWithoutPermission || fault == OthersLog)
            QVERIFY(LeaveLogOfCrash(store));
        if (fault == FolderInIndexPlace)
            QVERIFY(LoadOnce(store));
        if (fault == FolderInLogsPlace || fault == FolderInLogsPlaceInUnwritableFolder
            || fault == FolderInIndexPlace)
            QVERIFY(QDir().mkpath(store + Journal(fault) + QStringLiteral("/inside")));
        const QString target = LinkTarget(home.path(), fault);
        if (fault == LinkInLogsPlace || fault == LinkInIndexPlace) {
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QFile outside(target);
            if (fault == LinkInIndexPlace)
                QVERIFY(outside.open(QIODevice::WriteOnly) && outside.write(kOutsideBytes) > 0);
            outside.close();
            QVERIFY(QFile::link(target, store + Journal(fault)));
        }
        if (outcome == SetAside || outcome == DamagedUntilWritable)
            QVERIFY(Damage(store, fault));
        QFile journal(store + QStringLiteral("-journal"));
        if (fault == ForeignHeaderWithOthersJournal)
            QVERIFY(journal.open(QIODevice::WriteOnly) && journal.write("journal") == 7);
        journal.close();
        const QByteArray before = [&] {
            QFile file(store);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(OrdinaryUser::Give(home.path()));
        QVERIFY(Plant(fault, home.path()));
        TestMount bind(UserFolder(home.path()));
        if (fault == ReadOnlyMount)
            QVERIFY(bind.BindReadOnly());
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
        if (fault == HeldByAnother)
            QVERIFY(HoldExclusively(holder, store));
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(kHomeVariable), home.path());
        bool passed = false;
        std::unique_ptr<QThread> child(
            QThread::create([&] { passed = OrdinaryUser::RunRow(extra); }));
        child->start();
        if (WaitsForTheUser(outcome)) {
            for (int waited = 0; !QFile::exists(ToldMark(home.path())) && waited < 2 * kWait;
                 waited += 50)
                QThread::msleep(50);
            // Put right: the owner given back, the other program done, the
            // folder made writable.
            if (fault == OthersWithoutPermission)
                OrdinaryUser::Give(store);
            if (fault == OthersLog)
                OrdinaryUser::Give(store + QStringLiteral("-wal"));
            if (Unwritable(fault))
                OrdinaryUser::Give(UserFolder(home.path()));
            if (fault == ReadOnlyMount)
                bind.MakeWritable();
            holder.close();
        }
        child->wait();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        QVERIFY(passed);
        const QStringList asides = Asides(home.path());
        if (Moves(Outcome(outcome))) {
            const QString journal = QStringLiteral("download.db") + Journal(fault);
            const QStringList moved = Entries(home.path(), journal + QStringLiteral(".*"));
            QCOMPARE(moved.size(), 1);
            QVERIFY(moved.first().startsWith(journal + QStringLiteral(".damaged-")));
            const QString aside = UserFolder(home.path()) + '/' + moved.first();
            if (outcome == LinkMoved) {
                // The link itself went; what it points to was never written.
                QCOMPARE(QFileInfo(aside).symLinkTarget(), target);
                if (fault == LinkInLogsPlace) {
                    QVERIFY(!QFileInfo::exists(target));
                } else {
                    QFile outside(target);
                    QVERIFY(outside.open(QIODevice::ReadOnly));
                    QVERIFY(outside.readAll() == kOutsideBytes);
                }
            } else {
                QVERIFY(QFileInfo(aside + "/inside").isDir());
            }
        }
        if (outcome != SetAside && outcome != DamagedUntilWritable) {
            QVERIFY2(asides.isEmpty(), qPrintable(asides.join(' ')));
            QCOMPARE(OwnerGroupOther(store), kOwnerOnly);
            return;
        }
        QCOMPARE(asides.size(), 1);
        const QString aside = UserFolder(home.path()) + QLatin1Char('/') + asides.first();
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == before);
        // A journal of the old file goes with it, whoever's it is.
        QCOMPARE(QFileInfo(aside + QStringLiteral("-journal")).size(),
                 qint64(fault == ForeignHeaderWithOthersJournal ? 7 : 0));
    }

    // The child's side, as the ordinary user: the program's start on that store.
    void RunStart(Fault fault, Outcome outcome)
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        LogCapture log;
        RecordingWindow window;
        DataCenter *center = DataCenter::GetInstance();
        center->SetLoginInfo({}, kUserId, 0);
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), UserFolder(home));
        std::atomic<int> cycles{0};
        CSaveDBThread::SetCycleHookForTest([&cycles] { ++cycles; });
        CSaveDBThread::SetCycleMsForTest(100);
        RegisterTransferThreads();
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"));
        FileTransferUI page(nullptr, TRANSFER_DOWNLOAD);
        // Wide enough for the toast to show a store's whole path: it elides past the page.
        page.resize(1600, 600);
        page.show();
        page.Reset(true, true);
        TaskDirector *director = TaskDirector::GetInstance();
        const QString dest = home + QStringLiteral("/down/");
        if (WaitsForTheUser(outcome)) {
            const QString told = RefusalText(fault, home);
            QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferUnreadable(false), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(page.GetPrompt()->GetTextLabel()->text(), told, kWait);
            QVERIFY(!director->NewTransfer(0, dest, File("early"), "folder-1", false, QString()));
            QTRY_COMPARE_WITH_TIMEOUT(window.notices, QStringList{told}, kWait);
            // Told again where the user looks when the page is opened.
            page.hide();
            page.show();
            QCOMPARE(ToastText(page), told);
            QVERIFY(page.IsLoadTimerActive());
            QVERIFY(QFile::exists(Store(home)));
            // Later cycles that find it as it was say nothing more, and a
            // damaged store is not read again while nothing changed.
            std::optional<OpenWatch> opens;
            if (outcome == DamagedUntilWritable || outcome == FolderMovedOnceWritable) {
                opens.emplace(Store(home));
                QVERIFY(opens->IsWatching());
            }
            const QString notLoaded = QStringLiteral("transfer store 0 not loaded");
            QTRY_COMPARE_WITH_TIMEOUT(log.Matching(notLoaded).size(), 1, kWait);
            // Counted from the end of a cycle: the upload store's first load,
            // which follows this one's in the cycle, has said what it says.
            const int first = cycles;
            QTRY_VERIFY_WITH_TIMEOUT(cycles > first, kWait);
            const int from = cycles;
            const int seen = log.Lines().size();
            QTRY_VERIFY_WITH_TIMEOUT(cycles >= from + 3, kWait);
            QCOMPARE(log.Matching(notLoaded).size(), 1);
            const QRegularExpression ofTheStore(
                QStringLiteral("download\\.db|ailed|not loaded|CTransferData::Load"));
            const QStringList said = log.Lines().mid(seen).filter(ofTheStore);
            QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
            if (opens)
                QCOMPARE(opens->Opens(), 0);
            QFile mark(ToldMark(home));
            QVERIFY(mark.open(QIODevice::WriteOnly));
        }
        QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferLoaded(false), kWait);
        QVERIFY(!center->IsTransferUnreadable(false));
        // The page's timer ends with the load, and the page tells what it has to tell.
        QTRY_VERIFY_WITH_TIMEOUT(!page.IsLoadTimerActive(), kWait);
        // Journal files are put right where they are, never made.
        QCOMPARE(Entries(home, QStringLiteral("download.db-journal")), QStringList());
        const QStringList asides = Asides(home);
        if (outcome == SetAside || outcome == DamagedUntilWritable) {
            QCOMPARE(asides.size(), 1);
            QCOMPARE(
                ToastText(page),
                QStringLiteral("下载列表文件已损坏，已另存为%1，列表已重建").arg(asides.first()));
            QCOMPARE(center->GetTaskCount(false), 0);
        } else {
            QVERIFY(asides.isEmpty());
            const bool crashLog = fault == OwnJournalsWithoutPermission || fault == OthersLog;
            QCOMPARE(center->GetTaskCount(false), crashLog ? 2 : 1);
            QCOMPARE(center->GetPendingElementCount(false, "t1"), 60);
            // Queued stopped, as every stored task at a start.
            QTRY_COMPARE_WITH_TIMEOUT(
                TransferEngineFixture::Queue(0)->GetTaskState("t1"), 2, kWait);
        }
        if (Moves(outcome)) {
            const QString journal = QStringLiteral("download.db") + Journal(fault);
            const QStringList moved = Entries(home, journal + QStringLiteral(".*"));
            QCOMPARE(moved.size(), 1);
            QCOMPARE(ToastText(page),
                     QStringLiteral("下载列表文件旁的%1%2妨碍读取，已改名为%3")
                         .arg(outcome == LinkMoved ? QStringLiteral("符号链接")
                                                   : QStringLiteral("文件夹"),
                              journal,
                              moved.first()));
        }
        if (fault == OwnJournalsWithoutPermission) {
            QCOMPARE(Entries(home, QStringLiteral("download.db*")),
                     (QStringList{"download.db", "download.db-shm", "download.db-wal"}));
            QCOMPARE(OwnerGroupOther(Store(home) + "-wal"), kOwnerOnly);
            QCOMPARE(OwnerGroupOther(Store(home) + "-shm"), kOwnerOnly);
        }
        if (!ToastText(page).isEmpty()) {
            // Told once: not again when the page is opened again.
            page.GetToast()->hide();
            page.hide();
            page.show();
            QCOMPARE(ToastText(page), QString());
        }
        window.notices.clear();
        QVERIFY(director->NewTransfer(0, dest, File("later"), "folder-1", false, QString()));
        QCOMPARE(window.notices, QStringList());
        QCOMPARE(StoreFixture::Rows(Store(home), "select name from file where fileid = 'later'"),
                 QList<QStringList>{QStringList{"later.txt"}});
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")}});
    }

    // The child's side of five hand-overs while the stored uploads queue.
    void RunHandOversWhileQueuing()
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        FakeApi api;
        QVERIFY(api.IsRunning());
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(),
                 UserFolder(home, QString::number(FakeApi::kUserId)));
        // The save thread stops where the upload store has turned loaded and
        // its tasks are not queued yet, until the test lets it go.
        QSemaphore loaded;
        QSemaphore letGo;
        std::atomic<bool> queuing{false};
        CSaveDBThread::SetLoadedHookForTest([&](int direction) {
            if (direction != TRANSFER_UPLOAD)
                return;
            queuing = true;
            loaded.release();
            letGo.tryAcquire(1, kWait);
            queuing = false;
        });
        CSaveDBThread::SetCycleMsForTest(100);
        RecordingWindow window;
        RegisterTransferThreads();
        CTransferQueue *queue = TransferEngineFixture::Queue(TRANSFER_UPLOAD);
        queue->Pause();
        ThreadManager::GetInstance()->Init();
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"));
        QVERIFY(loaded.tryAcquire(1, kWait));
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            paths << home + QStringLiteral("/up/%1.txt").arg(i);
            QVERIFY(QDir().mkpath(home + QStringLiteral("/up")));
            QVERIFY(TestFiles::Write(paths.last(), QByteArray::number(i)));
        }
        FilesPageOperations operations(nullptr, nullptr);
        const UploadIntake intake([](const QString &) { return false; });
        const auto handOver = [&](const QString &path) {
            operations.HandOver(intake.Take({path}, QStringLiteral("0"), QString(), false));
        };
        for (int i = 0; i < 5; ++i)
            handOver(paths.at(i));
        const bool returnedWhileQueuing = queuing;
        letGo.release();
        QVERIFY2(returnedWhileQueuing, "the window waited for the stored tasks");
        QCOMPARE(window.notices, QStringList());
        const auto taskOf = [](const QString &path) {
            QList<TransferFileInfo> tasks;
            DataCenter::GetInstance()->GetAllTasks(true, &tasks);
            QStringList ids;
            for (const TransferFileInfo &task : qAsConst(tasks)) {
                if (task.fileid == path)
                    ids << task.taskid;
            }
            return ids;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!queuing, kWait);
        for (int i = 0; i < 5; ++i) {
            const QStringList ids = taskOf(paths.at(i));
            QCOMPARE(ids.size(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(queue->TaskCountForTest(ids.first()), 1, kWait);
            QCOMPARE(queue->GetTaskState(ids.first()), 0);
        }
        handOver(paths.last());
        const QStringList later = taskOf(paths.last());
        QCOMPARE(later.size(), 1);
        QCOMPARE(queue->TaskCountForTest(later.first()), 1);
        QCOMPARE(queue->GetTaskState(later.first()), 0);
        QCOMPARE(window.notices, QStringList());
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")},
                     {THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                     {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}});
    }

    static void StopThreads(const QList<QPair<ThreadType, QString>> &threads)
    {
        ThreadManager *manager = ThreadManager::GetInstance();
        for (const auto &thread : threads)
            manager->StopThread(thread.first, thread.second);
        for (const auto &thread : threads)
            QTRY_VERIFY_WITH_TIMEOUT(manager->IsThreadFinished(thread.first, thread.second), kWait);
    }

    // The child's side of a transfer asked for in the moment the store has
    // loaded and its stored tasks are not queued yet.
    void RunNewTransferWhileLoading(bool heldAtStart)
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        FakeApi api;
        QVERIFY(api.IsRunning());
        DriveRoutes::Register(&api.Service());
        const QByteArray content = QByteArray("made while the list turned loaded\n").repeated(300);
        const CFileNode file = ServedFile(api, QStringLiteral("new.txt"), content);
        const QString userId = QString::number(FakeApi::kUserId);
        const QString store = Store(home, userId);
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), UserFolder(home, userId));
        QVERIFY(WriteStore(store));
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
        if (heldAtStart)
            QVERIFY(HoldExclusively(holder, store));
        // The save thread stops where the store has turned loaded and its
        // tasks are not queued yet, until the new transfer is made.
        QSemaphore loaded;
        QSemaphore letGo;
        CSaveDBThread::SetLoadedHookForTest([&](int direction) {
            if (direction != TRANSFER_DOWNLOAD)
                return;
            loaded.release();
            letGo.tryAcquire(1, kWait);
        });
        RecordingWindow window;
        const std::unique_ptr<FileTransferUI> page = StartEngine();
        QVERIFY(page);
        DataCenter *center = DataCenter::GetInstance();
        if (heldAtStart) {
            QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferUnreadable(false), kWait);
            holder.close();
        }
        QVERIFY(loaded.tryAcquire(1, kWait));
        QVERIFY(center->IsTransferLoaded(false));
        const QString dest = home + QStringLiteral("/down/");
        QVERIFY(QDir().mkpath(dest));
        QString localFile;
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, dest, file, QStringLiteral("0"), false, QString(), nullptr, &localFile));
        letGo.release();
        QCOMPARE(window.notices, QStringList());
        QList<TransferFileInfo> tasks;
        center->GetAllTasks(false, &tasks);
        QStringList made;
        for (const TransferFileInfo &task : qAsConst(tasks)) {
            if (task.fileid == file.GetId())
                made.append(task.taskid);
        }
        QCOMPARE(made.size(), 1);
        const QString taskId = made.first();
        // It runs to its end by itself: nobody makes it ready.
        QTRY_COMPARE_WITH_TIMEOUT(
            TransferEngineFixture::StoredStatus(0, taskId), int(TASK_STATUS_FILE_FINISHED), kWait);
        QFile written(localFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == content);
        CTransferQueue *queue = TransferEngineFixture::Queue(0);
        QCOMPARE(queue->TaskCountForTest(taskId), 1);
        QCOMPARE(queue->TaskCountForTest(QStringLiteral("t1")), 1);
        QCOMPARE(queue->GetTaskState(QStringLiteral("t1")), 2);
        QCOMPARE(
            StoreFixture::Rows(
                store, QStringLiteral("select count(*) from file where taskid = '%1'").arg(taskId)),
            QList<QStringList>{QStringList{"1"}});
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")},
                     {THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                     {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}});
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
    }

    // The parent's side of a row the ordinary user runs in a home of her
    // own, signed in as the fake service's user, whose data folder is a
    // small file system when asked.
    static void RunInHomeOfHerOwn(bool smallDataFolder)
    {
        QTemporaryDir home(OrdinaryUser::TempPath() + QStringLiteral("/vyn-row-XXXXXX"));
        const QString folder = UserFolder(home.path(), QString::number(FakeApi::kUserId));
        TestMount disk(folder);
        if (smallDataFolder)
            QVERIFY(QDir().mkpath(folder) && disk.Small());
        QVERIFY(OrdinaryUser::Give(home.path()));
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(kHomeVariable), home.path());
        QVERIFY(OrdinaryUser::RunRow(extra));
    }

    // The engine as a start runs it, the save thread's cycles short: the
    // save thread, the queues, and the download page shown.
    static std::unique_ptr<FileTransferUI> StartEngine()
    {
        CSaveDBThread::SetCycleMsForTest(100);
        SettingManager::GetInstance()->SetAwayModeBlockSleep(false);
        TransferQuitWait::SetPassMsForTest(5);
        RegisterTransferThreads();
        ThreadManager::GetInstance()->Init();
        if (!ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"))
            return nullptr;
        auto page = std::make_unique<FileTransferUI>(nullptr, TRANSFER_DOWNLOAD);
        page->resize(1000, 600);
        page->show();
        page->Reset(true, true);
        return page;
    }

    static QList<QStringList> TaskRows(const QString &store, const QString &taskId)
    {
        return StoreFixture::Rows(
            store, QStringLiteral("select status from file where taskid = '%1'").arg(taskId));
    }

    // The child's side of a download while the store has no room: told once
    // on the page, the download goes on in memory, and once there is room
    // the save thread writes the store whole, so that the next start knows it.
    void RunFull(Fill fill)
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        FakeApi api;
        QVERIFY(api.IsRunning());
        DriveRoutes::Register(&api.Service());
        const QByteArray content
            = QByteArray("kept in memory while the disk is full\n").repeated(7000);
        const CFileNode file = ServedFile(api, QStringLiteral("full.txt"), content);
        const QString userId = QString::number(FakeApi::kUserId);
        const QString folder = UserFolder(home, userId);
        const QString store = Store(home, userId);
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), folder);
        const QString dest = fill == SmallDisk ? home + QStringLiteral("/down/") : LongFolder(home);
        QVERIFY(QDir().mkpath(dest));
        if (fill != SmallDisk)
            QVERIFY(WriteSmallPagedStore(store));
        if (fill == SeamDuring) {
            api.Service().SetFault(QStringLiteral("GET"),
                                   QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                   "/file/*",
                                   FakeFault::HoldAfter(content.size() / 2).Times(1));
        }
        RecordingWindow window;
        const std::unique_ptr<FileTransferUI> page = StartEngine();
        QVERIFY(page);
        DataCenter *center = DataCenter::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferLoaded(false), kWait);
        if (fill == SeamBefore)
            TransferDatabase::SetFullForTest(true);
        if (fill == SmallDisk)
            QVERIFY(FillUp(folder));
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, dest, file, QStringLiteral("0"), false, QString()));
        QList<TransferFileInfo> tasks;
        center->GetAllTasks(false, &tasks);
        QCOMPARE(tasks.size(), 1);
        const QString taskId = tasks.first().taskid;
        if (fill == SeamDuring) {
            QTRY_VERIFY_WITH_TIMEOUT(api.Service().HeldCount() == 1, kWait);
            TransferDatabase::SetFullForTest(true);
            api.Service().ReleaseHolds();
        }
        QTRY_COMPARE_WITH_TIMEOUT(ToastText(*page), FileTransferUI::SpaceText(), kWait);
        page->GetToast()->hide();
        QTRY_COMPARE_WITH_TIMEOUT(
            TransferEngineFixture::StoredStatus(0, taskId), int(TASK_STATUS_FILE_FINISHED), kWait);
        QFile written(dest + file.GetName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == content);
        // A task made while the store was full is in memory only.
        if (fill != SeamDuring)
            QCOMPARE(TaskRows(store, taskId), QList<QStringList>());
        page->NoticeTickForTest();
        QCOMPARE(ToastText(*page), QString());
        QCOMPARE(window.notices, QStringList());

        // Room again: the save thread writes the store whole.
        if (fill == SmallDisk)
            QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
        else
            TransferDatabase::SetFullForTest(false);
        const QList<QStringList> finished{QStringList{QString::number(TASK_STATUS_FILE_FINISHED)}};
        QTRY_COMPARE_WITH_TIMEOUT(TaskRows(store, taskId), finished, kWait);
        page->NoticeTickForTest();
        QCOMPARE(ToastText(*page), QString());
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")},
                     {THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                     {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}});
        // The next start knows the task, finished.
        CTransferData next;
        next.Init(0, store);
        QVERIFY(next.Load());
        TransferFileInfo task;
        QVERIFY(next.GetTask(taskId, &task));
        QCOMPARE(task.status, int(TASK_STATUS_FILE_FINISHED));
    }

private slots:
    void storeAtStart_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("outcome");
        QTest::newRow("body cut in half") << int(CutInHalf) << int(SetAside);
        QTest::newRow("cut to one page") << int(CutToOnePage) << int(SetAside);
        QTest::newRow("garbled after the first 16 bytes")
            << int(GarbledAfterMagic) << int(SetAside);
        QTest::newRow("garbled after the header") << int(GarbledAfterHeader) << int(SetAside);
        QTest::newRow("own store at mode 000") << int(OwnWithoutPermission) << int(Loaded);
        QTest::newRow("another user's store")
            << int(OthersWithoutPermission) << int(KeptUntilReadable);
        QTest::newRow("held by another program at start")
            << int(HeldByAnother) << int(KeptUntilReadable);
        QTest::newRow("own log and index at mode 000")
            << int(OwnJournalsWithoutPermission) << int(Loaded);
        QTest::newRow("a folder in the log's place") << int(FolderInLogsPlace) << int(FolderMoved);
        QTest::newRow("another user's log") << int(OthersLog) << int(KeptUntilReadable);
        QTest::newRow("foreign header in a folder the user cannot write")
            << int(ForeignHeaderInUnwritableFolder) << int(DamagedUntilWritable);
        QTest::newRow("a folder in the log's place in a folder the user cannot write")
            << int(FolderInLogsPlaceInUnwritableFolder) << int(FolderMovedOnceWritable);
        QTest::newRow("foreign header with another user's journal")
            << int(ForeignHeaderWithOthersJournal) << int(SetAside);
        QTest::newRow("a folder in the index's place")
            << int(FolderInIndexPlace) << int(FolderMoved);
        QTest::newRow("a link in the log's place") << int(LinkInLogsPlace) << int(LinkMoved);
        QTest::newRow("a link in the index's place") << int(LinkInIndexPlace) << int(LinkMoved);
        QTest::newRow("a sound store in a folder the user cannot write")
            << int(SoundStoreInUnwritableFolder) << int(ReadOnlyUntilWritable);
        QTest::newRow("the data folder on a read-only mount")
            << int(ReadOnlyMount) << int(ReadOnlyUntilWritable);
    }

    void storeAtStart()
    {
        QFETCH(int, fault);
        QFETCH(int, outcome);
        if (OrdinaryUser::IsChild()) {
            RunStart(Fault(fault), Outcome(outcome));
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        if (fault == ReadOnlyMount) {
            const QString refused = MountRefused(false);
            if (!refused.isEmpty())
                QSKIP(qPrintable(refused));
        }
        RunAsOrdinaryUser(Fault(fault), Outcome(outcome));
    }

    // A transfer asked for in the moment its store turns loaded, before the
    // save thread has queued the stored tasks: one task of its id in the
    // queue and in the store, and it runs to its end with nobody's ▶.
    void newTransferWhileTheStoreTurnsLoaded_data()
    {
        QTest::addColumn<bool>("heldAtStart");
        QTest::newRow("at the first load") << false;
        QTest::newRow("as a held store turns readable") << true;
    }

    void newTransferWhileTheStoreTurnsLoaded()
    {
        QFETCH(bool, heldAtStart);
        if (OrdinaryUser::IsChild()) {
            RunNewTransferWhileLoading(heldAtStart);
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        RunInHomeOfHerOwn(false);
    }

    // Five hand-overs of the files page in a row while the stored uploads
    // are being queued, for as long as that takes: the window waits for none
    // of them and is told nothing; each is queued once after the stored
    // tasks, and an ask after the load is queued at once.
    void handOversWhileTheStoredTasksQueue()
    {
        if (OrdinaryUser::IsChild()) {
            RunHandOversWhileQueuing();
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        RunInHomeOfHerOwn(false);
    }

    // A store whose writes fail for space, before or during a download.
    void toldOnceWhenFullAndWrittenWholeWithRoom_data()
    {
        QTest::addColumn<int>("fill");
        QTest::newRow("full before the download") << int(SeamBefore);
        QTest::newRow("full during the download") << int(SeamDuring);
        QTest::newRow("a small file system filled up") << int(SmallDisk);
    }

    void toldOnceWhenFullAndWrittenWholeWithRoom()
    {
        QFETCH(int, fill);
        if (OrdinaryUser::IsChild()) {
            RunFull(Fill(fill));
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        if (fill == SmallDisk && !MountRefused(true).isEmpty())
            QSKIP(qPrintable(MountRefused(true)));
        RunInHomeOfHerOwn(fill == SmallDisk);
    }
};

VYN_TEST_MAIN(TestStoreLoad)
#include "tst_storeload.moc"
