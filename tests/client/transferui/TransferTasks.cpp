/*
 * Fills the transfer stores of the DataCenter singleton with tasks and drains the operation
 * records queued there, turning them into strings that tests can compare. OpenStores has to run
 * first, or the caller has to load the stores itself. A direction of 1 means uploads, which the
 * store calls take as true.
 */
#include "TransferTasks.h"

#include "client/core/DataCenter.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"

#include <QtTest>

namespace TransferTasks {
// A failed check returns from this helper alone, so the calling test still carries on.
void OpenStores(const QString &userId)
{
    DataCenter *center = DataCenter::GetInstance();
    center->SetLoginInfo({{"cookie", QStringLiteral("UID=%1;").arg(userId)}}, userId, 0);
    QCOMPARE(center->InitTransferData(), 0);
    QVERIFY(center->LoadTransfer(false));
    QVERIFY(center->LoadTransfer(true));
    Clear();
}

void Clear()
{
    DataCenter *center = DataCenter::GetInstance();
    for (bool upload : {false, true}) {
        QList<TransferFileInfo> tasks;
        center->GetAllTasks(upload, &tasks);
        QStringList ids;
        for (const TransferFileInfo &task : tasks)
            ids.append(task.taskid);
        if (!ids.isEmpty())
            center->RemoveTasksFromDB(upload, ids, false);
        // Drained after the removal, so that records pushed by it go as well.
        TakeRecords(upload ? 1 : 0);
    }
}

TransferFileInfo Add(int direction, const QString &id, int status, const QString &name, int type)
{
    TransferFileInfo task;
    task.taskid = id;
    task.type = type;
    task.name = name.isEmpty() ? id + QStringLiteral(".bin") : name;
    task.localname = task.name;
    task.fileid = QStringLiteral("f-") + id;
    task.parentid = QStringLiteral("42");
    task.targetid = QStringLiteral("43");
    task.filesize = 1000;
    task.status = status;
    DataCenter::GetInstance()->SaveTaskInfo(direction == 1, id, task);
    return task;
}

void SetStatus(int direction, const QString &id, int status)
{
    DataCenter::GetInstance()->SetTaskStatus(direction == 1, id, status);
}

QList<TransferOperateInfo> TakeRecords(int direction)
{
    QList<TransferOperateInfo> records;
    // An empty queue shows only as a record with neither id nor ids, so each pop gets a fresh one.
    for (;;) {
        TransferOperateInfo record;
        record.type = direction;
        DataCenter::GetInstance()->PopTransferOperate(&record);
        if (record.id.isEmpty() && record.ids.isEmpty())
            return records;
        records.append(record);
    }
}

QString Describe(const TransferOperateInfo &record)
{
    // Operate 2 on the ids a and c, with no single id and no local delete, gives "2::a,c:0".
    return QStringLiteral("%1:%2:%3:%4")
        .arg(record.operate)
        .arg(record.id, record.ids.join(QLatin1Char(',')))
        .arg(record.deletelocal ? 1 : 0);
}

QStringList DescribeAll(int direction)
{
    QStringList described;
    for (const TransferOperateInfo &record : TakeRecords(direction))
        described.append(Describe(record));
    return described;
}
} // namespace TransferTasks
