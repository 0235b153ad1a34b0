#pragma once

namespace player {

// FFmpeg's own messages (stream dumps, demuxer and decoder warnings) go to
// the program's log at its most detailed level instead of the terminal: they
// hold the play addresses, which are signed.
class EngineLog
{
public:
    // Once per process; later calls do nothing.
    static void Install();
};

} // namespace player
