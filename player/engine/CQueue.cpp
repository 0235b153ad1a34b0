/*
 * Keeps untyped items in first-in, first-out order under one mutex. Ownership comes in with Append
 * and leaves with PopFront, while ClearFrames relies on every item being a frame.
 */
#include "CQueue.h"

#include <QMutexLocker>

extern "C" {
#include <libavutil/frame.h>
}

namespace player {

int CQueue::Size()
{
    QMutexLocker lock(&m_mutex);
    return m_nodes.size();
}

int CQueue::PopFront(void **item, qint64 *position)
{
    QMutexLocker lock(&m_mutex);
    if (m_nodes.isEmpty())
        return -1;
    const QueueNode node = m_nodes.takeFirst();
    *item = node.item;
    if (position)
        *position = node.position;
    return 1;
}

// The node is a copy, but the list still owns its item.
int CQueue::PeekFront(QueueNode *node)
{
    QMutexLocker lock(&m_mutex);
    if (m_nodes.isEmpty())
        return -1;
    *node = m_nodes.first();
    return 1;
}

int CQueue::Append(void *item, qint64 position)
{
    {
        QMutexLocker lock(&m_mutex);
        m_nodes.append({item, position});
    }
    // Rung after the lock is released, so a woken thread need not wait for this one.
    m_bell.Ring();
    return 1;
}

void CQueue::ClearFrames()
{
    QMutexLocker lock(&m_mutex);
    for (QueueNode &node : m_nodes) {
        auto *frame = static_cast<AVFrame *>(node.item);
        av_frame_free(&frame);
    }
    m_nodes.clear();
    ++m_clears;
}

} // namespace player
