#pragma once

#include <QString>

// What a transfer list needs of a task to list it: a light copy, without the
// task's element lists.
struct TransferTaskEntry
{
    QString taskid;
    QString name;
    int type = 1; // 0 folder, 1 file
    qint64 filesize = 0;
    qint64 loaded = 0;
    int status = 0;
    float speed = 0; // MiB per second
};
