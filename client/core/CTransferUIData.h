#pragma once

#include "client/records/TransferOperateInfo.h"
#include "common/CData.h"

#include <QList>
#include <QMap>

// The one channel from the transfer views to the engine's two queue threads:
// user operations on tasks, kept in the order they were pushed.
class CTransferUIData : public CData
{
    Q_OBJECT
public:
    ~CTransferUIData() override;

    // Ignores a record that names no task (empty id and ids); beyond the cap
    // the oldest record is dropped.
    void PushOperate(TransferOperateInfo op);
    // Hands out the oldest record of io's direction (its type) and leaves io
    // as it was when there is none.
    void PopOperate(TransferOperateInfo *io);
    // The last stop or start still asked for the task (by id, ids or all
    // tasks), 0 when none: listed, or the last one popped for that direction,
    // which counts until the next pop, since the queue applies it in between.
    int AskedOperate(int direction, const QString &taskId);

    static constexpr int kCapacity = 100;

private:
    QList<TransferOperateInfo *> m_operates;
    // By direction: the record the last pop handed out.
    QMap<int, TransferOperateInfo> m_inHand;
};
