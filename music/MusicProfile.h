#pragma once

#include "player/engine/EngineProfile.h"

namespace music {

// The engine as the music player runs it: audio only, absolute times, wide
// packet windows, no seek lead-in, and the end of a track moving on by the
// play order; volume and speed come from the hub.
class MusicProfile : public player::EngineProfile
{
public:
    static MusicProfile *GetInstance();

    player::EngineRules Rules() override;
    int Volume() override;
    float Speed() override;
    int AudioOffset() override { return 0; }
    void SetAudioOffset(int) override {}
    void SetBufferedPosition(qint64 ms) override;
    void ShowFrame(AVFrame *) override {}
    void CleanVideo() override {}
    void RecordWatchedToEnd(int) override {}
    void PlayNext() override;

private:
    MusicProfile() = default;
};

// Installs what the shared code reads from the music player's hub: the
// engine's profile, the HTTP client's context and the requests' login.
// Called once at start-up, before the first request or open.
void InstallMusicHooks();

} // namespace music
