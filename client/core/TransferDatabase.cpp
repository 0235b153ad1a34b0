#include "TransferDatabase.h"

#include "common/Clock.h"
#include "common/LogQuiet.h"
#include "common/Logger.h"
#include "common/PrivateFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
// The connections a thread opened; they go when the thread ends.
class ThreadConnections
{
public:
    ~ThreadConnections()
    {
        m_statements.clear();
        // At process exit the main thread's connections go with the process.
        if (!QCoreApplication::instance())
            return;
        for (const QString &name : qAsConst(m_names))
            QSqlDatabase::removeDatabase(name);
    }
    void Add(const QString &name)
    {
        if (!m_names.contains(name))
            m_names.append(name);
    }
    void Remove(const QString &name)
    {
        m_names.removeAll(name);
        m_generations.remove(name);
        m_statements.remove(name);
    }
    // The store's generation a connection was opened in.
    quint64 Generation(const QString &name) const { return m_generations.value(name); }
    void SetGeneration(const QString &name, quint64 generation)
    {
        m_generations.insert(name, generation);
    }
    // The statements prepared on a connection, by their text.
    QHash<QString, QSqlQuery> &Statements(const QString &name) { return m_statements[name]; }
    // Before the connection closes: closing finalizes them.
    void DropStatements(const QString &name) { m_statements.remove(name); }

private:
    QStringList m_names;
    QHash<QString, quint64> m_generations;
    // A store's writes repeat a few statements, and preparing one costs
    // about as much as running it: each is prepared once per connection.
    QHash<QString, QHash<QString, QSqlQuery>> m_statements;
};

thread_local ThreadConnections t_connections;

// The connection of the run under way on this thread, whose statements
// are taken from those prepared before.
thread_local QSqlDatabase *t_runDb = nullptr;

void Close(QSqlDatabase &db)
{
    t_connections.DropStatements(db.connectionName());
    db.close();
}

std::atomic<quint64> s_nextSerial{1};
std::atomic<int> s_commitFailures{0};
std::atomic<int> s_commitFailureCode{0};
// 1 full, 0 no longer full, -1 never set.
std::atomic<int> s_fullForTest{-1};
std::atomic<quint32> s_defaultMaxPages{0};
QMutex s_runHookMutex;
std::function<void()> s_runHook;
std::atomic<bool> s_runHookSet{false};
// What became of the statements of the run under way on this thread.
// SQLite's code of the first statement that failed for space or because the
// store cannot be written; 0 while none did.
thread_local int t_refusal = 0;
thread_local bool t_statementFailed = false;
thread_local bool t_abandoned = false;

sqlite3 *Handle(const QVariant &handle)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

sqlite3 *Handle(const QSqlDatabase &db)
{
    return db.driver() ? Handle(db.driver()->handle()) : nullptr;
}

int LastCode(const QSqlDatabase &db)
{
    sqlite3 *handle = Handle(db);
    return handle ? sqlite3_extended_errcode(handle) : 0;
}

void RunHook()
{
    if (!s_runHookSet.load())
        return;
    std::function<void()> hook;
    {
        QMutexLocker lock(&s_runHookMutex);
        hook = s_runHook;
    }
    if (hook)
        hook();
}

// Lets the connection grow by no page while the test says full; the limit
// given is raised by SQLite to the pages the file already has.
void ApplyFullForTest(QSqlDatabase &db)
{
    const int full = s_fullForTest.load();
    if (full < 0)
        return;
    QSqlQuery query(db);
    if (s_defaultMaxPages.load() == 0 && query.exec(QStringLiteral("PRAGMA max_page_count"))
        && query.next())
        s_defaultMaxPages = query.value(0).toUInt();
    query.exec(
        QStringLiteral("PRAGMA max_page_count = %1").arg(full ? 1 : s_defaultMaxPages.load()));
}

