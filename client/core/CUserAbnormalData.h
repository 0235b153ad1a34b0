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
    // How often the flag has been cleared so far.
    quint64 Clears();
    // Sets the flag unless it was cleared after clears was read: a request
    // answered before the check was passed may come back after it.
    void SetAbnormalUnlessClearedSince(quint64 clears, QString url);

private:
    AbnormalInfo m_abnormalInfo;
    quint64 m_clears = 0;
};
