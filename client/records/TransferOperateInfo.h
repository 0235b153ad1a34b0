#pragma once

#include <QString>
#include <QStringList>

// A user operation on transfer tasks, handed from the views to the engine.
struct TransferOperateInfo
{
    QString id;
    int operate = 0;
    int arg1 = 0;
    int arg2 = 0;
    int kind = 0;
    QStringList ids;
    int arg3 = 0;
};
