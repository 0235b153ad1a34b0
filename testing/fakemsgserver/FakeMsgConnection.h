#pragma once

#include "FakeMsgFrame.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;
struct FakeMsgShared;

// One client of the fake message server: takes its frames apart, records
// them and answers, on the server's network thread.
class FakeMsgConnection : public QObject
{
    Q_OBJECT
public:
    FakeMsgConnection(QTcpSocket *socket, int index, FakeMsgShared *shared, QObject *parent);

    int Index() const { return m_index; }
    bool IsOpen() const;
    // chunk 0 writes the bytes at once; otherwise that many per event-loop turn.
    void Write(const QByteArray &bytes, int chunk);
    void Drop();

private:
    void onReadyRead();
    void onWriteTick();
    // False when the buffer holds no whole frame yet.
    bool TakeFrame();
    bool TakeLogin();
    bool TakeQuery();
    void Answer(const FakeMsgFrame &frame);
    void Record(const FakeMsgFrame &frame);
    void Reply(quint32 sequence, const QByteArray &plain);

    QTcpSocket *m_socket;
    int m_index;
    FakeMsgShared *m_shared;
    QByteArray m_in;
    QByteArray m_out;
    int m_chunk = 0;
    QTimer m_writer;
    quint32 m_userId = 0;
};
