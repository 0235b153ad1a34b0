#pragma once

#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"

#include <QMap>
#include <QPair>

class QSqlQuery;

// The six tables of a transfer store: creating the missing ones and reading
// them back. Each loader answers false when its select failed and leaves
// what it read so far.
class TransferTables
{
public:
    // Creates what is missing and never empties a table, so a file that could
    // not be read is never wiped. The key indexes serve the row writers'
    // lookups. Stops at the first failure.
    static bool CreateTables(QSqlQuery &query, int direction);
    // The create statements in order: file, element, block, segment, md5, target.
    static QStringList CreateStatements();

    static bool LoadSegments(QSqlQuery &query, QList<TransferSegmentInfo> *segments);
    static bool LoadBlocks(QSqlQuery &query,
                           const QList<TransferSegmentInfo> &segments,
                           QList<TransferBlockInfo> *blocks);
    static bool LoadTasks(QSqlQuery &query, QList<TransferFileInfo> *tasks);
    static bool LoadTargets(QSqlQuery &query, QMap<QString, QPair<QString, QString>> *targets);
    static bool LoadMd5s(QSqlQuery &query, QMap<QString, QString> *md5s);

    // Splits the stored file id at "@#$" into file id and extra text.
    static void SplitFileId(const QString &column, QString *fileId, QString *extra);
};
