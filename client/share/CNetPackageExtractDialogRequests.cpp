// CNetPackageExtractDialog: the extraction requests of the archive shown.
#include "CNetPackageExtractDialog.h"
#include "client/api/ExtractRequests.h"

// Copies the unpack status and progress of the archive behind m_pickCode into members. On failure
// both keep their earlier values and only m_message changes.
bool CNetPackageExtractDialog::GetExtractState()
{
    const ExtractRequests::ExtractReply reply = ExtractRequests::FetchState(m_pickCode);
    if (!reply.ok) {
        m_message = reply.error;
        return false;
    }
    m_unzipStatus = reply.unzipStatus;
    m_progress = reply.progress;
    return true;
}

bool CNetPackageExtractDialog::PushExtract(const QString &secret)
{
    const ExtractRequests::ExtractReply reply = ExtractRequests::Push(m_pickCode, secret);
    if (!reply.ok) {
        m_message = reply.error;
        return false;
    }
    m_unzipStatus = reply.unzipStatus;
    return true;
}

// On success keeps the id of the job, which GetFileExtractProgress and CancelFileExtract send
// later; a failed start leaves the previous id in place.
bool CNetPackageExtractDialog::StartFileExtract(const QString &body, int *code, QString *error)
{
    const ExtractRequests::ExtractReply reply = ExtractRequests::StartFiles(body);
    // A request that got no answer leaves *code untouched, so the caller must set it beforehand to
    // tell the two cases apart.
    if (reply.answered)
        *code = reply.code;
    if (!reply.ok) {
        *error = reply.error;
        return false;
    }
    m_extractId = reply.extractId;
    return true;
}

bool CNetPackageExtractDialog::GetFileExtractProgress(int *percent, QString *error)
{
    const ExtractRequests::ExtractReply reply = ExtractRequests::FetchProgress(m_extractId);
    if (!reply.ok) {
        *error = reply.error;
        return false;
    }
    *percent = reply.percent;
    return true;
}

// A true return means that the request succeeded; whether the job was stopped is in *cancelled.
bool CNetPackageExtractDialog::CancelFileExtract(bool *cancelled, QString *error)
{
    const ExtractRequests::ExtractReply reply = ExtractRequests::Cancel(m_extractId);
    if (!reply.ok) {
        *error = reply.error;
        return false;
    }
    *cancelled = reply.cancelled;
    return true;
}
