// DataCenter: the play list, the history node, per-file fields and transcoding.
#include "CFileNode.h"
#include "DataCenter.h"

#include <QMutexLocker>

namespace player {

void DataCenter::SetPlayList(const CDirNode &folder)
{
    QMutexLocker lock(&m_playListMutex);
    m_playList.CopyFrom(folder);
}

void DataCenter::GetPlayList(CDirNode *out)
{
    QMutexLocker lock(&m_playListMutex);
    out->CopyFrom(m_playList);
}

QString DataCenter::GetPlayListId()
{
    QMutexLocker lock(&m_playListMutex);
    return m_playList.GetId();
}

int DataCenter::GetPlayListCount()
{
    QMutexLocker lock(&m_playListMutex);
    return m_playList.GetTotalCount();
}

void DataCenter::SetCurrentNode(const CNode *node)
{
    // Copied before the delete below, so passing the current history node itself still works, and
    // before locking, so the lock covers just the swap.
    CNode *copy = CDirNode::Copy(node);
    QMutexLocker lock(&m_nodeMutex);
    delete m_historyNode;
    m_historyNode = copy;
}

void DataCenter::PlayPrevious()
{
    MakeNeighbourCurrent(-1);
}

void DataCenter::PlayNext()
{
    // State 3 holds back only the forward step; PlayPrevious has no such check.
    if (GetPlayState() == 3)
        return;
    MakeNeighbourCurrent(1);
}

void DataCenter::MakeNeighbourCurrent(int step)
{
    // Read before the play-list lock is taken, because GetCurrentFileId takes the state lock and
    // that must not happen under another lock.
    const QString current = GetCurrentFileId();
    QString neighbour;
    {
        QMutexLocker lock(&m_playListMutex);
        const int index = m_playList.IndexOfChild(current);
        // A negative index must stop here: -1 plus a step of 1 would otherwise pick child 0.
        if (index >= 0)
            neighbour = m_playList.GetChildIdAt(index + step);
    }
    // Runs after the play-list lock is released, so slots of currentFileChanged can read the play
    // list. An empty neighbour leaves the current file as it is.
    if (!neighbour.isEmpty())
        SetCurrentFileId(neighbour);
}

// fn runs with the lock still held, so it must not call a DataCenter method that takes the
// play-list lock, or the thread would block itself. When both the list and the history node hold
// the id, only the list's node is used, so a write doesn't reach the history copy.
bool DataCenter::WithFile(const QString &fileId, const std::function<void(CNode *)> &fn)
{
    QMutexLocker listLock(&m_playListMutex);
    if (CNode *child = m_playList.GetChildById(fileId)) {
        fn(child);
        return true;
    }
    QMutexLocker nodeLock(&m_nodeMutex);
    if (m_historyNode && m_historyNode->GetId() == fileId) {
        fn(m_historyNode);
        return true;
    }
    return false;
}

void DataCenter::GetPickCode(const QString &fileId, QString *pickCode)
{
    WithFile(fileId, [pickCode](CNode *node) { *pickCode = node->GetPickCode(); });
}

void DataCenter::GetSha1(const QString &fileId, QString *sha1)
{
    // A node that isn't a CFileNode casts to null and leaves the output untouched, just as an
    // unknown id does.
    WithFile(fileId, [sha1](CNode *node) {
        if (const auto *file = qobject_cast<CFileNode *>(node))
            *sha1 = file->GetSha1();
    });
}

void DataCenter::GetParentId(const QString &fileId, QString *parentId)
{
    WithFile(fileId, [parentId](CNode *node) { *parentId = node->GetParentId(); });
}

void DataCenter::GetPlayData(const QString &fileId, QString *data, qint64 *storedAt)
{
    WithFile(fileId, [data, storedAt](CNode *node) { *data = node->GetPlayData(storedAt); });
}

void DataCenter::GetHistory(const QString &fileId, int *position, bool *playedEnd)
{
    // Both values are read in one locked pass, so they can't mix two SetHistory calls.
    WithFile(fileId, [position, playedEnd](CNode *node) {
        if (const auto *file = qobject_cast<CFileNode *>(node)) {
            *position = file->GetLastPosition();
            *playedEnd = file->IsPlayedEnd();
        }
    });
}

void DataCenter::SetPickCode(const QString &fileId, const QString &pickCode)
{
    WithFile(fileId, [&pickCode](CNode *node) { node->SetPickCode(pickCode); });
}

void DataCenter::SetSha1(const QString &fileId, const QString &sha1)
{
    WithFile(fileId, [&sha1](CNode *node) {
        if (auto *file = qobject_cast<CFileNode *>(node))
            file->SetSha1(sha1);
    });
}

void DataCenter::SetPlayData(const QString &fileId, const QString &data)
{
    WithFile(fileId, [&data](CNode *node) { node->SetPlayData(data); });
}

void DataCenter::SetHistory(const QString &fileId, int position, bool playedEnd)
{
    WithFile(fileId, [position, playedEnd](CNode *node) {
        if (auto *file = qobject_cast<CFileNode *>(node)) {
            file->SetLastPosition(position);
            file->SetPlayedEnd(playedEnd);
        }
    });
}

// The transcoding fields share the play-list lock, so their getters and setters must not be called
// from inside a WithFile callback.
void DataCenter::SetTranscodeInfo(const TranscodeInfo &info)
{
    QMutexLocker lock(&m_playListMutex);
    m_transcodeInfo = info;
}

TranscodeInfo DataCenter::GetTranscodeInfo()
{
    QMutexLocker lock(&m_playListMutex);
    return m_transcodeInfo;
}

void DataCenter::SetPushTranscode(bool push)
{
    QMutexLocker lock(&m_playListMutex);
    m_pushTranscode = push;
}

bool DataCenter::GetPushTranscode()
{
    QMutexLocker lock(&m_playListMutex);
    return m_pushTranscode;
}

void DataCenter::SetUntranscodedCount(int count)
{
    QMutexLocker lock(&m_playListMutex);
    m_untranscodedCount = count;
}

int DataCenter::GetUntranscodedCount()
{
    QMutexLocker lock(&m_playListMutex);
    return m_untranscodedCount;
}

} // namespace player
