/*
 * Lets a test decide how the blocks of a transfer end. The test fills the one shared BlockScript,
 * guarded by its mutex. A StandInBlock thread finds its block and element in DataCenter, logs its
 * start in the script, picks the action for the element's retry count and waits if told to. It
 * then either stores the block as failed or goes on to Write, which lands a download's bytes and
 * stores the block as finished.
 */
#include "StandInBlock.h"

#include "client/core/DataCenter.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/MergedElement.h"

#include <QFile>
#include <QThread>

BlockScript &BlockScript::Get()
{
    static BlockScript script;
    return script;
}

void BlockScript::Reset()
{
    QMutexLocker lock(&mutex);
    scripts.clear();
    contents.clear();
    released.clear();
    starts.clear();
}

void BlockScript::Set(const QString &key, const QStringList &attempts)
{
    QMutexLocker lock(&mutex);
    scripts.insert(key, attempts);
}

void BlockScript::SetContent(const QString &key, const QByteArray &content)
{
    QMutexLocker lock(&mutex);
    contents.insert(key, content);
}

void BlockScript::Release(const QString &key)
{
    QMutexLocker lock(&mutex);
    released.insert(key);
}

void BlockScript::Hold(const QString &key)
{
    QMutexLocker lock(&mutex);
    released.remove(key);
}

QList<BlockScript::Start> BlockScript::Starts()
{
    QMutexLocker lock(&mutex);
    return starts;
}

int BlockScript::StartsOf(const QString &key)
{
    // Counts over the copy that Starts() returns. Starts() takes the mutex itself and QMutex is
    // not recursive, so locking here as well would deadlock.
    int count = 0;
    for (const Start &start : Starts())
        count += start.key == key ? 1 : 0;
    return count;
}

namespace {
bool WriteBytes(const QString &path, const QByteArray &bytes, qint64 size)
{
    // WriteOnly truncates, so nothing of an earlier attempt's file shows through the zeros that
    // resize() makes.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Without content of its own the block is a sparse file of its size.
    return bytes.isEmpty() ? file.resize(size) : file.write(bytes) == bytes.size();
}
} // namespace

void StandInBlock::run()
{
    CBaseThread::run();
    // The id is the block id and the direction: "abc_1" is the upload block abc, and any other or
    // missing second part means a download.
    const QStringList id = GetId().toString().split(QLatin1Char('_'));
    m_blockId = id.value(0);
    const bool upload = id.value(1) == QLatin1String("1");
    DataCenter *data = DataCenter::GetInstance();
    TransferBlockInfo block;
    data->GetBlockInfo(upload, m_blockId, &block);
    TransferElementInfo element;
    if (block.blockid.isEmpty() || data->GetElementInfo(upload, m_blockId, &element) < 0) {
        // A bare download thread, counted against the cap.
        while (!m_quit)
            QThread::msleep(2);
        return;
    }
    const QString key = upload ? element.fileid : element.pick;
    BlockScript &script = BlockScript::Get();
    QString action;
    {
        // Logging the start and choosing the action share one lock, which is freed before any
        // waiting so that Release() and Starts() can get in. With the script {"fail:8"}, retry
        // count 0 fails with error 8 and retry count 1 finds no entry and writes.
        QMutexLocker lock(&script.mutex);
        script.starts.append({key, block.blockno, element.downloadurl});
        action = script.scripts.value(key).value(element.retrycount, QStringLiteral("write"));
    }
    if (!upload && block.blockno == 0) {
        CUtility::GetDownloadUrl(block.taskid, &element);
        data->SaveElementInfo(upload, m_blockId, element);
    }
    if (action == QLatin1String("hold") || action == QLatin1String("linger")) {
        const bool lingers = action == QLatin1String("linger");
        bool released = false;
        while (!released && !(m_quit && !lingers)) {
            {
                QMutexLocker lock(&script.mutex);
                released = script.released.contains(key);
            }
            if (!released)
                QThread::msleep(2);
        }
        // A lingering block let go after its stop ends as a stopped one.
        action
            = released && !(lingers && m_quit) ? QStringLiteral("write") : QStringLiteral("fail:8");
    }
    // Gives one element both outcomes: block 0 finishes while blocks 1 and up fail with 0x10.
    if (action == QLatin1String("mixed"))
        action = block.blockno == 0 ? QStringLiteral("write") : QStringLiteral("fail:0x10");
    if (action.startsWith(QLatin1String("fail:"))) {
        const QStringList parts = action.split(QLatin1Char(':'));
        // "fail:8:20" splits into three parts: 8 becomes the block's error and 20 the element's
        // errorcode. The code is saved before the block is marked failed, so whoever sees the
        // failure can read it.
        if (parts.size() > 2) {
            data->GetElementInfo(upload, m_blockId, &element);
            element.errorcode = parts.at(2).toInt();
            data->SaveElementInfo(upload, m_blockId, element);
        }
        data->GetBlockInfo(upload, m_blockId, &block);
        block.status = BLOCK_STATUS_FAILED;
        // Base 0 lets a script write the error as "16" or as "0x10".
        block.error = parts.at(1).toInt(nullptr, 0);
        data->UpdateBlockInfo(upload, m_blockId, block);
        return;
    }
    Write(upload, action);
}

bool StandInBlock::WaitForName(bool upload, const QString &blockId)
{
    TransferElementInfo element;
    // Polls the store until the element has its local name, which the file path needs. On a quit
    // it returns false and Write leaves the block record as it was.
    while (!m_quit) {
        DataCenter::GetInstance()->GetElementInfo(upload, blockId, &element);
        if (!element.localname.isEmpty())
            return true;
        QThread::msleep(2);
    }
    return false;
}

void StandInBlock::Write(bool upload, const QString &action)
{
    DataCenter *data = DataCenter::GetInstance();
    if (!upload && !WaitForName(upload, m_blockId))
        return;
    TransferBlockInfo block;
    data->GetBlockInfo(upload, m_blockId, &block);
    TransferElementInfo element;
    data->GetElementInfo(upload, m_blockId, &element);
    // A block as large as the file is the only one, so its bytes go straight to the final name;
    // otherwise they go to a block file.
    const bool single = block.blocksize == element.filesize;
    if (!upload) {
        QByteArray content;
        {
            QMutexLocker lock(&BlockScript::Get().mutex);
            content = BlockScript::Get().contents.value(element.pick);
        }
        // Begin 4 and size 3 take bytes 4 to 6 of the content. Past its end the cut is empty, and
        // WriteBytes then makes a sparse file of the block's size.
        content = content.mid(int(block.begin), int(block.blocksize));
        const QString path = single && action != QLatin1String("blockonly")
                                 ? element.path + element.localname
                                 : MergedElement::BlockFilePath(element.path, block.blockid);
        WriteBytes(path, content, block.blocksize);
    }
    // The element is stored as finished before its block is. With several blocks it is left alone
    // here.
    if (single && action != QLatin1String("blockonly")) {
        element.status = ELEMENT_STATUS_FINISHED;
        data->SaveElementInfo(upload, m_blockId, element);
    }
    block.loaded = block.blocksize;
    block.status = BLOCK_STATUS_FINISHED;
    data->UpdateBlockInfo(upload, m_blockId, block);
}
