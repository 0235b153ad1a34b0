/*
 * Polls the number of transfers on a timer and offers a power-off once work that was seen running
 * has ended. Two flags under one mutex hold the state: a tick that counts transfers sets
 * m_transfersSeen, and only then can ArmShutdown set m_shutdownDue. The offer needs both flags and
 * a count of zero. Starting and stopping the watch clear both flags, so an earlier watch leaves
 * nothing behind.
 */
#include "ShutdownManager.h"

#include "ShutdownTipDlg.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "common/Logger.h"
#include "platform/SystemPower.h"

#include <QMutexLocker>
#include <QTimer>

namespace {
constexpr int kWatchMs = 1000;
} // namespace

ShutdownManager *ShutdownManager::GetInstance()
{
    static ShutdownManager *instance = nullptr;
    if (!instance) {
        instance = new ShutdownManager;
        if (SettingManager::GetInstance()->GetAutoShutdown())
            instance->StartWatch();
    }
    return instance;
}

ShutdownManager::ShutdownManager()
    : m_timer(new QTimer(this))
{
    m_timer->setInterval(kWatchMs);
    connect(m_timer, &QTimer::timeout, this, &ShutdownManager::handleTimeout);
}

void ShutdownManager::StartWatch()
{
    // A second start must not clear the flags of a watch already running.
    if (m_timer->isActive())
        return;
    ClearFlags();
    m_timer->start();
}

void ShutdownManager::StopWatch()
{
    ClearFlags();
    m_timer->stop();
}

bool ShutdownManager::IsWatching() const
{
    return m_timer->isActive();
}

void ShutdownManager::ClearFlags()
{
    QMutexLocker lock(&m_mutex);
    m_transfersSeen = false;
    m_shutdownDue = false;
}

void ShutdownManager::ArmShutdown()
{
    QMutexLocker lock(&m_mutex);
    if (m_transfersSeen)
        m_shutdownDue = true;
}

bool ShutdownManager::TransfersSeen()
{
    QMutexLocker lock(&m_mutex);
    return m_transfersSeen;
}

bool ShutdownManager::IsShutdownDue()
{
    QMutexLocker lock(&m_mutex);
    return m_shutdownDue;
}

int ShutdownManager::ActiveTransfers() const
{
    if (m_counter)
        return m_counter();
    DataCenter *data = DataCenter::GetInstance();
    return data->CountTasks(false) + data->CountTasks(true);
}

void ShutdownManager::handleTimeout()
{
    const int active = ActiveTransfers();
    {
        // The lock ends with this block: OfferShutdown calls StopWatch, which takes the same
        // non-recursive mutex and would deadlock.
        QMutexLocker lock(&m_mutex);
        // With counts of 0, 2, 0 the second tick only sets the flag; the third makes the offer if
        // ArmShutdown came in between.
        if (!m_transfersSeen) {
            m_transfersSeen = active > 0;
            return;
        }
        if (active > 0 || !m_shutdownDue)
            return;
    }
    OfferShutdown();
}

void ShutdownManager::OfferShutdown()
{
    ShutdownTipDlg dialog(nullptr);
    // Turning the option off ends the watch, so no second check runs while the dialog is open.
    SettingManager::GetInstance()->SetAutoShutdown(false);
    StopWatch();
    if (dialog.exec() == QDialog::Accepted)
        PowerOff();
    else
        StopWatch();
}

void ShutdownManager::PowerOff()
{
    SystemPower logind;
    if (!logind.PowerOff())
        Logger::GetInstance()->Write(LOG_ERROR, "power-off was refused or logind is unreachable");
}

void ShutdownManager::SetWatchIntervalForTest(int ms)
{
    m_timer->setInterval(ms > 0 ? ms : kWatchMs);
}

void ShutdownManager::SetActiveCounterForTest(std::function<int()> counter)
{
    m_counter = std::move(counter);
}
