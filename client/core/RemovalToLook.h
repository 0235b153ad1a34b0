#pragma once

#include "client/records/LocalItem.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"

#include <QList>

// What the look at the disk of a removal that deletes local files needs of a
// task, copied as the removal was recorded: the look runs after, outside the
// store's lock, and finds which items the download can show are its own.
struct RemovalToLook
{
    TransferFileInfo task;
    QList<TransferBlockInfo> blocks;
    QList<LocalItem> written;
};
