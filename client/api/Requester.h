#pragma once

#include "MultipartRequestInfo.h"
#include "UploadInitInfo.h"
#include "client/records/LabelInfo.h"
#include "client/records/OssCredentials.h"
#include "client/records/ShortcutInfo.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/UserInfo.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class AbortHandle;
class CFileNode;
class CNode;
class CRequestHttps;
class QWidget;

// The facade over the service's HTTP API: one process-wide object whose
// operations each run one exchange (or a short sequence) on the calling
// thread. Operations keep their state on the stack, so any thread may call.
class Requester : public QObject
{
    Q_OBJECT
public:
    static Requester *GetInstance();

    // 1 when the reply is a JSON object whose "state" is true, else -1.
    int ParseStateReply(QByteArray reply);

    // The one way the request families send. By default: the signed-in
    // headers, encoded mode allowed, the time-out on; a POST without its own
    // "Content-Type" goes as a form. Returns CRequestHttps's result; the body
    // goes to *reply.
    struct ApiCall
    {
        QString url;
        int method = 0; // 0 GET, 1 POST, 3 HEAD, 4 DELETE
        QByteArray body;
        // Sent over the login headers (or alone, when signedIn is off).
        QMap<QString, QString> headers;
        bool signedIn = true;
        bool encodeBodyAsData = false;
        bool rewriteUrl = true;
        bool ecAllowed = true;
        bool useTimeout = true;
        // The body or headers hold credentials: redirects stay on the service's hosts.
        bool carriesCredentials = false;
        qint64 maxReplyBytes = kDefaultMaxReplyBytes;
        // The bare exchange: the address switches, the user agent and the
        // form type only, the time-out always on; no encoding, redirects,
        // session or logout checks. With parts, its POST is
        // multipart/form-data of them.
        bool bare = false;
        QList<QHttpPart> *parts = nullptr;
        // Lets another thread end the exchange (result 1); the caller owns it.
        AbortHandle *abort = nullptr;
    };
    // *cookies receives the cookies the service set during the exchange.
    static int Send(const ApiCall &call,
                    QByteArray *reply,
                    QString *messageKey = nullptr,
                    QList<QNetworkCookie> *cookies = nullptr);
    // A GET of a public page or picture: no login headers, no encoded mode.
    // True when the host answered with status 200.
    static bool
    PublicGet(const QString &url, QByteArray *reply, qint64 maxReplyBytes = kDefaultMaxReplyBytes);

    // "k1=v1&k2=v2" with every value percent-encoded, so that a "+" or "&" in
    // a name, account or code cannot change the request.
    static QString FormText(const QList<QPair<QString, QString>> &fields);

    // ---- Download addresses and folder walks (RequesterDownload.cpp) ----
    // Posts the engine's form body for one file's address, paced per host;
    // *data receives the reply's still message-encoded "data". The wait for
    // the limiter ends after about 30 s (the request then goes anyway) or, with
    // -1 and nothing sent, as soon as stopRequested answers true.
    int GetDownloadAddr(QString body,
                        QString *data,
                        QList<QNetworkCookie> *cookies,
                        TransferElementInfo *element,
                        std::function<bool()> stopRequested = {});
    int ParseDownloadAddr(QByteArray reply, QString *data, TransferElementInfo *element);
    // Fills the element from the decoded "data"; the address stays empty
    // when the element's local path would leave its folder.
    void ParseDownloadInfo(QString taskId,
                           TransferElementInfo *element,
                           QByteArray information,
                           QString *address);
    // What a folder walk ends with instead of a count.
    static constexpr int kWalkFailed = -1;
    static constexpr int kWalkTooLarge = -3;    // more pages or entries than taken
    static constexpr int kWalkPathTooLong = -4; // a local path the system cannot take
    static constexpr int kWalkStopped = -5;     // stopRequested said so between requests
    static constexpr int kMaxWalkPages = 1000;
    static constexpr int kMaxWalkEntries = 50000;
    // The folder walk: every folder below the walked one with its local path.
    // Returns the list's size, or kWalkFailed when any page could not be read
    // or an entry could not be placed, so that a partial tree never passes as
    // whole; kWalkTooLarge or kWalkPathTooLong for a tree that is refused.
    // stopRequested is asked before every page and every try of one.
    int GetDownloadDirs(QString localFolder,
                        QString localName,
                        QString pickCode,
                        QMap<QString, QString> *pathTable,
                        QList<TransferElementInfo> *list,
                        const std::function<bool()> &stopRequested = {});
    // *status is negative (a kWalk code) when the page failed; the result
    // says whether more follow.
    bool LoadAllDirPage(QString localFolder,
                        QString localName,
                        QString pickCode,
                        int page,
                        QMap<QString, QString> *pathTable,
                        QList<TransferElementInfo> *list,
                        int *status,
                        const std::function<bool()> &stopRequested = {});
    bool ParseAllDir(QByteArray reply,
                     QString localFolder,
                     QString localName,
                     QMap<QString, QString> *pathTable,
                     QList<TransferElementInfo> *list,
                     int *status);
    int GetDownloadFiles(QString pickCode,
                         QMap<QString, QString> pathTable,
                         QList<TransferElementInfo> *list,
                         const std::function<bool()> &stopRequested = {});
    bool LoadAllFilePage(QString pickCode,
                         int page,
                         QMap<QString, QString> pathTable,
                         QList<TransferElementInfo> *list,
                         int *status,
                         const std::function<bool()> &stopRequested = {});
    bool ParseAllFile(QByteArray reply,
                      QMap<QString, QString> pathTable,
                      QList<TransferElementInfo> *list,
                      int *status);
    // Places folders listed before their parents, repeating until nothing
    // changes; -1 when a folder is still without a path, kWalkPathTooLong when
    // one would be too long.
    int CheckAllDirs(QList<TransferElementInfo> *list, QMap<QString, QString> *pathTable);
    int ArrangeDirs(QList<TransferElementInfo> *list, qint64 *total);

