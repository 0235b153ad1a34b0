#pragma once

#include <QString>

// The page of a folder, search or list that a view asks the file-system thread for.
struct FileListRequest
{
    QString cid;
    int page = 0;
    QString scopeId;
    QString key;
    int filterType = 0;
    int extra = 0;
};
