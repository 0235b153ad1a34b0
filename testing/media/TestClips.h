#pragma once

#include <QString>

// Clips generated with the ffmpeg program (lavfi test pictures and sine
// tones) the first time a test asks for them, then kept in the build folder,
// so that no media file is committed. Safe when several tests ask at once.
class TestClips
{
public:
    enum Kind {
        H264Aac,      // 8 s, 320x240 at 25 fps, 440 Hz stereo AAC at 48 kHz
        Width1366,    // 1 s of 1366x768 H.264, no audio
        AudioOnly,    // 4 s of AAC
        VideoOnly,    // 4 s of H.264
        Audio96k6ch,  // 2 s, 96 kHz, six channels
        Audio22kMono, // 3 s, 22.05 kHz mono, 1 kHz
        Flac,         // 3 s, 1 kHz FLAC at 44.1 kHz stereo, 4608-sample frames
        Hevc10Pq,     // 1 s, 10-bit HEVC tagged BT.2020 and PQ
        CutShort,     // a 15 s clip whose bytes end after about 5 s
    };

    // The clip's path; empty when ffmpeg failed.
    static QString Path(Kind kind);
    // Duration in seconds the clip is made with.
    static int Seconds(Kind kind);
    // A 1080p30 H.264 clip of the given length, for the decode benchmark.
    static QString Benchmark1080p(int seconds);

private:
    static QString Make(const QString &name, const QStringList &arguments);
};
