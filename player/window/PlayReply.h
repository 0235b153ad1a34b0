#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace player {

// The service's play reply once decoded: its definitions with their titles
// and addresses, the audio tracks, the file name and the user's default
// definition.
struct PlayReply
{
    int userDefinition = -1;
    QString fileName;
    QMap<int, QString> titles;
    QMap<int, QString> addresses;
    QStringList trackTitles;
    // The last track marked selected, 0 when none is.
    int selectedTrack = 0;

    // The JSON text of an encoded reply, sealed with the player's key A;
    // empty when it does not decode.
    static QByteArray Decode(const QString &encoded);
    static bool Parse(const QByteArray &json, PlayReply *out);
    // The key nearest the target, the lower one at an equal distance; -1 for none.
    static int ChooseDefinition(const QList<int> &keys, int target);
    // Where a newly opened file starts: -1 for no seek.
    static int ResumeSeek(int duration, int resume, bool watchedEnd);
};

} // namespace player
