#pragma once

#include <QString>

// The cloud folder an upload created for a local folder, a row of the store's
// table "target". path is the task id, "@" and the folder's path below the
// upload root, each level ending in "/"; lockid is the block that created it.
struct TransferTargetInfo
{
    QString taskid;
    QString path;
    QString target;
    QString lockid;
};
