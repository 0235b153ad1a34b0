/*
 * Asks the passport whether the user is still signed in, and reconnects, retries or records the
 * logout according to the answer. oncheckstatus runs one exchange at a time and gathers requests
 * that arrive meanwhile into m_connectAfterCheck. A failed exchange starts the net error timer,
 * which asks for the check again; a successful one may start the reconnect timer with a back-off.
 * The static parsers turn the server's JSON replies into logout state, message records and server
 * addresses, and share helpers that accept numbers in several forms.
 */
#include "CRequestHttps.h"
#include "ClientTcpSocket.h"
#include "DataCenter.h"
#include "Intervals.h"
#include "MsgClient.h"
#include "ReconnectBackoff.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ScopedFlag.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

// The login check, the reconnect, and reading the server's JSON replies.
namespace support {
namespace {
Logger *Log()
{
    return Logger::GetInstance();
}

// The service writes numbers either way: a string is read as decimal text.
qint64 ReadNumber(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toLongLong();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return JsonNumbers::ToInt64(value.toDouble());
}

// False only when the text is not valid JSON. A valid array at the top gives an empty object and
// true, so its fields then read as missing.
bool ParseObject(const QByteArray &text, QJsonObject &object, QJsonParseError &error)
{
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    object = document.object();
    return true;
}

void ReadVip(const QJsonObject &data, MsgRecord &record)
{
    const QJsonArray vip
        = data.value(QStringLiteral("vip_info")).toObject().value(QStringLiteral("vip")).toArray();
    // The record keeps its default vip values when there is no entry.
    if (vip.isEmpty())
        return;
    const QJsonObject first = vip.first().toObject();
    const QJsonValue mark = first.value(QStringLiteral("mark"));
    // toInt gives 0 for a string, so a zero is tried again as text: a mark of 8 is taken here,
    // while "8" gives 0 first and then 8 from the string.
    record.vipLevel = mark.toInt();
    if (record.vipLevel == 0 && !mark.toString().isEmpty())
        record.vipLevel = mark.toString().toInt();
    record.vipExpiry = JsonNumbers::ToInt64(first.value(QStringLiteral("expire")).toDouble());
}
} // namespace

void MsgClient::oncheckstatus(bool bneedconnect)
{
    // The exchange waits in an event loop, where more requests for a check
    // arrive: they join the check under way instead of starting their own.
    if (m_checking) {
        // A request can add the wish to reconnect but not remove it: a check begun with false and
        // joined by one with true ends in a reconnect.
        m_connectAfterCheck = m_connectAfterCheck || bneedconnect;
        return;
    }
    DataCenter *hub = DataCenter::GetInstance();
    if (hub->GetLogoutInfo().logout)
        return;
    const LoginInfo login = hub->GetLoginInfo();
    if (login.cookies.isEmpty())
        return;
    ScopedFlag checking(&m_checking);
    m_connectAfterCheck = bneedconnect;
    // A retry that is still pending must not fire while this exchange is waiting.
    if (m_netErrorTimer)
        m_netErrorTimer->stop();
    LogoutInfo state;
    // No usable answer says nothing about the login, so the logout state stays as it was. The
    // retry comes through onNetError, which asks for a reconnect even if this check did not.
    if (!CheckStatus(login, state)) {
        StartNetErrorTimer();
        return;
    }
    StopNetErrorTimer();
    // A logout wins over a wanted reconnect: the hub is told and no connection is scheduled.
    if (state.logout) {
        Log()->Write(LOG_DEBUG, "check status is login out");
        hub->SetLogoutInfo(true, state.message);
        return;
    }
    // Reads the member, not the parameter, because requests that joined during the exchange may
    // have changed it.
    if (m_connectAfterCheck) {
        Log()->Write(LOG_DEBUG, "check status is login, would reconnect server");
        ScheduleReconnect();
    }
}

// True means the passport answered readably, not that the user is signed in; a logout is reported
// through state.
bool MsgClient::CheckStatus(const LoginInfo &login, LogoutInfo &state)
{
    CRequestHttps request;
    QByteArray reply;
    const int result
        = request.Request(ServiceHosts::Url(ServiceHosts::kPassport,
                                            QStringLiteral("/app/1.0/windows/5.0.1/check/sso")),
                          CRequestHttps::Get,
                          login.cookies,
                          QByteArray(),
                          reply);
    Log()->Write(LOG_DEBUG, "check status result is %s", reply.constData());
    if (result == 0 && ParseCheckStatusResponse(reply, state))
        return true;
    Log()->Write(LOG_ERROR, "request or parse failed, request return:%d", result);
    return false;
}

void MsgClient::StartNetErrorTimer()
{
    // Created and connected once, since a second connect would make onNetError run twice per
    // timeout. The timer repeats by default, so it goes on firing until it is stopped.
    if (!m_netErrorTimer) {
        m_netErrorTimer = new QTimer(this);
        connect(m_netErrorTimer, &QTimer::timeout, this, &MsgClient::onNetError);
    }
    m_netErrorTimer->start(Intervals::Get().netErrorRetryMs);
}

// Each call draws the next delay from the shared back-off, and starting a timer that is already
// running begins its wait anew. A delay of 3 with a unit of 1000 ms waits 3000 ms.
void MsgClient::ScheduleReconnect()
{
    const int delay = ReconnectBackoff::Shared().Next();
    m_reconnectTimer->start(delay * Intervals::Get().reconnectUnitMs);
}

bool MsgClient::ParseCheckStatusResponse(const QByteArray &reply, LogoutInfo &state)
{
    QJsonObject object;
    QJsonParseError error;
    if (!ParseObject(reply, object, error)) {
        Log()->Write(LOG_INFO,
                     "ParseCheckStatusResponse failed!parser error is %s",
                     error.errorString().toUtf8().constData());
        return false;
    }
    // Cleared first so that no earlier logout or message survives. Only a state of 1 means logged
    // out; other values, or none, leave the user signed in. Invalid JSON returns before this and
    // leaves state untouched.
    state = LogoutInfo();
    if (ReadNumber(object.value(QStringLiteral("state"))) == 1) {
        state.logout = true;
        state.message = object.value(QStringLiteral("message")).toString();
        Log()->Write(
            LOG_DEBUG, "user is logout, message is %s", state.message.toUtf8().constData());
    }
    return true;
}

// Each wanted entry is an envelope with t 599999 whose data holds the real type:
// {"t":599999,"data":{"t":"149"}} gives one record of type 149. Other entries are skipped without
// failing the message, and an empty list is a success with no records.
bool MsgClient::ParseMessage(const QByteArray &message, QList<MsgRecord> &records)
{
    QJsonObject object;
    QJsonParseError error;
    if (!ParseObject(message, object, error)) {
        Log()->Write(
            LOG_INFO, "parse message failed : %s", error.errorString().toUtf8().constData());
        return false;
    }
    if (ReadNumber(object.value(QStringLiteral("code"))) != 0)
        return false;
    const QJsonArray list
        = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("list")).toArray();
    for (const QJsonValue &element : list) {
        const QJsonObject entry = element.toObject();
        if (ReadNumber(entry.value(QStringLiteral("t"))) != 599999)
            continue;
        const QJsonObject inner = entry.value(QStringLiteral("data")).toObject();
        MsgRecord record;
        record.type = int(ReadNumber(inner.value(QStringLiteral("t"))));
        if (record.type == 138) {
            ReadVip(inner.value(QStringLiteral("data")).toObject(), record);
            record.face = inner.value(QStringLiteral("face_l")).toString();
        }
        records.append(record);
    }
    return true;
}

