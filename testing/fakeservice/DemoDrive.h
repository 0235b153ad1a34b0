#pragma once

#include <QtGlobal>

class FakeService;

// The demo account's drive: nested folders, "云下载" at the root, "照片" with
// 250 generated pictures (three pages), "视频" (two clips), "音乐" (three tunes; the ffmpeg
// program makes both at build time) and "文档" for the viewers' media, starred, labelled and
// hidden items, shares, a recycle bin, received files and two offline tasks.
void AddDemoDrive(FakeService &service, qint64 userId);
