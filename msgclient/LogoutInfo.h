#pragma once

#include <QString>

namespace support {

// Whether the service ended the sign-in, and its message.
struct LogoutInfo
{
    bool logout = false;
    QString message;
};

} // namespace support
