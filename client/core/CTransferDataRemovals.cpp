// CTransferData: the removals the user confirmed, kept until the task's rows go.
#include "CTransferData.h"
#include "StoreLock.h"
#include "TransferRemovals.h"

#include <QSqlQuery>

bool CTransferData::RecordRemoval(QStringList taskIds, bool deleteLocal)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    QStringList stored;
    for (const QString &taskId : qAsConst(taskIds)) {
        if (TaskIndex(taskId) >= 0)
            stored.append(taskId);
    }
    if (stored.isEmpty())
        return true;
    bool recorded = false;
    bool committed = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) { recorded = TransferRemovals::Record(query, stored, deleteLocal); },
        &committed);
    return opened && recorded && committed;
}

QMap<QString, bool> CTransferData::RecordedRemovals()
{
    QMap<QString, bool> removals;
    if (!IsLoaded())
        return removals;
    StoreLock lock(&m_mutex);
    m_database.Run([&](QSqlQuery &query) {
        TransferRemovals::Read(query, &removals);
        // A row whose task went without it asks for nothing any more.
        for (auto it = removals.begin(); it != removals.end();) {
            if (TaskIndex(it.key()) >= 0) {
                ++it;
                continue;
            }
            TransferRemovals::Drop(query, it.key());
            it = removals.erase(it);
        }
    });
    return removals;
}
