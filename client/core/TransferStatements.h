#pragma once

#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"

#include <QVariant>

class QSqlQuery;

// The row writers and deletes of a transfer store. Each prepares its
// statement on the given query, binds every value and executes; a failed
// statement is logged and answered with false.
class TransferStatements
{
public:
    static bool InsertFileToDB(QSqlQuery &query, const TransferFileInfo &task, bool update);
    // The task's local name, which the update above leaves as it is.
    static bool UpdateFileLocalName(QSqlQuery &query, const TransferFileInfo &task);
    // One row per task and key: an existing row is updated, else one inserted.
    static bool InsertElementToDB(QSqlQuery &query,
                                  int direction,
                                  const TransferElementInfo &element,
                                  const QString &taskId,
                                  int list);
    static bool InsertBlockToDB(QSqlQuery &query, const TransferBlockInfo &block, bool update);
    // The block's local name, which the update above leaves as it is.
    static bool UpdateBlockLocalName(QSqlQuery &query, const TransferBlockInfo &block);
    // The first write of a block inserts its segments, later ones update them.
    static bool InsertSegmentToDB(QSqlQuery &query, const TransferBlockInfo &block);
    static bool
    InsertMd5ToDB(QSqlQuery &query, const QString &taskId, const QString &key, const QString &sha1);
    // Writes only a path that names its task.
    static bool InsertTargetToDB(QSqlQuery &query,
                                 const QString &taskId,
                                 const QString &path,
                                 const QString &target,
                                 const QString &lockId);

    static bool RemoveFileFromDB(QSqlQuery &query, const QString &taskId);
    static bool RemoveAllElementFromDB(QSqlQuery &query, const QString &taskId);
    static bool RemoveElementsFromDB(QSqlQuery &query, const QString &taskId, int list);
    // At most limit of the task's rows of a table keyed by task id; *removed
    // tells how many went. A table not made yet has none.
    static bool RemovePiece(
        QSqlQuery &query, const char *table, const QString &taskId, int limit, int *removed);
    static bool RemoveElementFromDB(QSqlQuery &query,
                                    int direction,
                                    const TransferElementInfo &element,
                                    const QString &taskId,
                                    int list);
    static bool RemoveAllBlockFromDB(QSqlQuery &query, const QString &taskId);
    static bool RemoveBlockFromDB(QSqlQuery &query, const QString &blockId);
    static bool RemoveAllSegmentFromDB(QSqlQuery &query, const QString &taskId);
    static bool RemoveSegmentsFromDB(QSqlQuery &query, const QString &blockId);
    static bool CleanMd5FromDB(QSqlQuery &query, const QString &taskId);
    static bool CleanTargetFromDB(QSqlQuery &query, const QString &taskId);
    static bool RemoveTargetFromDB(QSqlQuery &query, const QString &path);

    // False when the lookup itself failed (a busy file, say): *exists then tells nothing.
    static bool LookUpTable(QSqlQuery &query, const char *table, bool *exists);
    static bool HasColumn(QSqlQuery &query, const char *table, const char *column);
    // Exec where the table exists; a table not made yet has nothing to change.
    static bool ExecIfTable(QSqlQuery &query,
                            const char *table,
                            const QString &statement,
                            const QVariantList &values,
                            const char *failText);

    // Prepares, binds by position and executes; logs failText on failure.
    static bool Exec(QSqlQuery &query,
                     const QString &statement,
                     const QVariantList &values,
                     const char *failText);
    // The same, prepared once and executed for each row of values in turn;
    // stops at the first failure.
    static bool ExecEach(QSqlQuery &query,
                         const QString &statement,
                         const QList<QVariantList> &rows,
                         const char *failText);
};
