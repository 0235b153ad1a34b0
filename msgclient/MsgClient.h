#pragma once

#include "FrameReader.h"
#include "LoginInfo.h"
#include "LogoutInfo.h"
#include "MsgRecord.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <atomic>

class QTimer;

namespace support {

class ClientTcpSocket;

// The signed-in user's long connection to the message server, on its own
// thread. It steps through connect, login, the query for pending messages
// and the heartbeat; what it learns goes to the data hub. Every failure
// leads to the passport's login check, which reconnects with a back-off
// while the user is still signed in.
class MsgClient : public QObject
{
    Q_OBJECT
public:
    // Steps of the connection, each run one delay after it was reached.
    enum Step { NotConnected = 0, Connected = 1, LoggedIn = 2, Queried = 3, Running = 4 };
    // Kinds of frames read.
    enum Kind { ReadFailed = -1, Heartbeat = 0, Notice = 1, Response = 2 };

    MsgClient();
    ~MsgClient() override;

    int GetStep() const { return m_step.load(); }

    // "<key>=<value>" for each cookie, the value's ";" turned into "&" and
    // percent-encoded.
    static QString LoginBody(const QMap<QString, QString> &cookies);
    static QString QueryText(const QString &id);
    static bool ParseMessage(const QByteArray &message, QList<MsgRecord> &records);
    static bool ParseCheckStatusResponse(const QByteArray &reply, LogoutInfo &state);
    static bool ParseServerList(const QByteArray &reply, QStringList &list);
    // The first entry that is exactly "host:port"; port 0 when it is no number.
    static bool PickServer(const QStringList &list, QString &host, int &port);

signals:
    void checkstatus(bool bneedconnect);
    void checkuserinfo();

public slots:
    void onReadyRead();
    void ondisconnected();
    void onSendHeartTimer();
    void onCheckTimer();
    void oncheckUserInfor();
    void onhandleMsg(QByteArray msg);
    void oncheckstatus(bool bneedconnect);
    void onsocketerror();
    void onNetError();
    void onRun();

private:
    void startRunTimer();
    void SetStep(int step);
    int connect2Server();
    int login();
    int GetMaxId();
    int StartHeartTimer();
    int SendQuery(const QString &id);
    int Write(const QByteArray &bytes);
    void CloseSocket();
    bool GetServerAddressList(QStringList &list);
    bool GetServerAddress(QString &host, int &port);

    void StartCheckTimer(int ms);
    void StopCheckTimer();
    void StartNetErrorTimer();
    void StopNetErrorTimer();
    // The passport's answer on the login; false when there was none to read.
    bool CheckStatus(const LoginInfo &login, LogoutInfo &state);

    int ReadFrame(const FrameReader::Frame &frame, QByteArray &message);
    int ReadFailure();
    void HandleFrame(int kind, const QByteArray &message);
    int HandleMessageFormServer(int kind, const QByteArray &message);
    void ScheduleReconnect();

    quint32 m_sendSequence = 0;
    quint32 m_answeredSequence = 0;
    qint64 m_lastQueryTime = 0;
    ClientTcpSocket *m_socket = nullptr;
    FrameReader m_reader;
    bool m_reading = false;
    bool m_streamFailed = false;
    // A login check is waiting for the passport; a reconnect follows its success.
    bool m_checking = false;
    bool m_connectAfterCheck = false;
    QTimer *m_checkTimer = nullptr;
    QTimer *m_netErrorTimer = nullptr;
    QTimer *m_runTimer;
    QTimer *m_reconnectTimer;
    std::atomic<int> m_step{NotConnected};
};

} // namespace support
