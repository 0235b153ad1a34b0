#pragma once

#include <QString>

// One request of a block: a ranged GET, or one part of a multipart upload;
// a row of the store's table "segment".
struct TransferSegmentInfo
{
    int segno = 0;
    qint64 segsize = 0;
    qint64 begin = 0;
    qint64 end = 0; // the last byte, inclusive
    qint64 loaded = 0;
    QString etag;
    QString fileid;
    QString blockid;
    int blockno = 0;
    // Left empty by block threads; the row takes the owning block's.
    QString taskid;
};
