/*
 * Copies the whole request in or out under the lock, so readers never see it half written.
 */
#include "CFileSystemUIData.h"

#include <QMutexLocker>

void CFileSystemUIData::GetRequest(FileListRequest *out)
{
    QMutexLocker lock(&m_mutex);
    *out = m_request;
}

void CFileSystemUIData::SetRequest(FileListRequest request)
{
    QMutexLocker lock(&m_mutex);
    m_request = request;
}
