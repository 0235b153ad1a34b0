/*
 * Reacts to account changes in two steps that meet in the stored record. A VIP report empties the
 * record and starts a new fetch; a record that later arrives is compared with the last one seen,
 * and that comparison decides whether downloads restart.
 */
#include "AccountChanges.h"

#include "DownloadRestart.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/core/VipLevel.h"
#include "client/records/UserInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace {
const QString kUserInfoThread = QStringLiteral("userinfo");
} // namespace

AccountChanges::AccountChanges(QObject *parent)
    : QObject(parent)
{}

bool AccountChanges::VipChangeRestartsDownloads(int oldMark,
                                                qint64 oldExpire,
                                                int newMark,
                                                qint64 newExpire)
{
    // -1 is the initial cached mark, meaning that no record has been seen yet.
    if (oldMark == -1)
        return true;
    const int oldLevel = GetVipLevel(oldMark, oldExpire);
    const int newLevel = GetVipLevel(newMark, newExpire);
    // Going from level 0 to 2 or from 2 to 0 restarts; going from 1 to 2 does not. The expiry
    // counts too, as it is an input to the level.
    return oldLevel != newLevel && (oldLevel == 0 || newLevel == 0);
}

void AccountChanges::OnUserRecord(const UserInfo &user)
{
    if (user.vipMark != m_cachedVipMark || user.vipExpire != m_cachedVipExpire) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "vip %d:%d   expire %lld:%lld",
                                     user.vipMark,
                                     m_cachedVipMark,
                                     user.vipExpire,
                                     m_cachedVipExpire);
        if (VipChangeRestartsDownloads(
                m_cachedVipMark, m_cachedVipExpire, user.vipMark, user.vipExpire)) {
            Infor trace(LOG_INFO, "MainWindow_MainWindow::ChangeSpeed");
            DownloadRestart::Run();
        }
    }
    // Updated after the comparison above, which needs the old values.
    m_cachedVipMark = user.vipMark;
    m_cachedVipExpire = user.vipExpire;
}

// Both arguments are ignored: the report serves just as a trigger, and the values come from the
// new fetch. The cached mark and expiry are left alone, so the fetched record is still compared
// with the one before the report.
void AccountChanges::OnVipChanged(int vip, qlonglong expire)
{
    Q_UNUSED(vip)
    Q_UNUSED(expire)
    Infor trace(LOG_INFO, "MainWindow_MainWindow::onVipChanged");
    // The empty record keeps the user key; the thread fetches the rest again.
    DataCenter::GetInstance()->SetUserInfo(UserInfo(), false, true);
    emit recordCleared();
    ThreadManager *threads = ThreadManager::GetInstance();
    // The thread is stopped before one of the same type and name is started, so that the new fetch
    // replaces one still under way.
    threads->StopThread(THREAD_TYPE_USERINFO, kUserInfoThread);
    threads->StartThread(THREAD_TYPE_USERINFO, kUserInfoThread);
}
