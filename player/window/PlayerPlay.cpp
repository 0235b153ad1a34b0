// The window's side of playing a cloud file: the play reply, the definition and
// track, the start and wait timers around the media thread, and the watchdog.
#include "CUpgrateVipDlg.h"
#include "Player.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CSiderBar.h"
#include "player/controls/CTopBar.h"
#include "player/engine/EngineValues.h"
#include "player/engine/InputPacketQueue.h"
#include "player/engine/Media.h"
#include "player/engine/OutAudioFrameQueue.h"
#include "player/engine/OutVideoFrameQueue.h"
#include "player/engine/ThreadManager.h"
#include "player/engine/XVideoWidget.h"

#include <QTimer>

namespace player {

namespace {
// Age limit of a stored play reply, just under half an hour. CheckPlay drops a reply only when it
// is older, so one of exactly 1799 seconds is still used.
constexpr qint64 kReplyLifeSecs = 1799;
// Just under four hours, counted from the time the reply was fetched. SwitchDisplay treats an
// address as expired from 14300 seconds on.
constexpr qint64 kAddressReuseSecs = 14300;
// Counted in ticks of the 200 ms start timer, so an old media thread gets about six seconds to
// stop.
constexpr int kMediaStopLimit = 30;
} // namespace

// Compares the hub's current file with the one last handled and starts it when they differ. Other
// code asks for a fresh start by clearing m_handledFileId. An empty id, as for a local file,
// starts nothing.
void Player::CheckPlay()
{
    DataCenter *hub = DataCenter::GetInstance();
    const QString id = hub->GetCurrentFileId();
    if (!id.isEmpty() && id != m_handledFileId) {
        QString reply;
        qint64 fetched = 0;
        hub->GetPlayData(id, &reply, &fetched);
        if (!reply.isEmpty() && Clock::NowSecs() - fetched > kReplyLifeSecs) {
            // Storing an empty reply discards the old one, so the branch below treats the file as
            // having none.
            hub->SetPlayData(id, QString());
            reply.clear();
            Logger::GetInstance()->Write(LOG_INFO, "CheckPlay ----- param is time out");
        }
        if (!reply.isEmpty()) {
            StartPlay(reply, fetched);
            // Set whatever StartPlay returned, so the same reply is not started again on the next
            // check. It must come before LoadSubtitles, which works on this id, and LoadSubtitles
            // must follow StartPlay, which clears the subtitles.
            m_handledFileId = id;
            LoadSubtitles(QString());
            Logger::GetInstance()->Write(LOG_DEBUG,
                                         "play : %s url time:%lld",
                                         id.toUtf8().constData(),
                                         static_cast<long long>(m_addressTime));
        } else {
            // No usable reply yet: the previous file is stopped and the window emptied. The
            // handled id stays empty, so each later check comes back here until a reply is stored.
            m_addressTime = 0;
            m_handledFileId.clear();
            EndOpening();
            if (Media::GetInstance()->IsOpened())
                Media::GetInstance()->Close();
            StartPlay(QString(), 0);
        }
        m_siderBar->SelectItem(id);
    }
    m_bottomBar->UpdatePlayState(false);
}

// Clears what the previous file left before parsing, so a reply that fails leaves no old title or
// address behind. Returns whether the reply gave an address to play.
bool Player::StartPlay(const QString &reply, qint64 time)
{
    m_definitionTitles.clear();
    m_definitionAddresses.clear();
    m_fileName.clear();
    m_playAddress.clear();
    DataCenter::GetInstance()->SetTitle(QString());
    Media::GetInstance()->SetPosition(-1);
    m_topBar->ClearTitle();
    m_bottomBar->ResetTime();
    m_bottomBar->UpdatePlayState(false);
    // The time is stored before SwitchDisplay, which measures the address's age from it. After a
    // failed parse the address map is empty and SwitchDisplay returns at once.
    const bool ok = ParsePlayReply(reply);
    if (ok)
        m_addressTime = time;
    SwitchDisplay(m_currentDefinition, false);
    return ok;
}

// Fills the titles, addresses and tracks from the reply, then settles the track and definition. A
// choice held by the hub goes before the reply's own, and -1 there means no choice.
bool Player::ParsePlayReply(const QString &reply)
{
    DataCenter *hub = DataCenter::GetInstance();
    m_trackTitles.clear();
    hub->ClearSubtitles();
    if (reply.isEmpty()) {
        m_playAddress.clear();
        m_currentDefinition = -1;
        return false;
    }
    PlayReply parsed;
    if (!PlayReply::Parse(PlayReply::Decode(reply), &parsed))
        return false;
    m_fileName = parsed.fileName;
    m_definitionAddresses = parsed.addresses;
    m_definitionTitles = parsed.titles;
    m_trackTitles = parsed.trackTitles;
    m_audioTrack = hub->GetAudioTrack();
    // With -1 in the hub and tracks in the reply, the reply's selected track is taken. With no
    // tracks it stays -1, and SwitchDisplay adds no track to the address.
    if (m_audioTrack == -1 && !m_trackTitles.isEmpty())
        m_audioTrack = parsed.selectedTrack;
    hub->SetAudioTrack(m_audioTrack);
    int target = hub->GetDefinition();
    if (target == -1)
        target = parsed.userDefinition;
    if (m_definitionAddresses.isEmpty())
        return false;
    // The wanted definition may not exist for this file, so the choice is made among the keys that
    // have an address.
    m_currentDefinition = PlayReply::ChooseDefinition(m_definitionAddresses.keys(), target);
    m_playAddress = m_definitionAddresses.value(m_currentDefinition);
    return true;
}

// Prepares the address and arms the start timer; the open itself happens in StartTick. It serves a
// new file, a change of definition or track, and the watchdog's reopening. The last two keep the
// position.
void Player::SwitchDisplay(int definition, bool keepPosition)
{
    // Turns away -1 and definitions without an address, which covers local files and failed
    // replies.
    if (definition < 0 || !m_definitionAddresses.contains(definition))
        return;
    Logger::GetInstance()->Write(LOG_INFO, "switchdisplay retain position :%d", keepPosition);
    LayoutChildren(false);
    m_currentDefinition = definition;
    // Taken afresh from the map, so the track added below replaces an earlier one instead of
    // piling up: track 1 gives one "&audio_track=1".
    m_playAddress = m_definitionAddresses.value(definition);
    m_reopenPending = false;
    m_reopenPosition = 0;
    if (m_audioTrack >= 0)
        m_playAddress += QStringLiteral("&audio_track=") + QString::number(m_audioTrack);
    if (m_playAddress.isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO, "url is empty!!!");
        m_topBar->ClearTitle();
        m_bottomBar->ResetTime();
        m_bottomBar->UpdatePlayState(false);
        return;
    }
    if (keepPosition) {
        QString text;
        int current = 0;
        int duration = 0;
        Media::GetInstance()->GetProgress(&text, &current, &duration);
        // Only a place strictly inside the media is kept: 120 of 600 is reopened at 120, while 0
        // or 600 of 600 leaves the choice to the history in RestorePosition.
        if (current > 0 && current < duration) {
            m_reopenPending = true;
            m_reopenPosition = current;
        } else {
            Logger::GetInstance()->Write(LOG_INFO, "current:%d", current);
        }
    }
    // 0 means no fetch time is known, and the age check is skipped.
    if (m_addressTime != 0) {
        const qint64 elapsed = Clock::NowSecs() - m_addressTime;
        if (elapsed < kAddressReuseSecs) {
            Logger::GetInstance()->Write(LOG_INFO, "--- differ:%d", int(elapsed));
        } else {
            // The address has expired: the next check takes the file with a fresh reply.
            m_handledFileId.clear();
            Logger::GetInstance()->Write(
                LOG_INFO, "!!! switch play , time out : %lld", static_cast<long long>(elapsed));
        }
    }
    // Restarting the timer merges quick switches: StartTick reads m_playAddress when it fires, so
    // the last one chosen is opened.
    if (m_startTimer)
        killTimer(m_startTimer);
    m_startTimer = startTimer(200);
    // The open under way is replaced: its end, stopped, is no failure to show.
    if (m_waitTimer)
        killTimer(m_waitTimer);
    m_waitTimer = 0;
    // Stays up until WaitTick sees the open finish or EndOpening cancels it.
    ShowLoading(true);
    m_topBar->SetTitle(m_fileName);
    setWindowTitle(m_fileName);
    DataCenter::GetInstance()->SetTitle(m_fileName);
}

