#pragma once

#include "client/records/FileListRequest.h"

#include <QList>
#include <QObject>

// The back and forward history of the files page. An entry is the whole
// request that made a view, so stepping back restores a search or a filter
// as well as a folder.
class CNavigate : public QObject
{
    Q_OBJECT
public:
    explicit CNavigate(QObject *parent = nullptr);

    // The same view as the current entry (folder and mode) is not recorded
    // again; a new view after stepping back drops the forward part.
    void Set(FileListRequest request);
    // Both step and copy the entry now current into out; true when a further
    // step that way is possible.
    bool Back(FileListRequest *out);
    bool Forward(FileListRequest *out);
    bool CanBack() const;
    bool CanForward() const;

    int GetCurrent() const { return m_current; }
    const QList<FileListRequest> &GetEntries() const { return m_entries; }

private:
    void CopyCurrent(FileListRequest *out) const;

    int m_current = -1;
    QList<FileListRequest> m_entries;
};
