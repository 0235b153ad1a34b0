#pragma once

#include "ObjectStorageRequest.h"

// POST ?uploads: a new multipart upload whose parts may come in any order.
class InitiateMultipartUploadRequest : public ObjectStorageRequest
{
public:
    InitiateMultipartUploadRequest(const std::string &bucket,
                                   const std::string &object,
                                   const std::string &endpoint)
    {
        Init("POST", bucket, object, endpoint);
        AddParameter("uploads", "");
        SetContentType("application/octet-stream");
    }
};
