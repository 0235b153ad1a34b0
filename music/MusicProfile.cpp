/*
 * Connects the shared engine and request code to the music player's hub. The profile and the
 * callbacks hold no values of their own: they ask the hub when called, so a later change of
 * volume, login or switches needs no new installation.
 */
#include "MusicProfile.h"

#include "CMusicData.h"
#include "player/CRequestHttps.h"
#include "player/RequesterShared.h"
#include "player/engine/Media.h"

namespace music {

MusicProfile *MusicProfile::GetInstance()
{
    static auto *instance = new MusicProfile;
    return instance;
}

player::EngineRules MusicProfile::Rules()
{
    player::EngineRules rules;
    rules.audioOnly = true;
    rules.absoluteTimes = true;
    rules.seekLeadIn = false;
    rules.positionKnownAfterSeek = false;
    rules.endWhenDrained = true;
    rules.addressExpires = false;
    rules.aheadLimitMs = 300000;
    rules.packetWindowMs = 600;
    return rules;
}

int MusicProfile::Volume()
{
    return CMusicData::GetInstance()->GetVolume();
}

float MusicProfile::Speed()
{
    return CMusicData::GetInstance()->GetSpeed();
}

void MusicProfile::SetBufferedPosition(qint64 ms)
{
    CMusicData::GetInstance()->SetBufferTime(ms);
}

void MusicProfile::PlayNext()
{
    // true marks the step as automatic, so the play mode decides between the following track, a
    // random one and a replay.
    CMusicData::GetInstance()->Next(true);
}

void InstallMusicHooks()
{
    player::Media::SetProfile(MusicProfile::GetInstance());
    // No verification or logout reports: the music player never notices them.
    player::CRequestHttps::SetContext(
        {[] { return CMusicData::GetInstance()->GetUserAgent(); },
         [] { return CMusicData::GetInstance()->IsTestEnvironment(); },
         [] { return CMusicData::GetInstance()->IsHttpsOn(); },
         {},
         {}});
    // The login is read for each call of this function, so it may be set in the hub after the
    // hooks are installed.
    player::RequesterShared::SetLoginSource([] {
        player::RequesterShared::Login login;
        CMusicData::GetInstance()->GetLoginInfo(&login.headers, &login.userId);
        return login;
    });
}

} // namespace music
