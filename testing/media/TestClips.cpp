/*
 * Makes media clips by running ffmpeg and returns their paths, or an empty string on failure.
 * Path() joins argument lists from the small helpers and hands them to Make(), which returns a
 * clip that exists or has Run() write one under a private name for Publish() to rename. The file
 * name alone decides whether a clip is reused, so after a change of arguments the old clip is
 * still returned until it is deleted or the name changes. The cut clip takes one more step: it is
 * copied from the first third of a whole one.
 */
#include "TestClips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUuid>

namespace {
// Gives one complete ffmpeg input. Inputs are numbered in the order they are joined and must stand
// before the output's options.
QStringList Picture(const QString &size, int rate, int seconds)
{
    return {
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(seconds)};
}

// The sine source has one channel; callers that need two or six add "-ac".
QStringList Sine(int frequency, int rate, int seconds)
{
    return {QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                .arg(frequency)
                .arg(rate)
                .arg(seconds)};
}

// "-g 25" puts at most 25 frames between key frames: one second at 25 fps, two and a half at 10
// fps.
QStringList H264()
{
    return QStringLiteral("-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25").split(' ');
}

// Blocks for up to 300000 ms, five minutes. A program that can't be started also yields false, and
// after a timeout the QProcess destructor kills the one still running.
bool Run(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "-y" keeps ffmpeg from stopping to ask about an existing file. The arguments go over as a
    // list without a shell, so a path with spaces stays whole.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-y"),
                             QStringLiteral("-hide_banner"),
                             QStringLiteral("-loglevel"),
                             QStringLiteral("error")}
                     + arguments);
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitStatus() == QProcess::NormalExit
           && ffmpeg.exitCode() == 0;
}

// Clips are made under a private name and renamed, so a parallel test never
// reads half a clip, and two tests making one at once never write one file.
QString PrivateName(const QString &path)
{
    // The same folder keeps the rename within one file system. The old name stays at the end
    // because ffmpeg picks the container by extension: "video.mp4" becomes "<uuid>-video.mp4".
    const QFileInfo info(path);
    return info.dir().filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + '-'
                               + info.fileName());
}

// QFile::rename() doesn't overwrite, so the first clip published stays and a later one is thrown
// away.
void Publish(const QString &part, const QString &path)
{
    if (!QFile::rename(part, path))
        QFile::remove(part); // another test made it meanwhile
}
} // namespace

QString TestClips::Make(const QString &name, const QStringList &arguments)
{
    const QDir folder(QStringLiteral(VYN_TEST_MEDIA_DIR));
    folder.mkpath(QStringLiteral("."));
    const QString path = folder.filePath(name);
    if (QFileInfo::exists(path))
        return path;
    const QString part = PrivateName(path);
    // The output path goes last, since ffmpeg applies options to the file that follows them.
    if (!Run(arguments + QStringList{part})) {
        QFile::remove(part);
        return QString();
    }
    Publish(part, path);
    return path;
}

// Path() builds the clips with these numbers too, so changing one changes the clip made next. For
// CutShort it is the length before the cut.
int TestClips::Seconds(Kind kind)
{
    switch (kind) {
    case H264Aac:
        return 8;
    case Width1366:
    case Hevc10Pq:
        return 1;
    case AudioOnly:
    case VideoOnly:
        return 4;
    case Audio96k6ch:
        return 2;
    case Audio22kMono:
    case Flac:
    case Mp3Cover:
        return 3;
    case CutShort:
        return 15;
    }
    return 0;
}

QString TestClips::Path(Kind kind)
{
    const int s = Seconds(kind);
    const QStringList aac = QStringLiteral("-c:a aac -b:a 96k").split(' ');
    // Moves the index to the front of the file. The cut clip depends on this: with the index at
    // the end, cutting would remove it.
    const QStringList fast = QStringLiteral("-movflags +faststart").split(' ');
    switch (kind) {
    case H264Aac:
        return Make(QStringLiteral("h264aac.mp4"),
                    Picture(QStringLiteral("320x240"), 25, s) + Sine(440, 48000, s) + H264() + aac
                        + QStringLiteral("-ac 2").split(' ') + fast);
    case Width1366:
        return Make(QStringLiteral("w1366.mp4"),
                    Picture(QStringLiteral("1366x768"), 10, s) + H264() + fast);
    case AudioOnly:
        return Make(QStringLiteral("audio.m4a"), Sine(440, 48000, s) + aac + fast);
    case VideoOnly:
        return Make(QStringLiteral("video.mp4"),
                    Picture(QStringLiteral("320x240"), 25, s) + H264() + fast);
    case Audio96k6ch:
        return Make(QStringLiteral("a96k6ch.wav"),
                    Sine(440, 96000, s) + QStringLiteral("-ac 6 -c:a pcm_s16le").split(' '));
    case Audio22kMono:
        return Make(QStringLiteral("a22k.m4a"), Sine(1000, 22050, s) + aac + fast);
    case Flac:
        return Make(QStringLiteral("sine.flac"),
                    Sine(1000, 44100, s)
                        + QStringLiteral("-ac 2 -c:a flac -frame_size 4608").split(' '));
    case Hevc10Pq:
        // x265 prints through its own logger, which "-loglevel" doesn't reach, hence the extra
        // log-level.
        return Make(QStringLiteral("hevc10pq.mp4"),
                    Picture(QStringLiteral("320x240"), 10, s)
                        + QStringLiteral("-c:v libx265 -preset ultrafast -pix_fmt yuv420p10le "
                                         "-color_primaries bt2020 -color_trc smpte2084 "
                                         "-colorspace bt2020nc -x265-params log-level=error")
                              .split(' ')
                        + fast);
    case Mp3Cover:
        // The tone is input 0 and the picture input 1, as the two maps expect. One frame marked
        // attached_pic becomes the cover instead of a video track.
        return Make(QStringLiteral("cover.mp3"),
                    Sine(1000, 44100, s) + Picture(QStringLiteral("64x64"), 1, 1)
                        + QStringLiteral("-map 0:a -map 1:v -frames:v 1 -ac 2 -c:a libmp3lame "
                                         "-c:v png -disposition:v attached_pic -id3v2_version 3")
                              .split(' '));
    case CutShort: {
        const QString whole = Make(QStringLiteral("long.mp4"),
                                   Picture(QStringLiteral("160x120"), 25, s) + Sine(440, 48000, s)
                                       + H264() + aac + fast);
        const QString cut = QFileInfo(whole).dir().filePath(QStringLiteral("cut.mp4"));
        // An empty path would make the folder above the current directory, so that case is sorted
        // out before the cut path is used.
        if (whole.isEmpty() || QFileInfo::exists(cut))
            return whole.isEmpty() ? QString() : cut;
        QFile in(whole);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        // The header still tells 15 s; the bytes end after about a third.
        const QByteArray bytes = in.readAll();
        QFile out(PrivateName(cut));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes.left(bytes.size() / 3)) < 0) {
            out.remove();
            return QString();
        }
        // Writes out buffered bytes before the rename makes the file visible to other tests.
        out.close();
        Publish(out.fileName(), cut);
        return cut;
    }
    }
    return QString();
}

QString TestClips::Benchmark1080p(int seconds)
{
    // The length is part of the name, so each length is kept as its own clip: 10 gives
    // "bench1080p-10.mp4".
    return Make(QStringLiteral("bench1080p-%1.mp4").arg(seconds),
                Picture(QStringLiteral("1920x1080"), 30, seconds) + H264()
                    + QStringLiteral("-movflags +faststart").split(QLatin1Char(' ')));
}
