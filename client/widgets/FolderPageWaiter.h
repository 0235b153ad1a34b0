#pragma once

#include "client/records/CDirNode.h"

#include <QObject>
#include <QString>

class CListView;

// Waits for the pages of a list that the file-system thread loads into the
// folder cache (offline tasks, shares, received items, the recycle bin): the
// view asks for a page through a FileListRequest in DataCenter, the waiter
// polls the cache every 50 ms until the page is there, then copies the cached
// folder and hands its children to the view. Scrolling past half of the range
// asks for the first page not loaded yet. The copy is the view's entries.
class FolderPageWaiter : public QObject
{
    Q_OBJECT
public:
    static const int kPollMs = 50;

    // pollLog: the line written on each poll, such as "check share data is ready...".
    FolderPageWaiter(CListView *view, const char *pollLog);

    // Stores the page request for the file-system thread, then waits for it.
    void RequestPage(const QString &id, int page, bool force, bool reset);
    // Waits for that page of that folder. Unless forced, the page already
    // awaited is not asked for again. A forced wait refills the list even
    // when the copy holds the page; a reset fill (or one of another folder)
    // scrolls to the top and clears the selection, any other keeps them.
    void SetNavPosition(const QString &id, int page, bool force, bool reset);
    // True when the list is up to date; false while the page is missing.
    bool CheckData();
    // The view's scroll handler: value and maximum of its scroll bar.
    void OnScrollTo(int value, int maximum);

    const CDirNode &Node() const { return m_node; }
    CDirNode &Node() { return m_node; }
    QString FolderId() const { return m_folderId; }
    int Page() const { return m_page; }
    bool IsPolling() const { return m_timerId != 0; }

signals:
    // After the list was refilled from the cache.
    void filled();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void StopPolling();

    CListView *m_view;
    const char *m_pollLog;
    CDirNode m_node;
    QString m_folderId;
    int m_page = -1;
    bool m_force = false;
    bool m_reset = false;
    int m_timerId = 0;
};
