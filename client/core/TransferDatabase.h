#pragma once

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
    TransferDatabase();
    ~TransferDatabase();
    TransferDatabase(const TransferDatabase &) = delete;
    TransferDatabase &operator=(const TransferDatabase &) = delete;

    void SetPath(const QString &path);
    QString Path() const { return m_path; }

    // Runs work in one transaction. False when the file could not be opened,
    // so nothing ran. *committed tells whether the transaction reached the
    // file; a failed one is logged and rolled back.
    bool Run(const std::function<void(QSqlQuery &)> &work, bool *committed = nullptr);
    // Folds the write-ahead log into the file, so that losing the log later
    // loses nothing written before.
    void Checkpoint();
    // A file that is no SQLite database, or a folder, in the store's place
    // is renamed with the time (its journal files too), so that a new store
    // can be made: true with the new name in *aside. A valid file, held by
    // another process or not, stays.
    bool SetAsideIfDamaged(QString *aside);
    // The calling thread's connection name for this store.
    QString ConnectionName() const;
    // The next count transactions fail at their commit, as on a full disk.
    static void FailCommitsForTest(int count);

private:
    bool Open(QSqlDatabase *db);

    quint64 m_serial;
    QString m_path;
    // Only read and written by the thread whose operation holds the store's mutex.
    bool m_pragmasFailed = false;
};
