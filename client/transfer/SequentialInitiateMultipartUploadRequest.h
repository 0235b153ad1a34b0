#pragma once

#include "ObjectStorageRequest.h"

// POST ?uploads&sequential: a multipart upload whose parts come in order,
// which lets the storage hash the whole object as it arrives.
class SequentialInitiateMultipartUploadRequest : public ObjectStorageRequest
{
public:
    SequentialInitiateMultipartUploadRequest(const std::string &bucket,
                                             const std::string &object,
                                             const std::string &endpoint)
    {
        Init("POST", bucket, object, endpoint);
        AddParameter("uploads", "");
        AddParameter("sequential", "");
        SetContentType("application/octet-stream");
    }
};
