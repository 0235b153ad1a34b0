/*
 * Keeps one transfer task with its three element lists and, per list, a hash counting its keys, so
 * that a search for an absent key ends at the hash. Searches go through Counts, which builds a
 * list's hash on first use; from then on Append, Set and Take adjust list and hash together. A
 * change to a list that bypasses the counts makes later searches wrong.
 */
#include "StoredTask.h"

#include "client/records/RecordUtility.h"
#include "client/records/TransferCodes.h"

namespace {
// Lists by code: 1 finished, 2 failed, 3 pending.
int Slot(int list)
{
    // Finished (1) gives slot 0 and pending (3) slot 2; any other code would index outside the
    // arrays.
    return list - ELEMENT_LIST_FINISHED;
}
} // namespace

StoredTask::StoredTask(const TransferFileInfo &task, int direction)
    : m_info(task)
    , m_direction(direction)
{}

void StoredTask::Replace(const TransferFileInfo &task)
{
    // The new lists make the old counts void, so they are dropped and rebuilt at the next search.
    // The direction stays, and keys are still made with it.
    m_info = task;
    for (int slot = 0; slot < 3; ++slot) {
        m_counts[slot].clear();
        m_counted[slot] = false;
    }
}

int StoredTask::Find(const QString &key, int *list) const
{
    for (int code : {ELEMENT_LIST_PENDING, ELEMENT_LIST_FAILED, ELEMENT_LIST_FINISHED}) {
        const int index = IndexIn(code, key);
        if (index >= 0) {
            *list = code;
            return index;
        }
    }
    // *list is left untouched here, so callers must test the index first.
    return -1;
}

int StoredTask::IndexIn(int list, const QString &key) const
{
    if (!Counts(list).contains(key))
        return -1;
    const QList<TransferElementInfo> &elements = List(list);
    for (int i = 0; i < elements.size(); ++i) {
        if (Key(elements.at(i)) == key)
            return i;
    }
    return -1;
}

const QList<TransferElementInfo> &StoredTask::List(int list) const
{
    if (list == ELEMENT_LIST_FINISHED)
        return m_info.finished;
    return list == ELEMENT_LIST_FAILED ? m_info.failed : m_info.pending;
}

void StoredTask::Append(int list, const TransferElementInfo &element)
{
    Mutable(list).append(element);
    Count(list, Key(element), 1);
}

void StoredTask::Set(int list, int index, const TransferElementInfo &element)
{
    QList<TransferElementInfo> &elements = Mutable(list);
    // The old key is counted out while the element is still there. With "a" held twice, setting
    // one to "b" leaves a:1 and b:1.
    Count(list, Key(elements.at(index)), -1);
    elements[index] = element;
    Count(list, Key(element), 1);
}

TransferElementInfo StoredTask::Take(int list, int index)
{
    TransferElementInfo element = Mutable(list).takeAt(index);
    Count(list, Key(element), -1);
    return element;
}

void StoredTask::Clear(int list)
{
    Mutable(list).clear();
    m_counts[Slot(list)].clear();
    // An empty list has known counts, so no later walk is needed.
    m_counted[Slot(list)] = true;
}

void StoredTask::EditAll(int list, const std::function<void(TransferElementInfo *)> &edit)
{
    for (TransferElementInfo &element : Mutable(list))
        edit(&element);
}

QList<TransferElementInfo> &StoredTask::Mutable(int list)
{
    if (list == ELEMENT_LIST_FINISHED)
        return m_info.finished;
    return list == ELEMENT_LIST_FAILED ? m_info.failed : m_info.pending;
}

const QHash<QString, int> &StoredTask::Counts(int list) const
{
    const int slot = Slot(list);
    if (!m_counted[slot]) {
        QHash<QString, int> &counts = m_counts[slot];
        const QList<TransferElementInfo> &elements = List(list);
        counts.clear();
        counts.reserve(elements.size());
        for (const TransferElementInfo &element : elements)
            ++counts[Key(element)];
        m_counted[slot] = true;
    }
    return m_counts[slot];
}

QString StoredTask::Key(const TransferElementInfo &element) const
{
    return RecordUtility::ElementKey(element, m_direction);
}

void StoredTask::Count(int list, const QString &key, int delta)
{
    // Counts not made yet are made from the list when first asked for.
    if (!m_counted[Slot(list)])
        return;
    QHash<QString, int> &counts = m_counts[Slot(list)];
    // An absent key counts as 0. Keys that drop to 0 are removed, since IndexIn asks only whether
    // the key is contained.
    const int count = counts.value(key) + delta;
    if (count > 0)
        counts.insert(key, count);
    else
        counts.remove(key);
}
