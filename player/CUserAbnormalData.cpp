/*
 * Stores a flag and its text as one pair under a single lock, so a reader never gets halves of two
 * writes.
 */
#include "CUserAbnormalData.h"

#include <QMutexLocker>

namespace player {

void CUserAbnormalData::SetUserAbnormal(bool abnormal, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_abnormal = abnormal;
    m_text = text;
}

void CUserAbnormalData::GetUserAbnormal(bool *abnormal, QString *text)
{
    QMutexLocker lock(&m_mutex);
    if (abnormal)
        *abnormal = m_abnormal;
    if (text)
        *text = m_text;
}

} // namespace player
