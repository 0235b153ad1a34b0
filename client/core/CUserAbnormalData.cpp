/*
 * Keeps a flag, its url and a count of clears under one mutex, so that a late answer can be told
 * from a current one.
 */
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
    if (!abnormal)
        ++m_clears;
    m_abnormalInfo.abnormal = abnormal;
    m_abnormalInfo.url = url;
}

quint64 CUserAbnormalData::Clears()
{
    QMutexLocker lock(&m_mutex);
    return m_clears;
}

void CUserAbnormalData::SetAbnormalUnlessClearedSince(quint64 clears, QString url)
{
    QMutexLocker lock(&m_mutex);
    // Compared under the same lock as the write, so no clear can slip in between.
    if (m_clears != clears)
        return;
    m_abnormalInfo.abnormal = true;
    m_abnormalInfo.url = url;
}
