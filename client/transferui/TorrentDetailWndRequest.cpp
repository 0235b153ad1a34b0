// TorrentDetailWnd: creating the offline task of the selected files.
#include "TorrentDetailWnd.h"
#include "client/api/OfflineRequests.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/LoginInfo.h"

#include <QLineEdit>

// The sub-folder name is read from the edit at this moment, so the user's last change counts. The
// call also receives the address of m_messageKey, which ParseBtResult passes on when it reads a
// reply; a later request may replace the key.
bool TorrentDetailWnd::AddBtTask(QStringList ids, QString &error)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    const OfflineRequests::LinkTaskReply reply
        = OfflineRequests::AddBtTask(login.userId,
                                     m_torrent->GetParentId(),
                                     m_torrent->GetPickCode(),
                                     ids,
                                     m_savePath->text(),
                                     &m_messageKey);
    return TakeBtReply(reply, error);
}

bool TorrentDetailWnd::ParseBtResult(QByteArray reply, QString &error)
{
    return TakeBtReply(OfflineRequests::ParseBtTaskReply(reply, m_messageKey), error);
}

// Writes error only for a failed reply that has a text. A failure without one leaves the caller's
// string as it was, which lets on_download_clicked choose its own message.
bool TorrentDetailWnd::TakeBtReply(const OfflineRequests::LinkTaskReply &reply, QString &error)
{
    if (!reply.ok && !reply.error.isEmpty())
        error = reply.error;
    return reply.ok;
}