// Repeats every 200 ms until no old media thread remains, then starts the new one and hands over
// to WaitTick. This keeps two opens from running side by side.
void Player::StartTick()
{
    ThreadManager *threads = ThreadManager::GetInstance();
    threads->CleanThread();
    // An old media thread is asked to stop; past the limit it is detached, never terminated.
    const bool exists
        = threads->TerminateThreadByType(ThreadManager::MediaOpen, m_startRetries, kMediaStopLimit);
    ++m_startRetries;
    Logger::GetInstance()->Write(LOG_DEBUG, "before openning.....retry:%d", m_startRetries);
    if (exists) {
        Logger::GetInstance()->Write(LOG_DEBUG, "exist media thread...");
        // The start timer is left running, so the next tick tries again with a higher retry count.
        return;
    }
    m_startRetries = 0;
    threads->StartThread(ThreadManager::MediaOpen, m_playAddress);
    killTimer(m_startTimer);
    m_startTimer = 0;
    if (m_waitTimer)
        killTimer(m_waitTimer);
    // From here the 100 ms timer polls for the end of the open.
    m_waitTimer = startTimer(100);
    m_siderBar->SelectItem(DataCenter::GetInstance()->GetCurrentFileId());
}

// Cancels a start at either stage, waiting to begin or already opening.
void Player::EndOpening()
{
    // Stopped, the open of the file before is no failure to report.
    if (m_startTimer)
        killTimer(m_startTimer);
    if (m_waitTimer)
        killTimer(m_waitTimer);
    // IsStarting and the timer restarts test these ids against 0, so they must be cleared along
    // with the timers.
    m_startTimer = m_waitTimer = 0;
    m_startRetries = 0;
    Media::StopOpening();
    ShowLoading(false);
}

