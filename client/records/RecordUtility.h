#pragma once

#include "TransferBlockInfo.h"
#include "TransferElementInfo.h"

#include <QList>
#include <QString>

// The share of the transfer utilities that the records and the stores beneath
// the API need. CUtility (client/transfer) derives from it, so every layer above
// calls all of them through CUtility.
class RecordUtility
{
public:
    // 1024-based with strict bounds: a bound belongs to the lower unit
    // (1048576 gives "1024.00K"); negative sizes print in bytes.
    static QString FormatSize(qint64 bytes);
    static qint64 GetBlocksLoaded(const QList<TransferBlockInfo> &blocks);
    // Prepares an element for a new attempt. After a failed merge, or once
    // object storage has forgotten the upload, the upload parameters go too,
    // so that the next attempt asks the broker again.
    static void ResetElementState(TransferElementInfo *element, bool resetRetries);
    // Forgets the element's object-storage upload, so that the broker is asked again.
    static void ClearUploadState(TransferElementInfo *element);
    // Whether object storage answered that it no longer knows the element's upload.
    static bool IsUploadGone(const TransferElementInfo &element);
    // What identifies an element within its task: pick for downloads, fileid for uploads.
    static QString ElementKey(const TransferElementInfo &element, int direction);
};