// The commit's result, and SQLite's code of its failure in *code.
bool Commit(QSqlDatabase &db, int *code)
{
    if (s_commitFailures.load() > 0) {
        --s_commitFailures;
        *code = 0;
        return false;
    }
    if (const int refused = s_commitFailureCode.load()) {
        *code = refused;
        return false;
    }
    const bool committed = db.commit();
    *code = committed ? 0 : LastCode(db);
    return committed;
}

// Only a connection's own setting: it takes no lock of the file.
void SetBusyTimeout(QSqlDatabase &db, int ms)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
}

bool Pragma(QSqlDatabase &db, const char *statement)
{
    QSqlQuery query(db);
    if (query.exec(QString::fromLatin1(statement)))
        return true;
    Logger::GetInstance()->Write(
        LOG_ERROR, "%s failed: %s", statement, qPrintable(query.lastError().text()));
    return false;
}
// SQLite's files begin so; an empty file is a database not yet written. A
// file that cannot be opened or read tells nothing of its header.
bool HasForeignHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(16);
    return !header.isEmpty() && header != QByteArray("SQLite format 3", 16);
}

bool IsDamageCode(int sqliteCode)
{
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Taken(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 || errno != ENOENT;
}

bool TakenWithJournals(const QString &path)
{
    if (Taken(path))
        return true;
    for (const char *journal : TransferDatabase::kJournals) {
        if (Taken(path + QLatin1String(journal)))
            return true;
    }
    return false;
}

// Two stores set aside within one second each keep their own name.
QString FreeAsideName(const QString &path)
{
    const QString stem = path + QStringLiteral(".damaged-")
                         + QDateTime::fromMSecsSinceEpoch(Clock::NowMs())
                               .toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = stem;
    for (int n = 2; TakenWithJournals(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);
    return name;
}

bool Status(const QString &path, struct stat *status)
{
    return ::lstat(QFile::encodeName(path).constData(), status) == 0;
}

void AppendState(QByteArray *state, const QString &path)
{
    struct stat status = {};
    if (!Status(path, &status)) {
        state->append('-');
        return;
    }
    const qint64 fields[] = {qint64(status.st_dev),
                             qint64(status.st_ino),
                             qint64(status.st_mode),
                             qint64(status.st_uid),
                             qint64(status.st_size),
                             qint64(status.st_mtim.tv_sec),
                             qint64(status.st_mtim.tv_nsec),
                             qint64(status.st_ctim.tv_sec),
                             qint64(status.st_ctim.tv_nsec)};
    state->append(reinterpret_cast<const char *>(fields), sizeof fields);
}
} // namespace

TransferDatabase::TransferDatabase()
    : m_serial(s_nextSerial++)
{}

TransferDatabase::~TransferDatabase()
{
    const QString name = ConnectionName();
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    Close(db);
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    t_connections.Remove(name);
}

void TransferDatabase::FailCommitsForTest(int count)
{
    s_commitFailures = count;
}

void TransferDatabase::SetCommitFailureForTest(int code)
{
    s_commitFailureCode = code;
}

void TransferDatabase::SetFullForTest(bool full)
{
    s_fullForTest = full ? 1 : 0;
}

void TransferDatabase::SetRunHookForTest(std::function<void()> hook)
{
    QMutexLocker lock(&s_runHookMutex);
    s_runHookSet = bool(hook);
    s_runHook = std::move(hook);
}

bool TransferDatabase::IsSpaceFailure(int sqliteCode)
{
    return (sqliteCode & 0xff) == SQLITE_FULL;
}

bool TransferDatabase::IsWriteRefusal(int sqliteCode)
{
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN
           || IsDamageCode(sqliteCode);
}

void TransferDatabase::NoteStatementFailure(const QSqlQuery &query)
{
    t_statementFailed = true;
    const int code = FailureCode(query);
    if (t_refusal == 0 && (IsSpaceFailure(code) || IsWriteRefusal(code)))
        t_refusal = code;
}

bool TransferDatabase::Prepare(QSqlQuery &query, const QString &statement)
{
    if (!t_runDb)
        return query.prepare(statement);
    QHash<QString, QSqlQuery> &prepared = t_connections.Statements(t_runDb->connectionName());
    const auto found = prepared.constFind(statement);
    if (found != prepared.constEnd()) {
        query = found.value();
        return true;
    }
    query = QSqlQuery(*t_runDb);
    if (!query.prepare(statement))
        return false;
    prepared.insert(statement, query);
    return true;
}

bool TransferDatabase::RunRefused()
{
    return t_refusal != 0;
}

bool TransferDatabase::RunHadFailure()
{
    return t_statementFailed;
}

void TransferDatabase::AbandonRun()
{
    t_abandoned = true;
}

void TransferDatabase::SetPath(const QString &path)
{
    m_path = path;
}

QString TransferDatabase::ConnectionName() const
{
    // The native id taken as 32 bits, the thread object, and the store, so
    // that two stores used by one thread never share a connection.
    const auto nativeId = qint64(qint32(quintptr(QThread::currentThreadId())));
    return QString::asprintf("%lld-%x-%llu",
                             static_cast<long long>(nativeId),
                             unsigned(quintptr(QThread::currentThread())),
                             static_cast<unsigned long long>(m_serial));
}

bool TransferDatabase::Open(QSqlDatabase *db, int busyMs)
{
    m_pragmasFailed = false;
    const QString name = ConnectionName();
    if (QSqlDatabase::contains(name)) {
        *db = QSqlDatabase::database(name, false);
    } else {
        *db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        t_connections.Add(name);
    }
    const quint64 generation = m_generation.load();
    if (db->isOpen() && db->databaseName() == m_path
        && t_connections.Generation(name) == generation)
        return true;
    Close(*db);
    // The store tells what the user transfers: owner-only, as SQLite's
    // journal files beside it take the store's own permissions. Journal
    // files left by a crash are put right too, never made: one of ours that
    // we may not read would keep the store from opening.
    PrivateFile::Restrict(m_path);
    for (const char *journal : kJournals)
        PrivateFile::RestrictPresent(m_path + QLatin1String(journal));
    db->setDatabaseName(m_path);
    // The open's own statements wait no longer than the caller would.
    db->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
    m_openFailure = 0;
    if (!db->open()) {
        m_openFailure = db->lastError().nativeErrorCode().toInt();
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "Failed to connect database:%d  name:%s",
                                     int(db->lastError().type()),
                                     qPrintable(name));
        return false;
    }
    t_connections.SetGeneration(name, generation);
    // WAL with NORMAL sync keeps the file whole when the process or the
    // system dies mid-write; only the latest commits can be lost.
    // Until both took, the connection is opened afresh by the next operation.
    m_pragmasFailed
        = !Pragma(*db, "PRAGMA journal_mode = WAL") || !Pragma(*db, "PRAGMA synchronous = NORMAL");
    return true;
}

