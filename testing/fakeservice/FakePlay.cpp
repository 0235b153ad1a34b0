/*
 * Plays the part of the video and music service: it hands out signed addresses that expire, serves
 * the content behind them and keeps the queue of transcode jobs. A play request copies the file's
 * data out of the state, passes the refusals in turn and gets one address per definition, which
 * AnswerMedia later verifies and serves. The choice routes write to the account's player record,
 * where later play and subtitle replies read them. Jobs are shared by all accounts, keyed by
 * upper-case SHA-1 and guarded by m_mutex, which is taken only outside FakeService::Edit.
 */
#include "FakePlay.h"

#include "FakeRouteHelpers.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <functional>
#include <optional>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");
constexpr int kErrnoTranscoding = 409;
constexpr qint64 kAddressLifeSecs = 4 * 3600;

void Refuse(FakeReply &reply, int number, const QString &text)
{
    reply.SetJson(
        {{QStringLiteral("state"), false}, {QStringLiteral("errno"), number}, {kError, text}});
}

// The list is never empty, which AnswerPlay relies on when it takes the first one. The fallback
// has no content of its own, so AnswerMedia serves the file's content for it.
QList<FakeDefinition> Definitions(const FakeVideo &video)
{
    if (!video.definitions.isEmpty())
        return video.definitions;
    return {{1, QStringLiteral("标清"), QByteArray()}};
}

// What the play request needs of a file, read under the state's lock.
struct PlayFile
{
    // Copies rather than pointers, so they stay valid after Edit has returned and other requests
    // change the state.
    FakeEntry entry;
    FakeVideo video;
    FakeVideoChoice choice;
    int userDefinition = 0;
    QString sha1;
};

std::optional<PlayFile> FindPlayFile(FakeState &state, qint64 userId, const QString &pickCode)
{
    const FakeEntry *entry = FindByPickCode(state, userId, pickCode);
    if (!entry || entry->folder)
        return std::nullopt;
    const FakePlayerRecord &player = state.Record(userId).player;
    // Videos are looked up by entry id but choices by pick code. A file without a record gets
    // default values, not a refusal.
    PlayFile file{*entry,
                  player.videos.value(entry->id),
                  player.choices.value(pickCode),
                  player.definition,
                  Sha1Of(*entry)};
    return file;
}

