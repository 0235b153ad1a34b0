#pragma once

#include <QString>

namespace support {

// One message of the server's list: its type and, for a type-138 message, the
// user's new picture or membership (-1: not given).
struct MsgRecord
{
    int type = 0;
    QString face;
    int vipLevel = -1;
    qint64 vipExpiry = -1;
};

} // namespace support
