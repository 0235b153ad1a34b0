/*
 * Turns the encoded play reply into a PlayReply and settles which definition to play and where to
 * start. Decode gives empty bytes on failure and Parse refuses those, so the two can be chained
 * without a check in between. The two choosing functions work on their arguments alone.
 */
#include "PlayReply.h"

#include "common/Logger.h"
#include "common/StringEncrypt.h"
#include "player/SettingManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace player {

namespace {
constexpr int kEndMarginSecs = 10;
} // namespace

QByteArray PlayReply::Decode(const QString &encoded)
{
    QByteArray plain;
    // The binding takes the length the library reports, never a NUL scan.
    const int result = StringEncrypt::GetInstance()->MDecode(
        encoded.toLatin1(),
        plain,
        QString::fromLatin1(SettingManager::GetInstance()->GetPlayKeyA()));
    Logger::GetInstance()->Write(
        LOG_DEBUG, "get_mVyn_decode ret: %d outlen: %d", result, int(plain.size()));
    return result == 0 ? plain : QByteArray();
}

// On false, out is untouched. Track titles are appended, so out should be a fresh object. A
// missing user_def becomes 0, not the field's initial -1.
bool PlayReply::Parse(const QByteArray &json, PlayReply *out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (json.isEmpty() || error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    out->userDefinition = object.value(QStringLiteral("user_def")).toInt();
    out->fileName = object.value(QStringLiteral("file_name")).toString();
    for (const QJsonValue &value : object.value(QStringLiteral("video_url")).toArray()) {
        const QJsonObject entry = value.toObject();
        const int definition = entry.value(QStringLiteral("definition")).toInt();
        out->addresses[definition] = entry.value(QStringLiteral("url")).toString();
        out->titles[definition] = entry.value(QStringLiteral("title")).toString();
    }
    const QJsonArray tracks = object.value(QStringLiteral("multitrack_list")).toArray();
    for (int i = 0; i < tracks.size(); ++i) {
        const QJsonObject entry = tracks.at(i).toObject();
        out->trackTitles.append(entry.value(QStringLiteral("title")).toString());
        // Only the string "1" counts; a JSON number would read as an empty string here.
        if (entry.value(QStringLiteral("is_selected")).toString() == QLatin1String("1"))
            out->selectedTrack = i;
    }
    return true;
}

int PlayReply::ChooseDefinition(const QList<int> &keys, int target)
{
    int chosen = -1;
    int best = 10000;
    for (int key : keys) {
        const int distance = std::abs(key - target);
        // The first key is taken whatever its distance. For target 3, keys 2 and 4 are equally
        // near, and 2 wins in either order.
        if (chosen < 0 || distance < best || (distance == best && key < target)) {
            chosen = key;
            best = distance;
        }
    }
    return chosen;
}

// For a duration of 100: resume 40 gives 40, 95 is pulled back to 90, 100 or a watched end gives
// 0, and 0 gives -1. Files of 10 s or less get -1.
int PlayReply::ResumeSeek(int duration, int resume, bool watchedEnd)
{
    if (resume == duration)
        watchedEnd = true;
    if (watchedEnd && duration > kEndMarginSecs)
        return 0;
    resume = qMax(resume, 0);
    if (resume > duration - kEndMarginSecs)
        resume = duration - kEndMarginSecs;
    resume = qMax(resume, 0);
    return duration > kEndMarginSecs && resume > 0 ? resume : -1;
}

} // namespace player
