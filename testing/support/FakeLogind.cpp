/*
 * Hands out pipe write ends as locks and keeps the read ends, which Held polls and the destructor
 * closes.
 */
#include "FakeLogind.h"

#include <poll.h>
#include <unistd.h>

FakeLogind::~FakeLogind()
{
    for (int fd : m_readEnds)
        ::close(fd);
}

bool FakeLogind::Held() const
{
    for (int fd : m_readEnds) {
        pollfd entry{fd, POLLIN, 0};
        // Nothing is written to the pipes, so a zero-timeout poll returns 0 while a write end is
        // open and 1 on hang-up.
        if (::poll(&entry, 1, 0) == 0)
            return true;
    }
    return false;
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString &what,
                                            const QString &who,
                                            const QString &why,
                                            const QString &mode)
{
    Q_UNUSED(who)
    Q_UNUSED(why)
    calls << what + QLatin1Char('/') + mode;
    int fds[2];
    if (::pipe(fds) != 0)
        return QDBusUnixFileDescriptor();
    m_readEnds << fds[0];
    // The wrapper duplicates the descriptor, so the original must be closed or Held would stay
    // true.
    const QDBusUnixFileDescriptor lock(fds[1]); // a copy travels to the caller
    ::close(fds[1]);
    return lock;
}

void FakeLogind::PowerOff(bool interactive)
{
    powerOffs << interactive;
}
