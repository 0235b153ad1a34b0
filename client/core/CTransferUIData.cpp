#include "CTransferUIData.h"

#include "StoreLock.h"
#include "client/records/TransferCodes.h"
#include "common/Logger.h"

CTransferUIData::~CTransferUIData()
{
    qDeleteAll(m_operates);
}

void CTransferUIData::PushOperate(TransferOperateInfo op)
{
    StoreLock lock(&m_mutex);
    // A record naming no task asks for nothing; one naming its tasks in ids
    // (a batch of downloads made ready again) is kept.
    if (op.id.isEmpty() && op.ids.isEmpty())
        return;
    Logger::GetInstance()->Write(
        LOG_DEBUG, ">>id:%s operate:%d", op.id.toUtf8().constData(), op.operate);
    m_operates.append(new TransferOperateInfo(op));
    if (m_operates.size() > kCapacity) {
        TransferOperateInfo *dropped = m_operates.takeFirst();
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "operation list full, dropped id:%s operate:%d type:%d",
                                     dropped->id.toUtf8().constData(),
                                     dropped->operate,
                                     dropped->type);
        delete dropped;
    }
}

void CTransferUIData::PopOperate(TransferOperateInfo *io)
{
    StoreLock lock(&m_mutex);
    m_inHand.remove(io->type);
    // Oldest first per direction: a stop pushed before a remove must reach
    // the queue first, and the other queue's records never hold this one up.
    for (int i = 0; i < m_operates.size(); ++i) {
        if (m_operates.at(i)->type != io->type)
            continue;
        TransferOperateInfo *op = m_operates.takeAt(i);
        *io = *op;
        m_inHand.insert(io->type, *op);
        Logger::GetInstance()->Write(
            LOG_DEBUG, "<<id:%s operate:%d", op->id.toUtf8().constData(), op->operate);
        delete op;
        return;
    }
}

namespace {
bool Names(const TransferOperateInfo &op, const QString &taskId)
{
    return op.id == taskId || op.ids.contains(taskId) || op.id == QLatin1String(ALL_TASKS_ID);
}

bool IsStopOrStart(int operate)
{
    return operate == OPERATE_STOP || operate == OPERATE_READY;
}
} // namespace

int CTransferUIData::AskedOperate(int direction, const QString &taskId)
{
    if (taskId.isEmpty())
        return 0;
    StoreLock lock(&m_mutex);
    int asked = 0;
    const auto it = m_inHand.constFind(direction);
    if (it != m_inHand.constEnd() && IsStopOrStart(it->operate) && Names(*it, taskId))
        asked = it->operate;
    for (const TransferOperateInfo *op : qAsConst(m_operates)) {
        if (op->type == direction && IsStopOrStart(op->operate) && Names(*op, taskId))
            asked = op->operate;
    }
    return asked;
}
