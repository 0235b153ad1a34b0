#pragma once

#include "client/records/FileListRequest.h"
#include "common/CBaseThread.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>

class CDirNode;
class CFileNode;
struct LoginInfo;

// The one thread that loads listings (type 0x10, id "filesystem"). Each pass
// it loads the page the views asked for (DataCenter's FileListRequest) into
// the folder cache unless the cache holds it, loads one recently opened
// sub-folder ahead of the user, and keeps the first page of the shares,
// received files, offline tasks and recycle bin loaded. Failed loads are
// paced and, from the 11th in a row, raise DataCenter's folder-loading error
// state. It meets the views only through DataCenter's two file models.
class CFileSystemThread : public CBaseThread
{
    Q_OBJECT
public:
    // A parser's answer for a reply that is no JSON: a failed exchange.
    static constexpr int kNotJson = -2;
    // Items per page asked of the service; the offline tasks say their own.
    static constexpr int kPageItems = 100;
    // Larger pictures get no picture flag: the photo viewer leaves them out.
    static constexpr qint64 kPictureSizeLimit = 52428800;

    CFileSystemThread();
    ~CFileSystemThread() override;

    // Any thread: the loop ends at its next checkpoint; an exchange in
    // flight finishes first.
    void Quit() override;
    // Replaces the loop's pauses (milliseconds); tests count them instead of waiting.
    void SetPauseForTest(std::function<void(int ms)> pause);

    // Loaders fill the page with one page of a listing: 1 loaded, 0 refused
    // by the service, -1 nothing sent, a failed exchange or no JSON.
    static int LoadPage(FileListRequest request, CDirNode *page);
    static int LoadFilterPage(FileListRequest request, CDirNode *page);
    static int LoadSearchPage(FileListRequest request, CDirNode *page);
    static int LoadSharePage(FileListRequest request, CDirNode *page);
    static int LoadRecyclePage(FileListRequest request, CDirNode *page);
    static int LoadReceivePage(FileListRequest request, CDirNode *page);
    static int LoadLinkTaskPage(FileListRequest request, CDirNode *page);

    // Parsers: 1 accepted, -1 refused, kNotJson. A missing key or a value of
    // another type reads as an empty text or 0.
    static int ParseFilesReply(QByteArray reply, FileListRequest request, CDirNode *page);
    static void ParseFileItem(QJsonObject item, CDirNode *page);
    static int ParseSearchReply(QByteArray reply, FileListRequest request, CDirNode *page);
    static void ParseSearchItem(QJsonObject item, CDirNode *page);
    static int ParseShareReply(QByteArray reply, FileListRequest request, CDirNode *page);
    static void ParseShareItem(QJsonObject item, CDirNode *page);
    static int ParseRecycleReply(QByteArray reply, FileListRequest request, CDirNode *page);
    static void ParseRecycleItem(QJsonObject item, CDirNode *page);
    static int ParseReceiveReply(QByteArray reply, FileListRequest request, CDirNode *page);
    static void ParseReceiveItem(QJsonObject item, CDirNode *page);
    static int ParseLinkTaskReply(QByteArray reply, FileListRequest request, CDirNode *page);
    static void ParseLinkTaskItem(QJsonObject item, CDirNode *page);
    // The picture, video and audio rule every item parser shares.
    static void SetFileMediaInfo(CFileNode *file,
                                 QString thumb,
                                 QString musicCover,
                                 QString videoImage,
                                 int isVideo,
                                 int definition,
                                 int playLength);

    // Prefetch, page 0 only: false when the folder is queued already.
    bool PushPrefetch(FileListRequest request);
    // Appends to *picked up to n folders of that page, most recently opened
    // first; folders never opened are never picked.
    int PickRecentSubFolders(CDirNode *page, int pageIndex, QStringList *picked, int n);
    // Queues the three most recently opened sub-folders that are not cached.
    int PrefetchSubFolders(FileListRequest request, CDirNode *page);
    int PrefetchCount() const { return m_prefetch.size(); }

    using Loader = int (*)(FileListRequest, CDirNode *);
    // The loader of a folder id or a pseudo list; null for an unknown list.
    static Loader LoaderFor(const QString &cid);

protected:
    void run() override;

private:
    using Parser = int (*)(QByteArray, FileListRequest, CDirNode *);
    using UrlOf = std::function<QString(const LoginInfo &login)>;

    // The exchange every loader makes: the login cookie as headers, GET, the
    // 30-second time-out; failed names the failure in the log.
    static int Exchange(const FileListRequest &request,
                        CDirNode *page,
                        const UrlOf &url,
                        Parser parser,
                        const std::function<void(const QByteArray &error)> &failed);
    static void PreparePage(const FileListRequest &request, CDirNode *page);

    // One pass of the loop; false when it must end.
    bool RunPass(int *failures);
    // The requested page: the loader's answer, 0 when the cache held it.
    int LoadRequested(FileListRequest request, CDirNode *page, bool *newLoad);
    void PrefetchOne();
    // False when asked to stop between two lists.
    bool KeepSpecialListsLoaded();
    bool Stopping() const;
    // Ends early when asked to stop.
    void Pause(int ms);

    // Newest first.
    QList<FileListRequest> m_prefetch;
    std::atomic<bool> m_stop{false};
    std::function<void(int ms)> m_pauseForTest;
};