// Polls the media thread and, once it has finished, shows the outcome and stops its own timer.
void Player::WaitTick()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "openning.....");
    if (!ThreadManager::GetInstance()->IsThreadFinished(ThreadManager::MediaOpen))
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "open successfully !!!");
    // No picture size means either a failed open, which is reported, or a size not known yet,
    // which gets one more look 200 ms later.
    if (g_videoWidth * g_videoHeight < 1) {
        m_pictureWidth = 0;
        m_pictureHeight = 0;
        if (g_openFailed < 0)
            ShowTips(QStringLiteral("媒体打开失败"), false);
        else
            QTimer::singleShot(200, this, &Player::LateSizeCheck);
    } else {
        ShowDefinitions();
        RestorePosition();
        SetPictureSize(g_videoWidth, g_videoHeight);
    }
    m_bottomBar->ResetTime();
    ShowLoading(false);
    killTimer(m_waitTimer);
    m_waitTimer = 0;
}

void Player::LateSizeCheck()
{
    // The media may have been closed during the delay. If there is still no size, the check ends
    // without another try.
    if (!Media::GetInstance()->IsOpened() || g_videoWidth * g_videoHeight < 1)
        return;
    ShowDefinitions();
    SetPictureSize(g_videoWidth, g_videoHeight);
}

void Player::SetPictureSize(int width, int height)
{
    // Stored before LayoutChildren, which is given no size and has to find the new one in the
    // fields.
    m_pictureWidth = width;
    m_pictureHeight = height;
    LayoutChildren(false);
    m_video->Init(width, height);
}

void Player::ShowDefinitions()
{
    m_bottomBar->SetDefinitions(m_definitionTitles.value(m_currentDefinition), m_definitionTitles);
}

// Chooses where a newly opened file begins. A position kept by SwitchDisplay goes first; otherwise
// the viewing history decides.
void Player::RestorePosition()
{
    Media *media = Media::GetInstance();
    QString text;
    if (m_reopenPending && m_reopenPosition > 0) {
        media->Seek(m_reopenPosition, &text);
        Logger::GetInstance()->Write(LOG_INFO, "reopen, seek to :%s", text.toUtf8().constData());
        return;
    }
    int current = 0;
    int duration = 0;
    media->GetProgress(nullptr, &current, &duration);
    // Stays -1 when the history has no entry, which ResumeSeek receives as no known position.
    int resume = -1;
    bool watchedEnd = false;
    DataCenter::GetInstance()->GetHistory(m_handledFileId, &resume, &watchedEnd);
    // Three outcomes: 0 goes to the start, a positive value resumes there, and a negative one
    // leaves the position alone.
    const int seek = PlayReply::ResumeSeek(duration, resume, watchedEnd);
    if (seek == 0) {
        media->Seek(0, &text);
        Logger::GetInstance()->Write(LOG_INFO, "watch_end, seek to start");
    } else if (seek > 0) {
        media->Seek(seek, &text);
        Logger::GetInstance()->Write(LOG_INFO, "seek to %s", text.toUtf8().constData());
    }
}

