#pragma once

#include "client/api/ShortcutInfo.h"
#include "client/browser/LabelInfo.h"
#include "client/login/UserInfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <string>

class CNode;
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

    // What most operations send: the signed-in headers, encoded mode allowed,
    // the time-out on. Returns CRequestHttps's result; the body goes to *reply.
    struct ApiCall
    {
        QString url;
        int method = 0; // 0 GET, 1 POST
        QByteArray body;
        bool encodeBodyAsData = false;
        bool rewriteUrl = true;
        bool ecAllowed = true;
        bool useTimeout = true;
    };
    static int Send(const ApiCall &call, QByteArray *reply, QString *messageKey = nullptr);

    // "k1=v1&k2=v2" with every value percent-encoded, so that a "+" or "&" in
    // a name, account or code cannot change the request.
    static QString FormText(const QList<QPair<QString, QString>> &fields);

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

    // The upgrade-VIP dialog, run modally; set by the dialog's own code.
    using UpgradeVipDialog = void (*)(
        QWidget *parent, QString heading, QString text, bool showSecond, QString secondText);
    static void SetUpgradeVipDialog(UpgradeVipDialog dialog);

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
};
