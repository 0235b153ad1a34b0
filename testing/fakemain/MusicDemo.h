#pragma once

#include "common/CompanionRecords.h"

#include <QString>

// What the main client sends the music player when a track of the demo
// drive's "音乐" is opened: the folder's files, read from the service (the
// demo fake, reached through the system proxy) with the session cookie.
namespace MusicDemo {
// False with *error set when the folder or its listing cannot be had.
bool LoadMusicFolder(const QString &userId,
                     const QString &cookie,
                     PlayerListInfo *header,
                     QList<PlayerFileInfo> *entries,
                     QString *error);
} // namespace MusicDemo
