#pragma once

#include "TransferElementInfo.h"

#include <QList>
#include <QString>

// One transfer task, a row of the store's table "file", with its elements in
// three lists. Copies are values: a copy never changes with its source.
struct TransferFileInfo
{
    QString taskid;
    int type = 1; // 0 folder, 1 file
    // Download: the cloud id; upload: the key of the local item.
    QString fileid;
    QString parentid;
    QString name;
    QString localname;
    qint64 filesize = 0;
    qint64 loaded = 0;
    // Download: the local destination folder; upload: the local source.
    QString path;
    QString pick;
    QString sha1;
    QString targetid;
    int subfiles = 0;
    int subdirs = 0; // memory only
    qint64 modifytime = 0;
    // The fileid of the first file element the manager handled; not stored.
    QString extra;
    int status = 0;
    int error = 0;
    float speed = 0;       // memory only: MiB per second
    int checkprogress = 0; // memory only: percent
    int dirprogress = 0;   // memory only: percent
    QList<TransferElementInfo> finished;
    QList<TransferElementInfo> pending;
    QList<TransferElementInfo> failed;
};
