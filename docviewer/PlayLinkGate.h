#pragma once

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

namespace docviewer {

// Where a pop-up window tells the request interceptor that it has seen a
// play link, so that the interceptor blocks the link's load without holding
// the engine's network thread longer than needed.
class PlayLinkGate
{
public:
    static PlayLinkGate &Shared();

    void MarkSeen(const QString &address);
    // Waits at most ms for the address to be marked; takes the mark.
    bool WaitSeen(const QString &address, int ms);

private:
    // Marks no interceptor takes (a link the pop-up saw but the engine never
    // requested) must not pile up.
    static constexpr int kMaxMarks = 16;

    QMutex m_mutex;
    QWaitCondition m_marked;
    QStringList m_seen;
};

} // namespace docviewer
