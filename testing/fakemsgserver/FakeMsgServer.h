#pragma once

#include "FakeMsgFrame.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QThread>

#include <memory>

class FakeMsgListener;
struct FakeMsgShared;

// A local stand-in for the service's message server on 127.0.0.1, speaking
// the real frames and codec. It opens login and query frames with the
// service's key, answers each query with the messages queued for that user
// (enciphered for that client, LZ4-compressed when asked), echoes heartbeats,
// and records every frame. Tests also push notices, drop connections and
// send bytes of their own: split, glued or garbage. Its sockets live on its
// own thread, so any thread may call it.
class FakeMsgServer
{
public:
    // By default the private half of the key the client's codec seals to.
    FakeMsgServer();
    explicit FakeMsgServer(const QByteArray &privateKeyHex);
    ~FakeMsgServer();
    FakeMsgServer(const FakeMsgServer &) = delete;
    FakeMsgServer &operator=(const FakeMsgServer &) = delete;

    bool Start(quint16 port = 0);
    quint16 Port() const { return m_port; }
    // "127.0.0.1:PORT", as the server list names it.
    QString Address() const;
    void Stop();

    // The next query of that user is answered with every entry queued so far.
    void QueueMessage(quint32 userId, const QJsonObject &entry);
    void SetCompressReplies(bool compress);
    void SetAnswerLogins(bool answer);
    void SetAnswerQueries(bool answer);
    void SetEchoHeartbeats(bool echo);
    // Answers go out in writes of this many bytes, one per event-loop turn; 0: whole.
    void SetReplyChunkSize(int bytes);

    // To every open connection.
    void Push(quint32 noticeId, quint32 upperHalf = 0xFFFFFFFF);
    void Send(const QByteArray &bytes, int chunkSize = 0);
    void DropConnections();

    // A response frame for the client of that connection's last frame.
    QByteArray ResponseFrame(int connection,
                             quint32 sequence,
                             const QByteArray &plain,
                             bool compress = false) const;
    static QByteArray NoticeFrame(quint32 noticeId, quint32 upperHalf = 0xFFFFFFFF);
    static QByteArray HeartbeatFrame();

    QList<FakeMsgFrame> Frames() const;
    QList<FakeMsgFrame> FramesOf(FakeMsgFrame::Kind kind) const;
    void ClearFrames();
    // Blocks: call it only when the client runs on another thread.
    bool WaitForFrames(int count, int timeoutMs) const;
    int AcceptedConnections() const;
    int OpenConnections() const;

private:
    template<typename Fn>
    void OnNetworkThread(Fn &&fn) const;

    std::unique_ptr<FakeMsgShared> m_shared;
    QThread m_thread;
    FakeMsgListener *m_listener = nullptr;
    quint16 m_port = 0;
};