    // ---- Upload preparation (RequesterUpload.cpp) ----
    bool GetUploadLimit(qint64 *size, int *count);
    int GetTokenUrl(QString *endpoint, QString *tokenUrl);
    int GetUploadToken(QString tokenUrl,
                       QString *accessKeyId,
                       QString *accessKeySecret,
                       QString *securityToken);
    int ParseUploadToken(QByteArray reply,
                         QString *accessKeyId,
                         QString *accessKeySecret,
                         QString *securityToken);
    // One fetch of object-storage credentials: the upload information, then
    // the token; the security token stays empty when either is refused.
    OssCredentials FetchOssCredentials();
    int InitResumableUpload(QString url, QString body, UploadInitInfo *info);
    int ParseInitUpload(QByteArray reply, UploadInitInfo *info);
    // *code 0 and an empty *message mean accepted. Only an explicit success
    // mark gives that: any other reply leaves a non-zero code.
    void ParseUploadCallback(QString reply, QString *message, int *code);
    // ---- Account and drive information families -------------------------
    // Shortcuts, labels, shares, folder and file information, user information
    // and VIP tips; one source file per family (RequesterShortcut.cpp,
    // RequesterLabel.cpp, RequesterShare.cpp, RequesterFileInfo.cpp,
    // RequesterUserInfo.cpp).

    // Shortcut folders. The list is appended to, in the reply's order.
    bool GetShortcutList(QList<ShortcutInfo> *list, QString *error);
    bool AddShortcut(QStringList ids, QString *error);
    bool DeleteShortcut(QStringList ids, QString *error);
    bool SetShortcutTop(QString id, QString *error);
    bool SortShortcut(QString id, double sort, QString *error);

    // Labels. AddLabel's entries are plain "name\u0007colour" texts; they are
    // percent-encoded here like every other form value.
    bool GetLabelList(QList<LabelInfo> *list);
    bool SearchLabel(QList<LabelInfo> *list, QString keyword);
    bool AddLabel(QStringList entries, QList<LabelInfo> *list, QString *error);
    bool EditLabel(QString id, QString name, QString color, QString *error);
    bool DeleteLabel(QString id, QString *error);

    // Share settings and receive history: 1 accepted, -1 failed, 0 nothing to send.
    int SetShareAutoRenewal(QStringList shareCodes, int autoRenewal);
    int CancelShare(QStringList shareCodes);
    int SetShareReceiveCode(QStringList shareCodes, QString receiveCode);
    // True while the public-share agreement still has to be shown.
    bool isAllowShareProtocol();
    int SetAllowShareProtocol();
    int ClearReceiveHistory();
    int DeleteReceiveHistory(QStringList ids);

    // Folder and file information.
    int GetDetailInfor(CNode *node, QString *error);
    int GetFileInfo(QString fileId, QString pickCode, CNode *node, QString *error);
    int CreateFolder(QString userId, QString parentId, QString path, QString *cid);
    bool ExportDir(QStringList fileIds, QString target, int *exportId, QString *error);
    bool GetExportDirResult(
        int exportId, QString *error, QString *fileId, QString *fileName, QString *pickCode);
    // True when content review blocks the preview of the file.
    bool CheckSupervision(
        QString pickCode, int *code, QString *message, QString *appealIds, QString *label);

