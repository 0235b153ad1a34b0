#include "ObjectStorageUpload.h"

#include "CUtility.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"

#include <openssl/evp.h>

QString ObjectStorageUpload::Scheme()
{
    // Signatures, security tokens and file bytes: plain http only when the
    // API's HTTPS switch is off.
    return SettingManager::GetInstance()->GetUseHttps() ? QStringLiteral("https")
                                                        : QStringLiteral("http");
}

QString ObjectStorageUpload::PartEtag(const QByteArray &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr)
        != 1)
        return QString();
    return QString::fromLatin1(CUtility::HexEncodeUpper(digest, int(length)));
}

int ObjectStorageUpload::CompletionError(const TransferElementInfo &element)
{
    const bool askFailed
        = element.status == ELEMENT_STATUS_FAILED && element.error == TRANSFER_ERROR_NO_PARAMETERS;
    return askFailed ? TRANSFER_ERROR_NO_PARAMETERS : TRANSFER_ERROR_MERGE;
}
