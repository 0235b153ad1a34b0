#pragma once

#include "client/records/UserInfo.h"
#include "common/CData.h"

// The user model: the account record and its upload key.
class CUserData : public CData
{
    Q_OBJECT
public:
    // A copy whose user key is blanked once it is more than a day old.
    void GetUserInfo(UserInfo *out);
    // Replaces the record; the stored key survives unless updateKey is set.
    void SetUserInfo(UserInfo info, bool updateKey);

private:
    UserInfo m_userInfo;
};
