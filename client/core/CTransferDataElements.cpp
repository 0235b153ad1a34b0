/*
 * Moves a task's elements between its pending, failed and finished lists, with their rows
 * following except where a method changes memory alone. AddPendingElement puts an element in,
 * CollectEndedElements judges the pending ones by their status and blocks and hands out those that
 * ended, and FinishElement and FailElement file an element under its outcome. Elements are matched
 * by Key alone, and a block leads to its element through its task id and that key. The last two
 * methods handle local names, which an element shares with its blocks and, in a file task, with
 * the task.
 */
#include "CTransferData.h"
#include "StoreLock.h"
#include "TransferStatements.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferLifecycle.h"
#include "common/Logger.h"

#include <QFileInfo>

// Goes from block to task to element and gives the element's index in the list it reports. The
// caller holds the mutex and must keep it while using the task pointer. On -1 the pointer may be
// null, unset by this call or a task without that element, so the index has to be tested first.
int CTransferData::OwnerOfBlock(const QString &blockId, StoredTask **task, int *list)
{
    const int blockIndex = BlockIndex(blockId);
    if (blockIndex < 0)
        return -1;
    const TransferBlockInfo &block = m_blocks.at(blockIndex);
    *task = FindTask(block.taskid);
    if (!*task)
        return -1;
    const QString key = m_direction == TRANSFER_UPLOAD ? block.fileid : block.pick;
    return (*task)->Find(key, list);
}

int CTransferData::GetElement(QString blockId, TransferElementInfo *out)
{
    if (!IsLoaded())
        return -1;
    StoreLock lock(&m_mutex);
    StoredTask *task = nullptr;
    int list = 0;
    const int index = OwnerOfBlock(blockId, &task, &list);
    if (index < 0)
        return -1;
    *out = task->List(list).at(index);
    return 1;
}

// The element stays in the list where it was found, whatever its new status says; only the move
// methods change lists. The row is saved under that same list.
int CTransferData::UpdateElement(QString blockId, TransferElementInfo element)
{
    if (!IsLoaded())
        return -1;
    StoreLock lock(&m_mutex);
    StoredTask *task = nullptr;
    int list = 0;
    const int index = OwnerOfBlock(blockId, &task, &list);
    if (index < 0)
        return -1;
    task->Set(list, index, element);
    SaveElement(element, task->Info().taskid, list);
    return 1;
}

int CTransferData::FindElement(QString taskId,
                               TransferElementInfo element,
                               TransferElementInfo *out)
{
    if (!IsLoaded())
        return -1;
    StoreLock lock(&m_mutex);
    const StoredTask *task = FindTask(taskId);
    int list = 0;
    const int index = task ? task->Find(Key(element), &list) : -1;
    if (index < 0)
        return -1;
    *out = task->List(list).at(index);
    return 1;
}

// Unlike UpdateElement this changes memory alone, so the row keeps its old values until something
// else saves the element.
int CTransferData::SetElement(QString taskId, TransferElementInfo element)
{
    if (!IsLoaded())
        return -1;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    int list = 0;
    const int index = task ? task->Find(Key(element), &list) : -1;
    if (index < 0)
        return -1;
    task->Set(list, index, element);
    return 1;
}

// Goes by the list, not the status: an element whose status is finished but which is still pending
// gives false.
bool CTransferData::IsElementFinished(QString taskId, TransferElementInfo element)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    const StoredTask *task = FindTask(taskId);
    return task && task->IndexIn(ELEMENT_LIST_FINISHED, Key(element)) >= 0;
}

void CTransferData::AddPendingElement(QString taskId, TransferElementInfo element)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    if (!task)
        return;
    // Only the pending list is searched, so a key already among the failed or finished ones is
    // added here too. A key already pending is overwritten in place, which keeps it from standing
    // there twice.
    const int index = task->IndexIn(ELEMENT_LIST_PENDING, Key(element));
    if (index < 0)
        task->Append(ELEMENT_LIST_PENDING, element);
    else
        task->Set(ELEMENT_LIST_PENDING, index, element);
    SaveElement(element, taskId, ELEMENT_LIST_PENDING);
}

