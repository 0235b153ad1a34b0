/*
 * Formats sizes, sums block progress and prepares transfer elements for another attempt. What an
 * element keeps between attempts depends on the error it last ended with.
 */
#include "RecordUtility.h"

#include "TransferCodes.h"

QString RecordUtility::FormatSize(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    // The quotient is printed at single precision, as the views always showed it.
    const auto scaled = [bytes](qint64 unit, char suffix) {
        return QString::asprintf("%.2f%c", double(float(double(bytes) / double(unit))), suffix);
    };
    // The largest unit is tried first: 1536 passes over G and M and prints as "1.50K", while
    // exactly 1024 prints as "1024B".
    if (bytes > kGiB)
        return scaled(kGiB, 'G');
    if (bytes > kMiB)
        return scaled(kMiB, 'M');
    if (bytes > kKiB)
        return scaled(kKiB, 'K');
    return QString::asprintf("%lldB", static_cast<long long>(bytes));
}

qint64 RecordUtility::GetBlocksLoaded(const QList<TransferBlockInfo> &blocks)
{
    qint64 loaded = 0;
    for (const TransferBlockInfo &block : blocks)
        loaded += block.loaded;
    return loaded;
}

void RecordUtility::ClearUploadState(TransferElementInfo *element)
{
    element->bucket.clear();
    element->objectid.clear();
    element->uploadid.clear();
    element->callbackurl.clear();
    element->callbackbody.clear();
    element->callbackvars.clear();
}

void RecordUtility::ResetElementState(TransferElementInfo *element, bool resetRetries)
{
    // This has to come before the lines below, because both conditions read the error fields that
    // are about to be cleared.
    if (element->error == TRANSFER_ERROR_MERGE || IsUploadGone(*element))
        ClearUploadState(element);
    element->error = TRANSFER_ERROR_NONE;
    element->errorcode = 0;
    element->message.clear();
    element->hashprogress = 0;
    element->status = ELEMENT_STATUS_RESET;
    element->taskid.clear();
    element->elementtype = 0;
    // Without the flag the count survives the reset, so the retry limit goes on counting earlier
    // attempts.
    if (resetRetries)
        element->retrycount = 0;
}

bool RecordUtility::IsUploadGone(const TransferElementInfo &element)
{
    // Both fields are needed: a 404 beside another error code does not mean a forgotten upload.
    return element.error == TRANSFER_ERROR_TRANSFER && element.errorcode == UPLOAD_ERRORCODE_GONE;
}

QString RecordUtility::ElementKey(const TransferElementInfo &element, int direction)
{
    return direction == TRANSFER_DOWNLOAD ? element.pick : element.fileid;
}