    // User information and VIP tips.
    int GetUserInfor(UserInfo *info);
    int GetUserKey(QString *key);
    int GetHeadImg();
    int GetUserSetting(QString *validType, int *show);
    int SkipResetPasswordTips();
    // False when the account has no VIP level and the upgrade dialog was shown.
    bool ShowArchiveVipTip(QWidget *parent);
    bool ShowVideoVipTip(QWidget *parent);
    // The page that the video tip's 《在线预览视频特权》 opens.
    static QString VideoPrivilegePage();

    // The upgrade-VIP dialog, run modally; set by the dialog's own code.
    using UpgradeVipDialog = void (*)(
        QWidget *parent, QString heading, QString text, bool showSecond, QString secondText);
    static void SetUpgradeVipDialog(UpgradeVipDialog dialog);

    // ---- Opening cloud items (RequesterOpen.cpp) ----
    // Opens a file by its type in a viewer, player or task through the
    // installed NodeOpener (without one nothing opens and the answer is
    // false); *message is what to show, *code 2003 an item refused for its
    // content (with the appeal's two texts), *reload asks the caller to read
    // the folder again.
    bool OpenNode(QWidget *parent,
                  CFileNode *node,
                  QString folderId,
                  QString *message,
                  int *code,
                  QString *text1,
                  QString *text2,
                  bool *reload,
                  bool fromList);

    // ---- Companion programs (RequesterCompanions.cpp), GUI thread only ----
    // The installed CompanionLauncher does the work; without one nothing
    // starts and the viewers' starts answer -1.
    bool IsAppRunning(QString program, QString id);
    // Starts the message client when it does not run.
    void StartSupport();
    // Start the viewer when it does not run and send it its first record:
    // 1, or -1 when the program did not start (nothing is sent then). A given
    // node is played alone, without its folder.
    int StartPlayer(QString fileId, QString folderId, CNode *node = nullptr);
    int StartMusicPlayer(QString fileId, QString folderId);
    int StartPhotoViewer(QString pictureId,
                         QString name,
                         QString sha1,
                         QString pickCode,
                         qint64 size,
                         QString folderId);
    // The record follows a moment later, started or not.
    int StartDocViewer(QString fileId, QString name, QString pickCode, QString url, QString extra);
    // The next chunk for a viewer that read the last one of folderId.
    void OnReadCompleted(QString appId, QString folderId);

private:
    std::string TraceName(const char *operation) const;
    int ParseLabelList(QByteArray reply, QList<LabelInfo> *list);
    int ParseAddLabels(QByteArray reply, QList<LabelInfo> *list, QString *error);
    int PostShareUpdate(QStringList shareCodes, const QList<QPair<QString, QString>> &fields);
    int ParseDetailInfor(QByteArray reply, CNode *node);
    int ParseFileInfo(QByteArray reply, CNode *node, QString *error);
    int ParseSupervision(
        QByteArray reply, int *code, QString *message, QString *appealIds, QString *label);
    int ParseUserInfor(QByteArray reply, UserInfo *info);
    bool ShowVipTip(QWidget *parent, const QString &text);
    // ---- end of the account and drive information families --------------

private:
    Requester();

    // Helpers of the download and upload families.
    static constexpr qint64 kFlowWaitLimitMs = 30000;
    // Asks the limiter until it allows url or about 30 s have passed; pause
    // sleeps between asks and returns false to give up. The waited time, or
    // -1 when given up.
    static qint64 AwaitFlow(const QString &url, const std::function<bool(qint64)> &pause);
    // Records the request with the limiter, then posts the form body.
    static int PostPaced(const QString &url,
                         const QString &body,
                         QByteArray *reply,
                         QList<QNetworkCookie> *cookies = nullptr);
    // 0, kWalkFailed after the last try, or kWalkStopped.
    static int FetchWalkPage(const QString &url,
                             const char *failLine,
                             QByteArray *reply,
                             const std::function<bool()> &stopRequested);
    static int WalkPages(const std::function<bool(int page, int *status)> &loadPage,
                         const QList<TransferElementInfo> &list,
                         const std::function<bool()> &stopRequested);

    // Send's exchange on http, within reach of the call's abort handle.
    static int Exchange(const ApiCall &call,
                        const QMap<QString, QString> &headers,
                        QByteArray *reply,
                        CRequestHttps *http);
};
