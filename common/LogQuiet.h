#pragma once

// While one lives, the log lines of the thread that made it are dropped (or,
// made with false inside a quiet one, heard again): a retry that fails as the
// last one did has nothing new to say. Distinct from the logger's own mark
// t_holdsLock (Logger.cpp), which keeps a line out of the file while the
// logger's lock is held, so that Qt's warnings from the file calls cannot wait
// on that lock; that line is still shown, where a quiet one is not.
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
