#pragma once

#include "ObjectStoragePart.h"
#include "ObjectStorageRequest.h"

#include <QList>

// POST ?uploadId=: completes an upload with its list of parts, which the
// request keeps as its XML body.
class CompleteMultipartUploadRequest : public ObjectStorageRequest
{
public:
    CompleteMultipartUploadRequest(const std::string &bucket,
                                   const std::string &object,
                                   const std::string &uploadId,
                                   const QList<ObjectStoragePart> &parts,
                                   const std::string &endpoint);

    const std::string &Body() const { return m_body; }

private:
    std::string m_body;
};
