// Requester: the subtitles of a video, their files and the user's choice and sync.
#include "CRequestHttps.h"
#include "Requester.h"
#include "RequesterShared.h"
#include "SettingManager.h"
#include "common/Logger.h"

#include <QJsonArray>
#include <QSaveFile>
#include <QUrl>

#include <limits>

namespace player {

using namespace RequesterShared;

namespace {
// "sync_time" comes as a decimal text or as a number. The player negates it
// into the cue offset, so the lowest int (which has no negation) is kept out.
int SyncTime(const QJsonValue &value)
{
    // toString is empty for a number, which leads to the numeric branch: "1500" and 1500 both give
    // 1500. A text that is no decimal int gives 0.
    const QString text = value.toString();
    const int time = text.isEmpty() ? value.toInt() : text.toInt(nullptr, 10);
    // So -2147483648 becomes -2147483647, whose negation still fits an int.
    return qMax(time, -std::numeric_limits<int>::max());
}

SubtitleInfo ReadSubtitle(const QJsonObject &entry, const QString &autoloadSid)
{
    SubtitleInfo info;
    info.sid = Text(entry, "sid");
    info.language = Text(entry, "language");
    info.title = Text(entry, "title");
    info.url = Text(entry, "url");
    info.type = Text(entry, "type");
    info.fileId = Text(entry, "file_id");
    info.syncTime = SyncTime(entry.value(QStringLiteral("sync_time")));
    // Marks the entry whose sid the service names as the one to load by itself.
    info.selected = info.sid == autoloadSid;
    return info;
}

// 1 when the service took the change, else -1 with its error text.
int ChangeResult(int result, const QByteArray &reply, QString *error)
{
    QJsonObject object;
    // No usable answer leaves *error untouched; a refusal writes the service's text. A caller that
    // passes an empty text can thus tell the two apart when the service gives a reason.
    if (result != 0 || !ParseObject(reply, &object))
        return -1;
    if (StateIsTrue(object))
        return 1;
    *error = Text(object, "error");
    return -1;
}
} // namespace

// Fetches the subtitles offered for a video and marks the preselected one. The result separates
// "no answer" from "nothing to offer": callers must look at the list as well, since 1 may come
// with an empty one.
int Requester::GetSubtitleList(const QString &pickCode, QList<SubtitleInfo> *list)
{
    // Cleared before the request, so entries of an earlier video don't survive a failure.
    list->clear();
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    const int result = http.Request(ApiUrl("/pc/video/subtitle?pickcode=") + Query(pickCode),
                                    0,
                                    login.headers,
                                    QByteArray(),
                                    &reply);
    QJsonObject object;
    if (result != 0 || !ParseObject(reply, &object)) {
        Logger::GetInstance()->Write(LOG_INFO, "!!! GetSubtitle failed");
        return -1;
    }
    if (!StateIsTrue(object))
        return 1;
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // "autoload" is an object beside the list; when it is missing, the lookups fall through to an
    // empty sid instead of failing.
    const QString autoloadSid = Text(data.value(QStringLiteral("autoload")).toObject(), "sid");
    for (const QJsonValue &entry : data.value(QStringLiteral("list")).toArray())
        list->append(ReadSubtitle(entry.toObject(), autoloadSid));
    return 1;
}

// Fetches a subtitle file and returns the path under which it was stored. The name is fixed for
// each format, so a new download replaces the previous one and a path returned earlier then leads
// to the new content.
QString Requester::DownloadSubtitle(const QString &url)
{
    if (url.isEmpty())
        return QString();
    const Login login = CurrentLogin();
    QByteArray bytes;
    CRequestHttps http;
    if (http.Request(url, 0, login.headers, QByteArray(), &bytes) != 0)
        return QString();
    // The format is judged by the address alone and with exact case: "a.srt?t=1" and
    // "get?type=srt" count as SubRip, anything else is stored with the .ass ending.
    const bool srt = url.contains(QLatin1String(".srt")) || url.contains(QLatin1String("type=srt"));
    // The player's own folder, written whole or not at all: the subtitle
    // reader never sees a half-written file or one another user placed.
    const QString folder = SettingManager::GetInstance()->GetPrivateFolder();
    if (folder.isEmpty())
        return QString();
    // Folder and name are joined without a separator, so GetPrivateFolder has to return its path
    // with the closing slash.
    const QString path
        = folder + (srt ? QStringLiteral("Vynsubtile.srt") : QStringLiteral("Vynsubtile.ass"));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit. The order of the tests
    // matters: after a short write commit is not reached, the temporary file is dropped and an
    // existing subtitle stays whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Logger::GetInstance()->Write(LOG_INFO, "!!! subtitle not written");
        return QString();
    }
    return path;
}

// Stores which subtitle the user picked for a video. An empty pick code returns 0 before any
// request, which keeps "nothing to do" apart from the -1 of a failure.
int Requester::SetUserSubtitle(const QString &pickCode, const QString &sid, QString *error)
{
    if (pickCode.isEmpty())
        return 0;
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    const int result = http.Request(
        ApiUrl("/pc/video/user_subtitle"),
        1,
        FormHeaders(login),
        Form({"pickcode", pickCode, "sid", sid, "user_id", login.userId, "action", "set"}),
        &reply);
    return ChangeResult(result, reply, error);
}

// Stores the sync time for one subtitle file of a video, with the same results as SetUserSubtitle.
// The value is sent as signed decimal text, unchanged; any negation into a cue offset is the
// caller's business.
int Requester::SaveSubtitleSetting(const QString &pickCode,
                                   const QString &subtitleFileId,
                                   int syncTime,
                                   QString *error)
{
    if (pickCode.isEmpty())
        return 0;
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    // The pick code field is spelled "pick_code" here but "pickcode" in SetUserSubtitle, so the
    // two field lists can't simply be shared.
    const int result = http.Request(ApiUrl("/pc/video/user_subtitle_set"),
                                    1,
                                    FormHeaders(login),
                                    Form({"pick_code",
                                          pickCode,
                                          "subtitle_file_id",
                                          subtitleFileId,
                                          "user_id",
                                          login.userId,
                                          "sync_time",
                                          QString::number(syncTime)}),
                                    &reply);
    return ChangeResult(result, reply, error);
}

} // namespace player
