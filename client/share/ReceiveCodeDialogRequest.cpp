// ReceiveCodeDialog: the request for a share's details, which both share
// dialogs use.
#include "ReceiveCodeDialog.h"
#include "client/api/ReceiveRequests.h"

// Verify reads info, errorCode and errorText straight after this returns, so the request has to be
// finished by then and the calling thread waits for it.
bool ReceiveCodeDialog::GetShareDetail(QString share_code,
                                       QString receive_code,
                                       ShareSnapInfo *info,
                                       int *errorCode,
                                       QString *errorText)
{
    return ReceiveRequests::FetchShareDetail(share_code, receive_code, info, errorCode, errorText);
}

// Reads a reply the caller already holds and fills the same outputs as GetShareDetail.
bool ReceiveCodeDialog::ParseShareDetail(QByteArray reply,
                                         ShareSnapInfo *info,
                                         int *errorCode,
                                         QString *errorText)
{
    return ReceiveRequests::ParseShareDetail(reply, info, errorCode, errorText);
}