bool TransferDatabase::Run(const std::function<void(QSqlQuery &)> &work,
                           bool *committed,
                           int busyMs)
{
    RunHook();
    const int waitMs = busyMs > 0 ? busyMs : kBusyMs;
    m_lastFailure = 0;
    m_lastRunWrote = false;
    QSqlDatabase db;
    if (!Open(&db, waitMs)) {
        m_lastFailure = m_openFailure;
        return false;
    }
    // Set on the connection, which keeps it for this thread's next operation:
    // put back once the run is over.
    if (waitMs != kBusyMs)
        SetBusyTimeout(db, waitMs);
    ApplyFullForTest(db);
    sqlite3 *handle = Handle(db);
    const int changesBefore = handle ? sqlite3_total_changes(handle) : 0;
    bool ok = db.transaction();
    if (ok) {
        t_refusal = 0;
        t_statementFailed = t_abandoned = false;
        QSqlDatabase *outerDb = std::exchange(t_runDb, &db);
        QSqlQuery query(db);
        work(query);
        query.finish();
        t_runDb = outerDb;
        // A select left part read would hold its snapshot of the file.
        for (QSqlQuery &prepared : t_connections.Statements(db.connectionName()))
            prepared.finish();
        if (t_refusal != 0) {
            // What ran before it may be undone already: none of it counts.
            // A store opened read-only refuses each change and would commit
            // none of them as if all went in.
            ok = false;
            m_lastFailure = t_refusal;
            Logger::GetInstance()->Write(LOG_ERROR,
                                         "transaction failed (%d) %s: %s",
                                         t_refusal,
                                         qPrintable(m_path),
                                         sqlite3_errstr(t_refusal));
        } else if (t_abandoned) {
            ok = false;
            Logger::GetInstance()->Write(LOG_ERROR, "transaction abandoned after a failure");
        } else {
            ok = Commit(db, &m_lastFailure);
            if (!ok) {
                Logger::GetInstance()->Write(LOG_ERROR,
                                             "commit failed (%d) %s: %s",
                                             m_lastFailure,
                                             qPrintable(m_path),
                                             qPrintable(db.lastError().text()));
            }
        }
        if (!ok)
            db.rollback();
        t_refusal = 0;
        t_statementFailed = t_abandoned = false;
    } else {
        m_lastFailure = LastCode(db);
        Logger::GetInstance()->Write(
            LOG_ERROR, "begin transaction failed: %s", qPrintable(db.lastError().text()));
    }
    m_lastRunWrote = ok && handle && sqlite3_total_changes(handle) != changesBefore;
    if (committed)
        *committed = ok;
    if (waitMs != kBusyMs)
        SetBusyTimeout(db, kBusyMs);
    // A connection that met a store it cannot write keeps what it found
    // (opened read-only, a file system gone read-only): every thread's next
    // run opens the files afresh, and writes once they can be written.
    if (IsWriteRefusal(m_lastFailure))
        ++m_generation;
    if (m_pragmasFailed || IsWriteRefusal(m_lastFailure))
        Close(db);
    return true;
}

