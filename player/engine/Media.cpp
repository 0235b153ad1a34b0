/*
 * Holds the playback state the engine threads share: play state, position, clocks, seek target and
 * read watch, each group behind its own mutex. Control calls such as Pause and Seek change the
 * state through SetState, which rings the play state's bell so that napping threads react. FFmpeg
 * polls InterruptCallback during blocking calls, and that is how a stalled read, an expired
 * address or an abandoned open is broken off. Reset returns the values to those of a media not yet
 * opened.
 */
#include "Media.h"

#include "EngineBell.h"
#include "EngineLog.h"
#include "EngineProfile.h"
#include "EngineValues.h"
#include "PlayerProfile.h"
#include "common/Clock.h"
#include "common/Logger.h"

#include <QMutexLocker>

extern "C" {
#include <libavformat/avformat.h>
}

namespace player {

namespace {
EngineProfile *s_profile = nullptr;
EngineRules s_rules;

QString HoursText(qint64 seconds)
{
    // For example, 3725 seconds gives 01:02:05.
    return QString::asprintf(
        "%02d:%02d:%02d", int(seconds / 3600), int(seconds % 3600 / 60), int(seconds % 60));
}
} // namespace

Media *Media::GetInstance()
{
    static Media *instance = [] {
        EngineLog::Install();
        auto *media = new Media;
        // This runs inside the static's initialisation, so nothing Reset calls may come back to
        // GetInstance.
        media->Reset();
        return media;
    }();
    return instance;
}

Media::Media() = default;

void Media::SetProfile(EngineProfile *profile)
{
    // The rules are copied here and not read again from the profile later. A null profile restores
    // the default rules and lets the next Profile call fall back to PlayerProfile.
    s_profile = profile;
    s_rules = profile ? profile->Rules() : EngineRules();
}

const EngineRules &Media::Rules()
{
    return s_rules;
}

EngineProfile *Media::Profile()
{
    if (!s_profile)
        s_profile = PlayerProfile::GetInstance();
    return s_profile;
}

void Media::SetRetryPauseMsForTest(int ms)
{
    m_retryPauseMs = ms;
}

void Media::Reset()
{
    m_opened = false;
    m_videoStreams.clear();
    m_audioStreams.clear();
    m_subtitleStreams.clear();
    m_videoStream = m_audioStream = m_subtitleStream = -1;
    SetVideoMaster(0);
    {
        QMutexLocker lock(&m_positionMutex);
        m_duration = 0;
        m_current = 0;
        // Not the last media's position.
        m_currentMs = 0;
        m_openTime = 0;
    }
    // The pointers are only dropped, not freed, so the contexts must have been dealt with before
    // this.
    m_format = nullptr;
    m_videoCodec = m_audioCodec = nullptr;
    m_videoTimeBase = m_audioTimeBase = 0;
    {
        QMutexLocker lock(&m_videoMutex);
        // -1 means no clock yet, which the packet queue treats as a reason to let packets through.
        m_videoClock = -1;
        m_videoStart = 0;
    }
    {
        QMutexLocker lock(&m_audioMutex);
        m_audioClock = -1;
        m_audioStart = 0;
    }
    {
        QMutexLocker lock(&m_seekMutex);
        m_seekTarget = -1;
        m_seekRequest = -1;
    }
    SetState(MEDIA_STOPPED);
    g_openFailed = 0;
    m_hdr = 0;
}

QString Media::ProgressText(qint64 current, qint64 duration)
{
    return HoursText(current) + QStringLiteral(" / ") + HoursText(duration);
}

qint64 Media::Seek(qint64 seconds, QString *text)
{
    // Held to the end, across the start, position and state mutexes taken below, so no code may
    // ask for the seek mutex while holding one of those.
    QMutexLocker lock(&m_seekMutex);
    if (seconds < 0) {
        m_seekTarget = -1;
    } else {
        // The request is in milliseconds from the start of the media, while the target adds the
        // stream's start and may lie earlier. With the lead-in and a start of 200, Seek(12) gives
        // request 12000 and target 7200; Seek(3) stops at point 0 and gives target 200.
        m_seekRequest = seconds * 1000;
        // Seek a little earlier: the frames up to the asked second are decoded but not shown.
        const qint64 point = Rules().seekLeadIn ? qMax<qint64>(0, seconds - 5) : seconds;
        qint64 start = 0;
        if (m_videoStream >= 0)
            start = GetVideoStart();
        else if (m_audioStream >= 0)
            start = GetAudioStart();
        const qint64 target = point * 1000 + start;
        // For a repeated target the caller's text is left as it was, but the state still changes
        // to seeking below.
        if (target == m_seekTarget) {
            Logger::GetInstance()->Write(LOG_DEBUG, "seek position is same");
        } else {
            m_seekTarget = target;
            int duration = 0;
            {
                QMutexLocker position(&m_positionMutex);
                duration = m_duration;
            }
            const QString progress = ProgressText(point, duration);
            if (text)
                *text = progress;
            Logger::GetInstance()->Write(LOG_DEBUG,
                                         "seek:%lld %s",
                                         static_cast<long long>(target),
                                         progress.toUtf8().constData());
        }
    }
    SetState(MEDIA_SEEKING);
    return m_seekTarget;
}

int Media::SeekBy(int deltaSeconds)
{
    int current = 0;
    int duration = 0;
    GetProgress(nullptr, &current, &duration);
    // A step asked during a running seek is dropped, and so is one made while the position is
    // unknown (-1).
    if (GetState() == MEDIA_SEEKING || current < 0)
        return current;
    // Leaving the playing state first keeps EndReached from stopping the media before the seek is
    // placed.
    SetState(MEDIA_PAUSED);
    Logger::GetInstance()->Write(LOG_DEBUG, "change progress.....before:%d", current);
    // With a duration of 60, going 30 on from 50 gives 60, and going 10 back from 5 gives 0.
    const int next = qBound(0, current + deltaSeconds, duration);
    Logger::GetInstance()->Write(LOG_DEBUG, "change progress.....after:%d", next);
    Seek(next, nullptr);
    return next;
}

void Media::GetProgress(QString *text, int *current, int *duration)
{
    QMutexLocker lock(&m_positionMutex);
    int now = m_current;
    if (m_duration < now) {
        now = m_duration;
        Logger::GetInstance()->Write(LOG_INFO, "current > total");
    }
    if (text)
        *text = now >= 0 ? ProgressText(now, m_duration) : QString();
    if (current)
        *current = now;
    if (duration)
        *duration = m_duration;
}

int Media::FormatProgress(qint64 seconds, QString *text)
{
    int duration = 0;
    {
        QMutexLocker lock(&m_positionMutex);
        duration = m_duration;
    }
    if (text)
        *text = ProgressText(seconds, duration);
    // The result is the given second in milliseconds, not the duration.
    return static_cast<int>(seconds * 1000);
}

void Media::SetPosition(qint64 ms)
{
    QMutexLocker lock(&m_positionMutex);
    // Both values change under one lock so that they agree: 12345 is kept as 12345 ms and 12 s,
    // and any negative input becomes -1 in both.
    m_currentMs = ms < 0 ? -1 : static_cast<int>(ms);
    m_current = ms < 0 ? -1 : static_cast<int>(ms / 1000);
}

int Media::GetPositionMs()
{
    QMutexLocker lock(&m_positionMutex);
    // The cap compares whole seconds. With a duration of 60, 61200 is reported as 60000, but 60400
    // still counts as second 60 and is returned unchanged.
    return m_current > m_duration ? m_duration * 1000 : m_currentMs;
}

int Media::GetState()
{
    QMutexLocker lock(&m_stateMutex);
    return m_state;
}

void Media::SetState(int state)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_state = state;
        m_endReached = false;
    }
    // The engine's threads act on the change at once, whatever they sleep.
    EngineBell::PlayState()->Ring();
}

