/*
 * Builds each companion's logger configuration and starts the logger with it. The player's level
 * lives in an atomic that its level function reads, so the switch can change it without
 * configuring the logger again.
 */
#include "CompanionLog.h"

#include "Logger.h"

#include <QStandardPaths>

#include <atomic>

namespace {
std::atomic<int> s_playerLevel{0};

QString LogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/Vynlog/");
}

LoggerConfig ConfigFor(CompanionProgram program, std::function<int()> supportLevel)
{
    LoggerConfig config;
    config.folder = LogFolder;
    switch (program) {
    case CompanionProgram::Player:
        config.fileEnding = QStringLiteral("_Vynplayer.log");
        config.level = [] {
            return s_playerLevel.load();
        };
        break;
    case CompanionProgram::Support:
        config.folder = [] {
            return LogFolder() + QStringLiteral("support/");
        };
        config.level = std::move(supportLevel);
        break;
    default:
        break;
    }
    // Covers the programs without a case of their own and a message client started without a level
    // function: both get level 0.
    if (!config.level) {
        config.level = [] {
            return 0;
        };
    }
    return config;
}
} // namespace

void CompanionLog::Start(CompanionProgram program, std::function<int()> supportLevel)
{
    s_playerLevel = 0;
    Logger::GetInstance()->Configure(ConfigFor(program, std::move(supportLevel)));
    Logger::GetInstance()->Init();
}

void CompanionLog::SetPlayerLogSwitch(bool on)
{
    const int level = on ? 1 : 0;
    // exchange returns the old level: switching on from 0 starts the logger anew, and switching on
    // again finds 1 and does nothing.
    if (s_playerLevel.exchange(level) != level)
        Logger::GetInstance()->Init();
}
