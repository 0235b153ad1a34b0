// The track tick: opening the current track once its address is known, and moving on.
#include "CBottomBar.h"
#include "CContentWnd.h"
#include "CMusicData.h"
#include "Player.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/ThreadManager.h"

#include <QLabel>

namespace music {

using player::Media;
using player::ThreadManager;

namespace {
constexpr int kNoTip = 0;
constexpr int kTipFailed = 6;
constexpr int kTipRefused = 7;
} // namespace

// Both ways in end at AfterOpen: an empty address reaches it at once, any other by way of
// CheckTrack, once the media thread has finished.
void Player::OpenTrack(const QString &address)
{
    Media::StopOpening();
    // Cleared before the close below. AfterOpen would otherwise find nothing opened, take the
    // close for a failed open and move on to the next track.
    m_opening = false;
    if (address.isEmpty()) {
        Media::GetInstance()->Close();
        AfterOpen();
        return;
    }
    ThreadManager::GetInstance()->StartThread(ThreadManager::MediaOpen, address);
    m_opening = true;
}

bool Player::OpenFinished()
{
    return ThreadManager::GetInstance()->IsThreadFinished(ThreadManager::MediaOpen);
}

void Player::AfterOpen()
{
    m_bottomBar->Reset();
    m_bottomBar->UpdatePlayState();
    if (m_opening) {
        m_opening = false;
        if (!Media::GetInstance()->IsOpened()) {
            CMusicData *hub = CMusicData::GetInstance();
            hub->SetTip(kTipFailed, QString());
            m_bottomBar->ShowTip();
            // The tip is set only for the ShowTip call above. OpenCurrent skips a track without an
            // address when it finds a tip such as 6, so one left here would be charged to the next
            // track.
            hub->SetTip(kNoTip, QString());
            hub->Next(true);
        }
    }
}

void Player::CheckTrack()
{
    // The tick waits for an open on the media thread before it looks at the track.
    if (m_opening && OpenFinished())
        AfterOpen();
    // Tested again, since AfterOpen may just have cleared it; the same tick can then open the next
    // track.
    if (!m_opening)
        OpenCurrent();
    m_content->Refresh();
    m_bottomBar->UpdatePlayState();
}

void Player::OpenCurrent()
{
    if (Media::GetInstance()->GetState() == player::MEDIA_STOPPED)
        m_openedId.clear();
    CMusicData *hub = CMusicData::GetInstance();
    const QString id = hub->GetCurrentId();
    if (id.isEmpty() || id == m_openedId)
        return;
    QString address;
    if (hub->GetTrackUrl(id, &address) && !address.isEmpty()) {
        OpenTrack(address);
        m_openedId = id;
        QString name;
        hub->GetTrackName(id, &name);
        setWindowTitle(name);
        if (m_tips->isVisible())
            m_tips->hide();
        if (m_tipTimer) {
            killTimer(m_tipTimer);
            m_tipTimer = 0;
        }
        return;
    }
    // Closes what was playing. m_openedId keeps its value, so the following tick asks for the
    // address again.
    OpenTrack(QString());
    QString text;
    const int type = hub->GetTip(&text);
    // Without an address yet, or refused with an appeal, the track waits.
    if (type == kNoTip || type == kTipRefused)
        return;
    m_bottomBar->ShowTip();
    m_openedId = id;
    SkipFailedTrack();
}

void Player::SkipFailedTrack()
{
    CMusicData *hub = CMusicData::GetInstance();
    hub->SetTip(kNoTip, QString());
    hub->Next(true);
}

} // namespace music
