#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// One definition of a video; its address on the media host serves content,
// or the file's own bytes when content is empty.
struct FakeDefinition
{
    int definition = 1;
    QString title;
    QByteArray content;
};

// A subtitle offered for a video, served by the media host.
struct FakeSubtitleFile
{
    QString sid;
    QString language;
    QString title;
    QString type = QStringLiteral("srt");
    QByteArray content;
    QString fileId;
    // Answered as it stands: a number, or a decimal text as the service sometimes sends it.
    QVariant syncTime = 0;
};

// How the service plays one video file of the drive. A file without one
// plays as transcoded, in one definition, with its own bytes.
struct FakeVideo
{
    QList<FakeDefinition> definitions;
    QStringList audioTracks;
    int selectedTrack = 0;
    QList<FakeSubtitleFile> subtitles;
    QString autoloadSid;
    double duration = 0;
    // An untranscoded video plays once its transcoding job is done.
    bool transcoded = true;
    // A refusal the play request answers with instead, when not 0.
    int playErrno = 0;
    QString playError;
};

// One entry of the watch history.
struct FakeWatch
{
    qint64 id = 0;
    qint64 fileId = 0;
    QString pickCode;
    int time = 0;
    bool watchEnd = false;
};

// What the user chose for one video, by pick code.
struct FakeVideoChoice
{
    bool subtitleChosen = false;
    QString subtitleSid; // empty: the user turned subtitles off
    QString subtitleFileId;
    int subtitleSync = 0;
    int track = -1;
    // The sync time as sent, empty when the request had none.
    QString trackSync;
};

// Everything the service keeps for the video player of one account.
struct FakePlayerRecord
{
    QMap<qint64, FakeVideo> videos; // by file id
    int definition = 0;             // the user's default; 0 until chosen
    QMap<QString, FakeVideoChoice> choices;
    QList<FakeWatch> history; // newest first
    qint64 nextWatchId = 1;
    QStringList vipPushed;     // pick codes
    QList<qint64> batchPushed; // file ids
};
