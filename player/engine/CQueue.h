#pragma once

#include "EngineBell.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>

namespace player {

// One queued packet or frame with its position in relative milliseconds
// (AV_NOPTS_VALUE when it has none). The node owns the item.
struct QueueNode
{
    void *item = nullptr;
    qint64 position = 0;
};

// The locked list under the engine's packet and frame queues.
class CQueue : public QObject
{
    Q_OBJECT
public:
    int Size();
    // 1, or -1 when empty.
    int PopFront(void **item, qint64 *position);
    int PeekFront(QueueNode *node);
    int Append(void *item, qint64 position);
    // For the frame queues: frees every frame.
    void ClearFrames();
    // How often ClearFrames has run: a frame taken before a later clear is
    // one a seek left behind.
    quint64 Clears() const { return m_clears; }
    // Rung at every item queued.
    EngineBell *Bell() { return &m_bell; }

protected:
    QMutex m_mutex;
    QList<QueueNode> m_nodes;
    EngineBell m_bell;
    std::atomic<quint64> m_clears{0};
};

} // namespace player
