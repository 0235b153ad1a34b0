#include "PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

bool PeerCredentials::IsSameUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return size == sizeof peer && peer.uid == ::getuid();
}