bool Media::EndReached(int seenSecs)
{
    {
        // The test and the stop share one hold of the state mutex, so a pause or seek cannot slip
        // in between and be overwritten.
        QMutexLocker lock(&m_stateMutex);
        if (m_state != MEDIA_PLAYING)
            return false;
        {
            QMutexLocker position(&m_positionMutex);
            // If the decoder saw its end at second 60 and the position has since moved to 20, the
            // report is out of date and playback goes on.
            if (m_current < seenSecs)
                return false;
        }
        m_state = MEDIA_STOPPED;
        m_endReached = true;
    }
    EngineBell::PlayState()->Ring();
    return true;
}

bool Media::IsStoppedShort()
{
    QMutexLocker lock(&m_stateMutex);
    // Also true after a Reset, which leaves the media stopped without an end reached.
    return m_state == MEDIA_STOPPED && !m_endReached;
}

bool Media::IsEndReached()
{
    QMutexLocker lock(&m_stateMutex);
    return m_state == MEDIA_STOPPED && m_endReached;
}

void Media::Pause()
{
    SetState(MEDIA_PAUSED);
}

void Media::Resume()
{
    SetState(MEDIA_PLAYING);
}

bool Media::IsOpened()
{
    return m_opened;
}

int Media::IsHdr()
{
    return m_hdr;
}

