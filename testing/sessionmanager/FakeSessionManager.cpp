/*
 * Plays the session manager's side of the X session protocol over ICE, driven by Qt socket
 * notifiers. Listen() opens the sockets, OnListenerReadable() turns a connection into a Client,
 * and OnClientReadable() lets the library read messages, which calls back into SessionCallbacks.
 * Those callbacks find the manager through one static pointer, so only one manager can be in use
 * at a time. Nothing moves unless the event loop runs. Counting, saving and ending consider a
 * client only once it has registered.
 */
#include "FakeSessionManager.h"

#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <cstdlib>

// Not in the library's headers, but exported: a session manager uses it to
// take no connections over the network.
extern "C" int _IceTransNoListen(const char *protocol);

// One accepted connection, filled in stages: ice when accepted, sms in NewClient(), registered in
// Register(). The manager owns it through m_clients until Forget() deletes it.
struct FakeSessionManager::Client
{
    IceConn ice = nullptr;
    // Null until the protocol is set up; a connection may end before that, which is why Drop()
    // tests it.
    SmsConn sms = nullptr;
    QSocketNotifier *notifier = nullptr;
    bool registered = false;
};

namespace {
// NewClient() is registered without a data pointer, so the callbacks reach the manager through
// this.
FakeSessionManager *s_instance = nullptr;
// Numbers the fallback ids only. It isn't reset with a new manager, so these ids don't repeat
// within the process.
int s_registrations = 0;

Bool AcceptLocalPeer(char *)
{
    // Only local sockets are listened on, and they are the user's own.
    return True;
}

// The library's defaults end the process on a broken connection.
void IgnoreIoError(IceConn) {}
void IgnoreIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void IgnoreSmsError(SmsConn, Bool, int, unsigned long, int, int, SmPointer) {}

IceListenObj *Listeners(void *listeners)
{
    return static_cast<IceListenObj *>(listeners);
}
} // namespace

// The library's callbacks, which reach the manager's state.
struct SessionCallbacks
{
    // Null when no client has this connection; callers must check.
    static FakeSessionManager::Client *Find(SmsConn sms)
    {
        for (FakeSessionManager::Client *client : s_instance->m_clients) {
            if (client->sms == sms)
                return client;
        }
        return nullptr;
    }

    static Status Register(SmsConn sms, SmPointer, char *previousId)
    {
        // The callback owns the string. An earlier id is not looked up: a client that sends one
        // gets a new id like the others.
        std::free(previousId);
        FakeSessionManager::Client *client = Find(sms);
        if (!client)
            return 0;
        // The id is the client's to keep; a fresh one per registration.
        char *id = SmsGenerateClientID(sms);
        // The library may fail to make an id; then "1fake1", "1fake2" and so on are used. They are
        // allocated with malloc(), including the final zero byte, because free() below releases
        // either kind.
        if (!id) {
            const QByteArray made = "1fake" + QByteArray::number(++s_registrations);
            id = static_cast<char *>(std::malloc(made.size() + 1));
            qstrcpy(id, made.constData());
        }
        client->registered = SmsRegisterClientReply(sms, id) != 0;
        std::free(id);
        return client->registered;
    }

    // Leave to interact is given at once; clients are not queued one after another.
    static void InteractRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }

    static void InteractDone(SmsConn, SmPointer, Bool) {}

    // A client's own wish for a save is ignored; saves start only from SaveForShutdown().
    static void SaveRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

    // Granted without waiting for the other clients to finish their first phase.
    static void Phase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

    // A failed save raises both counters, so m_savesFailed is a part of m_savesDone, not an
    // addition to it.
    static void SaveDone(SmsConn, SmPointer, Bool success)
    {
        ++s_instance->m_savesDone;
        if (!success)
            ++s_instance->m_savesFailed;
    }

    // Deletes the client while IceProcessMessages() is still running for it; OnClientReadable()
    // checks for that afterwards.
    static void Close(SmsConn sms, SmPointer, int count, char **reasons)
    {
        SmFreeReasons(count, reasons);
        if (FakeSessionManager::Client *client = Find(sms))
            s_instance->Drop(client);
    }

    // The array and its properties belong to the callback. They are freed unread, which is why
    // GetProperties() answers with none.
    static void SetProperties(SmsConn, SmPointer, int count, SmProp **properties)
    {
        for (int i = 0; i < count; ++i)
            SmFreeProperty(properties[i]);
        std::free(properties);
    }

    static void DeleteProperties(SmsConn, SmPointer, int count, char **names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }

    static void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

    static Status
    NewClient(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
    {
        FakeSessionManager::Client *client = nullptr;
        for (FakeSessionManager::Client *candidate : s_instance->m_clients) {
            // The session connection is new and in no record yet, so the client is found by the
            // ICE connection beneath it. From the assignment below on, Find() works for it.
            if (candidate->ice == SmsGetIceConnection(sms))
                client = candidate;
        }
        if (!client)
            return 0;
        client->sms = sms;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
                | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
                | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask
                | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        // The library takes over only callbacks whose bit is in the mask, so one added here needs
        // its bit above.
        callbacks->register_client.callback = Register;
        callbacks->interact_request.callback = InteractRequest;
        callbacks->interact_done.callback = InteractDone;
        callbacks->save_yourself_request.callback = SaveRequest;
        callbacks->save_yourself_phase2_request.callback = Phase2Request;
        callbacks->save_yourself_done.callback = SaveDone;
        callbacks->close_connection.callback = Close;
        callbacks->set_properties.callback = SetProperties;
        callbacks->delete_properties.callback = DeleteProperties;
        callbacks->get_properties.callback = GetProperties;
        return 1;
    }
};

