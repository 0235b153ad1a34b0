#pragma once

#include <QString>
#include <QStringList>

// A user operation on transfer tasks, handed from the views to the engine.
struct TransferOperateInfo
{
    QString id; // one task id, or ALL_TASKS_ID
    int operate = 0;
    int type = 0; // the direction
    QStringList ids;
    // Removing downloads also deletes their local files.
    bool deletelocal = false;
};
