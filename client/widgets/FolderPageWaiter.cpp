/*
 * Keeps a view's list in step with one page of one folder in the cache. RequestPage stores the
 * request and SetNavPosition records what is awaited; CheckData then fills the view at once or,
 * while the page is missing, runs again on each timer tick. The force and reset flags last until a
 * check succeeds.
 */
#include "FolderPageWaiter.h"

#include "CListView.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "common/Logger.h"

#include <QTimerEvent>

// The view becomes the QObject parent and so deletes the waiter. The log text is kept as a pointer
// and must outlive it.
FolderPageWaiter::FolderPageWaiter(CListView *view, const char *pollLog)
    : QObject(view)
    , m_view(view)
    , m_pollLog(pollLog)
{}

void FolderPageWaiter::RequestPage(const QString &id, int page, bool force, bool reset)
{
    DataCenter::GetInstance()->SetFileListRequest(id, page, QString(), QString(), 0, 0);
    SetNavPosition(id, page, force, reset);
}

void FolderPageWaiter::SetNavPosition(const QString &id, int page, bool force, bool reset)
{
    if (!force && id == m_folderId && page == m_page)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "SetNavPosition : %s %d", qPrintable(id), page);
    m_folderId = id;
    m_page = page;
    m_force = force;
    m_reset = reset;
    if (CheckData())
        return;
    // A timer from an earlier wait is stopped first, since its ID is about to be overwritten.
    StopPolling();
    m_timerId = startTimer(kPollMs, Qt::CoarseTimer);
}

bool FolderPageWaiter::CheckData()
{
    // Compared before the copy is refilled, which would hide the change of folder.
    const bool changed = m_folderId != m_node.GetId();
    if (m_folderId.isEmpty()) {
        m_node.Clear();
        m_node.SetId(QString());
        m_view->SetData({}, true, true);
        m_force = false;
        m_reset = false;
        return true;
    }
    DataCenter *center = DataCenter::GetInstance();
    if (!center->IsDirPageLoaded(m_folderId, m_page))
        return false;
    const bool forced = m_force;
    // A further page of the same folder fills without a reset, so the scroll position stays.
    const bool fill = forced || changed || !m_node.IsPageLoaded(m_page);
    const bool reset = m_reset || changed;
    if (fill) {
        Logger::GetInstance()->Write(
            LOG_INFO, "fill data : %s %d %d", qPrintable(m_folderId), m_page, int(forced));
        // The file-system thread may drop the folder meanwhile: then keep waiting.
        if (center->GetDirNode(m_folderId, &m_node) < 0)
            return false;
        m_view->SetData(m_node.GetChildren(), reset, true);
    }
    m_force = false;
    m_reset = false;
    if (fill)
        emit filled();
    return true;
}

void FolderPageWaiter::OnScrollTo(int value, int maximum)
{
    if (m_folderId.isEmpty())
        return;
    const int page = DataCenter::GetInstance()->GetDirChildCount(m_folderId);
    // Exactly half is not enough: with a maximum of 400, 200 asks for nothing and 201 does.
    if (page < 0 || maximum <= 0 || double(value) / maximum <= 0.5)
        return;
    Logger::GetInstance()->Write(
        LOG_DEBUG, "will load share : %s %d", qPrintable(m_folderId), page);
    RequestPage(m_folderId, page, false, false);
}

void FolderPageWaiter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "%s", m_pollLog);
    if (CheckData())
        StopPolling();
}

void FolderPageWaiter::StopPolling()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}
