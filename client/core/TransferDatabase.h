#pragma once

#include "MovedJournal.h"
#include "StoreLoadFailure.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>

class QSqlQuery;

// One store's SQLite file as the calling thread sees it. Each thread keeps a
// connection of its own per store, opened at its first use and removed when
// the thread ends (or with the store), because a connection may only be used
// by the thread that opened it and opening one per write costs more than the
// write.
class TransferDatabase
{
public:
    // How long a statement waits for a file another connection holds:
    // it fails then instead of hanging a worker.
    static constexpr int kBusyMs = 2000;
    // The files SQLite keeps beside a store: the write-ahead log, its index
    // and the rollback journal.
    static constexpr const char *kJournals[] = {"-wal", "-shm", "-journal"};

    TransferDatabase();
    ~TransferDatabase();
    TransferDatabase(const TransferDatabase &) = delete;
    TransferDatabase &operator=(const TransferDatabase &) = delete;

    void SetPath(const QString &path);
    QString Path() const { return m_path; }

    // Runs work in one transaction. False when the file could not be opened,
    // so nothing ran. *committed tells whether the transaction reached the
    // file; a failed one is logged and rolled back. A statement that fails
    // for space, or because the store cannot be written, fails the whole
    // transaction: SQLite may already have rolled it back, so nothing after
    // it runs. busyMs above 0 waits that long at most, instead of the usual
    // kBusyMs, for a file held by another connection. After a run that met
    // a store it cannot write, every thread opens its connection afresh.
    bool
    Run(const std::function<void(QSqlQuery &)> &work, bool *committed = nullptr, int busyMs = 0);
    // SQLite's result code of why this thread's last run did not commit; 0
    // after a commit, or when the cause is not known.
    int LastFailure() const { return m_lastFailure; }
    // Whether this thread's last run committed a change of a row.
    bool LastRunWrote() const { return m_lastRunWrote; }
    static bool IsSpaceFailure(int sqliteCode);
    // Whether the code says the store cannot be written at all: read-only,
    // an I/O error, a file that cannot be opened, or damage found.
    static bool IsWriteRefusal(int sqliteCode);
    // Prepares statement on query. Within a run the query then shares the
    // statement prepared before on the run's connection, made once; false
    // when it does not prepare, the query telling why.
    static bool Prepare(QSqlQuery &query, const QString &statement);
    // Called by the statements when one fails, on the thread of the run.
    static void NoteStatementFailure(const QSqlQuery &query);
    // Whether a statement of the calling thread's run failed for space, or
    // because the store cannot be written: no further statement runs in it.
    static bool RunRefused();
    // Whether a statement of the calling thread's run failed.
    static bool RunHadFailure();
    // The calling thread's run is rolled back instead of committed.
    static void AbandonRun();
    // Whether the file can be written through this thread's connection:
    // 0, or SQLite's result code of the refusal. Takes the write lock for a
    // moment and gives it back without a change.
    int ProveWritable();
    // Whether this user may make and rename files in the store's folder, on
    // a file system that takes writes.
    bool FolderWritable() const;
    // Folds the write-ahead log into the file, so that losing the log later
    // loses nothing written before.
    void Checkpoint();
    enum class Damage {
        None,
        SetAside,
        // Damaged, and the rename was refused (a folder we may not write).
        NotMoved,
    };
    // Renames a damaged store with the time (its journal files too) under a
    // name not yet taken, so that a new store can be made: SetAside with the
    // new name in *aside. Damage shows as a folder in the store's place, a
    // header that was read and is not SQLite's, or sqliteCode saying the file
    // is corrupt or no database. A file that only could not be read (another
    // owner's, held by another process, an I/O error) is no evidence: it stays.
    Damage SetAsideIfDamaged(int sqliteCode, QString *aside);
    // Renames each folder or symbolic link that stands where one of the
    // store's journal files belongs, alone (a link itself, never followed),
    // under a name not yet taken: SQLite cannot open the store past a link,
    // nor write it past a folder. True when one was moved, with its old path
    // mapped to where it went; *notMoved names one whose rename was refused.
    bool MoveAsideJournalFolders(QMap<QString, MovedJournal> *moved, QString *notMoved);
    // Reads the store through read (false, with SQLite's result code, when
    // it failed), putting right what a load may: a folder or a link in a
    // journal's place moved aside (into *movedFolders), a damaged store set
    // aside (its new name in *setAside) and a new one made, each followed by
    // another read. Why it failed in the end; kind None when read.
    StoreLoadFailure ReadOrRecover(const std::function<bool(int *failure)> &read,
                                   QMap<QString, MovedJournal> *movedFolders,
                                   QString *setAside);
    // The first of the store and its journal files that belongs to another
    // user; empty when none does.
    QString ForeignFile() const;
    // Owner, mode, size and times of the store, its journal files and its
    // folder: whatever a user does to them to put them right changes it.
    QByteArray DiskState() const;
    // SQLite's result code of the last failure on the query's connection;
    // read it right after the failing statement.
    static int FailureCode(const QSqlQuery &query);
    // SQLite's result code of this thread's last failed open, 0 after a good one.
    int OpenFailureCode() const { return m_openFailure; }
    // The calling thread's connection name for this store.
    QString ConnectionName() const;
    // The next count transactions fail at their commit, of a cause SQLite
    // does not name.
    static void FailCommitsForTest(int count);
    // While code is not 0, every commit fails with it, as SQLite answers a
    // store that turned read-only or unwritable; 0 lets commits go in again.
    static void SetCommitFailureForTest(int code);
    // While full, no store may grow by a page: a statement that needs one
    // fails as on a full disk ("database or disk is full").
    static void SetFullForTest(bool full);
    // Called at the start of every run, on its thread, while the caller
    // holds its store's lock.
    static void SetRunHookForTest(std::function<void()> hook);

private:
    bool Open(QSqlDatabase *db, int busyMs);
    // Closes this thread's connection, so that the next run opens the
    // files afresh.
    void CloseConnection() const;

    quint64 m_serial;
    QString m_path;
    // Raised when a run found the store unwritable: each thread's connection
    // opened before is opened afresh at its next run.
    std::atomic<quint64> m_generation{0};
    // Only read and written by the thread whose operation holds the store's mutex.
    bool m_pragmasFailed = false;
    int m_openFailure = 0;
    int m_lastFailure = 0;
    bool m_lastRunWrote = false;
};
