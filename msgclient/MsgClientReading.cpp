/*
 * Turns the bytes arriving from the message server into frames, decodes them and acts on them
 * according to the connection step. onReadyRead feeds m_reader and takes out complete frames;
 * ReadFrame gives each a kind and its text, and HandleFrame chooses the action by step. The early
 * steps move forward here, each time starting the run timer for the next one. A frame that cannot
 * be read stops the parsing and asks for a login check with a reconnect. The answer to the
 * pending-message query goes through onhandleMsg to the data hub.
 */
#include "ClientTcpSocket.h"
#include "DataCenter.h"
#include "MsgClient.h"
#include "MsgCodec.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ScopedFlag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Reading frames off the long connection and acting on them.
namespace support {
namespace {
Logger *Log()
{
    return Logger::GetInstance();
}

// Holds back a notice's query only when the answered number has already reached m_sendSequence;
// see HandleMessageFormServer.
constexpr qint64 kQueryPauseSecs = 4;
} // namespace

void MsgClient::onReadyRead()
{
    if (!m_socket)
        return;
    // Read even after a failure, so the socket's buffer is emptied although the bytes are then
    // dropped.
    const QByteArray bytes = m_socket->readAll();
    // After a bad frame the stream cannot be trusted; the reconnect replaces it.
    if (m_streamFailed)
        return;
    m_reader.Append(bytes);
    // A write waiting inside a handler may read more; the loop below takes it.
    if (m_reading)
        return;
    ScopedFlag reading(&m_reading);
    while (!m_streamFailed) {
        FrameReader::Frame frame;
        const FrameReader::Result result = m_reader.Next(&frame);
        // Part of a frame stays in m_reader until a later arrival completes it.
        if (result == FrameReader::NeedMore)
            return;
        QByteArray message;
        const int kind = result == FrameReader::Ready ? ReadFrame(frame, message) : ReadFailure();
        if (kind == ReadFailed) {
            Log()->Write(LOG_INFO,
                         "read from server result is -1, so check connect status! current "
                         "process is %d",
                         GetStep());
            // Set before the signal goes out: a handler that runs straight from it and reads more
            // then drops those bytes instead of adding them behind the bad frame.
            m_streamFailed = true;
            emit checkstatus(true);
            return;
        }
        Log()->Write(LOG_DEBUG, "client read from server message is %s", message.constData());
        HandleFrame(kind, message);
    }
}

int MsgClient::ReadFailure()
{
    if (m_reader.GetFault() == FrameReader::BadMagic) {
        Log()->Write(LOG_DEBUG, "false magic:%d!", int(m_reader.FaultMagic()));
    } else {
        Log()->Write(
            LOG_INFO, "read false! read head or data failed! length is %d", m_reader.FaultLength());
    }
    return ReadFailed;
}

// A heartbeat leaves message empty. A notice has no sequence number, so it does not touch
// m_answeredSequence. ReadFailed from here ends the parsing of the whole stream, not just of this
// frame.
int MsgClient::ReadFrame(const FrameReader::Frame &frame, QByteArray &message)
{
    Log()->Write(LOG_INFO, "magic is %d!", int(frame.magic));
    if (frame.magic == MAGIC_HEART) {
        Log()->Write(LOG_DEBUG, "current msg is heart beart!");
        return Heartbeat;
    }
    if (frame.magic == MAGIC_NOTICE) {
        if (rsp_decode(frame.head, frame.body, message) != 0) {
            Log()->Write(LOG_ERROR,
                         "decode response failed! response is %s!",
                         frame.body.toHex().constData());
            return ReadFailed;
        }
        return Notice;
    }
    Log()->Write(LOG_DEBUG, "headstring : %s", frame.head.toHex().constData());
    if (rsp_decode(frame.head, frame.body, message) != 0) {
        Log()->Write(LOG_ERROR,
                     "decode failed! decode headstring is %s!response is %d bytes",
                     frame.head.toHex().constData(),
                     int(frame.body.size()));
        return ReadFailed;
    }
    // Taken only once the decode has worked, so a damaged response never counts as an answer.
    m_answeredSequence = MSG_HEAD::Read(frame.head).sequence;
    return Response;
}

// Frames that arrive in the NotConnected or Queried step fall to the default case and are dropped.
void MsgClient::HandleFrame(int kind, const QByteArray &message)
{
    switch (GetStep()) {
    case Connected:
        // The answer to the login is not examined: any frame means it was taken.
        StopCheckTimer();
        SetStep(LoggedIn);
        startRunTimer();
        break;
    // The step moves on whatever the frame was, but only a response with text is handed to
    // onhandleMsg.
    case LoggedIn:
        if (kind == Response && !message.isEmpty()) {
            Log()->Write(LOG_DEBUG, "MsgClient::HandlerMessage msg is %s", message.constData());
            onhandleMsg(message);
        }
        SetStep(Queried);
        startRunTimer();
        StopCheckTimer();
        break;
    case Running:
        // Non-zero comes only from a query that could not be sent, so the check is asked to
        // reconnect as well.
        if (HandleMessageFormServer(kind, message) != 0) {
            emit checkstatus(true);
            emit checkuserinfo();
        }
        break;
    default:
        break;
    }
}

// In the Running step a response's text is not parsed: if there is any, the login status and the
// user's information are both asked for again. Only a notice gets as far as the sequence test.
int MsgClient::HandleMessageFormServer(int kind, const QByteArray &message)
{
    Log()->Write(LOG_DEBUG,
                 "MsgClient::HandleMessageFormServer type is %d, message is %s",
                 kind,
                 message.constData());
    if (kind == Heartbeat) {
        StopCheckTimer();
        return 0;
    }
    if (kind == Response) {
        if (!message.isEmpty()) {
            emit checkstatus(false);
            emit checkuserinfo();
        }
        return 0;
    }
    // With m_sendSequence at 5: an answered 3 gives 4, below 5, so a query is outstanding; an
    // answered 4 gives 5, equal, so a query goes out at once; an answered 5 gives 6, so a query
    // goes out only when the last one is at least 4 seconds old.
    const quint32 expected = m_answeredSequence + 1;
    if (expected < m_sendSequence) {
        // A query is still unanswered: ask about the login instead of asking again.
        emit checkstatus(false);
        emit checkuserinfo();
        return 0;
    }
    if (expected == m_sendSequence || Clock::NowSecs() - m_lastQueryTime >= kQueryPauseSecs) {
        if (SendQuery(QStringLiteral("0")) != 0) {
            Log()->Write(LOG_INFO, "send query is -1, so check login status");
            return -1;
        }
    }
    return 0;
}

void MsgClient::onhandleMsg(QByteArray msg)
{
    Log()->Write(LOG_DEBUG, "handle msg ,and message is %s", msg.constData());
    if (msg.isEmpty())
        return;
    QList<MsgRecord> records;
    // ParseMessage appends only after its checks have passed, so after a failure the list is empty
    // and the loop below does nothing.
    if (!ParseMessage(msg, records))
        Log()->Write(LOG_INFO, "MsgClient::onhandleMsg parse message failed!");
    DataCenter *hub = DataCenter::GetInstance();
    for (const MsgRecord &record : qAsConst(records)) {
        // A 138 record with a face counts as a face change alone; its vip values are passed on
        // only when the face is empty.
        if (record.type == 138 && !record.face.isEmpty()) {
            Log()->Write(LOG_DEBUG, "MsgClient::onhandleMsg type is 138, change face");
            hub->SetUserFace(record.face);
        } else if (record.type == 138) {
            Log()->Write(LOG_DEBUG, "MsgClient::onhandleMsg type is 138, vip level change");
            hub->SetVipInfo(record.vipLevel, record.vipExpiry);
        } else if (record.type == 149 || record.type == 601010) {
            Log()->Write(
                LOG_DEBUG, "MsgClient::onhandleMsg type is %d, check login status", record.type);
            // False asks for no reconnect, but it does not cancel one that a check under way
            // already wants.
            emit checkstatus(false);
        }
    }
}

void MsgClient::oncheckUserInfor()
{
    // A marker pair: the main client refreshes the user's information.
    DataCenter::GetInstance()->SetVipInfo(100, 100);
}

} // namespace support