FakeSessionManager::FakeSessionManager(QObject *parent)
    : QObject(parent)
{
    s_instance = this;
}

FakeSessionManager::~FakeSessionManager()
{
    // Drop() takes the client out of the list, so the first entry is a new one each time until
    // none is left.
    while (!m_clients.isEmpty())
        Drop(m_clients.first());
    // The notifiers go before the sockets they watch are closed.
    qDeleteAll(m_listenerNotifiers);
    if (m_listeners)
        IceFreeListenObjs(m_listenerCount, Listeners(m_listeners));
    // Cleared last, after the final call into the library.
    s_instance = nullptr;
}

bool FakeSessionManager::Listen()
{
    // These handlers apply to the whole process, not just to this manager, and stay set after it
    // is gone.
    IceSetIOErrorHandler(IgnoreIoError);
    IceSetErrorHandler(IgnoreIceError);
    SmsSetErrorHandler(IgnoreSmsError);
    char error[256] = {};
    if (!SmsInitialize("vyn-tests",
                       "1.0",
                       SessionCallbacks::NewClient,
                       nullptr,
                       AcceptLocalPeer,
                       sizeof error,
                       error))
        return false;
    // Must precede IceListenForConnections(), which opens each transport that has not been turned
    // off.
    _IceTransNoListen("tcp");
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&m_listenerCount, &listeners, sizeof error, error))
        return false;
    // Stored before the loop, so that after an early return the destructor still frees the
    // listeners.
    m_listeners = listeners;
    for (int i = 0; i < m_listenerCount; ++i) {
        char *id = IceGetListenConnectionString(listeners[i]);
        // The compared lengths cover the prefix with its slash: six characters for "local/", five
        // for "unix/". A listener of another kind makes Listen() fail.
        const bool local = qstrncmp(id, "local/", 6) == 0 || qstrncmp(id, "unix/", 5) == 0;
        std::free(id);
        if (!local)
            return false;
        IceSetHostBasedAuthProc(listeners[i], AcceptLocalPeer);
        auto *notifier = new QSocketNotifier(
            IceGetListenConnectionNumber(listeners[i]), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, i] { OnListenerReadable(i); });
        m_listenerNotifiers.append(notifier);
    }
    // A comma-separated list of the listeners' addresses, the form clients expect in
    // SESSION_MANAGER.
    char *address = IceComposeNetworkIdList(m_listenerCount, listeners);
    m_address = QString::fromLocal8Bit(address);
    std::free(address);
    return m_listenerCount > 0;
}

int FakeSessionManager::Clients() const
{
    int count = 0;
    for (const Client *client : m_clients)
        count += client->registered ? 1 : 0;
    return count;
}

void FakeSessionManager::SaveForShutdown()
{
    for (Client *client : m_clients) {
        // Asks for a global and local save before a shutdown, with interaction allowed and no
        // hurry. The call doesn't wait; answers arrive in SaveDone() as the event loop runs.
        if (client->registered)
            SmsSaveYourself(client->sms, SmSaveBoth, True, SmInteractStyleAny, False);
    }
}

void FakeSessionManager::Die()
{
    for (Client *client : m_clients) {
        // Only sends the request. The client leaves the list later, when it closes or its
        // connection breaks.
        if (client->registered)
            SmsDie(client->sms);
    }
}

void FakeSessionManager::OnListenerReadable(int index)
{
    IceAcceptStatus status = IceAcceptSuccess;
    IceConn ice = IceAcceptConnection(Listeners(m_listeners)[index], &status);
    if (!ice || status != IceAcceptSuccess)
        return;
    auto *client = new Client;
    client->ice = ice;
    client->notifier = new QSocketNotifier(IceConnectionNumber(ice), QSocketNotifier::Read, this);
    // The lambda holds a bare pointer. Forget() disables the notifier before deleting the client,
    // so it isn't called with a dead one.
    connect(client->notifier, &QSocketNotifier::activated, this, [this, client] {
        OnClientReadable(client);
    });
    // NewClient() searches this list, so the client must be in it before its first message is
    // read, which happens in a later turn of the event loop.
    m_clients.append(client);
}

void FakeSessionManager::OnClientReadable(Client *client)
{
    const IceProcessMessagesStatus status = IceProcessMessages(client->ice, nullptr, nullptr);
    // The close callback may have dropped it already.
    if (!m_clients.contains(client))
        return;
    // After an I/O error the connection is still there to be closed. When it is reported closed,
    // the library has freed it already, so only the record goes.
    if (status == IceProcessMessagesIOError)
        Drop(client);
    else if (status == IceProcessMessagesConnectionClosed)
        Forget(client);
}

// Inside the library's dispatch the close waits until the dispatch returns.
void FakeSessionManager::Drop(Client *client)
{
    // Before its socket closes.
    client->notifier->setEnabled(false);
    // The session connection lies on top of the ICE connection and is freed first.
    if (client->sms)
        SmsCleanUp(client->sms);
    // Without this the library may ask the peer first and leave the connection open.
    IceSetShutdownNegotiation(client->ice, False);
    IceCloseConnection(client->ice);
    Forget(client);
}

void FakeSessionManager::Forget(Client *client)
{
    // Removed from the list before the deletion, since OnClientReadable() tells by the list
    // whether the pointer is still valid.
    m_clients.removeOne(client);
    client->notifier->setEnabled(false);
    // It may be the notifier whose signal runs now.
    client->notifier->deleteLater();
    delete client;
}
