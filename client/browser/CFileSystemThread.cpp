/*
 * Runs the loop that keeps DataCenter's folder cache supplied. Each RunPass reads the current
 * FileListRequest, and LoadRequested answers it from the cache or through the loader that
 * LoaderFor picks. For a folder, the pass then queues recently opened sub-folders and loads one of
 * them; after that it checks the fixed lists. Every fetch keeps one order: PreparePage,
 * DirNodeDropCount, loader, SetLoadedDirNode, so that a reply overtaken by a cache drop can be
 * told apart. Quit only sets an atomic flag, which the loop tests between exchanges and pauses.
 */
#include "CFileSystemThread.h"

#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/LogoutInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace {
constexpr int kPrefetchPerPass = 3;
constexpr int kFailuresBeforeError = 10;
constexpr int kShortPauseMs = 500;
constexpr int kLongPauseMs = 5000;
constexpr int kIdlePauseMs = 200;
constexpr int kPrefetchWarning = 1000;
constexpr int kPauseSliceMs = 50;

FileListRequest FirstPageOf(const QString &cid)
{
    FileListRequest request;
    request.cid = cid;
    return request;
}

bool IsFolderId(const QString &cid)
{
    // The underscore alone separates pseudo lists from folders: a list id without one would be
    // loaded by LoadPage and never reach the table in LoaderFor.
    return !cid.contains(QLatin1Char('_'));
}

// After a failed or refused load: short pauses at first, long ones once the
// failures go on.
int FailurePause(int failures)
{
    // The 10th failure still waits 500 ms, the 11th 5000 ms, the same step at which RunPass raises
    // the network error.
    return failures <= kFailuresBeforeError ? kShortPauseMs : kLongPauseMs;
}
} // namespace

CFileSystemThread::CFileSystemThread() = default;

CFileSystemThread::~CFileSystemThread() = default;

void CFileSystemThread::Quit()
{
    m_stop = true;
}

void CFileSystemThread::SetPauseForTest(std::function<void(int ms)> pause)
{
    // A plain member that the loop reads without a lock, so it has to be set before the thread
    // starts.
    m_pauseForTest = std::move(pause);
}

bool CFileSystemThread::Stopping() const
{
    return m_stop;
}

void CFileSystemThread::Pause(int ms)
{
    if (m_pauseForTest) {
        m_pauseForTest(ms);
        return;
    }
    // Sleeps in slices so that Quit is noticed within about 50 ms; a wait of 120 ms becomes 50, 50
    // and 20.
    for (int waited = 0; waited < ms && !Stopping(); waited += kPauseSliceMs)
        msleep(qMin(kPauseSliceMs, ms - waited));
}

void CFileSystemThread::run()
{
    Infor trace(LOG_DEBUG, "CFileSystemThread::run");
    CBaseThread::run();
    // The flag is not cleared here: a Quit that came before the start still counts.
    int failures = 0;
    while (!Stopping() && RunPass(&failures)) {
    }
}

bool CFileSystemThread::RunPass(int *failures)
{
    DataCenter *center = DataCenter::GetInstance();
    LogoutInfo logout;
    center->GetLogoutInfo(&logout);
    if (logout.logout)
        return false;
    FileListRequest request;
    center->GetFileListRequest(&request);
    CDirNode page;
    bool newLoad = false;
    const int result = LoadRequested(request, &page, &newLoad);
    // newLoad alone is not enough: LoadRequested also sets it for an id without a loader, which
    // must not count as a failure. A cached page leaves the count as it was.
    const bool loaderRan = newLoad && LoaderFor(request.cid);
    if (result > 0)
        *failures = 0;
    else if (loaderRan)
        ++*failures;
    if (Stopping())
        return false;
    // With the exchange failing, the pass ends here after its pause, so neither the prefetch nor
    // the fixed lists add further requests.
    if (result == -1) {
        if (*failures > kFailuresBeforeError)
            center->SetNetError(-1);
        Pause(FailurePause(*failures));
        return true;
    }
    if (newLoad)
        center->SetNetError(0);
    if (IsFolderId(request.cid)) {
        PrefetchSubFolders(request, &page);
        // One queued folder per pass, so that a page the user asks for meanwhile does not wait for
        // the whole queue.
        PrefetchOne();
    }
    if (!KeepSpecialListsLoaded())
        return false;
    // A refusal is an answer, not a network failure: paced, but it raises no error.
    if (loaderRan && result == 0)
        Pause(FailurePause(*failures));
    else if (m_prefetch.isEmpty())
        Pause(kIdlePauseMs);
    return true;
}