QJsonArray TrackList(const PlayFile &file)
{
    // The user's choice wins when it is 0 or more; a negative one means none was made, and the
    // video's own selection counts. With two tracks and choice 1 the flags are "0" and "1".
    const int selected = file.choice.track >= 0 ? file.choice.track : file.video.selectedTrack;
    QJsonArray tracks;
    for (int i = 0; i < file.video.audioTracks.size(); ++i) {
        tracks.append(QJsonObject{{QStringLiteral("title"), file.video.audioTracks.at(i)},
                                  {QStringLiteral("sync_time"), QStringLiteral("0")},
                                  {QStringLiteral("is_selected"),
                                   i == selected ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    return tracks;
}

// The play request's parameter as the player builds it; empty when it is not that.
QString PlayPickCode(const FakeRequest &request)
{
    const QJsonObject param = QJsonDocument::fromJson(request.plainBody).object();
    // The values must be JSON strings: toString() gives an empty text for a number, so a
    // definition_filter of 1 without quotes is refused.
    if (param.value(QStringLiteral("format")).toString() != QLatin1String("app")
        || param.value(QStringLiteral("user_id")).toString() != QString::number(request.userId)
        || param.value(QStringLiteral("definition_filter")).toString() != QLatin1String("1")) {
        return QString();
    }
    return param.value(QStringLiteral("pickcode")).toString();
}

// Replies with the record of the pick code the request names, when the user
// owns such a file and the request's user id is the session's.
QJsonObject Choose(FakeState &state,
                   const FakeRequest &request,
                   const char *pickKey,
                   const std::function<void(FakeVideoChoice &)> &change)
{
    // A missing user_id is accepted; only one that names another user is refused.
    const QString userId = request.form.value(QStringLiteral("user_id"));
    if (!userId.isEmpty() && userId.toLongLong() != request.userId)
        return Failure(kError, QStringLiteral("用户不匹配"));
    // The routes spell this key differently, "pickcode" or "pick_code", so each caller passes its
    // own.
    const QString pickCode = request.form.value(QLatin1String(pickKey));
    if (!FindByPickCode(state, request.userId, pickCode))
        return Failure(kError, QStringLiteral("文件不存在"));
    // The first choice for a file creates its record here. The change runs only after both checks,
    // so a refused request leaves no empty record behind.
    change(state.Record(request.userId).player.choices[pickCode]);
    return Success();
}

QJsonObject ChooseSubtitle(FakeState &state, const FakeRequest &request)
{
    if (request.form.value(QStringLiteral("action")) != QLatin1String("set"))
        return Failure(kError, QStringLiteral("参数错误"));
    return Choose(state, request, "pickcode", [&request](FakeVideoChoice &choice) {
        // The flag is needed beside the sid, because an empty sid is also a choice:
        // AnswerSubtitles then sends it instead of the video's own autoload subtitle.
        choice.subtitleChosen = true;
        choice.subtitleSid = request.form.value(QStringLiteral("sid"));
    });
}

QJsonObject SaveSubtitleSync(FakeState &state, const FakeRequest &request)
{
    return Choose(state, request, "pick_code", [&request](FakeVideoChoice &choice) {
        // There is one pair per video, so saving the shift of another subtitle file replaces the
        // former one.
        choice.subtitleFileId = request.form.value(QStringLiteral("subtitle_file_id"));
        choice.subtitleSync = request.form.value(QStringLiteral("sync_time")).toInt();
    });
}

QJsonObject ChooseTrack(FakeState &state, const FakeRequest &request)
{
    return Choose(state, request, "pick_code", [&request](FakeVideoChoice &choice) {
        // A negative number makes TrackList fall back to the video's own selection.
        choice.track = request.form.value(QStringLiteral("track_id")).toInt();
        choice.trackSync = request.form.value(QStringLiteral("sync_time"));
    });
}

QJsonObject ChooseDefinition(FakeState &state, const FakeRequest &request)
{
    bool ok = false;
    const int definition = request.form.value(QStringLiteral("definition")).toInt(&ok);
    if (!ok)
        return Failure(kError, QStringLiteral("参数错误"));
    // Kept per account, not per video, and sent back as "user_def" with later play replies. 0
    // counts as no preference there.
    state.Record(request.userId).player.definition = definition;
    return Success();
}

// These handlers need the state but nothing of FakePlay, so they are free functions wrapped by
// StateRoute.
void AddChoiceRoutes(FakeService &service)
{
    const QString api = ApiLabel();
    const QString post = QStringLiteral("POST");
    service.AddRoute(post, api, "/pc/video/user_subtitle", StateRoute(service, ChooseSubtitle));
    service.AddRoute(
        post, api, "/pc/video/user_subtitle_set", StateRoute(service, SaveSubtitleSync));
    service.AddRoute(post, api, "/pc/video/user_multitrack", StateRoute(service, ChooseTrack));
    service.AddRoute(post, api, "/pc/video/definition", StateRoute(service, ChooseDefinition));
}
} // namespace

FakePlay::FakePlay(const QByteArray &playKeyB)
    : m_secret(16, Qt::Uninitialized)
    , m_playKeyB(playKeyB)
{
    // The secret is random for each object, so addresses signed by one FakePlay do not hold for
    // another. The array starts uninitialized, so every byte has to be written here.
    for (char &byte : m_secret)
        byte = char(QRandomGenerator::global()->bounded(256));
}

void FakePlay::SetPlayKeyB(const QByteArray &playKeyB)
{
    QMutexLocker lock(&m_mutex);
    m_playKeyB = playKeyB;
}

// Used both for building addresses and for registering the media route, which keeps the two in
// agreement.
QString FakePlay::MediaHost()
{
    return QStringLiteral("media.") + ServiceHosts::PlayDomain().toLower();
}

QByteArray FakePlay::PlayKeyB() const
{
    QMutexLocker lock(&m_mutex);
    return m_playKeyB;
}

// Of these, 2 is the status AnswerJob sets when a job's count runs out. 1 and 3 are the ones it
// still moves on.
bool FakePlay::IsPlayable(int transcodeStatus)
{
    return transcodeStatus == 2 || transcodeStatus == 4 || transcodeStatus == 127;
}

void FakePlay::SetTranscodeJob(const QString &sha1, const FakeTranscodeJob &job)
{
    QMutexLocker lock(&m_mutex);
    // Only the job is replaced; the number of polls counted so far stays. The key is put in upper
    // case, so callers may use either.
    m_jobs[sha1.toUpper()].job = job;
}

FakeTranscodeJob FakePlay::TranscodeJob(const QString &sha1) const
{
    QMutexLocker lock(&m_mutex);
    // Looks without adding: an unknown SHA-1 gives a default job and leaves the queue unchanged,
    // unlike TranscodeDone.
    return m_jobs.value(sha1.toUpper()).job;
}

int FakePlay::TranscodePolls(const QString &sha1) const
{
    QMutexLocker lock(&m_mutex);
    return m_jobs.value(sha1.toUpper()).polls;
}

bool FakePlay::TranscodeDone(const QString &sha1)
{
    QMutexLocker lock(&m_mutex);
    // A new entry is a queued job with its defaults.
    return IsPlayable(m_jobs[sha1.toUpper()].job.status);
}

// Signs the path together with its expiry time. At second 1000000 the path "/video/abc/1" gets
// t=1014400, four hours on, and s is the SHA-1 of secret, path and "1014400" joined in that order.
QString FakePlay::SignedAddress(const QString &path) const
{
    const QString expiry = QString::number(QDateTime::currentSecsSinceEpoch() + kAddressLifeSecs);
    const QByteArray sign = QCryptographicHash::hash(m_secret + path.toUtf8() + expiry.toLatin1(),
                                                     QCryptographicHash::Sha1)
                                .toHex();
    // All four values go in with one arg() call, so a "%" followed by a digit in the path is not
    // taken for a place marker.
    return QStringLiteral("http://%1%2?t=%3&s=%4")
        .arg(MediaHost(), path, expiry, QString::fromLatin1(sign));
}

// Recomputes the signature from the path and "t" as received, so changing either breaks it. The
// joining order must stay the same as in SignedAddress. An address still holds in the very second
// of its expiry, and an unreadable time counts as 0, long past.
bool FakePlay::SignatureHolds(const FakeRequest &request) const
{
    const QByteArray expiry = request.params.value(QStringLiteral("t")).toLatin1();
    const QByteArray sign
        = QCryptographicHash::hash(m_secret + request.path + expiry, QCryptographicHash::Sha1)
              .toHex();
    return request.params.value(QStringLiteral("s")).toLatin1() == sign
           && expiry.toLongLong() >= QDateTime::currentSecsSinceEpoch();
}

void FakePlay::AnswerPlay(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    if (!request.messageEncoded) {
        Refuse(reply, 990002, QStringLiteral("参数错误"));
        return;
    }
    // The second key tells the service the request came from its own player.
    if (request.messageSecondKey != PlayKeyB()) {
        Refuse(reply, 40101, QStringLiteral("客户端校验失败"));
        return;
    }
    const QString pickCode = PlayPickCode(request);
    // Edit returns a copy, so everything below runs without the state's lock, including
    // TranscodeDone, which takes m_mutex.
    const std::optional<PlayFile> file = service.Edit(
        [&](FakeState &state) { return FindPlayFile(state, request.userId, pickCode); });
    if (!file) {
        Refuse(reply, 50028, QStringLiteral("文件不存在"));
        return;
    }
    const QVariantMap review = file->entry.fields.value(QStringLiteral("supervision")).toMap();
    const int reviewCode = review.value(QStringLiteral("code")).toInt();
    // Only these two review codes stop playback, each with the message stored beside it. A file
    // with another code, or with no "supervision" field, goes on.
    if (reviewCode == 2002 || reviewCode == 2003) {
        Refuse(reply, reviewCode, review.value(QStringLiteral("msg")).toString());
        return;
    }
    // A set playErrno comes before the transcoding check, so such a video is refused without being
    // queued.
    if (file->video.playErrno != 0) {
        Refuse(reply, file->video.playErrno, file->video.playError);
        return;
    }
    // For a video not yet transcoded, this call also queues the job. A transcoded one skips the
    // call and leaves no job.
    if (!file->video.transcoded && !TranscodeDone(file->sha1)) {
        Refuse(reply, kErrnoTranscoding, QStringLiteral("视频正在转码中"));
        return;
    }
    QJsonArray addresses;
    const QList<FakeDefinition> definitions = Definitions(file->video);
    for (const FakeDefinition &definition : definitions) {
        // The path ends in the definition's number, which AnswerMedia compares as text: definition
        // 3 of "abc" is "/video/abc/3".
        addresses.append(QJsonObject{
            {QStringLiteral("url"),
             SignedAddress(
                 QStringLiteral("/video/%1/%2").arg(pickCode).arg(definition.definition))},
            {QStringLiteral("definition"), definition.definition},
            {QStringLiteral("title"), definition.title}});
    }
    // Without a saved preference, "user_def" is the first definition offered. A saved one is sent
    // as it is, even when this video does not offer it.
    const QJsonObject data{
        {QStringLiteral("user_def"),
         file->userDefinition != 0 ? file->userDefinition : definitions.first().definition},
        {QStringLiteral("file_name"), file->entry.name},
        {QStringLiteral("video_url"), addresses},
        {QStringLiteral("multitrack_list"), TrackList(*file)}};
    // Only "data" is encoded, for the request it answers; "state" and the refusals above stay
    // plain JSON.
    const QByteArray sealed
        = service.EncodeMessage(request, QJsonDocument(data).toJson(QJsonDocument::Compact));
    reply.SetJson(
        {{QStringLiteral("state"), true}, {QStringLiteral("data"), QString::fromLatin1(sealed)}});
}

void FakePlay::AnswerSubtitles(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    const QString pickCode = request.params.value(QStringLiteral("pickcode"));
    const std::optional<PlayFile> file = service.Edit(
        [&](FakeState &state) { return FindPlayFile(state, request.userId, pickCode); });
    if (!file) {
        reply.SetJson(Failure(kError, QStringLiteral("文件不存在")));
        return;
    }
    QJsonArray list;
    for (const FakeSubtitleFile &subtitle : file->video.subtitles) {
        // The test for an empty id matters: without it a subtitle that has no file id would match
        // a user who never saved a shift, and would lose its own syncTime.
        const bool synced = !file->choice.subtitleFileId.isEmpty()
                            && file->choice.subtitleFileId == subtitle.fileId;
        list.append(QJsonObject{
            {QStringLiteral("sid"), subtitle.sid},
            {QStringLiteral("language"), subtitle.language},
            {QStringLiteral("title"), subtitle.title},
            {QStringLiteral("url"),
             SignedAddress(
                 QStringLiteral("/subtitle/%1/%2.%3").arg(pickCode, subtitle.sid, subtitle.type))},
            {QStringLiteral("type"), subtitle.type},
            {QStringLiteral("file_id"), subtitle.fileId},
            {QStringLiteral("sync_time"),
             synced ? QJsonValue(file->choice.subtitleSync)
                    : QJsonValue::fromVariant(subtitle.syncTime)}});
    }
    // Once the user has chosen, an empty sid is sent too and means no autoload; the video's
    // default counts only before that.
    const QString autoload
        = file->choice.subtitleChosen ? file->choice.subtitleSid : file->video.autoloadSid;
    reply.SetJson(Success(
        QJsonObject{{QStringLiteral("autoload"), QJsonObject{{QStringLiteral("sid"), autoload}}},
                    {QStringLiteral("list"), list}}));
}

void FakePlay::AnswerMusic(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    // Stricter than Choose: a missing user_id reads as 0 and is refused as well.
    if (request.params.value(QStringLiteral("user_id")).toLongLong() != request.userId) {
        Refuse(reply, 990002, QStringLiteral("用户不匹配"));
        return;
    }
    const qint64 fileId = request.params.value(QStringLiteral("music_id")).toLongLong();
    const QString pickCode = request.params.value(QStringLiteral("pickcode"));
    const std::optional<FakeEntry> entry = service.Edit([&](FakeState &state) {
        const FakeEntry *own = OwnEntry(state, request.userId, fileId);
        // The id and the pick code must name the same file of this user, and a folder does not
        // count. The entry is copied out for use after Edit.
        return own && !own->folder && PickCodeOf(*own) == pickCode ? std::optional(*own)
                                                                   : std::nullopt;
    });
    if (!entry) {
        Refuse(reply, 50028, QStringLiteral("文件不存在"));
        return;
    }
    const QVariantMap review = entry->fields.value(QStringLiteral("supervision")).toMap();
    const int reviewCode = review.value(QStringLiteral("code")).toInt();
    // The same two codes stop music as stop video in AnswerPlay.
    if (reviewCode == 2002 || reviewCode == 2003) {
        Refuse(reply, reviewCode, review.value(QStringLiteral("msg")).toString());
        return;
    }
    // A track the service cannot play yet carries its answer in the field "music_error".
    if (entry->fields.contains(QStringLiteral("music_error"))) {
        Refuse(reply, 50001, entry->fields.value(QStringLiteral("music_error")).toString());
        return;
    }
    reply.SetJson({{QStringLiteral("state"), true},
                   {QStringLiteral("url"), SignedAddress(QStringLiteral("/music/") + pickCode)}});
}

void FakePlay::AnswerMedia(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    // Set first, so the 403 and 404 replies below have it too.
    reply.contentType = "application/octet-stream";
    // "/video/<pick code>/<definition>", "/subtitle/<pick code>/<sid>.<type>" or "/music/<pick
    // code>".
    const QList<QByteArray> parts = request.path.split('/');
    if (parts.size() == 3 && parts.at(1) == "music" && SignatureHolds(request)) {
        AnswerTrack(service, request, QString::fromUtf8(parts.at(2)), reply);
        return;
    }
    // A malformed path and a signature that does not hold both give 403. 404 is left for a valid
    // address whose content is not there.
    if (parts.size() != 4 || !SignatureHolds(request)) {
        reply.status = 403;
        return;
    }
    const QString pickCode = QString::fromUtf8(parts.at(2));
    const QString item = QString::fromUtf8(parts.at(3));
    const bool video = parts.at(1) == "video";
    // The address is the only credential: any account's file may be asked for.
    const std::optional<QByteArray> content = service.Edit([&](FakeState &state) {
        for (const FakeEntry &entry : state.Entries()) {
            if (entry.folder || PickCodeOf(entry) != pickCode)
                continue;
            // The video record belongs to the entry's owner, who need not be the one asking.
            const FakeVideo fake = state.Record(entry.userId).player.videos.value(entry.id);
            if (video) {
                // Goes through the same list that AnswerPlay made its addresses from, fallback
                // included, so each address finds its definition while the record is unchanged.
                for (const FakeDefinition &definition : Definitions(fake)) {
                    if (QString::number(definition.definition) == item)
                        return std::optional<QByteArray>(
                            definition.content.isEmpty() ? entry.content : definition.content);
                }
            }
            for (const FakeSubtitleFile &subtitle : fake.subtitles) {
                // The name is put together just as AnswerSubtitles does it, for example "7.srt"
                // for sid "7" and type "srt". The two have to change together.
                if (!video && subtitle.sid + QLatin1Char('.') + subtitle.type == item)
                    return std::optional<QByteArray>(subtitle.content);
            }
        }
        return std::optional<QByteArray>();
    });
    if (!content) {
        reply.status = 404;
        return;
    }
    reply.body = *content;
    // The listener cuts the body to the asked range and answers 416 for one it cannot serve.
    if (!request.Header("Range").isEmpty())
        reply.status = 206;
}

void FakePlay::AnswerTrack(FakeService &service,
                           const FakeRequest &request,
                           const QString &pickCode,
                           FakeReply &reply)
{
    // Searches all accounts, as AnswerMedia does, but needs no player record: the entry's own
    // content is the track.
    const std::optional<QByteArray> content = service.Edit([&](FakeState &state) {
        for (const FakeEntry &entry : state.Entries()) {
            if (!entry.folder && PickCodeOf(entry) == pickCode)
                return std::optional<QByteArray>(entry.content);
        }
        return std::optional<QByteArray>();
    });
    if (!content) {
        reply.status = 404;
        return;
    }
    reply.body = *content;
    if (!request.Header("Range").isEmpty())
        reply.status = 206;
}

void FakePlay::AnswerJob(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    const QString sha1 = request.params.value(QStringLiteral("sha1")).toUpper();
    // The poll names only a SHA-1, so the videos of all accounts are searched. This is done before
    // m_mutex is taken, so the two locks are not held together.
    const bool untranscoded = service.Edit([&sha1](FakeState &state) {
        for (const FakeEntry &entry : state.Entries()) {
            const FakePlayerRecord &player = state.Record(entry.userId).player;
            if (player.videos.contains(entry.id) && !player.videos.value(entry.id).transcoded
                && Sha1Of(entry) == sha1)
                return true;
        }
        return false;
    });
    QMutexLocker lock(&m_mutex);
    if (!m_jobs.contains(sha1) && !untranscoded) {
        // Any other SHA-1 is a video transcoded long ago.
        m_jobs[sha1].job = FakeTranscodeJob{2, 0, 0, 0, 0, true};
    }
    // A video still to be transcoded that has no job yet gets a default one here, so polling alone
    // can queue it.
    Job &entry = m_jobs[sha1];
    ++entry.polls;
    // Copied before the job moves on, so the reply shows where it stood and the change appears
    // with the next poll.
    const FakeTranscodeJob job = entry.job;
    reply.SetJson({{QStringLiteral("result"), job.result},
                   {QStringLiteral("status"), job.status},
                   {QStringLiteral("priority"), job.priority},
                   {QStringLiteral("time"), job.time},
                   {QStringLiteral("count"), job.count}});
    FakeTranscodeJob &next = entry.job;
    // Each poll takes one off the count. A job with status 1 and count 2 is reported so first,
    // then with status 3, count 1 and time 60, and the third time with status 2 and count 0. A job
    // that does not advance keeps its status however often it is polled.
    if (next.advances && (next.status == 1 || next.status == 3)) {
        next.count = qMax(0, next.count - 1);
        next.time = next.count * 60;
        next.status = next.count == 0 ? 2 : 3;
    }
}

void FakePlay::AnswerUntranscoded(FakeService &service,
                                  const FakeRequest &request,
                                  FakeReply &reply)
{
    const qint64 asked = request.form.value(QStringLiteral("fid")).toLongLong();
    // The untranscoded videos of the folder, or of the folder that holds the asked file.
    const QMap<qint64, QString> candidates = service.Edit([&](FakeState &state) {
        QMap<qint64, QString> found;
        const FakeEntry *entry = OwnEntry(state, request.userId, asked);
        // An id that is not an entry of the user is taken for a folder id as it stands. Only the
        // user's own children are then listed.
        const qint64 folder = entry && !entry->folder ? entry->parentId : asked;
        const FakePlayerRecord &player = state.Record(request.userId).player;
        for (const FakeEntry &child : state.Children(request.userId, folder)) {
            if (player.videos.contains(child.id) && !player.videos.value(child.id).transcoded)
                found.insert(child.id, Sha1Of(child));
        }
        return found;
    });
    QJsonArray ids;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        QMutexLocker lock(&m_mutex);
        // A video whose job has become playable is left out, although its record still says it is
        // not transcoded. The lookup adds no job, so listing a folder queues nothing.
        if (!IsPlayable(m_jobs.value(it.value().toUpper()).job.status))
            ids.append(double(it.key()));
    }
    reply.SetJson({{QStringLiteral("state"), 1},
                   {QStringLiteral("count"), ids.size()},
                   {QStringLiteral("data"), ids}});
}

// Serves both push routes: a batch names file ids, a single push one pick code. What was pushed is
// noted in the account's player record, and the jobs are touched after Edit has returned.
void FakePlay::AnswerPush(FakeService &service,
                          const FakeRequest &request,
                          FakeReply &reply,
                          bool batch)
{
    if (request.form.value(QStringLiteral("user_id")).toLongLong() != request.userId) {
        reply.SetJson(Failure(kError, QStringLiteral("用户不匹配")));
        return;
    }
    const QStringList sha1s = service.Edit([&](FakeState &state) {
        QStringList found;
        FakePlayerRecord &player = state.Record(request.userId).player;
        if (batch) {
            // Ids the user does not own are skipped. The batch fails only when none is left.
            for (qint64 id : IdList(request.form.value(QStringLiteral("file_ids")))) {
                if (const FakeEntry *entry = OwnEntry(state, request.userId, id)) {
                    player.batchPushed.append(id);
                    found.append(Sha1Of(*entry));
                }
            }
            return found;
        }
        const QString pickCode = request.form.value(QStringLiteral("pickcode"));
        if (const FakeEntry *entry = FindByPickCode(state, request.userId, pickCode)) {
            player.vipPushed.append(pickCode);
            found.append(Sha1Of(*entry));
        }
        return found;
    });
    if (sha1s.isEmpty()) {
        reply.SetJson(Failure(kError, QStringLiteral("文件不存在")));
        return;
    }
    QMutexLocker lock(&m_mutex);
    for (const QString &sha1 : sha1s) {
        // The lookup queues a video that has no job yet. For a batch that is its whole effect on
        // the queue.
        FakeTranscodeJob &job = m_jobs[sha1.toUpper()].job;
        // A VIP push goes to the front of the queue.
        if (!batch && (job.status == 1 || job.status == 3)) {
            job.priority = 1;
            // A count of 5 with time 300 drops to 1 and 60, while a count already at 0 stays
            // there. Jobs with any other status, such as finished ones, are left alone.
            job.count = qMin(job.count, 1);
            job.time = job.count * 60;
        }
    }
    reply.SetJson(Success());
}

// The handlers hold this object and the service by pointer and reference, so both must outlive the
// routes.
void FakePlay::AddRoutes(FakeService &service)
{
    const QString api = ApiLabel();
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.AddRoute(
        post, api, "/pc/video/play", [this, &service](const FakeRequest &q, FakeReply &r) {
            AnswerPlay(service, q, r);
        });
    service.AddRoute(
        get, api, "/pc/music/musicplay", [this, &service](const FakeRequest &q, FakeReply &r) {
            AnswerMusic(service, q, r);
        });
    service.AddRoute(
        get, api, "/pc/video/subtitle", [this, &service](const FakeRequest &q, FakeReply &r) {
            AnswerSubtitles(service, q, r);
        });
    // Open to requests without a session, because the signature in the address is what AnswerMedia
    // goes by.
    service.AddRoute(
        get,
        MediaHost(),
        "/*",
        [this, &service](const FakeRequest &q, FakeReply &r) { AnswerMedia(service, q, r); },
        FakeService::Access::Open);
    // Also open: AnswerJob uses nothing but the SHA-1 in the query.
    service.AddRoute(
        get,
        QString::fromLatin1(ServiceHosts::kTranscode),
        "/api/1.0/pc/1.0/trans_code/check_transcode_job",
        [this, &service](const FakeRequest &q, FakeReply &r) { AnswerJob(service, q, r); },
        FakeService::Access::Open);
    service.AddRoute(
        post, api, "/pc/video/is_transcoded", [this, &service](const FakeRequest &q, FakeReply &r) {
            AnswerUntranscoded(service, q, r);
        });
    service.AddRoute(
        post, api, "/pc/ufile/video_push", [this, &service](const FakeRequest &q, FakeReply &r) {
            AnswerPush(service, q, r, false);
        });
    service.AddRoute(
        post, api, "/pc/video/batch_push", [this, &service](const FakeRequest &q, FakeReply &r) {
            AnswerPush(service, q, r, true);
        });
    AddChoiceRoutes(service);
}
