#pragma once

#include "common/RecordAssembler.h"

#include <QObject>

class Communication;
class QJsonObject;

namespace support {

// The message client's side of the main client's channel: applies the
// settings document, starts the long connection, watches the main client
// while it is away, reports logouts and changes of the user's picture and
// membership, and decides when the program ends (quit).
class Adapter : public QObject
{
    Q_OBJECT
public:
    Adapter();
    ~Adapter() override;

    // Listens for the main client, and watches its lock until it connects;
    // false when it cannot listen.
    bool start();

signals:
    // The program is to end with this exit code.
    void quit(int exitCode);

public slots:
    void onConnected();
    void onReadyRead(QByteArray ba);
    void onDisconnected();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void HandleDocument(const QByteArray &document);
    void ApplySettings(const QJsonObject &settings);
    void Finish(int exitCode);
    bool SendLogout();
    void SendStatus();
    void Send(const QJsonObject &document);

    Communication *m_server;
    RecordAssembler m_assembler;
    int m_livenessTimer = 0;
    int m_reportTimer = 0;
    bool m_lastNetworkReport = false;
};

} // namespace support