int CFileSystemThread::LoadRequested(FileListRequest request, CDirNode *page, bool *newLoad)
{
    DataCenter *center = DataCenter::GetInstance();
    if (center->IsDirPageLoaded(request.cid, request.page)) {
        page->Clear();
        page->SetId(request.cid);
        center->GetDirPageState(request.cid, request.page, page);
        return 0;
    }
    *newLoad = true;
    const Loader loader = LoaderFor(request.cid);
    if (!loader)
        return 0;
    PreparePage(request, page);
    // A drop while the exchange runs (a paste, a rename) makes its reply stale.
    const quint64 drops = center->DirNodeDropCount();
    const int result = loader(request, page);
    if (result <= 0)
        return result;
    const bool restartable = request.cid == QLatin1String(SearchFolderId)
                             || request.cid == QLatin1String(FilterFolderId);
    if (center->SetLoadedDirNode(*page, drops) < 0 && restartable) {
        // The search text or filter changed under a later page: start again from the first.
        center->SetFileListRequest(
            request.cid, 0, request.scopeId, request.key, request.filterType, request.viewMode);
    }
    return result;
}

void CFileSystemThread::PreparePage(const FileListRequest &request, CDirNode *page)
{
    page->Clear();
    page->SetId(request.cid);
    page->SetRequestPage(request.page);
    page->SetSearchKey(request.key);
    page->SetFilterType(request.filterType);
}

CFileSystemThread::Loader CFileSystemThread::LoaderFor(const QString &cid)
{
    if (IsFolderId(cid))
        return &LoadPage;
    // KeepSpecialListsLoaded calls the loader it gets back directly, so its four lists must stay
    // in this table.
    const QList<QPair<const char *, Loader>> loaders{{SearchFolderId, &LoadSearchPage},
                                                     {ShareFolderId, &LoadSharePage},
                                                     {RecycleFolderId, &LoadRecyclePage},
                                                     {FilterFolderId, &LoadFilterPage},
                                                     {ReceiveFolderId, &LoadReceivePage},
                                                     {LinkTaskFolderId, &LoadLinkTaskPage}};
    for (const auto &entry : loaders) {
        if (cid == QLatin1String(entry.first))
            return entry.second;
    }
    return nullptr;
}

void CFileSystemThread::PrefetchOne()
{
    if (m_prefetch.isEmpty())
        return;
    // Leaves the queue before the load, so a folder that fails does not block the others; still
    // uncached, it can be queued again by a later pass.
    const FileListRequest request = m_prefetch.takeFirst();
    CDirNode page;
    PreparePage(request, &page);
    DataCenter *center = DataCenter::GetInstance();
    const quint64 drops = center->DirNodeDropCount();
    if (LoadPage(request, &page) == 1)
        center->SetLoadedDirNode(page, drops);
}

bool CFileSystemThread::KeepSpecialListsLoaded()
{
    DataCenter *center = DataCenter::GetInstance();
    for (const char *id : {ShareFolderId, ReceiveFolderId, LinkTaskFolderId, RecycleFolderId}) {
        const FileListRequest request = FirstPageOf(QLatin1String(id));
        // A list that fails stays unloaded and is tried again on the next pass that gets here; its
        // failures do not enter the count in RunPass.
        if (!center->IsDirPageLoaded(request.cid, 0)) {
            CDirNode page;
            PreparePage(request, &page);
            const quint64 drops = center->DirNodeDropCount();
            if (LoaderFor(request.cid)(request, &page) == 1)
                center->SetLoadedDirNode(page, drops);
        }
        if (Stopping())
            return false;
    }
    return true;
}

bool CFileSystemThread::PushPrefetch(FileListRequest request)
{
    if (m_prefetch.size() > kPrefetchWarning)
        Logger::GetInstance()->Write(LOG_DEBUG, "%d, too much in stack!", int(m_prefetch.size()));
    for (const FileListRequest &queued : qAsConst(m_prefetch)) {
        if (queued.cid == request.cid && queued.page == request.page)
            return false;
    }
    m_prefetch.prepend(request);
    return true;
}

int CFileSystemThread::PickRecentSubFolders(CDirNode *page,
                                            int pageIndex,
                                            QStringList *picked,
                                            int n)
{
    // Each turn scans all children for the latest open time not yet picked. With times 5, 9 and 0
    // and n = 3 it picks 9, then 5, and the third turn adds nothing, because 0 never beats the
    // starting bestTime. On a tie the earlier child wins.
    for (int turn = 0; turn < n; ++turn) {
        const CNode *best = nullptr;
        int bestTime = 0;
        for (const CNode *child : page->GetChildren()) {
            if (child->GetType() != 0 || child->GetPage() != pageIndex
                || picked->contains(child->GetId())) {
                continue;
            }
            if (child->GetOpenTime() > bestTime) {
                best = child;
                bestTime = child->GetOpenTime();
            }
        }
        if (best)
            picked->append(best->GetId());
    }
    return 1;
}

int CFileSystemThread::PrefetchSubFolders(FileListRequest request, CDirNode *page)
{
    QStringList picked;
    PickRecentSubFolders(page, request.page, &picked, kPrefetchPerPass);
    // Pushed oldest first, so that the most recently opened folder loads first.
    for (int i = picked.size() - 1; i >= 0; --i) {
        // With A opened after B, B is pushed first and A lands in front of it, where PrefetchOne
        // takes it. Folders already cached are skipped.
        if (!DataCenter::GetInstance()->IsDirNodeExist(picked.at(i)))
            PushPrefetch(FirstPageOf(picked.at(i)));
    }
    return 1;
}
