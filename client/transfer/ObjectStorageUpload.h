#pragma once

#include <QByteArray>
#include <QString>

struct TransferElementInfo;

// What the block threads and the manager read of a multipart upload beside
// the calls CUtility makes: the scheme requests go by, the answer that an
// upload id is gone, and the error of a failed completion.
class ObjectStorageUpload
{
public:
    // What CUtility::ListUploadedParts gives when object storage no longer
    // knows the upload id.
    static constexpr int kUploadGone = -3;
    // "https" or "http", as the API's HTTPS switch says.
    static QString Scheme();
    // The error of a completion that gave false: a failed broker ask keeps
    // its own (retried with the parts kept), anything else is a merge error.
    static int CompletionError(const TransferElementInfo &element);
};
