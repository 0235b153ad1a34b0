#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>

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

    TransferDatabase();
    ~TransferDatabase();
    TransferDatabase(const TransferDatabase &) = delete;
    TransferDatabase &operator=(const TransferDatabase &) = delete;

    void SetPath(const QString &path);
    QString Path() const { return m_path; }

    // Runs work in one transaction. False when the file could not be opened,
    // so nothing ran. *committed tells whether the transaction reached the
    // file; a failed one is logged and rolled back. busyMs above 0 waits that
    // long at most, instead of the usual kBusyMs, for a file held by another
    // connection.
    bool
    Run(const std::function<void(QSqlQuery &)> &work, bool *committed = nullptr, int busyMs = 0);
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
    // Renames each folder that stands where one of the store's journal files
    // belongs, alone, under a name not yet taken: SQLite cannot open the store
    // past it. True when one was moved, with its old path mapped to its new
    // one; *notMoved names one whose rename was refused.
    bool MoveAsideJournalFolders(QMap<QString, QString> *moved, QString *notMoved);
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
    // The next count transactions fail at their commit, as on a full disk.
    static void FailCommitsForTest(int count);

private:
    bool Open(QSqlDatabase *db, int busyMs);

    quint64 m_serial;
    QString m_path;
    // Only read and written by the thread whose operation holds the store's mutex.
    bool m_pragmasFailed = false;
    int m_openFailure = 0;
};
