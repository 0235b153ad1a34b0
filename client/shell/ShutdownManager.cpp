#include "ShutdownManager.h"

#include "client/core/SettingManager.h"

#include <QMutexLocker>

ShutdownManager *ShutdownManager::GetInstance()
{
    static ShutdownManager *instance = new ShutdownManager;
    return instance;
}

ShutdownManager::ShutdownManager() = default;

void ShutdownManager::ArmShutdown()
{
    QMutexLocker lock(&m_mutex);
    if (SettingManager::GetInstance()->GetAutoShutdown())
        m_armed = true;
}

bool ShutdownManager::IsArmed()
{
    QMutexLocker lock(&m_mutex);
    return m_armed;
}
