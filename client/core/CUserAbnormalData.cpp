#include "CUserAbnormalData.h"

#include <QMutexLocker>

void CUserAbnormalData::GetAbnormalInfo(AbnormalInfo *out)
{
    QMutexLocker lock(&m_mutex);
    *out = m_abnormalInfo;
}

void CUserAbnormalData::SetAbnormalInfo(bool abnormal, QString url)
{
    QMutexLocker lock(&m_mutex);
    m_abnormalInfo.abnormal = abnormal;
    m_abnormalInfo.url = url;
}
