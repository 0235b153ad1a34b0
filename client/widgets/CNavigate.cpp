/*
 * Keeps the visited requests in one list with an index to the current one. Set cuts the entries
 * after the index and appends, while Back and Forward move the index and copy the entry out.
 */
#include "CNavigate.h"

namespace {
// Entries kept before a new one is appended.
const int kKeptEntries = 100;
} // namespace

CNavigate::CNavigate(QObject *parent)
    : QObject(parent)
{}

void CNavigate::Set(FileListRequest request)
{
    if (m_current >= 0 && m_current < m_entries.size()) {
        const FileListRequest &current = m_entries.at(m_current);
        if (current.cid == request.cid && current.viewMode == request.viewMode)
            return;
    }
    while (m_entries.size() > m_current + 1)
        m_entries.removeLast();
    // Once full, the newest entry gives way, so the oldest is never lost.
    while (m_entries.size() > kKeptEntries)
        m_entries.removeLast();
    // At most 100 entries are left here, so the list never exceeds 101.
    m_entries.append(request);
    m_current = m_entries.size() - 1;
}

void CNavigate::CopyCurrent(FileListRequest *out) const
{
    if (m_current >= 0 && m_current < m_entries.size())
        *out = m_entries.at(m_current);
}

bool CNavigate::Back(FileListRequest *out)
{
    // With no entries the index becomes 0, but CopyCurrent checks the size and leaves out
    // untouched.
    m_current = qMax(m_current - 1, 0);
    CopyCurrent(out);
    return m_current >= 1;
}

bool CNavigate::Forward(FileListRequest *out)
{
    m_current = qMin(m_current + 1, m_entries.size() - 1);
    CopyCurrent(out);
    return m_current < m_entries.size() - 1;
}

bool CNavigate::CanBack() const
{
    return m_current >= 1;
}

bool CNavigate::CanForward() const
{
    return m_current < m_entries.size() - 1;
}
