#pragma once

#include "client/records/TransferOperateInfo.h"
#include "common/CData.h"

#include <QList>

// Queue of user operations on transfer tasks.
class CTransferUIData : public CData
{
    Q_OBJECT
public:
    ~CTransferUIData() override;

    void PushOperate(TransferOperateInfo op);
    // Hands over the most recently queued operation when it is of io's direction (type).
    void PopOperate(TransferOperateInfo *io);

private:
    QList<TransferOperateInfo *> m_operates;
};
