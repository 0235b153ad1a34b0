#pragma once

#include "EngineProfile.h"

#include <atomic>

namespace player {

class VideoSurface;

// The video player's profile: values from its state holder, the watch
// history through its API client, and the window's video surface.
class PlayerProfile : public EngineProfile
{
public:
    static PlayerProfile *GetInstance();

    // The window's surface; null shows nothing.
    void SetSurface(VideoSurface *surface);

    int Volume() override;
    float Speed() override;
    int AudioOffset() override;
    void SetAudioOffset(int ms) override;
    void SetBufferedPosition(qint64 ms) override;
    void ShowFrame(AVFrame *frame) override;
    void CleanVideo() override;
    void RecordWatchedToEnd(int durationSecs) override;
    void PlayNext() override;

private:
    PlayerProfile() = default;

    std::atomic<VideoSurface *> m_surface{nullptr};
};

} // namespace player
