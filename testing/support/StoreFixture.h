#pragma once

#include "client/core/CTransferData.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A transfer store on real SQLite files in a temporary folder, and a
// connection of the test's own to look at and prepare those files.
class StoreFixture
{
public:
    StoreFixture();

    QString DbPath(int direction) const;
    // A store of that direction on this folder's file, loaded unless told otherwise.
    std::unique_ptr<CTransferData> Open(int direction, bool load = true);

    // The tables as an older client created them, so fixtures can fill them.
    static QStringList TableStatements();
    // Runs statements on the file through a connection of the test's own.
    static bool Exec(const QString &path, const QStringList &statements);
    static QList<QStringList> Rows(const QString &path, const QString &select);
    // The same on a read-only connection, as a viewer of the file would read
    // it while another program writes it: it never makes the file. opened
    // says whether the file opened.
    static QList<QStringList>
    ReadOnlyRows(const QString &path, const QString &select, bool *opened = nullptr);
    static int Count(const QString &path, const QString &table);

    // The store's tasks, element lists and blocks in one line per task:
    // "id status fileid|extra f[keys] x[keys] p[keys] b[blockid:segnos ...]",
    // the blocks sorted by id as a load reads them.
    static QStringList Describe(CTransferData &store);

    static TransferFileInfo Task(const QString &taskId, int direction = 0);
    static TransferElementInfo Element(const QString &key, int direction = 0);
    static TransferBlockInfo Block(const QString &blockId,
                                   const QString &taskId,
                                   const QString &key,
                                   int blockNo,
                                   int direction = 0);

private:
    QTemporaryDir m_dir;
};
