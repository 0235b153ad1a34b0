#pragma once

#include "ObjectStorageRequest.h"

// GET ?uploadId=: the parts the storage holds of one upload.
class ListPartsRequest : public ObjectStorageRequest
{
public:
    ListPartsRequest(const std::string &bucket,
                     const std::string &object,
                     const std::string &uploadId,
                     const std::string &endpoint)
    {
        Init("GET", bucket, object, endpoint);
        AddParameter("uploadId", uploadId);
    }
};