AVFormatContext *Media::GetFormatContext()
{
    return m_format;
}

AVCodecContext *Media::GetVideoCodec(int *streamIndex)
{
    // Read without a lock, which holds only because the codecs change while no engine thread runs.
    // The index is -1 when there is no such stream.
    if (streamIndex)
        *streamIndex = m_videoStream;
    return m_videoCodec;
}

AVCodecContext *Media::GetAudioCodec(int *streamIndex)
{
    if (streamIndex)
        *streamIndex = m_audioStream;
    return m_audioCodec;
}

qint64 Media::GetAudioClock()
{
    QMutexLocker lock(&m_audioMutex);
    return m_audioClock;
}

void Media::SetAudioClock(qint64 ms)
{
    QMutexLocker lock(&m_audioMutex);
    m_audioClock = ms;
}

qint64 Media::GetVideoClock()
{
    QMutexLocker lock(&m_videoMutex);
    return m_videoClock;
}

void Media::SetVideoClock(qint64 ms)
{
    QMutexLocker lock(&m_videoMutex);
    m_videoClock = ms;
}

qint64 Media::GetAudioStart()
{
    QMutexLocker lock(&m_audioMutex);
    return m_audioStart;
}

qint64 Media::GetVideoStart()
{
    QMutexLocker lock(&m_videoMutex);
    return m_videoStart;
}

qint64 Media::GetSeekTarget()
{
    QMutexLocker lock(&m_seekMutex);
    return m_seekTarget;
}

qint64 Media::GetSeekRequest()
{
    QMutexLocker lock(&m_seekMutex);
    return m_seekRequest;
}

qint64 Media::GetOpenTime()
{
    QMutexLocker lock(&m_positionMutex);
    return m_openTime;
}

int Media::IsVideoMaster()
{
    QMutexLocker lock(&m_masterMutex);
    return m_videoMaster;
}

void Media::SetVideoMaster(int videoMaster)
{
    QMutexLocker lock(&m_masterMutex);
    m_videoMaster = videoMaster;
}

ReadWatch Media::GetReadWatch()
{
    QMutexLocker lock(&m_watchMutex);
    return m_watch;
}

void Media::SetReadWatch(const ReadWatch &watch)
{
    QMutexLocker lock(&m_watchMutex);
    m_watch = watch;
}

void Media::MarkWatch(int mode)
{
    QMutexLocker lock(&m_watchMutex);
    if (m_watch.mode == 0)
        return;
    m_watch.mode = mode;
    // Restarts the 30 seconds that InterruptCallback allows; timedOut keeps its value until that
    // callback next judges the watch.
    m_watch.start = Clock::NowSecs();
}

QString Media::GetAddress()
{
    return m_address;
}

int Media::InterruptCallback(void *opaque)
{
    auto *media = static_cast<Media *>(opaque);
    // A nonzero result makes FFmpeg abandon the blocking call. An open that was given up is tested
    // first, so it ends without touching the state of the media that replaced it.
    if (media->CurrentOpenEnds())
        return 1;
    const qint64 now = Clock::NowSecs();
    const qint64 openTime = media->GetOpenTime();
    // The limit is 14300 seconds, or 3 h 58 min 20 s; an open time of 0 means none is recorded.
    if (Rules().addressExpires && openTime > 0 && now - openTime > 14300) {
        Logger::GetInstance()->Write(
            LOG_INFO, "play url will time out : %lld", static_cast<long long>(now - openTime));
        media->SetState(MEDIA_STOPPED);
        return 1;
    }
    QMutexLocker lock(&media->m_watchMutex);
    ReadWatch &watch = media->m_watch;
    if (watch.mode == 0)
        return 0;
    const qint64 elapsed = now - watch.start;
    // 30 seconds still pass and 31 abort. A read marked after now was taken gives a negative span,
    // which counts as in time.
    if (elapsed <= 30) {
        watch.timedOut = 0;
        return 0;
    }
    watch.timedOut = 1;
    // Released before SetState, so the watch mutex is never held while the state mutex is taken.
    lock.unlock();
    Logger::GetInstance()->Write(LOG_INFO, "net stream time out : %d", int(elapsed));
    media->SetState(MEDIA_STOPPED);
    return 1;
}

} // namespace player
