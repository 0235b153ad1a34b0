#pragma once

#include "client/records/FileListRequest.h"
#include "common/CData.h"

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
