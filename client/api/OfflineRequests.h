#pragma once

#include "client/records/FailedLink.h"
#include "client/records/QuotaInfo.h"
#include "client/records/UploadFormInfo.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class CDirNode;
class CFileNode;

// Offline (link and torrent) tasks on the offline-task host without a window:
// creating tasks from links and from a torrent's chosen files, the month's
// quota, the torrent upload into the drive and its description, and the task
// list's count, deletion and clearing. Refusals carry the host's own texts.
namespace OfflineRequests {
// What a link-task request came to: accepted (failed then lists the links
// the host refused one by one), or refused with its text and "errcode".
struct LinkTaskReply
{
    bool ok = false;
    QString error;
    int errorCode = 0;
    QList<FailedLink> failed;
};

// ---- Creating tasks -------------------------------------------------------
// The encoded "add_task_urls" request of the links (empty ones left out)
// into the folder saveId. *messageKey receives the key of its reply.
LinkTaskReply AddLinkTasks(const QString &userId,
                           const QString &saveId,
                           const QStringList &links,
                           QString *messageKey);
// Its reply: the outer "state", then the "data" decoded with messageKey.
LinkTaskReply ParseLinkTaskReply(const QByteArray &reply, const QString &messageKey);
// The encoded "add_task_bt" request of a torrent's wanted file ids (empty
// ones left out) into the folder parentId, below subFolder when not empty.
LinkTaskReply AddBtTask(const QString &userId,
                        const QString &parentId,
                        const QString &infoHash,
                        const QStringList &ids,
                        const QString &subFolder,
                        QString *messageKey);
LinkTaskReply ParseBtTaskReply(const QByteArray &reply, const QString &messageKey);

// ---- The month's quota ----------------------------------------------------
bool FetchQuota(QuotaInfo *quota);
// False only for a reply that is no JSON; packages without a count are left out.
bool ParseQuota(const QByteArray &reply, QuotaInfo *quota);

// ---- A torrent file uploaded and described --------------------------------
// The drive folder torrents go to.
bool FetchTorrentCid(QString &cid, QString &error);
bool ParseTorrentCid(const QByteArray &reply, QString &cid, QString &error);
// The upload broker's form for one file of the disk into target.
bool SampleInitUpload(const QString &userId,
                      const QString &path,
                      const QString &target,
                      UploadFormInfo *info,
                      QString &error);
bool ParseSampleInitUpload(const QByteArray &reply, UploadFormInfo *info, QString &error);
// The form upload of the file to object storage; the headers (the login's)
// stay away from a host outside the service. *node gets the drive file.
bool NormalUpload(const QString &path,
                  const QString &target,
                  const UploadFormInfo &info,
                  const QMap<QString, QString> &headers,
                  CFileNode *node,
                  QString &error);
bool ParseNormalUpload(const QByteArray &reply, CFileNode *node, QString &error);
// The description of a torrent file of the drive: its name, info hash and
// files (padding files left out) into *torrent; a refusal's "errcode" in *code.
bool FetchTorrentInfo(const QString &pickCode,
                      const QString &sha1,
                      const QString &userId,
                      CDirNode *torrent,
                      QString *error,
                      int *code);
bool ParseTorrentInfo(const QByteArray &reply, CDirNode *torrent, QString *error, int *code);

// ---- The task list ----------------------------------------------------------
// A form POST of one "ac" to the task host; CRequestHttps's result.
int PostToTaskHost(const QString &action, const QString &body, QByteArray *reply);
// The tasks still running; 0 when the host did not say.
int FetchUnfinishedCount();
int ParseUnfinishedCount(const QByteArray &reply);
// Deletion of tasks by their hashes, with their files when deleteSource.
bool DeleteTasks(const QStringList &hashes, bool deleteSource, QString *error);
// Clearing by flag (see the list's kinds).
bool ClearTasks(int flag, QString *error);
// A change's reply: "state" true, else its "error_msg".
bool ParseStateReply(const QByteArray &reply, QString *error);
} // namespace OfflineRequests
