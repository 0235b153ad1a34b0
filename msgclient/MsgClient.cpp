/*
 * Drives the long connection to the message server as a chain of steps. The run timer calls onRun,
 * which carries out the operation of the current step: connect, log in, query, then start the
 * heartbeats. Login, query and heartbeat each arm the check timer to wait for an answer. A failed
 * operation, an unsent heartbeat or a wait that runs out emits checkstatus, and the check is
 * queued to run later. The network waits block the object's own thread, while login and logout
 * state come from the data hub.
 */
#include "MsgClient.h"

#include "CRequestHttps.h"
#include "ClientTcpSocket.h"
#include "DataCenter.h"
#include "Intervals.h"
#include "MessageId.h"
#include "MsgCodec.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/StringEncrypt.h"

#include <QTimer>

namespace support {
namespace {
Logger *Log()
{
    return Logger::GetInstance();
}
} // namespace

MsgClient::MsgClient()
    : m_runTimer(new QTimer(this))
    , m_reconnectTimer(new QTimer(this))
{
    StringEncrypt::GetInstance()->Init();
    // Queued: the check waits on an HTTP exchange, which must not run inside
    // the reading of a frame or the sending of a heartbeat.
    connect(this, &MsgClient::checkstatus, this, &MsgClient::oncheckstatus, Qt::QueuedConnection);
    connect(this, &MsgClient::checkuserinfo, this, &MsgClient::oncheckUserInfor);
    // One pending run and one pending reconnect at most: a second request
    // while one waits would only repeat the same step.
    m_runTimer->setSingleShot(true);
    connect(m_runTimer, &QTimer::timeout, this, &MsgClient::onRun);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &MsgClient::onsocketerror);
    SetStep(NotConnected);
    // The first connection is only scheduled here. It starts once the thread's event loop runs, so
    // the constructor does not wait on the network.
    startRunTimer();
}

MsgClient::~MsgClient()
{
    CloseSocket();
}

void MsgClient::startRunTimer()
{
    // Once the sign-in has ended no further step is scheduled, which halts the chain. A run that
    // is already pending still fires.
    if (DataCenter::GetInstance()->GetLogoutInfo().logout) {
        Log()->Write(LOG_DEBUG, "MsgClient::startRunTimer user is logout!");
        return;
    }
    if (!m_runTimer->isActive())
        m_runTimer->start(Intervals::Get().runDelayMs);
}

void MsgClient::SetStep(int step)
{
    m_step = step;
}

void MsgClient::onRun()
{
    // Read once, because an operation may move the step: connect2Server sets Connected, but the
    // test at the end must judge the step that was run.
    const int step = GetStep();
    Log()->Write(LOG_DEBUG, "MsgClient::onRun current process is %d!", step);
    int result = 0;
    switch (step) {
    case NotConnected:
        result = connect2Server();
        break;
    case Connected:
        result = login();
        break;
    case LoggedIn:
        result = GetMaxId();
        break;
    case Queried:
        result = StartHeartTimer();
        break;
    // Running lands here and needs no operation, since the heartbeats follow the socket's own
    // timer.
    default:
        break;
    }
    if (result != 0 && step <= Queried) {
        Log()->Write(LOG_DEBUG, "MsgClient::onRun ret is not 0, would check login status!");
        emit checkstatus(true);
    }
}

