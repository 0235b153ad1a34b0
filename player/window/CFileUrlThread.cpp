/*
 * Every pass depends on the folder's untranscoded count: until it has been fetched, no file is
 * served. After that, a pass takes the hub's current file, fills in its play reply when the hub
 * holds none or an expired one, and then considers a push of the folder's videos. The last file id
 * and its fetch time decide between a full first fetch and the slower recheck. Results and
 * failures leave through the hub as play data, play state and transcode info.
 */
#include "CFileUrlThread.h"

#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Requester.h"

namespace player {

namespace {
const QString kNetworkError = QStringLiteral("网络异常");
} // namespace

// Puts the members back to their starting values, so the next pass fetches the count again and one
// more push becomes possible.
void CFileUrlThread::Reset()
{
    m_statusFetched = false;
    m_statusFailures = 0;
    m_pushedIds.clear();
    m_pushCount = 0;
    m_lastId.clear();
    m_lastFetchMs = 0;
}

CFileUrlThread::Next CFileUrlThread::Pass()
{
    if (!m_statusFetched)
        return FetchStatus();
    const QString fileId = DataCenter::GetInstance()->GetCurrentFileId();
    if (!fileId.isEmpty()) {
        ServeFile(fileId);
        Push();
    }
    return Next::Pause;
}

CFileUrlThread::Next CFileUrlThread::FetchStatus()
{
    DataCenter *hub = DataCenter::GetInstance();
    // Tested before the request, so the third failure still returns Again and the pass after it
    // gives up with play state 2.
    if (m_statusFailures >= kStatusAttempts) {
        ForgetFolder();
        hub->SetPlayState(2, QString());
        return Next::End;
    }
    int count = 0;
    QStringList ids;
    if (Requester::GetInstance()->GetUntranscodedFiles(FolderId(), &count, &ids) != 0) {
        ++m_statusFailures;
    } else {
        hub->SetUntranscodedCount(count);
        m_statusFetched = true;
    }
    return Next::Again;
}

void CFileUrlThread::ServeFile(const QString &fileId)
{
    DataCenter *hub = DataCenter::GetInstance();
    QString data;
    qint64 storedAt = 0;
    hub->GetPlayData(fileId, &data, &storedAt);
    // A reply aged exactly 1800 s still counts. An older one is erased in the hub as well, so the
    // steps below treat the file as having none.
    if (!data.isEmpty() && Clock::NowSecs() - storedAt > kReplyLifeSecs) {
        hub->SetPlayData(fileId, QString());
        data.clear();
        Logger::GetInstance()->Write(LOG_INFO, "----- play param is invalid");
    }
    if (!data.isEmpty())
        return;
    QString fetched;
    // Only the last id is remembered: going from file A to B and back to A runs the first fetch
    // for A again.
    if (fileId == m_lastId) {
        if (!ReCheck(fileId, m_lastFetchMs, &fetched))
            return;
    } else {
        FirstFetch(fileId, &fetched);
    }
    // Taken after the requests, so the 10 s wait counts from their end. The early return above
    // must not reach this line, or each pass would push the wait further out.
    m_lastFetchMs = Clock::NowMs();
    m_lastId = fileId;
    if (!fetched.isEmpty())
        hub->SetPlayData(fileId, fetched);
}

// The sha1 alone decides whether the service is asked. False means the request failed and play
// state 1 is already set.
bool CFileUrlThread::FileKeys(const QString &fileId, QString *sha1, QString *pickCode)
{
    DataCenter *hub = DataCenter::GetInstance();
    hub->GetSha1(fileId, sha1);
    if (sha1->isEmpty()) {
        CFileNode node;
        node.SetId(fileId);
        node.SetType(1);
        if (Requester::GetInstance()->GetDetailInfor(&node) < 0) {
            hub->SetPlayState(1, kNetworkError);
            return false;
        }
        // Stored before the read below, which takes the pick code from the hub in both cases.
        hub->SetPickCode(fileId, node.GetPickCode());
        hub->SetSha1(fileId, node.GetSha1());
        *sha1 = node.GetSha1();
    }
    hub->GetPickCode(fileId, pickCode);
    return true;
}

void CFileUrlThread::FirstFetch(const QString &fileId, QString *data)
{
    Infor trace(LOG_DEBUG, "CFileUrlThread::FirstFetch");
    DataCenter *hub = DataCenter::GetInstance();
    Requester *requester = Requester::GetInstance();
    QString sha1;
    QString pickCode;
    if (!FileKeys(fileId, &sha1, &pickCode) || Blocked(fileId, pickCode, sha1))
        return;
    int position = -1;
    bool playedEnd = false;
    // A position still at -1 means the hub knows no history. A failed history request is passed
    // over and the fetch goes on.
    hub->GetHistory(fileId, &position, &playedEnd);
    if (position == -1 && requester->GetPlayHistory(pickCode, &position, &playedEnd) == 0)
        hub->SetHistory(fileId, position, playedEnd);
    QString error;
    requester->GetVideoPlay(fileId, data, &error);
    TranscodeInfo info;
    // The play reply is already in data here, so ServeFile still stores it when this check fails.
    if (requester->CheckTranscodeJob(sha1, &info) != 0) {
        hub->SetPlayState(1, kNetworkError);
        return;
    }
    // The id marks whose job this is; ReCheck and the transcoding dialog compare it before they
    // trust the status.
    info.fileId = fileId;
    hub->SetTranscodeInfo(info);
}

// False means only that it is too early. An attempt that failed also returns true, so the caller
// starts the wait anew.
bool CFileUrlThread::ReCheck(const QString &fileId, qint64 lastFetchMs, QString *data)
{
    const qint64 now = Clock::NowMs();
    // With a last fetch at 50000 ms, 60000 is still too early and 60001 goes on. A clock set back
    // below the last fetch does not block the recheck.
    if (now - lastFetchMs <= kRecheckMs && now >= lastFetchMs)
        return false;
    DataCenter *hub = DataCenter::GetInstance();
    Requester *requester = Requester::GetInstance();
    QString sha1;
    QString pickCode;
    if (!FileKeys(fileId, &sha1, &pickCode) || Blocked(fileId, pickCode, sha1))
        return true;
    const TranscodeInfo last = hub->GetTranscodeInfo();
    // Both statuses are treated as final for this file, so the job is not asked again.
    if (last.fileId == fileId && (last.status == 125 || last.status == 126)) {
        Logger::GetInstance()->Write(LOG_DEBUG, "last transcode failed:%d", last.status);
        return true;
    }
    TranscodeInfo info;
    if (requester->CheckTranscodeJob(sha1, &info) != 0) {
        hub->SetPlayState(1, kNetworkError);
        return true;
    }
    if (info.status == 2 || info.status == 4 || info.status == 127) {
        QString error;
        requester->GetVideoPlay(fileId, data, &error);
    } else if (info.status == 125 || info.status == 126) {
        hub->SetPlayState(5, QStringLiteral("文件大小超出转码限制，取消转码"));
    }
    info.fileId = fileId;
    hub->SetTranscodeInfo(info);
    return true;
}

// The two texts are independent of the result: each one that is not empty is published under its
// own state, the refusal last.
bool CFileUrlThread::Blocked(const QString &fileId, const QString &pickCode, const QString &sha1)
{
    QString notice;
    QString refusal;
    const bool blocked
        = Requester::GetInstance()->CheckContent(fileId, pickCode, sha1, &notice, &refusal);
    DataCenter *hub = DataCenter::GetInstance();
    if (!notice.isEmpty())
        hub->SetPlayState(8, notice);
    if (!refusal.isEmpty())
        hub->SetPlayState(7, refusal);
    return blocked;
}

void CFileUrlThread::Push()
{
    DataCenter *hub = DataCenter::GetInstance();
    if (!hub->GetPushTranscode() || hub->GetUntranscodedCount() <= 0 || m_pushCount > 0)
        return;
    int count = 0;
    QStringList ids;
    Requester *requester = Requester::GetInstance();
    // Leaving here, or below with nothing fresh, keeps the push count at 0, so a later pass tries
    // again.
    if (requester->GetUntranscodedFiles(FolderId(), &count, &ids) != 0)
        return;
    const int offered = ids.size();
    hub->SetUntranscodedCount(count);
    QStringList fresh;
    for (const QString &id : ids) {
        if (!m_pushedIds.contains(id))
            fresh.append(id);
    }
    if (fresh.isEmpty())
        return;
    requester->BatchPushTranscode(fresh);
    m_pushedIds += fresh;
    // From now on the check at the top ends every Push until Reset clears the count.
    ++m_pushCount;
    Logger::GetInstance()->Write(
        LOG_INFO, "---- >>> push total:%d count:%d times:%d", offered, count, m_pushCount);
}

} // namespace player
