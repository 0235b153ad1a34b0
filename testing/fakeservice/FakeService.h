#pragma once

#include "BodyCodec.h"
#include "FakeFault.h"
#include "FakeReply.h"
#include "FakeRequest.h"
#include "FakeState.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <optional>

class HttpListener;

// A local stand-in for the cloud service. Clients reach it as their HTTP proxy
// (or directly), and it answers for every service host by the host's label:
// routes are registered per method, label and path. It keeps accounts,
// sessions and drive entries, records every request, and injects faults.
// Handlers run on the service's worker threads, several at once.
class FakeService
{
public:
    using Handler = std::function<void(const FakeRequest &, FakeReply &)>;
    // SignedIn routes answer a request without a valid login cookie with the
    // forced-logout reply, as the real service does.
    enum class Access { Open, SignedIn };

    FakeService();
    ~FakeService();
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    // Listens on 127.0.0.1 for plain HTTP, proxy requests included; port 0
    // lets the system choose. Also after Stop.
    bool Start(quint16 port = 0);
    // A second listener that speaks TLS with the given certificate and key (PEM).
    bool StartTls(const QByteArray &certificatePem, const QByteArray &keyPem, quint16 port = 0);
    quint16 Port() const;
    quint16 TlsPort() const;
    // Bodies held by a HoldBody or HoldRequest fault go on; the number of
    // replies and requests that reached their hold so far.
    void ReleaseHolds();
    int HeldCount() const;
    // A handler's own hold, counted and released as the faults' are: false
    // when the service stopped first.
    bool HoldUntilReleased() { return WaitForRelease(); }
    // Ends hanging and delayed requests, then waits for every handler.
    void Stop();

    // A path ending in "*" matches every path that starts with the text before
    // it; an exact path wins over such a prefix, a longer prefix over a shorter.
    void AddRoute(const QString &method,
                  const QString &label,
                  const QByteArray &path,
                  Handler handler,
                  Access access = Access::SignedIn);
    // One fault per route, matched like the routes; a new one replaces the old.
    void SetFault(const QString &method,
                  const QString &label,
                  const QByteArray &path,
                  const FakeFault &fault);
    void ClearFaults();
    // Looked at before every signed-in route's handler: true when it answered
    // the request itself.
    void SetGate(std::function<bool(const FakeRequest &, FakeReply &)> gate);

    QList<FakeRequest> Requests() const;
    // Off: recorded requests keep no body, so that a long run of large
    // uploads does not pile up in memory. On by default.
    void SetRecordBodies(bool on);
    void ClearRequests();
    // Whether at least count requests have been recorded within the time. It
    // blocks, so a client on the calling thread would never send: use it from
    // another thread, and QTRY_ macros on the client's.
    bool WaitForRequests(int count, int timeoutMs) const;

    void SetCodec(std::shared_ptr<const BodyCodec> codec);
    std::shared_ptr<const BodyCodec> Codec() const;
    // A reply field encoded with the message key of a "data=" request.
    QByteArray EncodeMessage(const FakeRequest &request, const QByteArray &plain) const;

    // One line per request without secrets: cookie and query names, body sizes.
    void SetRequestLog(std::function<void(const QString &)> log);

    // Runs edit on the state under the state's lock and returns its result.
    template<typename Fn>
    auto Edit(Fn &&edit)
    {
        QMutexLocker lock(&m_stateMutex);
        return edit(m_state);
    }

    // "webapi" for "webapi.vyn.example" and "webapi.vyntest.example"; a host
    // outside both domains is its own label.
    static QString LabelOf(const QString &host);

private:
    struct Route
    {
        QString method;
        QString label;
        QByteArray path;
        Handler handler;
        Access access;
    };
    struct FaultEntry
    {
        QString method;
        QString label;
        QByteArray path;
        FakeFault fault;
    };

    void Handle(FakeRequest &request, FakeReply &reply);
    bool Decode(FakeRequest &request, const BodyCodec &codec) const;
    // A body that is one "data" field: the message codec's text.
    static bool DecodeData(FakeRequest &request, const BodyCodec &codec, const QByteArray &data);
    void Record(const FakeRequest &request);
    std::optional<FakeFault> TakeFault(const FakeRequest &request);
    // The bytes after which a HoldRequest fault stops reading the request's
    // body, taken before the body is read; -1 for none.
    qint64 TakeBodyHold(const FakeRequest &head);
    HttpListener *NewListener();
    bool Wait(const FakeFault &fault);
    bool WaitForRelease();
    void Answer(const FakeRequest &request, FakeReply &reply);
    void Finish(const FakeRequest &request,
                const BodyCodec &codec,
                const std::optional<FakeFault> &fault,
                FakeReply &reply);
    void Log(const FakeRequest &request, const FakeReply &reply);

    mutable QMutex m_routesMutex; // routes, faults, codec, log sink
    QList<Route> m_routes;
    QList<FaultEntry> m_faults;
    std::shared_ptr<const BodyCodec> m_codec;
    std::function<void(const QString &)> m_log;
    std::function<bool(const FakeRequest &, FakeReply &)> m_gate;

    mutable QMutex m_recordMutex;
    bool m_recordBodies = true;
    mutable QWaitCondition m_recorded;
    QList<FakeRequest> m_requests;

    QMutex m_stateMutex;
    FakeState m_state;

    mutable QMutex m_stopMutex; // also the holds
    QWaitCondition m_stopped;
    bool m_stopping = false;
    int m_releases = 0;
    int m_held = 0;

    std::unique_ptr<HttpListener> m_plain;
    std::unique_ptr<HttpListener> m_tls;
};