bool MsgClient::GetServerAddressList(QStringList &list)
{
    const QString url
        = ServiceHosts::Url(ServiceHosts::kMessage, QStringLiteral("/get_tcp_server"));
    const QMap<QString, QString> headers{
        {QStringLiteral("Content-Type"),
         QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8")}};
    // Two attempts at most. Only a failed exchange is repeated; after a successful one the
    // parser's verdict is final.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CRequestHttps request;
        QByteArray reply;
        const int result = request.Request(url, CRequestHttps::Post, headers, QByteArray(), reply);
        Log()->Write(
            LOG_DEBUG, "MsgClient::GetServerAddressList response is %s", reply.constData());
        if (result == 0)
            return ParseServerList(reply, list);
        Log()->Write(LOG_ERROR, "get server address error is %s", reply.constData());
    }
    return false;
}

bool MsgClient::GetServerAddress(QString &host, int &port)
{
    QStringList list;
    if (!GetServerAddressList(list)) {
        Log()->Write(LOG_ERROR, "get server address failed!");
        return false;
    }
    if (list.isEmpty()) {
        Log()->Write(LOG_ERROR, "server address list num is 0!");
        return false;
    }
    if (!PickServer(list, host, port))
        return false;
    Log()->Write(LOG_DEBUG,
                 "connect server success!, ip is %s, port is %d",
                 host.toUtf8().constData(),
                 port);
    return true;
}

int MsgClient::connect2Server()
{
    // The old connection's timers and socket go first, so that a late timeout from it cannot
    // disturb the new one.
    StopCheckTimer();
    StopNetErrorTimer();
    CloseSocket();
    QString host;
    int port = 0;
    if (!GetServerAddress(host, port)) {
        Log()->Write(LOG_ERROR, "MsgClient::connect2Server GetServerAddress failed!");
        return -1;
    }
    // The socket has no parent. If connecting fails, m_socket keeps it until CloseSocket releases
    // it, on the next connect or in the destructor.
    m_socket = new ClientTcpSocket;
    m_socket->connectToHost(host, quint16(port));
    if (!m_socket->waitForConnected(Intervals::Get().socketWaitMs)) {
        Log()->Write(LOG_ERROR, "MsgClient::connect2Server connect to server failed!");
        return -1;
    }
    // Cleared before readyRead is connected, so that half a frame or a fault left from the
    // previous stream does not affect this one.
    m_reader.Clear();
    m_streamFailed = false;
    connect(m_socket, &QTcpSocket::readyRead, this, &MsgClient::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &MsgClient::ondisconnected);
    SetStep(Connected);
    startRunTimer();
    return 0;
}

void MsgClient::CloseSocket()
{
    if (!m_socket)
        return;
    // Cut off first, so that this deliberate close does not reach ondisconnected as a lost
    // connection.
    m_socket->disconnect(this);
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->disconnectFromHost();
        // With nothing left to send, the socket is already unconnected at this point and there is
        // nothing to wait for. Otherwise the wait gives pending bytes time to leave.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(Intervals::Get().socketWaitMs);
    }
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
}

QString MsgClient::LoginBody(const QMap<QString, QString> &cookies)
{
    QString body;
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it) {
        QString value = it.value();
        // The value "a=1;b=2" under the key "cookie" comes out as "cookie=a%3D1%26b%3D2":
        // separators become "&" before the whole value is percent-encoded.
        value.replace(QLatin1Char(';'), QLatin1Char('&'));
        body += it.key() + QLatin1Char('=')
                + QString::fromLatin1(value.toUtf8().toPercentEncoding());
    }
    return body;
}

int MsgClient::login()
{
    // Numbering restarts with each login, and it must do so before the frame below is encoded with
    // m_sendSequence.
    m_sendSequence = 0;
    m_answeredSequence = 0;
    m_lastQueryTime = 0;
    const LoginInfo info = DataCenter::GetInstance()->GetLoginInfo();
    const QString body = LoginBody(info.cookies);
    bool ok = false;
    // A user id that is not a decimal number within 32 bits is sent as 0.
    quint32 userId = info.userId.toUInt(&ok);
    if (!ok)
        userId = 0;
    const quint64 id = MessageId::Now();
    QByteArray frame;
    // The id is passed as two halves, the low one first: 0x0000000100000002 goes in as 2 and then
    // 1.
    if (first_req_encode(5,
                         quint32(id & 0xffffffffu),
                         quint32(id >> 32),
                         userId,
                         m_sendSequence,
                         kCommandLogin,
                         body,
                         frame)
        != 0) {
        Log()->Write(LOG_ERROR, "client login first_req_encode failed!");
        return -1;
    }
    // The frame carries the login cookie: only its size reaches the log.
    if (Write(frame) != 0) {
        Log()->Write(LOG_ERROR, "client login write cmd(%d bytes) failed!", int(frame.size()));
        return -1;
    }
    Log()->Write(LOG_DEBUG, "LoginIMServer first_req_encode out is %d bytes", int(frame.size()));
    // Raised only after the frame has been written, so a failed login uses up no number. The login
    // goes out as 0 and the next request as 1.
    ++m_sendSequence;
    StartCheckTimer(Intervals::Get().answerWaitMs);
    return 0;
}