void TransferDatabase::Checkpoint()
{
    QSqlDatabase db;
    if (!Open(&db, kBusyMs))
        return;
    Pragma(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

int TransferDatabase::FailureCode(const QSqlQuery &query)
{
    sqlite3 *db = query.driver() ? Handle(query.driver()->handle()) : nullptr;
    return db ? sqlite3_extended_errcode(db) : 0;
}

int TransferDatabase::ProveWritable()
{
    QSqlDatabase db;
    if (!Open(&db, kBusyMs))
        return m_openFailure;
    sqlite3 *handle = Handle(db);
    if (handle && sqlite3_db_readonly(handle, "main") == 1)
        return SQLITE_READONLY;
    // Reads alone pass where the file, its log or the log's index may not be
    // written (a folder in the index's place, a read-only mount): only a
    // write lock taken tells.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return FailureCode(query);
    query.exec(QStringLiteral("ROLLBACK"));
    return 0;
}

bool TransferDatabase::FolderWritable() const
{
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).path());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // A file system that turned read-only after an error can still be
    // mounted read-write: only a file made there tells. One without a name
    // leaves nothing behind; where the file system cannot make one the
    // permissions' answer stands.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    return error != EROFS;
}

void TransferDatabase::CloseConnection() const
{
    const QString name = ConnectionName();
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    Close(db);
}

TransferDatabase::Damage TransferDatabase::SetAsideIfDamaged(int sqliteCode, QString *aside)
{
    const QFileInfo info(m_path);
    if (!info.exists() || (!info.isDir() && !HasForeignHeader(m_path) && !IsDamageCode(sqliteCode)))
        return Damage::None;
    CloseConnection();
    const QString moved = FreeAsideName(m_path);
    if (!QDir().rename(m_path, moved)) {
        Logger::GetInstance()->Write(LOG_ERROR, "could not set aside %s", qPrintable(m_path));
        return Damage::NotMoved;
    }
    // A log or journal of the old file must not be read into the new one.
    for (const char *journal : kJournals)
        QDir().rename(m_path + QLatin1String(journal), moved + QLatin1String(journal));
    Logger::GetInstance()->Write(LOG_ERROR, "damaged store set aside as %s", qPrintable(moved));
    *aside = moved;
    return Damage::SetAside;
}

