#pragma once

#include <QString>

namespace player {

// The last answer of the transcoding service for one file.
struct TranscodeInfo
{
    QString fileId;
    int count = 0;
    int time = 0;
    int priority = 0;
    int status = 0;
    int result = 0;
};

} // namespace player
