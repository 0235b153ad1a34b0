#pragma once

#include "common/CompanionRecords.h"

#include <QString>

// What the main client sends a player or the photo viewer when a file of one
// of the demo drive's root folders ("音乐", "视频", "照片") is opened: the
// folder's files, read from the service (the demo fake, reached through the
// system proxy) with the session cookie.
namespace DemoFolder {
// The first file plays. False with *error set when the folder or its listing cannot be had.
bool Load(const QString &folderName,
          const QString &userId,
          const QString &cookie,
          PlayerListInfo *header,
          QList<PlayerFileInfo> *entries,
          QString *error);
// The same for the photo viewer, opened on the picture named opened (else the first).
bool LoadPhotos(const QString &folderName,
                const QString &opened,
                const QString &userId,
                const QString &cookie,
                PhotoListInfo *header,
                QList<PhotoFileInfo> *entries,
                QString *error);
} // namespace DemoFolder