void CTransferData::DropPendingElement(QString taskId, TransferElementInfo element)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    const int pending = task ? task->IndexIn(ELEMENT_LIST_PENDING, Key(element)) : -1;
    if (pending < 0)
        return;
    task->Take(ELEMENT_LIST_PENDING, pending);
    Write([&](QSqlQuery &query) {
        TransferStatements::RemoveElementFromDB(
            query, m_direction, element, taskId, ELEMENT_LIST_PENDING);
    });
}

void CTransferData::FinishElement(QString taskId, TransferElementInfo element)
{
    MoveFromPending(taskId, element, ELEMENT_LIST_FINISHED);
}

void CTransferData::FailElement(QString taskId, TransferElementInfo element)
{
    MoveFromPending(taskId, element, ELEMENT_LIST_FAILED);
}

// Takes the lock itself, so it is called without it, unlike the lookups above. The element need
// not be pending: one found in neither list is simply added to the target. A finished element
// already there keeps its stored values.
void CTransferData::MoveFromPending(const QString &taskId,
                                    const TransferElementInfo &element,
                                    int list)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    if (!task)
        return;
    const QString key = Key(element);
    const int pending = task->IndexIn(ELEMENT_LIST_PENDING, key);
    if (pending >= 0)
        task->Take(ELEMENT_LIST_PENDING, pending);
    const int there = task->IndexIn(list, key);
    if (there < 0)
        task->Append(list, element);
    else if (list == ELEMENT_LIST_FAILED)
        task->Set(list, there, element); // a failed element's latest error counts
    // Neither list gained or lost an entry, so there is no row to move; a repeated call ends here.
    if (pending < 0 && there >= 0)
        return;
    // The move is one transaction, so a crash never loses the element's row.
    Write([&](QSqlQuery &query) {
        if (pending >= 0)
            TransferStatements::RemoveElementFromDB(
                query, m_direction, element, taskId, ELEMENT_LIST_PENDING);
        if (there < 0)
            TransferStatements::InsertElementToDB(query, m_direction, element, taskId, list);
    });
}

TransferElementInfo CTransferData::FailPending(StoredTask *task, int index, int error)
{
    // A copy, because Take below removes the entry and the caller still needs the element. It is
    // not appended to the failed list in memory here; only its row is saved under that list.
    TransferElementInfo element = task->List(ELEMENT_LIST_PENDING).at(index);
    TransferLifecycle::Fail(&element, error);
    task->Set(ELEMENT_LIST_PENDING, index, element);
    SaveElement(element, task->Info().taskid, ELEMENT_LIST_FAILED);
    task->Take(ELEMENT_LIST_PENDING, index);
    return element;
}

// Finished elements stay pending and are reported again by the next call until FinishElement moves
// them; failed ones leave pending at once. The two lists are appended to, not cleared, while total
// starts at 0. With a finished element of 10, a failed one of 20 and a running one of 30, total is
// 30 and the first and last remain pending.
qint64 CTransferData::CollectEndedElements(QString taskId,
                                           QList<TransferElementInfo> *finished,
                                           QList<TransferElementInfo> *failed,
                                           qint64 *total)
{
    *total = 0;
    if (!IsLoaded())
        return 0;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    if (!task)
        return 0;
    int index = 0;
    while (index < task->List(ELEMENT_LIST_PENDING).size()) {
        // This refers into the pending list, which FailPending changes, so the file size must be
        // added to total before that call.
        const TransferElementInfo &element = task->List(ELEMENT_LIST_PENDING).at(index);
        // A settled element's blocks have nothing more to say.
        const QList<TransferBlockInfo> blocks = TransferLifecycle::IsElementSettled(element.status)
                                                    ? QList<TransferBlockInfo>()
                                                    : ElementBlocks(taskId, Key(element));
        const TransferLifecycle::Ending ending
            = TransferLifecycle::EndedElement(element.status, element.error, blocks);
        const int state = ending.status;
        if (state == ELEMENT_STATUS_FINISHED) {
            finished->append(element);
            *total += element.filesize;
            ++index;
        } else if (state == ELEMENT_STATUS_FAILED) {
            *total += element.filesize;
            // The next element moves up into this index, so the walk stays there.
            failed->append(FailPending(task, index, ending.error));
        } else {
            ++index;
        }
    }
    return *total;
}

