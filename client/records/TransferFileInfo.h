#pragma once

#include "TransferElementInfo.h"

#include <QList>

// A transfer task with its element lists.
struct TransferFileInfo
{
    QString id;
    int type = 0;
    QString name;
    QString fileid;
    QString pick;
    QString targetid;
    QString localpath;
    int status = 0;
    int error = 0;
    QString extra;
    QString sha1;
    int subfiles = 0;
    int count = 0;
    qint64 filesize = 0;
    qint64 loaded = 0;
    qint64 speed = 0;
    QList<TransferElementInfo> finished;
    QList<TransferElementInfo> transferring;
    QList<TransferElementInfo> failed;
};
