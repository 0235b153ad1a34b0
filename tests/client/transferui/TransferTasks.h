#pragma once

#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"

#include <QList>
#include <QString>

// Tasks in the live transfer stores and the operation records the views push,
// for the tests of the transfer lists and pages.
namespace TransferTasks {
// Opens both stores for a user of its own and empties them.
void OpenStores(const QString &userId);
void Clear();
// Saves a task: a file task unless type is 0.
TransferFileInfo
Add(int direction, const QString &id, int status, const QString &name = QString(), int type = 1);
void SetStatus(int direction, const QString &id, int status);
// Takes every pushed record of that direction, oldest first.
QList<TransferOperateInfo> TakeRecords(int direction);
// "operate:id:ids:deletelocal", for comparisons.
QString Describe(const TransferOperateInfo &record);
QStringList DescribeAll(int direction);
} // namespace TransferTasks
