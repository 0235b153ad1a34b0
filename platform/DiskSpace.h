#pragma once

#include <QString>

// Sizes of the volume that holds a path, in bytes.
class DiskSpace
{
public:
    // Asks statvfs of the path's nearest existing folder. free is what an
    // unprivileged writer may still use (a download cannot use the root
    // reserve); used is total minus free. False when the query fails.
    static bool Query(const QString &path, qint64 *total, qint64 *free, qint64 *used);
};
