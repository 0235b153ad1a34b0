#pragma once

#include "TransferSegmentInfo.h"

#include <QList>
#include <QString>

// One byte range of an element, moved by one worker thread; a row of the
// store's table "block".
struct TransferBlockInfo
{
    int type = 1;
    QString taskid;
    QString blockid;
    int blockno = 0;
    QString fileid;
    qint64 filesize = 0;
    QString pick;
    QString name;
    QString localname;
    QString path;
    qint64 blocksize = 0;
    qint64 begin = 0;
    qint64 loaded = 0;
    QList<TransferSegmentInfo> segments;
    int status = 0;
    int error = 0;
    float speed = 0; // memory only
};
