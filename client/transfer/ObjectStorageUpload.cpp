#include "ObjectStorageUpload.h"

#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"

QString ObjectStorageUpload::Scheme()
{
    // Signatures, security tokens and file bytes: plain http only when the
    // API's HTTPS switch is off.
    return SettingManager::GetInstance()->GetUseHttps() ? QStringLiteral("https")
                                                        : QStringLiteral("http");
}

int ObjectStorageUpload::CompletionError(const TransferElementInfo &element)
{
    const bool askFailed
        = element.status == ELEMENT_STATUS_FAILED && element.error == TRANSFER_ERROR_NO_PARAMETERS;
    return askFailed ? TRANSFER_ERROR_NO_PARAMETERS : TRANSFER_ERROR_MERGE;
}
