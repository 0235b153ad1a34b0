/*
 * Passes the engine's requests on: settings and progress to DataCenter, pictures to the window's
 * surface, a finished video to the watch history. Its own state is just the surface pointer,
 * atomic because it is set and used on different threads.
 */
#include "PlayerProfile.h"

#include "VideoSurface.h"
#include "player/DataCenter.h"
#include "player/Requester.h"

namespace player {

EngineProfile::~EngineProfile() = default;
VideoSurface::~VideoSurface() = default;

PlayerProfile *PlayerProfile::GetInstance()
{
    static auto *instance = new PlayerProfile;
    return instance;
}

void PlayerProfile::SetSurface(VideoSurface *surface)
{
    m_surface = surface;
}

int PlayerProfile::Volume()
{
    return DataCenter::GetInstance()->GetVolume();
}

float PlayerProfile::Speed()
{
    return DataCenter::GetInstance()->GetSpeed();
}

int PlayerProfile::AudioOffset()
{
    return DataCenter::GetInstance()->GetAudioOffset();
}

void PlayerProfile::SetAudioOffset(int ms)
{
    DataCenter::GetInstance()->SetAudioOffset(ms);
}

void PlayerProfile::SetBufferedPosition(qint64 ms)
{
    DataCenter::GetInstance()->SetBufferTime(ms);
}

void PlayerProfile::ShowFrame(AVFrame *frame)
{
    // The pointer is loaded once, so the one tested is the one called even if SetSurface changes
    // it in between.
    if (VideoSurface *surface = m_surface)
        surface->ShowFrame(frame);
}

void PlayerProfile::CleanVideo()
{
    if (VideoSurface *surface = m_surface)
        surface->CleanData();
}

// Records nothing without a current file or without a pick code for it; otherwise Requester and
// DataCenter get the same duration.
void PlayerProfile::RecordWatchedToEnd(int durationSecs)
{
    DataCenter *hub = DataCenter::GetInstance();
    const QString fileId = hub->GetCurrentFileId();
    if (fileId.isEmpty())
        return;
    QString pickCode;
    hub->GetPickCode(fileId, &pickCode);
    if (pickCode.isEmpty())
        return;
    Requester::GetInstance()->UpdatePlayHistory(pickCode, durationSecs, true);
    hub->SetHistory(fileId, durationSecs, true);
}

void PlayerProfile::PlayNext()
{
    DataCenter::GetInstance()->PlayNext();
}

} // namespace player
