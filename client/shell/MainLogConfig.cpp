/*
 * Hands the logger two callbacks that ask the settings store anew at each call.
 */
#include "MainLogConfig.h"

#include "client/core/SettingManager.h"

LoggerConfig MainLogConfig()
{
    LoggerConfig config;
    config.folder = [] {
        return SettingManager::GetInstance()->GetLogPath();
    };
    config.level = [] {
        return SettingManager::GetInstance()->GetLogLevel();
    };
    return config;
}
