#pragma once

#include "client/api/AbortHandle.h"
#include "client/api/Requester.h"
#include "client/records/LoginInfo.h"
#include "client/records/QrcodeInfo.h"
#include "common/CBaseThread.h"

#include <atomic>

// Polls the scan status of the QR code the panel shows and, once the phone has
// confirmed, sends the QR login and stores the sign-in. Panel and thread meet
// only in the QrcodeInfo and LoginInfo records of DataCenter. Created by the
// thread registry (type 0x8, id "qrcode_" + the code's uid).
class CLoginThread : public CBaseThread
{
    Q_OBJECT
public:
    CLoginThread();
    ~CLoginThread() override;

    // Any thread: stops the polling and aborts the exchange in flight.
    void Quit() override;

protected:
    void run() override;

private:
    // True ends the polling.
    bool PollOnce();
    int GetQRCodeState(QrcodeInfo *info);
    int ParseScanState(const QByteArray &reply, QrcodeInfo *info);
    int GetLoginInfor(const QrcodeInfo &info, LoginInfo *out);
    int ParseLoginInfor(const QByteArray &reply, LoginInfo *out);
    // One exchange that Quit can abort; 1 when aborted or asked to quit before.
    int Exchange(Requester::ApiCall call, QByteArray *reply);
    // False when asked to quit during the pause.
    bool Pause(int ms);

    std::atomic<bool> m_quitFlag{false};
    AbortHandle m_abort;
};
