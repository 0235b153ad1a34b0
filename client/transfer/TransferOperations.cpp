#include "TransferOperations.h"

#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferOperateInfo.h"

void TransferOperations::Push(
    int operate, int direction, const QString &id, const QStringList &ids, bool deleteLocal)
{
    TransferOperateInfo op;
    op.id = id;
    op.operate = operate;
    op.type = direction;
    op.ids = ids;
    op.deletelocal = deleteLocal;
    DataCenter::GetInstance()->PushTransferOperate(op);
}

QString TransferOperations::ManagerThreadId(const QString &taskId, int direction)
{
    return taskId + QLatin1Char('_') + QString::number(direction);
}

void TransferOperations::Remove(const QStringList &ids, int direction, bool deleteLocal)
{
    deleteLocal = deleteLocal && direction == TRANSFER_DOWNLOAD;
    // Recorded first: an exit before the managers end leaves the removal to
    // the next start instead of losing it.
    DataCenter::GetInstance()->RecordTransferRemoval(
        direction == TRANSFER_UPLOAD, ids, deleteLocal);
    Push(OPERATE_STOP, direction, QString(), ids);
    ThreadManager *threads = ThreadManager::GetInstance();
    for (const QString &id : ids)
        threads->StopThread(THREAD_TYPE_TRANSFER_MANAGE, ManagerThreadId(id, direction));
    Push(OPERATE_REMOVE, direction, QString(), ids, deleteLocal);
}
