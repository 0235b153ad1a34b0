#pragma once

#include <QString>

class QProcess;

// Holds a lock file from a child process, as a running program holds its own:
// by default the main client's. The file may name another pid than the child's,
// for peers that compare the holder with a pid they were told.
class MainLockHolder
{
public:
    MainLockHolder();
    ~MainLockHolder();
    MainLockHolder(const MainLockHolder &) = delete;
    MainLockHolder &operator=(const MainLockHolder &) = delete;

    // True once the child holds the lock; announcedPid 0 keeps the child's own.
    bool Hold(qint64 announcedPid = 0, const QString &lockPath = MainLockPath());
    // Lets the child give the lock back and end; returns once it has.
    void Release();
    qint64 ChildPid() const;

    static QString MainLockPath();

private:
    QProcess *m_child = nullptr;
};
