#pragma once

#include <QString>

// Whether the process may create files in a folder.
class FolderAccess
{
public:
    // A folder the process may write and enter; a file, a missing path or a
    // folder without those rights is not.
    static bool IsWritable(const QString &path);
};
