#pragma once

#include "FakeUserRecord.h"

#include <QByteArray>

// BitTorrent metainfo files as the offline-task host reads them: the name,
// the files (the torrent's name before each path), their sizes and the pad
// files, and the info hash (SHA-1 of the bencoded "info", lower-case hex).
namespace FakeTorrentFile {
// False for anything that is not a well-formed torrent.
bool Read(const QByteArray &content, FakeTorrent *out);
// A small multi-file torrent of these files (paths inside the torrent's
// folder); a path starting with the pad prefix becomes a pad file.
QByteArray Write(const QString &name, const QList<FakeOfflineFile> &files);
} // namespace FakeTorrentFile
