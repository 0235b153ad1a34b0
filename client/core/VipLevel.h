#pragma once

#include <QString>

// VIP level 0 to 5 (none, trial, monthly, yearly, super, long-term) from the
// account's mark and expiry; an expiry at or before now counts as expired.
int GetVipLevel(int mark, qint64 expire);
int GetVipLevel(int mark, qint64 expire, qint64 nowSecs);

// Where the face image of a user is cached.
QString GetHeadImagePath(QString name);
