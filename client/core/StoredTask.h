#pragma once

#include "client/records/TransferFileInfo.h"

#include <QHash>

#include <functional>

// A task as the store holds it: the record and, for each of its three element
// lists, how often each element key occurs in it. The counts spare a walk of a
// 50,000-element list when a key is not there, the common case while a folder
// walk adds its elements. A list's counts are made at its first look-up: the
// store's load, at the program's start, makes none for lists never looked in.
class StoredTask
{
public:
    StoredTask() = default;
    StoredTask(const TransferFileInfo &task, int direction);

    const TransferFileInfo &Info() const { return m_info; }
    // For changes of the task's own fields; the element lists change only below.
    TransferFileInfo &Fields() { return m_info; }
    void Replace(const TransferFileInfo &task);

    // Looks in pending, then failed, then finished. Returns the index and sets
    // *list to the list's code, or returns -1.
    int Find(const QString &key, int *list) const;
    // The index of key in one list, or -1.
    int IndexIn(int list, const QString &key) const;
    const QList<TransferElementInfo> &List(int list) const;
    void Append(int list, const TransferElementInfo &element);
    void Set(int list, int index, const TransferElementInfo &element);
    TransferElementInfo Take(int list, int index);
    void Clear(int list);
    // The edit must leave each element's key as it was.
    void EditAll(int list, const std::function<void(TransferElementInfo *)> &edit);

private:
    QList<TransferElementInfo> &Mutable(int list);
    const QHash<QString, int> &Counts(int list) const;
    QString Key(const TransferElementInfo &element) const;
    void Count(int list, const QString &key, int delta);

    TransferFileInfo m_info;
    int m_direction = 0;
    // Only made and read under the store's lock, as the rest of the record.
    mutable QHash<QString, int> m_counts[3];
    mutable bool m_counted[3] = {false, false, false};
};
