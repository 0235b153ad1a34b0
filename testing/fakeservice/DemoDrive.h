#pragma once

#include <QByteArray>
#include <QtGlobal>

class FakeService;

// The demo account's drive: nested folders, "云下载" at the root, "照片" with
// 250 generated pictures (three pages), "视频" (two clips), "音乐" (three tunes; the ffmpeg
// program makes both at build time) and "文档" for the viewers' media, starred, labelled and
// hidden items, shares, a recycle bin, received files, two offline tasks and
// a sample torrent file in "云下载".
void AddDemoDrive(FakeService &service, qint64 userId);
// The sample torrent: a few files of a folder and a pad file.
QByteArray DemoTorrentFile();
