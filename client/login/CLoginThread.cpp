/*
 * Polls the scan state of the QR code recorded in DataCenter, pausing 300 ms between rounds, until
 * a login exists, the code is gone or replaced, or a final status arrives. A confirmed scan leads
 * to GetLoginInfor, which posts the QR login and stores the user record; PollOnce then publishes
 * login and code state together. Requests go through Exchange, which ties them to the abort
 * handle, so Quit cuts short both a pause and a transfer.
 */
#include "CLoginThread.h"

#include "LoginReply.h"
#include "QrcodeRequests.h"
#include "client/api/RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/records/QrcodeInfo.h"
#include "client/records/UserInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kPollIntervalMs = 300;
constexpr int kPauseSliceMs = 50;

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}
} // namespace

CLoginThread::CLoginThread() = default;

CLoginThread::~CLoginThread() = default;

void CLoginThread::Quit()
{
    Logger::GetInstance()->Write(LOG_INFO, "login thread receive quit flag");
    // The flag is set before the abort, so that a request ended by the abort finds it set and the
    // loop starts no further round.
    m_quitFlag = true;
    m_abort.Abort();
}

void CLoginThread::run()
{
    Infor trace(LOG_DEBUG, "CLoginThread::run");
    CBaseThread::run();
    // The flag is not cleared here: a Quit that came before the start still counts.
    while (!m_quitFlag) {
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        if (!login.userId.isEmpty() || PollOnce())
            break;
        Pause(kPollIntervalMs);
    }
}

// Sleeps in slices so that Quit is noticed within about 50 ms: Pause(300) takes six slices, and a
// length of 120 would take 50, 50 and 20.
bool CLoginThread::Pause(int ms)
{
    for (int waited = 0; waited < ms && !m_quitFlag; waited += kPauseSliceMs)
        msleep(qMin(kPauseSliceMs, ms - waited));
    return !m_quitFlag;
}

// The call is taken by value, so the abort handle is set on a private copy. Callers treat 0 as
// success.
int CLoginThread::Exchange(Requester::ApiCall call, QByteArray *reply)
{
    call.abort = &m_abort;
    return Requester::Send(call, reply);
}

bool CLoginThread::PollOnce()
{
    DataCenter *center = DataCenter::GetInstance();
    QrcodeInfo info;
    center->GetQrcodeInfo(&info);
    // No code is shown any more: nothing left to poll.
    if (info.state != 1)
        return true;
    // A failed round returns before the store, so the shared record stays as it was and a passing
    // network error does not end the polling.
    if (GetQRCodeState(&info) != 1)
        return false;
    // The record is read again because the request took time; storing the old code's state now
    // could overwrite that of a newer one.
    QrcodeInfo current;
    center->GetQrcodeInfo(&current);
    // The panel has fetched another code meanwhile.
    if (current.uid != info.uid || current.state != 1)
        return true;
    QrcodeRequests::Store(info);

    switch (info.status) {
    case 2: {
        LoginInfo login;
        // A failed login does not end the polling: the next round asks for the state again and, if
        // it is still 2, repeats the login.
        if (GetLoginInfor(info, &login) <= 0)
            return false;
        info.status = 3;
        // One store, so that the panel never sees the success without the login.
        center->SetQrcodeSignIn(info, login);
        return true;
    }
    // These three statuses are final; any other value except 2 waits for the next round.
    case -1:
    case -2:
    case -3:
        return true;
    default:
        return false;
    }
}

int CLoginThread::GetQRCodeState(QrcodeInfo *info)
{
    Infor trace(LOG_DEBUG, "CLoginThread::GetQRCodeState");
    if (info->uid.isEmpty()) {
        Logger::GetInstance()->Write(LOG_DEBUG, "token is invalid.");
        return -1;
    }
    QByteArray reply;
    if (Exchange(QrcodeRequests::Get(QrcodeRequests::StatusUrl(*info)), &reply) != 0) {
        info->status = -3;
        info->message = QString::fromUtf8(RequesterHelpers::kNetworkError);
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "CLoginThread::GetQRCodeState request failed, error is %s",
                                     reply.constData());
        return 0;
    }
    if (ParseScanState(reply, info) <= 0) {
        Logger::GetInstance()->Write(
            LOG_ERROR,
            "CLoginThread::GetQRCodeState ParseScanState failed, error is %s",
            reply.constData());
        return 0;
    }
    return 1;
}

int CLoginThread::ParseScanState(const QByteArray &reply, QrcodeInfo *info)
{
    Infor trace(LOG_DEBUG, "CLoginThread::ParseScanState");
    return QrcodeRequests::ParseScanState(reply, info);
}

int CLoginThread::GetLoginInfor(const QrcodeInfo &info, LoginInfo *out)
{
    // Two attempts, each followed by its pause when it fails: 500 ms before the second, 1000 ms
    // before giving up. Quit during a pause ends the attempts early.
    const int pausesMs[] = {500, 1000};
    for (const int pauseMs : pausesMs) {
        QByteArray reply;
        const int result = Exchange(QrcodeRequests::LoginPost(info.uid), &reply);
        // The reply of a login is never logged: it carries the session.
        if (result != 0) {
            Logger::GetInstance()->Write(
                LOG_ERROR, "CLoginThread::GetLoginInfor request failed, error is %d", result);
        } else if (ParseLoginInfor(reply, out) > 0) {
            return 1;
        }
        if (!Pause(pauseMs))
            break;
    }
    return -1;
}

int CLoginThread::ParseLoginInfor(const QByteArray &reply, LoginInfo *out)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "CLoginThread::ParseLoginInfor parser failed, error is %s",
                                     Utf8(error.errorString()).constData());
        return -1;
    }
    if (!doc.isObject())
        return -1;
    const QJsonObject object = doc.object();
    // toInt gives 0 for a missing or non-numeric state, so such a reply counts as a refusal.
    if (object.value(QStringLiteral("state")).toInt() != 1) {
        Logger::GetInstance()->Write(
            LOG_ERROR,
            "CLoginThread::ParseLoginInfor failed, error is %s",
            Utf8(object.value(QStringLiteral("error")).toString()).constData());
        return -1;
    }
    UserInfo user;
    if (!ReadLoginReply(object, QString(), out, &user)) {
        Logger::GetInstance()->Write(
            LOG_ERROR,
            "CLoginThread::ParseLoginInfor failed, error is no user id or unusable cookie");
        return -1;
    }
    // Stored before PollOnce publishes the login, so that whoever sees the login finds the user
    // record already there.
    DataCenter::GetInstance()->SetUserInfo(user, false, false);
    return 1;
}
