#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

struct AVCodecContext;
struct AVFormatContext;
struct AVDictionary;

namespace player {

class EngineProfile;
struct EngineRules;

// The fields of the network-read watch, read and written together.
struct ReadWatch
{
    int mode = 0; // 0 off, 1 armed, 2 a read in progress, 3 a seek in progress
    int reserved = 0;
    qint64 start = 0; // seconds since the epoch
    qint64 timedOut = 0;
};

// The process-wide playback controller: opens one address at a time, starts
// the engine threads through the registry and keeps the state they share.
// Each group of fields has its own mutex; only Seek and Close take two (the
// seek mutex, then the state mutex), EndReached the state mutex, then the
// position mutex, Close and Open inside the open mutex.
class Media
{
public:
    static Media *GetInstance();

    // Both first stop an open running on another thread, then change the
    // engine one at a time. An open blocks outside the open mutex, on its own
    // contexts: one given up publishes nothing and frees only those.
    int Open(const QString &address);
    int Close();
    // Stops the media threads other than the caller's and waits until they
    // have ended, or were detached past the registry's limit: the open of a
    // detached one is given up.
    static void StopOpening();
    void Reset();
    void WaitSameTransferQuit();
    static void OpenCodec(AVCodecContext **out, AVFormatContext *format, int streamIndex);

    qint64 Seek(qint64 seconds, QString *text);
    int SeekBy(int deltaSeconds);
    void GetProgress(QString *text, int *current, int *duration);
    int FormatProgress(qint64 seconds, QString *text);
    void SetPosition(qint64 ms);
    int GetPositionMs();

    int GetState();
    // Any change of state forgets how the media last stopped.
    void SetState(int state);
    // Stops the media because it was played to its end, as the decoder reports
    // it: told apart from a stream that broke off or was aborted. Only while it
    // still plays at or past the second the decoder saw at its end (a seek or
    // a pause asked since then wins); true when it stopped it.
    bool EndReached(int seenSecs);
    // Stopped, and not by the end of the media: a stall, an expired address.
    bool IsStoppedShort();
    // Stopped by the end of the media.
    bool IsEndReached();
    void Pause();
    void Resume();
    bool IsOpened();
    int IsHdr();

    AVFormatContext *GetFormatContext();
    AVCodecContext *GetVideoCodec(int *streamIndex = nullptr);
    AVCodecContext *GetAudioCodec(int *streamIndex = nullptr);

    qint64 GetAudioClock();
    void SetAudioClock(qint64 ms);
    qint64 GetVideoClock();
    void SetVideoClock(qint64 ms);
    qint64 GetAudioStart();
    qint64 GetVideoStart();
    qint64 GetSeekTarget();
    qint64 GetSeekRequest();
    qint64 GetOpenTime();
    int IsVideoMaster();
    void SetVideoMaster(int videoMaster);
    ReadWatch GetReadWatch();
    void SetReadWatch(const ReadWatch &watch);
    // Arms nothing when the watch is off; otherwise marks a read or seek as started now.
    void MarkWatch(int mode);
    QString GetAddress();

    static int InterruptCallback(void *opaque);

    // The profile of the running program; PlayerProfile until one is set.
    // Set before the first open.
    static void SetProfile(EngineProfile *profile);
    static EngineProfile *Profile();
    static const EngineRules &Rules();

    // The pause between open attempts (300 ms) and whether open attempts ran.
    void SetRetryPauseMsForTest(int ms);
    int OpenAttemptsForTest() const { return m_openAttempts; }

private:
    // One open's own serial and quit; defined where the open runs.
    struct OpenRun;

    Media();
    void BeginOpen(const QString &address);
    int Publish(const QString &address);
    int CloseAlone();
    // The open's blocking calls: 0, or the result to fail with.
    int OpenBlocking(OpenRun &run, const QString &address, AVFormatContext **format);
    int OpenInput(OpenRun &run, const QString &address, AVFormatContext **format);
    bool PauseBeforeRetry(OpenRun &run);
    // Whether the open was stopped or a newer open or close has replaced it.
    bool RunEnds(OpenRun &run);
    // The same for the open blocking on the calling thread; false on any other thread.
    bool CurrentOpenEnds();
    void FindStreams();
    bool OpenVideo();
    bool OpenAudio();
    void SetStartTimes();
    void StartThreads(bool video, bool audio);
    int Fail(int result);
    void FreeContexts();
    QString ProgressText(qint64 current, qint64 duration);

    // Read watch.
    QMutex m_watchMutex;
    ReadWatch m_watch;
    // Position.
    QMutex m_positionMutex;
    int m_duration = 0;
    int m_current = 0;
    int m_currentMs = -1;
    qint64 m_openTime = 0;
    // Held by Open and Close while they change the fields below, never across
    // a blocking call of FFmpeg.
    QMutex m_openMutex;
    // Raised by every open and close under the open mutex: an open whose
    // serial is no longer the newest has been given up.
    std::atomic<quint64> m_openSerial{0};
    // Set by Open and Close only, under the open mutex, while no engine thread runs.
    QString m_address;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_videoCodec = nullptr;
    AVCodecContext *m_audioCodec = nullptr;
    QList<int> m_videoStreams;
    QList<int> m_audioStreams;
    QList<int> m_subtitleStreams;
    int m_videoStream = -1;
    int m_audioStream = -1;
    int m_subtitleStream = -1;
    double m_videoTimeBase = 0;
    double m_audioTimeBase = 0;
    std::atomic<bool> m_opened{false};
    std::atomic<int> m_hdr{0};
    // Video master, video, audio, state and seek groups.
    QMutex m_masterMutex;
    int m_videoMaster = 0;
    QMutex m_videoMutex;
    qint64 m_videoStart = 0;
    qint64 m_videoClock = -1;
    QMutex m_audioMutex;
    qint64 m_audioStart = 0;
    qint64 m_audioClock = -1;
    QMutex m_stateMutex;
    int m_state = 3;
    bool m_endReached = false;
    QMutex m_seekMutex;
    qint64 m_seekTarget = -1;
    qint64 m_seekRequest = -1;

    // An engine thread was detached by the last wait and may still run.
    bool m_threadsLeftRunning = false;
    std::atomic<int> m_retryPauseMs{300};
    std::atomic<int> m_openAttempts{0};
};

} // namespace player
