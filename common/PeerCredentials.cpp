/*
 * Asks the kernel through SO_PEERCRED who is at the other end, so the answer does not rest on
 * anything the peer sends.
 */
#include "PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {
bool Read(qintptr socketDescriptor, struct ucred *peer)
{
    socklen_t size = sizeof *peer;
    // A failed or short read counts as no answer, so callers don't use a half-filled structure.
    return socketDescriptor >= 0
           && ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, peer, &size) == 0
           && size == sizeof *peer;
}
} // namespace

bool PeerCredentials::IsSameUser(qintptr socketDescriptor)
{
    struct ucred peer = {};
    return Read(socketDescriptor, &peer) && peer.uid == ::getuid();
}

qint64 PeerCredentials::ProcessId(qintptr socketDescriptor)
{
    struct ucred peer = {};
    return Read(socketDescriptor, &peer) ? qint64(peer.pid) : 0;
}
