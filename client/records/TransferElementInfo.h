#pragma once

#include <QString>
#include <QStringList>

// One file or folder of a transfer task, named as the store's element columns.
struct TransferElementInfo
{
    int type = 0; // 0 folder, 1 file
    QString fileid;
    QString parentid;
    QString name;      // in the cloud
    QString localname; // on the local disk
    qint64 filesize = 0;
    qint64 loaded = 0;
    QString path; // local folder holding the element, ending in "/"
    QString pick;
    QString sha1;
    int status = 0;
    int error = 0;     // the engine's error code
    int errorcode = 0; // the service's failure number
    QString message;
    qint64 createTime = 0;
    qint64 finishTime = 0;
    QString downloadUrl;
    QStringList cookies;
    int connections = 1;
};
