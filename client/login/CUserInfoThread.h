#pragma once

#include "common/CBaseThread.h"

#include <QString>

#include <atomic>

// Keeps the signed-in account's record, upload user key and face image fresh:
// one step at a time, each retried after a pause until it succeeds, the whole
// cycle about once a minute. Created by the thread registry (type 0x100, id
// "userinfo"); ends when asked to or when the service has signed the user out.
class CUserInfoThread : public CBaseThread
{
    Q_OBJECT
public:
    // The pauses of the cycle: after a failed step, after a full cycle, and
    // between steps. Tests shorten them.
    struct Periods
    {
        int retryMs = 10000;
        int cycleMs = 60000;
        int stepMs = 500;
    };
    static void SetPeriods(const Periods &periods);

    CUserInfoThread();
    ~CUserInfoThread() override;

    void Quit() override;

protected:
    void run() override;

private:
    void GetUserInfo();
    void GetUploadUserInfo();
    void GetUserFace();
    // Waits in slices of at most 100 ms and ends early once asked to quit.
    void Sleep(int ms);

    int m_step = 0;
    QString m_lastFaceUrl;
    std::atomic<bool> m_quitFlag{false};
};
