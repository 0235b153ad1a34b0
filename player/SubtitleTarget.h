#pragma once

#include <QString>

namespace player {

// Where the state holder puts the selected subtitle: the subtitle store of
// the player window, installed at start-up so that the holder does not depend
// on the window's classes.
class SubtitleTarget
{
public:
    virtual ~SubtitleTarget() = default;
    virtual void Load(const QString &path) = 0;
    virtual void Clear() = 0;
    virtual void SetOffset(int ms) = 0;
    virtual void SetSubtitleFileId(const QString &fileId) = 0;
};

} // namespace player
