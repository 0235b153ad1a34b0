#pragma once

#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QString>

// One file or folder of a transfer task, a row of the store's table "element".
// Within its task a download element is known by pick, an upload element by
// fileid (RecordUtility::ElementKey).
struct TransferElementInfo
{
    int type = 0; // 0 folder, 1 file
    // Download: the cloud file id; upload: the full local path, "/" separated,
    // a folder ending in "/".
    QString fileid;
    QString parentid;
    QString name;
    QString localname;
    qint64 filesize = 0;
    QString path;
    QString pick;
    QString sha1;
    QString targetid;
    QString prehash;
    qint64 modifytime = 0;
    int status = 0;
    int error = 0;     // the engine's error code
    int errorcode = 0; // the service's status code of a refusal
    int hashprogress = 0;
    int mergeprogress = 0; // memory only
    // Shown in place of the error's standard text when not empty.
    QString message;
    QString bucket;
    QString objectid;
    QString uploadid;
    QString callbackurl;                 // memory only
    QString callbackbody;                // memory only
    QMap<QString, QString> callbackvars; // memory only
    int blockcount = 1;                  // memory only
    QString downloadurl;                 // memory only
    QList<QNetworkCookie> cookies;       // memory only
    // As read with the row; the store writes both from the owning task and list.
    QString taskid;
    int elementtype = 0;
    int retrycount = 0; // memory only
};
