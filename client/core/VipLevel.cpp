/*
 * Turns an account's mark and expiry into a level, and builds the path of a head image under the
 * user path. The short GetVipLevel supplies the current time in seconds.
 */
#include "VipLevel.h"

#include "client/core/SettingManager.h"
#include "common/Clock.h"

int GetVipLevel(int mark, qint64 expire)
{
    return GetVipLevel(mark, expire, Clock::NowMs() / 1000);
}

int GetVipLevel(int mark, qint64 expire, qint64 nowSecs)
{
    // Mark 0x3FF gives 3 while nowSecs is below expire and 0 from that second on; mark 11 gives 1
    // either way.
    if (nowSecs >= expire)
        return mark == 11 ? 1 : 0;
    switch (mark) {
    case 0xFFFFF:
        return 5;
    case 0x27FF:
        return 4;
    case 0x3FF:
        return 3;
    case 0xFF:
    case 0x7F:
    case 1:
        return 2;
    case 11:
        return 1;
    default:
        return 0;
    }
}

QString GetHeadImagePath(QString name)
{
    return SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/head/") + name;
}