int MsgClient::GetMaxId()
{
    Log()->Write(LOG_DEBUG, "3.1: get max_id.");
    // A query that could not be sent also ends at the check timer, just like an answer that does
    // not come.
    SendQuery(QStringLiteral("0"));
    StartCheckTimer(Intervals::Get().answerWaitMs);
    return 0;
}

QString MsgClient::QueryText(const QString &id)
{
    return QStringLiteral(R"({"id":"%1", "type":%2, "max":"100"})")
        .arg(id)
        .arg(StringEncrypt::kApplicationCode);
}

int MsgClient::SendQuery(const QString &id)
{
    Log()->Write(LOG_INFO,
                 "SendQuery id is %s, send squence id is %lu",
                 id.toUtf8().constData(),
                 static_cast<unsigned long>(m_sendSequence));
    QByteArray frame;
    if (normal_req_encode(m_sendSequence, kCommandQuery, QueryText(id), frame) != 0) {
        Log()->Write(LOG_ERROR, "mclient.normal_req_encode fail");
        return -1;
    }
    if (Write(frame) != 0) {
        Log()->Write(LOG_ERROR, "write data failed");
        return -1;
    }
    // Both fields change only after a complete write, so a failed query leaves its number for the
    // next one and does not count as the latest query.
    ++m_sendSequence;
    m_lastQueryTime = Clock::NowSecs();
    return 0;
}

int MsgClient::StartHeartTimer()
{
    if (!m_socket)
        return -1;
    // The timer belongs to the socket, so heartbeats stop when the connection is closed. Without a
    // socket there is nothing to carry them, hence the failure above.
    m_socket->StartTimer(Intervals::Get().heartbeatMs);
    connect(m_socket, &ClientTcpSocket::timer, this, &MsgClient::onSendHeartTimer);
    SetStep(Running);
    startRunTimer();
    return 0;
}

void MsgClient::onSendHeartTimer()
{
    QByteArray frame;
    heart_req_encode(frame);
    // Each heartbeat sent restarts the wait for an answer. By default that wait is 50 seconds
    // against a period of 60, so a missing answer is noticed before the next heartbeat would
    // replace the timer.
    if (Write(frame) != 0)
        emit checkstatus(true);
    else
        StartCheckTimer(Intervals::Get().heartbeatAnswerMs);
}

// Blocks until the socket has handed over all its bytes. A missing socket counts as a failed
// write, so callers need not test for one. The wait applies to each round of the loop, so a slow
// transfer that keeps moving may take longer than socketWaitMs in total.
int MsgClient::Write(const QByteArray &bytes)
{
    if (!m_socket || m_socket->write(bytes) != bytes.size()) {
        Log()->Write(LOG_ERROR, "write to server failed!");
        return -1;
    }
    const int waitMs = Intervals::Get().socketWaitMs;
    while (m_socket->bytesToWrite() > 0) {
        // Bytes still unsent after the wait are a failed write, not a success.
        if (!m_socket->waitForBytesWritten(waitMs)) {
            Log()->Write(LOG_ERROR, "write to server timed out!");
            return -1;
        }
    }
    return 0;
}

// At most one wait is pending: a new one replaces the old, and the latest deadline counts.
void MsgClient::StartCheckTimer(int ms)
{
    StopCheckTimer();
    m_checkTimer = new QTimer(this);
    m_checkTimer->setSingleShot(true);
    connect(m_checkTimer, &QTimer::timeout, this, &MsgClient::onCheckTimer);
    m_checkTimer->start(ms);
}

void MsgClient::StopCheckTimer()
{
    if (!m_checkTimer)
        return;
    m_checkTimer->stop();
    // onCheckTimer gets here from the timer's own timeout signal, where deleting the sender
    // directly would be unsafe.
    m_checkTimer->deleteLater();
    m_checkTimer = nullptr;
}

void MsgClient::StopNetErrorTimer()
{
    if (!m_netErrorTimer)
        return;
    m_netErrorTimer->stop();
    m_netErrorTimer->deleteLater();
    m_netErrorTimer = nullptr;
}

void MsgClient::onCheckTimer()
{
    Log()->Write(LOG_INFO, "check timer is timeout, would check status!");
    // The spent timer is dropped before the signal goes out. The argument is false for a missing
    // answer and true where an operation or a write failed.
    StopCheckTimer();
    emit checkstatus(false);
}

} // namespace support
