/*
 * Keeps a bounded list of opened entries with the position on the newest.
 */
#include "DocHistory.h"

namespace docviewer {

bool DocHistory::Add(const DocEntry &entry)
{
    if (!m_entries.isEmpty() && m_entries.last() == entry)
        return false;
    m_entries.append(entry);
    // A 51st entry drops the oldest, so the size stays at 50.
    if (m_entries.size() > kLimit)
        m_entries.removeFirst();
    m_position = m_entries.size() - 1;
    return true;
}

} // namespace docviewer
