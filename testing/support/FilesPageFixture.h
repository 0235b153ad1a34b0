#pragma once

#include "FileViewFixture.h"
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/records/UserInfo.h"

#include <QDateTime>
#include <QThread>

#include <memory>

// What the files page tests share: the file-system thread running against
// the fake service with short pauses, and the account's VIP level.
namespace FilesPageFixture {
class Worker
{
public:
    Worker()
    {
        m_thread = std::make_unique<CFileSystemThread>();
        // The loop's pauses shrink to a millisecond: the thread stays busy
        // enough to answer at once without spinning.
        m_thread->SetPauseForTest([](int) { QThread::msleep(1); });
        m_thread->start();
    }
    ~Worker()
    {
        m_thread->Quit();
        m_thread->wait(60000);
    }

private:
    std::unique_ptr<CFileSystemThread> m_thread;
};

inline void SetVip(bool vip)
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    user.userId = QStringLiteral("10001");
    user.vipMark = vip ? 1 : 0;
    user.vipExpire = vip ? QDateTime::currentSecsSinceEpoch() + 86400 : 0;
    DataCenter::GetInstance()->SetUserInfo(user, false, true);
}
} // namespace FilesPageFixture
