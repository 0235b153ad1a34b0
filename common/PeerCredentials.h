#pragma once

#include <QtGlobal>

// Local channels carry login cookies and commands: both ends talk only to a
// peer that runs as the same user.
namespace PeerCredentials {
// True when the process at the other end of the connected local socket has
// this process's user id; false for another user or an unreadable peer.
bool IsSameUser(qintptr socketDescriptor);
// The process at the other end, or 0 when it can't be read.
qint64 ProcessId(qintptr socketDescriptor);
} // namespace PeerCredentials
