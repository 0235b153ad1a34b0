#pragma once

#include "FakeService.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>

// A transcoding job of the transcoding host, per SHA-1. A queued (1) or
// running (3) job moves one place up the queue at each poll after answering,
// and is done (2) when it reaches the front; other statuses stay as set.
struct FakeTranscodeJob
{
    int status = 1;
    int count = 3; // videos ahead in the queue
    int time = 180;
    int priority = 0;
    int result = 0;
    bool advances = true;
};

// What the video player plays from the fake: the encoded play request
// (accepted only with the player's key B), its definitions and audio tracks,
// subtitles and the user's subtitle, track and definition choices, and the
// transcoding host with its per-SHA-1 queue, the pushes to it and the
// folder's untranscoded videos. Play addresses and subtitle files are served
// with ranges by the media host on the play links' domain, which needs no
// cookie: each address carries its own signature and expiry. The music
// player's play addresses of tracks come from the same host. Per-account
// state lives in FakeUserRecord::player, the videos in its `videos`.
class FakePlay
{
public:
    explicit FakePlay(const QByteArray &playKeyB);
    FakePlay(const FakePlay &) = delete;
    FakePlay &operator=(const FakePlay &) = delete;

    void AddRoutes(FakeService &service);
    // The only second key the play request is taken with.
    void SetPlayKeyB(const QByteArray &playKeyB);

    // The queue entry of a SHA-1 (upper-case hex), made queued when the first
    // request for an untranscoded video needs it.
    void SetTranscodeJob(const QString &sha1, const FakeTranscodeJob &job);
    FakeTranscodeJob TranscodeJob(const QString &sha1) const;
    int TranscodePolls(const QString &sha1) const;

    // The host that serves play addresses and subtitle files.
    static QString MediaHost();
    static bool IsPlayable(int transcodeStatus);

private:
    struct Job
    {
        FakeTranscodeJob job;
        int polls = 0;
    };

    void AnswerPlay(FakeService &service, const FakeRequest &request, FakeReply &reply);
    void AnswerSubtitles(FakeService &service, const FakeRequest &request, FakeReply &reply);
    void AnswerMedia(FakeService &service, const FakeRequest &request, FakeReply &reply);
    // The music player's play address of a track, and the track's bytes.
    void AnswerMusic(FakeService &service, const FakeRequest &request, FakeReply &reply);
    void AnswerTrack(FakeService &service,
                     const FakeRequest &request,
                     const QString &pickCode,
                     FakeReply &reply);
    void AnswerJob(FakeService &service, const FakeRequest &request, FakeReply &reply);
    void AnswerUntranscoded(FakeService &service, const FakeRequest &request, FakeReply &reply);
    void AnswerPush(FakeService &service, const FakeRequest &request, FakeReply &reply, bool batch);
    // Whether an untranscoded video of that SHA-1 may play; queues it when it has no job.
    bool TranscodeDone(const QString &sha1);
    QByteArray PlayKeyB() const;
    QString SignedAddress(const QString &path) const;
    bool SignatureHolds(const FakeRequest &request) const;

    QByteArray m_secret;
    mutable QMutex m_mutex; // the key and the jobs
    QByteArray m_playKeyB;
    QMap<QString, Job> m_jobs;
};
