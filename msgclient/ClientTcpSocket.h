#pragma once

#include <QTcpSocket>

class QTimer;

namespace support {

// The long connection's socket, carrying its own heartbeat timer so that the
// heartbeat ends with the connection.
class ClientTcpSocket : public QTcpSocket
{
    Q_OBJECT
public:
    explicit ClientTcpSocket(QObject *parent = nullptr);

    // Replaces any heartbeat timer by a repeating one of that period.
    void StartTimer(int periodMs);
    void disconnectFromHost() override;

signals:
    void timer();

private:
    void DiscardTimer();

    QTimer *m_timer = nullptr;
};

} // namespace support
