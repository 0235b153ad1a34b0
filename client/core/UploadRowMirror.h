#pragma once

#include <QString>

// Where the upload bookkeeping writes the rows it keeps: the md5 and target
// tables of the upload store, which implements this.
class UploadRowMirror
{
public:
    virtual ~UploadRowMirror() = default;

    virtual void SaveTarget(QString taskId, QString key, QString target, QString lockId) = 0;
    virtual void RemoveTarget(QString key) = 0;
    virtual void CleanTarget(QString taskId) = 0;
    virtual void SaveMd5(QString taskId, QString key, QString sha1) = 0;
    virtual void CleanMd5(QString taskId) = 0;
};
