#pragma once

#include "client/core/CData.h"
#include "client/records/FileListRequest.h"

// The page request the browser views hand to the file-system thread.
class CFileSystemUIData : public CData
{
    Q_OBJECT
public:
    void GetRequest(FileListRequest *out);
    void SetRequest(FileListRequest request);

private:
    FileListRequest m_request;
};
