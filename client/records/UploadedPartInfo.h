#pragma once

#include <QString>

// One part of a multipart upload that object storage already holds.
struct UploadedPartInfo
{
    int partNumber = 0;
    QString etag;
    qint64 size = 0;
};
