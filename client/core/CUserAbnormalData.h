#pragma once

#include "client/records/AbnormalInfo.h"
#include "common/CData.h"

// Holds whether the service demands a security check.
class CUserAbnormalData : public CData
{
    Q_OBJECT
public:
    void GetAbnormalInfo(AbnormalInfo *out);
    void SetAbnormalInfo(bool abnormal, QString url);

private:
    AbnormalInfo m_abnormalInfo;
};
