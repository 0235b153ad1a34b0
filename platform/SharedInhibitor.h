#pragma once

#include <QMutex>

// A system inhibit held while at least one user wants it: the first user takes
// it, the last one gives it back. Safe on any thread.
class SharedInhibitor
{
public:
    virtual ~SharedInhibitor() = default;

    // Counts one user and takes the inhibit when it is not held yet. False
    // when it could not be taken (no bus, or nobody answered).
    bool Acquire();
    // Counts one user off; the last one releases the inhibit. Without a user
    // nothing changes.
    void Release();
    bool IsHeld();

protected:
    // Called under the lock.
    virtual bool Take() = 0;
    virtual void Drop() = 0;

private:
    QMutex m_mutex;
    int m_users = 0;
    bool m_held = false;
};
