// ShareFileWnd: making or renewing the share, reading its details and
// applying the changes the user makes in the dialog.
#include "ShareFileWnd.h"
#include "client/api/ShareRequests.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

// errorText must not be null. The headers and ids are kept because later requests from the dialog
// use them. The total size is asked for only after a new share succeeded, since it needs the share
// code from that reply; renewing ignores refreshSize.
void ShareFileWnd::SetShareFiles(QString ids,
                                 QMap<QString, QString> headers,
                                 QString userId,
                                 QString *errorText,
                                 bool renew,
                                 bool refreshSize)
{
    m_ids = ids;
    m_headers = headers;
    m_userId = userId;
    errorText->clear();
    if (renew) {
        Reshare(errorText);
        return;
    }
    SendShare(errorText);
    if (refreshSize && errorText->isEmpty())
        RefreshTotalSize();
}

// Writes *errorText only on refusal, so it relies on SetShareFiles having cleared it.
void ShareFileWnd::ShowShareReply(const ShareRequests::ShareReply &reply,
                                  QString *errorText,
                                  bool renewing)
{
    if (reply.accepted)
        FillShareInfo(reply.data, renewing);
    else
        *errorText = reply.error;
}

void ShareFileWnd::SendShare(QString *errorText)
{
    ShowShareReply(ShareRequests::Send(m_headers, m_userId, m_ids), errorText, false);
}

// Renewing takes two requests: the first yields the share code, the second loads the details for
// it.
void ShareFileWnd::Reshare(QString *errorText)
{
    const ShareRequests::ShareReply reply = ShareRequests::Reshare(m_headers, m_userId, m_ids);
    if (!reply.accepted) {
        *errorText = reply.error;
        return;
    }
    // LoadShareInfo sends this code, so it must be set first. FillShareInfo then sets it again
    // from the details.
    m_shareCode = reply.shareCode;
    LoadShareInfo(errorText, true);
    if (errorText->isEmpty())
        m_radioBtn1->hide();
}

void ShareFileWnd::LoadShareInfo(QString *errorText, bool renewing)
{
    ShowShareReply(ShareRequests::LoadInfo(m_headers, m_shareCode), errorText, renewing);
}

void ShareFileWnd::RefreshTotalSize()
{
    qint64 size = 0;
    // If this fails, the size from the share's details stays on display.
    if (ShareRequests::FetchTotalSize(m_headers, m_shareCode, &size))
        m_fSize->setText(FormatSizeText(size));
}

bool ShareFileWnd::ApplyDuration()
{
    // No duration options were offered, as for a renewed share, so there is nothing to send and
    // this counts as success.
    if (m_durations->buttons().isEmpty())
        return true;
    const ShareRequests::DurationReply reply
        = ShareRequests::UpdateDuration(m_headers, m_shareCode, CheckedDurationValue());
    if (!reply.accepted)
        return false;
    if (reply.hasExpiry) {
        // -1 stands for no expiry date, so the row disappears. Any other value is shown in seconds
        // since the epoch. A reply without an expiry leaves the row alone.
        if (reply.expiry == -1) {
            SetExpiryRowHidden(true);
        } else {
            ShowExpiry(reply.expiry);
            SetExpiryRowHidden(false);
        }
    }
    return true;
}

// Overwrites *errorText on every call and changes no control; the callers update the dialog
// according to the result.
bool ShareFileWnd::ApplyReceiveCode(const QString &code, QString *errorText)
{
    const ShareRequests::ShareReply reply
        = ShareRequests::UpdateReceiveCode(m_headers, m_shareCode, code);
    *errorText = reply.error;
    return reply.accepted;
}
