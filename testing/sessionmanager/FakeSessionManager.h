#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A desktop's session manager on the X session protocol, for tests: a program
// started with Address() in SESSION_MANAGER registers with it, and the test
// asks it to save for a shutdown and then to die, as a log-off does. It listens
// on local sockets only. One instance per process, on the GUI thread.
class FakeSessionManager : public QObject
{
    Q_OBJECT
public:
    explicit FakeSessionManager(QObject *parent = nullptr);
    ~FakeSessionManager() override;
    FakeSessionManager(const FakeSessionManager &) = delete;
    FakeSessionManager &operator=(const FakeSessionManager &) = delete;

    // False when no local socket could be made, or one would take remote peers.
    bool Listen();
    // What SESSION_MANAGER holds for a client.
    QString Address() const { return m_address; }
    // The clients registered and still connected.
    int Clients() const;
    // A save for a shutdown to every client, that may ask to interact.
    void SaveForShutdown();
    // The clients' answers to the saves: how many said done, how many of them failed.
    int SavesDone() const { return m_savesDone; }
    int SavesFailed() const { return m_savesFailed; }
    // Tells every client to end.
    void Die();

private:
    struct Client;
    friend struct SessionCallbacks;

    void OnListenerReadable(int index);
    void OnClientReadable(Client *client);
    void Drop(Client *client);
    void Forget(Client *client);

    int m_listenerCount = 0;
    // The library's listen objects, kept opaque here.
    void *m_listeners = nullptr;
    QList<QSocketNotifier *> m_listenerNotifiers;
    QList<Client *> m_clients;
    QString m_address;
    int m_savesDone = 0;
    int m_savesFailed = 0;
};
