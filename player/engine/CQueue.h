#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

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

protected:
    QMutex m_mutex;
    QList<QueueNode> m_nodes;
};

} // namespace player
