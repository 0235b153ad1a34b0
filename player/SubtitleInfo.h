#pragma once

#include <QString>

namespace player {

// One subtitle the service offers for a video.
struct SubtitleInfo
{
    QString sid;
    QString language;
    QString title;
    QString url;
    QString type;
    QString fileId;
    int syncTime = 0; // ms
    // The service named it to load automatically, or the user chose it.
    bool selected = false;
};

} // namespace player
