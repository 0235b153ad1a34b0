#pragma once

// Ends the process at once, without running destructors or Qt's clean-up.
class ProcessExit
{
public:
    // The log is flushed first so that the last lines survive; the program's
    // own lock file and socket go, so that no stale ones pile up.
    [[noreturn]] static void Now(int code);
};
