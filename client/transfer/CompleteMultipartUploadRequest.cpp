/*
 * Builds the whole request in its constructor: the base class takes the method, target and
 * parameter, and the body gains one Part element for each list entry.
 */
#include "CompleteMultipartUploadRequest.h"

CompleteMultipartUploadRequest::CompleteMultipartUploadRequest(
    const std::string &bucket,
    const std::string &object,
    const std::string &uploadId,
    const QList<ObjectStoragePart> &parts,
    const std::string &endpoint)
{
    Init("POST", bucket, object, endpoint);
    AddParameter("uploadId", uploadId);
    SetContentType("application/octet-stream");
    m_body = "<CompleteMultipartUpload>\n";
    // Parts keep the order of the list, since nothing here sorts them.
    for (const ObjectStoragePart &part : parts) {
        m_body += "  <Part>\n    <PartNumber>" + std::to_string(part.partNumber)
                  + "</PartNumber>\n    <ETag>" + part.etag + "</ETag>\n  </Part>\n";
    }
    m_body += "</CompleteMultipartUpload>\n";
}
