#pragma once

struct AVFrame;

namespace player {

// Where the video render thread's pictures go: the player window's video
// widget. ShowFrame runs on the render thread and copies what it keeps.
class VideoSurface
{
public:
    virtual ~VideoSurface();
    virtual void ShowFrame(AVFrame *frame) = 0;
    virtual void CleanData() = 0;
};

} // namespace player