bool TransferDatabase::MoveAsideJournalFolders(QMap<QString, MovedJournal> *moved,
                                               QString *notMoved)
{
    bool any = false;
    for (const char *journal : kJournals) {
        const QString path = m_path + QLatin1String(journal);
        struct stat status = {};
        if (!Status(path, &status) || !(S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode)))
            continue;
        const bool link = S_ISLNK(status.st_mode);
        const char *kind = link ? "link" : "folder";
        // An open connection keeps what it found there (a read-only index).
        CloseConnection();
        // rename(2) moves the link itself. A link put there after this look
        // is not followed either: SQLite opens no journal through a link,
        // and the next load moves it.
        const QString aside = FreeAsideName(path);
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData())
            != 0) {
            Logger::GetInstance()->Write(
                LOG_ERROR, "could not move the %s %s aside", kind, qPrintable(path));
            *notMoved = path;
            continue;
        }
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "%s in a journal's place moved: %s to %s",
                                     kind,
                                     qPrintable(path),
                                     qPrintable(aside));
        moved->insert(path, MovedJournal{aside, link});
        any = true;
    }
    return any;
}

QString TransferDatabase::ForeignFile() const
{
    QStringList paths{m_path};
    for (const char *journal : kJournals)
        paths.append(m_path + QLatin1String(journal));
    for (const QString &path : qAsConst(paths)) {
        struct stat status = {};
        if (Status(path, &status) && status.st_uid != ::geteuid())
            return path;
    }
    return QString();
}

QByteArray TransferDatabase::DiskState() const
{
    QByteArray state;
    AppendState(&state, QFileInfo(m_path).path());
    AppendState(&state, m_path);
    for (const char *journal : kJournals)
        AppendState(&state, m_path + QLatin1String(journal));
    return state;
}

StoreLoadFailure TransferDatabase::ReadOrRecover(const std::function<bool(int *failure)> &read,
                                                 QMap<QString, MovedJournal> *movedFolders,
                                                 QString *setAside)
{
    int failure = 0;
    if (read(&failure))
        return StoreLoadFailure();
    QString notMoved;
    bool moved = false;
    Damage damage = Damage::None;
    {
        // What is moved is told each time: it happens once.
        const LogQuiet heard(false);
        // A folder or a link where a journal file belongs keeps SQLite from
        // reading or writing the store: it goes aside alone and the store is
        // read again.
        moved = MoveAsideJournalFolders(movedFolders, &notMoved);
    }
    if (moved && read(&failure))
        return StoreLoadFailure();
    {
        const LogQuiet heard(false);
        // A damaged store is kept under another name and started anew; one
        // that only could not be read stays as it is, unloaded, for a later load.
        damage = SetAsideIfDamaged(failure, setAside);
    }
    if (damage == Damage::SetAside && read(&failure))
        return StoreLoadFailure();
    // A connection that opened the store read-only stays so: the next load
    // opens it anew, and loads it once its folder can be written.
    CloseConnection();
    StoreLoadFailure failed;
    failed.code = failure;
    if (damage == Damage::NotMoved || !notMoved.isEmpty()) {
        failed.kind = StoreLoadFailure::DamagedNotMoved;
        failed.file = notMoved.isEmpty() ? Path() : notMoved;
        return failed;
    }
    failed.file = ForeignFile();
    failed.kind
        = failed.file.isEmpty() ? StoreLoadFailure::Unreadable : StoreLoadFailure::ForeignOwner;
    // Whether read or not, a folder that cannot be written keeps every
    // transfer from being saved: that is what the user can put right.
    if (failed.kind == StoreLoadFailure::Unreadable
        && (!FolderWritable() || (failure & 0xff) == SQLITE_READONLY)) {
        failed.kind = StoreLoadFailure::ReadOnly;
        failed.file = QFileInfo(Path()).path();
    }
    return failed;
}