bool MsgClient::ParseServerList(const QByteArray &reply, QStringList &list)
{
    QJsonObject object;
    QJsonParseError error;
    if (!ParseObject(reply, object, error))
        return false;
    // Here 0 means failure, while in ParseMessage a code of 0 means success. A missing state also
    // reads as 0 and fails.
    if (ReadNumber(object.value(QStringLiteral("state"))) == 0) {
        Log()->Write(LOG_ERROR, "parse server address failed! because state is 0");
        return false;
    }
    const QJsonArray servers
        = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("server")).toArray();
    // Appends to whatever the caller's list holds. An entry that is not a string becomes an empty
    // one, which PickServer passes over.
    for (const QJsonValue &server : servers)
        list.append(server.toString());
    return true;
}

bool MsgClient::PickServer(const QStringList &list, QString &host, int &port)
{
    // From "a", "b:c:1", "d:x" and "e:80" the first two are skipped for their number of parts, and
    // "d" is returned with port 0; "e:80" is not reached. When nothing fits, host and port keep
    // their values.
    for (const QString &entry : list) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() != 2)
            continue;
        host = parts[0];
        bool ok = false;
        port = parts[1].toInt(&ok);
        if (!ok)
            port = 0;
        return true;
    }
    return false;
}

void MsgClient::onNetError()
{
    Log()->Write(LOG_ERROR, "net error, so check status");
    emit checkstatus(true);
}

// Unlike ondisconnected, this asks for no login check: it puts the step back to NotConnected and
// starts the run timer.
void MsgClient::onsocketerror()
{
    Log()->Write(LOG_ERROR, "socket error");
    SetStep(NotConnected);
    startRunTimer();
}

void MsgClient::ondisconnected()
{
    // The temporary byte array lives until the Write call ends, so the pointer taken from it stays
    // valid for the log.
    Log()->Write(LOG_ERROR,
                 "server disconnect to socket, error is %s",
                 m_socket ? m_socket->errorString().toUtf8().constData() : "");
    emit checkstatus(true);
}

} // namespace support
