/*
 * Looks up, replaces and removes the blocks of all tasks, which stand together in the one list
 * m_blocks. A block is tied to its element only by task id and key, which the lookups at the top
 * compare without locking. The public methods test IsLoaded before they take the mutex, so a call
 * made during a load returns at once instead of waiting. Not every change reaches a row: an update
 * of a running block and a restart stay in memory.
 */
#include "CTransferData.h"
#include "StoreLock.h"
#include "TransferStatements.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferLifecycle.h"

#include <algorithm>

namespace {
// Elements have one or two blocks; numbers from ten on are not theirs.
constexpr int kElementBlockSlots = 10;
} // namespace

int CTransferData::BlockIndex(const QString &blockId) const
{
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks.at(i).blockid == blockId)
            return i;
    }
    return -1;
}

// Compares the key alone, so callers must test taskid as well. An empty key matches nothing;
// otherwise blocks whose own key is empty would pass for one element's.
bool CTransferData::BlockOfElement(const TransferBlockInfo &block, const QString &key) const
{
    const QString &blockKey = m_direction == TRANSFER_UPLOAD ? block.fileid : block.pick;
    return !key.isEmpty() && blockKey == key;
}

QList<TransferBlockInfo> CTransferData::ElementBlocks(const QString &taskId,
                                                      const QString &key) const
{
    QList<TransferBlockInfo> blocks;
    for (const TransferBlockInfo &block : m_blocks) {
        if (block.taskid == taskId && BlockOfElement(block, key) && block.blockno >= 0
            && block.blockno < kElementBlockSlots)
            blocks.append(block);
    }
    // GetPartNumberBase stops at the block it is asked about and so needs ascending numbers, an
    // order m_blocks itself does not promise.
    std::stable_sort(
        blocks.begin(), blocks.end(), [](const TransferBlockInfo &a, const TransferBlockInfo &b) {
            return a.blockno < b.blockno;
        });
    return blocks;
}

void CTransferData::GetBlock(QString blockId, TransferBlockInfo *out)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    const int index = BlockIndex(blockId);
    if (index >= 0)
        *out = m_blocks.at(index);
}

// Gives the block number, so 0 is a hit and only -1 a miss.
int CTransferData::GetBlockTaskId(QString blockId, QString *taskId)
{
    if (!IsLoaded())
        return -1;
    StoreLock lock(&m_mutex);
    const int index = BlockIndex(blockId);
    if (index < 0)
        return -1;
    *taskId = m_blocks.at(index).taskid;
    return m_blocks.at(index).blockno;
}

void CTransferData::GetTaskBlocks(QString taskId, QList<TransferBlockInfo> *out)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    out->clear();
    for (const TransferBlockInfo &block : qAsConst(m_blocks)) {
        if (block.taskid == taskId)
            out->append(block);
    }
}

void CTransferData::GetElementBlocks(QString taskId,
                                     TransferElementInfo element,
                                     QList<TransferBlockInfo> *out)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    *out = ElementBlocks(taskId, Key(element));
}

int CTransferData::GetPartNumberBase(QString taskId,
                                     TransferElementInfo element,
                                     int blockNo,
                                     qint64 segsize)
{
    if (!IsLoaded() || segsize <= 0)
        return 0;
    StoreLock lock(&m_mutex);
    // Sums the parts of the element's blocks before blockNo. With segsize 10, an earlier block of
    // 25 counts 3 parts in a download (34 / 10) and 2 in an upload; an upload block of 5 still
    // counts 1. If no block has that number, all of them are summed.
    int base = 0;
    for (const TransferBlockInfo &block : ElementBlocks(taskId, Key(element))) {
        if (block.blockno == blockNo)
            break;
        // A download block ends with a short part; an upload block's last part
        // takes the remainder instead.
        if (m_direction == TRANSFER_DOWNLOAD)
            base += int((block.blocksize + segsize - 1) / segsize);
        else
            base += int(qMax<qint64>(1, block.blocksize / segsize));
    }
    return base;
}

void CTransferData::UpdateBlock(QString blockId, TransferBlockInfo block)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    const int index = BlockIndex(blockId);
    if (index < 0)
        return;
    m_blocks[index] = block;
    // While a block runs, its row keeps the older state; the first update with another status
    // writes it, segments included.
    if (block.status != BLOCK_STATUS_RUNNING)
        SaveBlockToDB(block, true, true, true);
}

void CTransferData::ReplaceElementBlocks(QString taskId,
                                         TransferElementInfo element,
                                         QList<TransferBlockInfo> blocks)
{
    if (!IsLoaded() || taskId.isEmpty())
        return;
    StoreLock lock(&m_mutex);
    const QString key = Key(element);
    // Walks backwards so that removeAt shifts no block still to be visited. Old blocks go whatever
    // their number, each with its rows in a transaction of its own.
    for (int i = m_blocks.size() - 1; i >= 0; --i) {
        const TransferBlockInfo &old = m_blocks.at(i);
        if (old.taskid != taskId || !BlockOfElement(old, key))
            continue;
        const QString blockId = old.blockid;
        Write([&](QSqlQuery &query) {
            TransferStatements::RemoveBlockFromDB(query, blockId);
            TransferStatements::RemoveSegmentsFromDB(query, blockId);
        });
        m_blocks.removeAt(i);
    }
    for (const TransferBlockInfo &block : qAsConst(blocks)) {
        m_blocks.append(block);
        SaveBlockToDB(block, false, false, true);
    }
}

void CTransferData::RemoveBlocks(QString taskId)
{
    if (!IsLoaded() || taskId.isEmpty())
        return;
    StoreLock lock(&m_mutex);
    if (m_blocks.isEmpty())
        return;
    for (int i = m_blocks.size() - 1; i >= 0; --i) {
        if (m_blocks.at(i).taskid == taskId)
            m_blocks.removeAt(i);
    }
    // Runs even if none of the blocks in memory were the task's, so rows without a block in memory
    // go too.
    Write([&](QSqlQuery &query) {
        TransferStatements::RemoveAllBlockFromDB(query, taskId);
        TransferStatements::RemoveAllSegmentFromDB(query, taskId);
    });
}

// Nothing is written here: the rows keep the old state until a later save.
void CTransferData::ResetTaskBlocks(QString taskId)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    for (TransferBlockInfo &block : m_blocks) {
        if (block.taskid == taskId)
            TransferLifecycle::RestartBlock(&block, false);
    }
}
