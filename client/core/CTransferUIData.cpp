#include "CTransferUIData.h"

#include "common/Logger.h"

#include <QMutexLocker>

CTransferUIData::~CTransferUIData()
{
    qDeleteAll(m_operates);
}

void CTransferUIData::PushOperate(TransferOperateInfo op)
{
    QMutexLocker lock(&m_mutex);
    // A record naming no task asks for nothing; one naming its tasks in ids
    // (a batch of downloads made ready again) is kept.
    if (op.id.isEmpty() && op.ids.isEmpty())
        return;
    Logger::GetInstance()->Write(
        LOG_DEBUG, ">>id:%s operate:%d", op.id.toUtf8().constData(), op.operate);
    m_operates.append(new TransferOperateInfo(op));
}

void CTransferUIData::PopOperate(TransferOperateInfo *io)
{
    QMutexLocker lock(&m_mutex);
    if (m_operates.isEmpty() || m_operates.last()->type != io->type)
        return;
    TransferOperateInfo *op = m_operates.takeLast();
    *io = *op;
    Logger::GetInstance()->Write(
        LOG_DEBUG, "<<id:%s operate:%d", op->id.toUtf8().constData(), op->operate);
    delete op;
}
