#pragma once

// Ends the process at once, without running destructors or Qt's clean-up.
class ProcessExit
{
public:
    // The log is flushed first so that the last lines survive.
    [[noreturn]] static void Now(int code);
};
