#pragma once

#include <QString>

// One cached file hash, a row of the store's table "md5": spares hashing an
// unchanged local file again. md5 is the task id, "@" and the file's fingerprint.
struct TransferMd5Info
{
    QString taskid;
    QString md5;
    QString sha1;
};