// Finished elements keep their addresses, and no row is written, so the cleared state is in memory
// only.
void CTransferData::ClearDownloadUrls()
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    for (StoredTask &task : m_tasks) {
        for (int list : {ELEMENT_LIST_PENDING, ELEMENT_LIST_FAILED})
            task.EditAll(list, [](TransferElementInfo *element) { element->downloadurl.clear(); });
    }
}

void CTransferData::SetElementLocalName(QString taskId, TransferElementInfo element)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    int list = 0;
    const int index = task ? task->Find(Key(element), &list) : -1;
    if (index < 0)
        return;
    // Starts from the stored element so that nothing but the name is taken from the caller's copy.
    TransferElementInfo stored = task->List(list).at(index);
    stored.localname = element.localname;
    task->Set(list, index, stored);
    // The blocks' resume check looks for the joined file under their own
    // name: they take the new one with the element, or a stop before the
    // check ends would find someone else's file of the old name.
    const QString key = Key(stored);
    for (TransferBlockInfo &block : m_blocks) {
        if (block.taskid != taskId || !BlockOfElement(block, key))
            continue;
        block.localname = stored.localname;
        SaveBlockToDB(block, true, true, true);
        Write([&](QSqlQuery &query) { TransferStatements::UpdateBlockLocalName(query, block); });
    }
    SaveElement(stored, taskId, list);
    // A file task's one element is the task's file: opening, showing and
    // removing it with its local file go by the task's name.
    if (task->Info().type == 1 && task->Info().localname != stored.localname) {
        task->Fields().localname = stored.localname;
        Write([&](QSqlQuery &query) {
            TransferStatements::UpdateFileLocalName(query, task->Info());
        });
    }
}

// Changes only the caller's element; the store learns the new name when that element is saved. A
// clash puts the pick in front: pick "p1" with "a.txt" gives "p1_a.txt".
void CTransferData::MakeUniqueLocalName(QString taskId, TransferElementInfo *element)
{
    if (!IsLoaded() || m_direction != TRANSFER_DOWNLOAD)
        return;
    StoreLock lock(&m_mutex);
    const StoredTask *task = FindTask(taskId);
    if (!task || element->localname.isEmpty() || element->path.isEmpty())
        return;
    const auto rename = [element] {
        element->localname = element->pick + QLatin1Char('_') + element->localname;
    };
    // The two strings are joined as they are, so path must end with its separator. A file on disk
    // settles the matter before the lists are compared.
    if (QFileInfo::exists(element->path + element->localname)) {
        rename();
        Logger::GetInstance()->Write(LOG_INFO, "same path exist same name file !!!");
        return;
    }
    for (int list : {ELEMENT_LIST_PENDING, ELEMENT_LIST_FAILED}) {
        for (const TransferElementInfo &other : task->List(list)) {
            // The test on pick keeps the element from clashing with its own entry in the list.
            // After a rename the walk goes on with the new name, so later entries are compared
            // with that one.
            if (other.path == element->path && other.pick != element->pick
                && other.localname == element->localname) {
                rename();
                Logger::GetInstance()->Write(LOG_INFO, "transfer list exist same file !!!");
            }
        }
    }
}
