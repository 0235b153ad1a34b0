#pragma once

#include "FakeEntry.h"
#include "FakePlayerRecord.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct FakeShortcut
{
    qint64 folderId = 0;
    double sort = 0;
};

struct FakeLabel
{
    qint64 id = 0;
    QString name;
    QString color;
    bool isDefault = false;
    qint64 createTime = 0;
};

struct FakeShare
{
    bool autoRenewal = false;
    QString receiveCode;
    bool customCode = false;
    // The code the service chose and the last one the owner chose; either
    // may be the receive code, or neither when the share has none.
    QString systemCode;
    QString customReceiveCode;
    // Torrent files of the shared items that the share leaves out.
    QList<qint64> leftOutIds;
    // What the share list shows; an empty title names the first shared item.
    QList<qint64> fileIds;
    QString title;
    qint64 createTime = 0;
    qint64 expireTime = -1; // negative: never expires
    QString duration = QStringLiteral("-1");
    int state = 1;
    int receiveCount = 0;
    // What a blocked share tells the owner, and the appeal it allows.
    QString forbidReason;
    bool haveVioFile = false;
    bool canGlobalAppeal = false;
};

// One entry of the list of shares the user has received or visited.
struct FakeHistoryEntry
{
    qint64 id = 0;
    int type = 1;
    QString shareCode;
    // The drive entry a received item was saved as, and when.
    qint64 fileId = 0;
    qint64 createTime = 0;
    int shareState = 1;
};

// A file an offline task fetches, or an entry of a torrent's file list: the
// path inside the task's folder ("a/b.txt"), its size and whether the
// service offers it ticked ("wanted"). Torrents list their pad files as
// "_____padding_file_..." entries.
struct FakeOfflineFile
{
    QString path;
    qint64 size = 0;
    int wanted = 1;
};

// A torrent the service knows by its info hash.
struct FakeTorrent
{
    QString infoHash;
    QString name;
    QList<FakeOfflineFile> files;
};

// One offline (link or torrent) download of the account, under the reply's keys.
// Stepping (FakeOfflineTasks::Step) moves it from 0 (waiting) to 1 (running,
// percentDone rising) to its end: 2 puts its files into the receiving folder,
// a refused or blocked source ends at -1 or -996 with the end's err and
// can_appeal.
struct FakeOfflineTask
{
    QString infoHash;
    QString name;
    qint64 size = 0;
    qint64 addTime = 0;
    QString url;
    int rateDownload = 0;
    double percentDone = 0;
    int move = 0;
    int status = 0;
    int err = 0;
    int canAppeal = 0;
    // Ends in "/" for a task that downloads a folder.
    QString delPath;
    qint64 savePathId = 0;
    qint64 fileId = 0;
    int endStatus = 2;
    int endErr = 0;
    int endCanAppeal = 0;
    // What a finished folder task puts into its folder; a file task makes one
    // file of the task's name and size.
    QList<FakeOfflineFile> files;
};

struct FakeExport
{
    QList<qint64> fileIds;
    QString target;
    // Polls answered "still running" before the file is ready.
    int pendingPolls = 1;
    qint64 fileId = 0;
};

// The account as the information requests answer it.
struct FakeProfile
{
    QString faceUrl;
    QByteArray faceImage;
    int mark = 0;
    int mark3 = 0;
    qint64 expire = 0;
    QString mobile;
    qint64 spaceTotal = qint64(1) << 40;
    // Used bytes on top of what the drive's entries hold.
    qint64 spaceUsedExtra = 0;
    QString userKey;
    // Empty: what the account's security key makes it ("1" with a key, else "0").
    QString validType;
    QString show = QStringLiteral("0");
    bool resetTipsSkipped = false;
    // Every API request of the account gets the security-check reply until
    // the captcha verification succeeds.
    bool abnormal = false;
};

// How the passport answers the account's sign-ins, so that tests and the demo
// reach every branch of the login flows.
struct FakeLoginFlow
{
    // 40101002, 40103000 or 40101004: a password sign-in or an SMS code for the
    // account first needs a captcha answer; 0 none.
    int captchaCode = 0;
    // A password sign-in asks for the SMS check of the bound phone (40101010).
    bool twoStep = false;
    // The next signed request for the account is answered 40101042 once, as
    // when the service has retired the client's signing key.
    bool signReload = false;
    // Sign-ins report "bind_mobile" 1 while the account has no phone.
    bool bindMobile = false;
};

// An entry in the recycle bin. While there, the entry's parent is kBinParent,
// so that no listing of the drive shows it.
struct FakeRecycled
{
    static constexpr qint64 kBinParent = -1;
    qint64 entryId = 0;
    qint64 formerParentId = 0;
    qint64 deletedAt = 0; // seconds since 1970
};

// The service's preview of an archive of the drive. Stepping moves a
// preparing preview (1) on by half until it is ready (4); 6 waits for the
// password, 7 is a type the service cannot open.
struct FakeExtractPreview
{
    int status = 0;
    int progress = 0;
    QString password;
};

// An extraction into the drive: each progress poll adds `step` percent; at
// 100 the chosen entries are made under the target folder. A cancel is
// answered "not yet" `cancelRefusals` times before it takes.
struct FakeExtractTask
{
    QString pickCode;
    QString password;
    QString folderPath; // inside the archive, "" for its top level
    QStringList files;
    QStringList folders;
    qint64 targetId = 0;
    int percent = 0;
    int cancelRefusals = 2;
};

// How a folder is listed, as its owner last chose.
struct FakeFolderOrder
{
    QString order;
    bool ascending = true;
};

// Everything the service keeps for one account beyond its drive entries.
struct FakeUserRecord
{
    // By folder id, 0 the root; folders without an entry list by age.
    QMap<qint64, FakeFolderOrder> folderOrders;
    QList<FakeShortcut> shortcuts;
    QList<FakeLabel> labels;
    // Clear of the ids the client's label panel keeps for its own rows (0 the
    // star entry, 1 更多), as the service's label ids are.
    qint64 nextLabelId = 1001;
    QMap<QString, FakeShare> shares; // by share code
    bool shareAgreementAccepted = false;
    QList<FakeHistoryEntry> receiveHistory;
    bool recyclePassword = false;
    QList<FakeOfflineTask> offlineTasks;
    int offlinePageRow = 30;
    int offlineQuotaTotal = 3000;
    int offlineQuota = 3000;
    QMap<int, FakeExport> exports;
    int nextExportId = 1;
    FakeProfile profile;
    FakeLoginFlow login;
    FakePlayerRecord player;
    // Oldest deletion first.
    QList<FakeRecycled> recycleBin;
    // Shows hidden items once typed; empty: the account has set none.
    QString securityKey;
    // Archive previews by pick code, extractions by id.
    QMap<QString, FakeExtractPreview> extractPreviews;
    QMap<int, FakeExtractTask> extractTasks;
    int nextExtractId = 1;
    // Entries per extract_info batch at most, and the percent per progress poll.
    int extractBatch = 500;
    int extractStep = 50;
};
