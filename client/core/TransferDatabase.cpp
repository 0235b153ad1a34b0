#include "TransferDatabase.h"

#include "common/Clock.h"
#include "common/Logger.h"
#include "common/PrivateFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The connections a thread opened; they go when the thread ends.
class ThreadConnections
{
public:
    ~ThreadConnections()
    {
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
    void Remove(const QString &name) { m_names.removeAll(name); }

private:
    QStringList m_names;
};

thread_local ThreadConnections t_connections;

std::atomic<quint64> s_nextSerial{1};
std::atomic<int> s_commitFailures{0};

bool Commit(QSqlDatabase &db)
{
    if (s_commitFailures.load() > 0) {
        --s_commitFailures;
        return false;
    }
    return db.commit();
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

// The files SQLite keeps beside a store: the write-ahead log, its index and
// the rollback journal.
const char *const kJournals[] = {"-wal", "-shm", "-journal"};

bool TakenWithJournals(const QString &path)
{
    if (Taken(path))
        return true;
    for (const char *journal : kJournals) {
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
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    t_connections.Remove(name);
}

void TransferDatabase::FailCommitsForTest(int count)
{
    s_commitFailures = count;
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
    if (db->isOpen() && db->databaseName() == m_path)
        return true;
    db->close();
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
    const int waitMs = busyMs > 0 ? busyMs : kBusyMs;
    QSqlDatabase db;
    if (!Open(&db, waitMs))
        return false;
    // Set on the connection, which keeps it for this thread's next operation:
    // put back once the run is over.
    if (waitMs != kBusyMs)
        SetBusyTimeout(db, waitMs);
    bool ok = db.transaction();
    if (ok) {
        QSqlQuery query(db);
        work(query);
        query.finish();
        ok = Commit(db);
        if (!ok) {
            Logger::GetInstance()->Write(
                LOG_ERROR, "commit failed: %s", qPrintable(db.lastError().text()));
            db.rollback();
        }
    } else {
        Logger::GetInstance()->Write(
            LOG_ERROR, "begin transaction failed: %s", qPrintable(db.lastError().text()));
    }
    if (committed)
        *committed = ok;
    if (waitMs != kBusyMs)
        SetBusyTimeout(db, kBusyMs);
    if (m_pragmasFailed)
        db.close();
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
    const QVariant handle = query.driver() ? query.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return 0;
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    return db ? sqlite3_extended_errcode(db) : 0;
}

TransferDatabase::Damage TransferDatabase::SetAsideIfDamaged(int sqliteCode, QString *aside)
{
    const QFileInfo info(m_path);
    if (!info.exists() || (!info.isDir() && !HasForeignHeader(m_path) && !IsDamageCode(sqliteCode)))
        return Damage::None;
    const QString name = ConnectionName();
    if (QSqlDatabase::contains(name))
        QSqlDatabase::database(name, false).close();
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

bool TransferDatabase::MoveAsideJournalFolders(QMap<QString, QString> *moved, QString *notMoved)
{
    bool any = false;
    for (const char *journal : kJournals) {
        const QString path = m_path + QLatin1String(journal);
        struct stat status = {};
        if (!Status(path, &status) || !S_ISDIR(status.st_mode))
            continue;
        const QString aside = FreeAsideName(path);
        if (!QDir().rename(path, aside)) {
            Logger::GetInstance()->Write(
                LOG_ERROR, "could not move the folder %s aside", qPrintable(path));
            *notMoved = path;
            continue;
        }
        Logger::GetInstance()->Write(
            LOG_ERROR, "folder in a journal's place moved to %s", qPrintable(aside));
        moved->insert(path, aside);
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