void Player::Replay()
{
    // A local file has no play reply to open it with again; still open, it
    // seeks back to its start.
    if (DataCenter::GetInstance()->GetCurrentFileId().isEmpty()) {
        if (Media::GetInstance()->IsOpened())
            Media::GetInstance()->Seek(0, nullptr);
        return;
    }
    // With the handled id empty, the next CheckPlay sees the current file as new and starts it
    // again.
    ResetHandledFile();
}

void Player::SetWatchdogRunningForTest(bool running)
{
    // The running timer is stopped first, so a second call with true does not leave two of them
    // firing.
    if (m_watchdogTimer)
        killTimer(m_watchdogTimer);
    m_watchdogTimer = running ? startTimer(5000) : 0;
}

// Runs from the 5 s timer: tidies up threads, reopens a stream that broke off, and logs the queue
// sizes.
void Player::Watchdog()
{
    ThreadManager::GetInstance()->CleanThread();
    DataCenter *hub = DataCenter::GetInstance();
    Media *media = Media::GetInstance();
    QString text;
    int current = 0;
    int duration = 0;
    media->GetProgress(&text, &current, &duration);
    // A media played to its end stays at its end; only a stream that broke off
    // before it is opened again where it stopped.
    if (media->IsStoppedShort() && current > 0 && current < duration) {
        // Connected, the stream is reopened at its position. Otherwise the state changes to 1 with
        // a message, and a later pass tries again while the media is still stopped short.
        if (IsPlayConnected()) {
            hub->SetPlayState(0, QString());
            SwitchDisplay(m_currentDefinition, true);
            ShowLoading(true);
        } else {
            Logger::GetInstance()->Write(LOG_INFO, "play disconnected!");
            hub->SetPlayState(1, QStringLiteral("网络异常"));
        }
    }
    Logger::GetInstance()->Write(LOG_INFO,
                                 "bufferTime:%lld input:%d audio:%d video:%d",
                                 static_cast<long long>(hub->GetBufferTime()),
                                 InputPacketQueue::GetInstance()->Size(),
                                 OutAudioFrameQueue::GetInstance()->Size(),
                                 OutVideoFrameQueue::GetInstance()->Size());
}

// Switches the open file at its current position, then records the choice. The hub's copy makes
// ParsePlayReply prefer the same definition for files started later.
void Player::onChangeDisplay(int type)
{
    SwitchDisplay(type, true);
    Requester::GetInstance()->SetDefinition(type);
    DataCenter::GetInstance()->SetDefinition(type);
}

void Player::SelectAudioTrack(int index)
{
    // Must be set before SwitchDisplay, which builds the track into the address it reopens.
    m_audioTrack = index;
    DataCenter::GetInstance()->SetAudioTrack(index);
    Requester::GetInstance()->SetUserAudioTrack();
    SwitchDisplay(m_currentDefinition, true);
}

// Loads the subtitle list of the handled file, first recording subtitleId as the user's choice if
// one is given. Returns false only when the list request fails; having no file or no pick code
// counts as success.
bool Player::LoadSubtitles(const QString &subtitleId)
{
    if (m_handledFileId.isEmpty())
        return true;
    DataCenter *hub = DataCenter::GetInstance();
    hub->ClearSubtitles();
    QString pickCode;
    hub->GetPickCode(m_handledFileId, &pickCode);
    bool ok = true;
    if (!pickCode.isEmpty()) {
        Requester *requester = Requester::GetInstance();
        if (!subtitleId.isEmpty()) {
            QString error;
            // The result is not checked: the list is fetched even if recording the choice failed.
            requester->SetUserSubtitle(pickCode, subtitleId, &error);
        }
        QList<SubtitleInfo> list;
        if (requester->GetSubtitleList(pickCode, &list) < 0) {
            Logger::GetInstance()->Write(LOG_DEBUG, "load subtitle failed");
            ok = false;
        } else {
            Logger::GetInstance()->Write(LOG_DEBUG, "subtitle number: %d", int(list.size()));
            // The list has to be in the hub before LoadSelectedSubtitle picks from it.
            hub->SetSubtitles(m_handledFileId, list);
            hub->LoadSelectedSubtitle();
        }
    }
    // Runs after a failure too, since the old subtitles were already cleared.
    m_bottomBar->Relayout();
    return ok;
}

} // namespace player
