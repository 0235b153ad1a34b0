#pragma once

#include "common/CompanionRecords.h"

#include <QString>

// What the main client sends a player when a file of one of the demo drive's
// root folders ("音乐", "视频") is opened: the folder's files, read from the
// service (the demo fake, reached through the system proxy) with the session
// cookie, the first one to play.
namespace DemoFolder {
// False with *error set when the folder or its listing cannot be had.
bool Load(const QString &folderName,
          const QString &userId,
          const QString &cookie,
          PlayerListInfo *header,
          QList<PlayerFileInfo> *entries,
          QString *error);
} // namespace DemoFolder
