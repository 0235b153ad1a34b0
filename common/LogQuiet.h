#pragma once

// While one lives, the log lines of the thread that made it are dropped (or,
// made with false inside a quiet one, heard again): a retry that fails as the
// last one did has nothing new to say.
class LogQuiet
{
public:
    explicit LogQuiet(bool quiet = true);
    ~LogQuiet();
    LogQuiet(const LogQuiet &) = delete;
    LogQuiet &operator=(const LogQuiet &) = delete;

    // Whether the calling thread's lines are dropped now.
    static bool IsQuiet();

private:
    bool m_wasQuiet;
};
