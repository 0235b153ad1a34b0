#pragma once

#include "ObjectStorageRequest.h"

// PUT ?partNumber=&uploadId=: one part; its bytes are sent by the block thread.
class UploadPartRequest : public ObjectStorageRequest
{
public:
    UploadPartRequest(const std::string &bucket,
                      const std::string &object,
                      const std::string &uploadId,
                      int partNumber,
                      const std::string &endpoint)
    {
        Init("PUT", bucket, object, endpoint);
        AddParameter("partNumber", std::to_string(partNumber));
        AddParameter("uploadId", uploadId);
    }
};
