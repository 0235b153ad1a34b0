#pragma once

#include "FakeUserRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class FakeState;

// What the offline-task host does to an account's tasks, apart from the
// routes that ask for it: stepping them on, removing them, adding a torrent's.
namespace FakeOfflineTasks {
// The name of the folder that receives tasks saved without a folder of their own.
inline constexpr const char *kDefaultFolderName = "云下载";

// Moves every unfinished task of the account one step on (see FakeOfflineTask).
void Step(FakeState &state, qint64 userId);
// Tasks still waiting or running.
int UnfinishedCount(const FakeUserRecord &record);
// Removes the tasks that match; with removeSource also moves what each made
// in the drive to the recycle bin. The number removed.
int Remove(FakeState &state,
           qint64 userId,
           const std::function<bool(const FakeOfflineTask &)> &match,
           bool removeSource);
// The account's folder of that id, or else its default receiving folder
// (made at the root when it is missing).
qint64 ReceivingFolder(FakeState &state, qint64 userId, qint64 folderId);

// A new folder task of the torrent's files at these indexes. Empty on
// success, else the refusal's text with its number in *errorNo.
struct TorrentTask
{
    QString infoHash;
    QStringList wanted;
    QString saveName;
    qint64 folderId = 0;
};
QString AddTorrentTask(FakeState &state, qint64 userId, const TorrentTask &task, int *errorNo);
} // namespace FakeOfflineTasks
