#pragma once

#include <QString>

// One block of a transfer element, moved by one worker thread.
struct TransferBlockInfo
{
    QString id;
    QString taskId;
    int blockNo = 0;
    QString fileid;
    QString pick;
    int status = 0;
    int error = 0;
    qint64 start = 0;
    qint64 end = 0;
    qint64 loaded = 0;
};
