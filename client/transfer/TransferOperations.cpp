#include "TransferOperations.h"

#include "RemovalLook.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferOperateInfo.h"
#include "common/Logger.h"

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
    // the next start instead of losing it. What is the download's own now is
    // looked at after, off this thread, and that start deletes only what is
    // still the same.
    QList<RemovalToLook> toLook;
    if (!DataCenter::GetInstance()->RecordTransferRemoval(
            direction == TRANSFER_UPLOAD, ids, deleteLocal, &toLook)) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "removal record failed, an exit before it ends keeps the "
                                     "tasks: %s",
                                     qPrintable(ids.join(QLatin1Char(' '))));
    }
    RemovalLook::Start(toLook);
    Push(OPERATE_STOP, direction, QString(), ids);
    // The managers alone: each stops its block threads itself, and so does
    // the stop pushed above on the queue's thread. Finding them here would
    // wait for the store on the window's thread.
    ThreadManager *threads = ThreadManager::GetInstance();
    for (const QString &id : ids)
        threads->QuitThread(THREAD_TYPE_TRANSFER_MANAGE, ManagerThreadId(id, direction));
    Push(OPERATE_REMOVE, direction, QString(), ids, deleteLocal);
}
