/*
 * Runs the fake service: listeners hand each request to Handle, which decodes it, finds its user,
 * records it, applies a matching fault and lets Answer pick a route. Finish then encodes the reply
 * and spoils it if the fault asks for that. Three locks split the shared state: one for routes,
 * faults and settings, one for the recorded requests, and one for stopping and held bodies.
 * Handlers, gate and log are copied under their lock and called outside it. Stop wakes all waits
 * before it drops the listeners.
 */
#include "FakeService.h"

#include "HttpListener.h"
#include "common/ServiceHosts.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

namespace {
// Far above the length of a real pattern, so an exact path beats every wildcard.
constexpr int kExactMatch = 1 << 30;
constexpr qint64 kTerabyte = 1LL << 40;

// How well a registered path matches a request path: -1 not at all, higher is better.
int PathScore(const QByteArray &pattern, const QByteArray &path)
{
    if (pattern == path)
        return kExactMatch;
    if (pattern.endsWith('*') && path.startsWith(pattern.left(pattern.size() - 1)))
        return pattern.size();
    return -1;
}

// Index of the entry that serves the request best, or -1.
template<typename Entry>
int BestMatch(const QList<Entry> &entries, const FakeRequest &request)
{
    int best = -1;
    int bestScore = -1;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        if (entry.method != request.method || entry.label != request.label)
            continue;
        const int score = PathScore(entry.path, request.path);
        // Strictly greater, so the earlier entry wins a tie, and a score of -1 never replaces the
        // starting value.
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// The client appends k_ec last: "?k_ec=T" or "&k_ec=T".
int TokenStart(const QByteArray &query)
{
    const int at = query.lastIndexOf("k_ec=");
    // The name must open the query or follow "&"; otherwise a parameter whose name merely ends in
    // "k_ec" would pass for the token.
    return at == 0 || (at > 0 && query[at - 1] == '&') ? at : -1;
}

QByteArray WithoutToken(const QByteArray &query)
{
    const int at = TokenStart(query);
    if (at < 0)
        return query;
    const int end = query.indexOf('&', at);
    // Leaves out the "&" before the token as well. "a=1&k_ec=T&b=2" has the token at 4 and its end
    // at 10, which leaves "a=1" and "b=2", joined again as "a=1&b=2".
    const QByteArray before = query.left(qMax(at - 1, 0));
    const QByteArray after = end < 0 ? QByteArray() : query.mid(end + 1);
    return before.isEmpty() || after.isEmpty() ? before + after : before + '&' + after;
}

bool IsForm(const FakeRequest &request)
{
    // Looks for the type anywhere in the header, so a charset after it does no harm. A request
    // without the header is no form.
    return request.Header("Content-Type").contains("x-www-form-urlencoded");
}

void Reject(FakeReply &reply, int status, const QString &error)
{
    reply.status = status;
    reply.SetJson({{QStringLiteral("state"), false}, {QStringLiteral("error"), error}});
}

QString Names(const QList<QByteArray> &names)
{
    QStringList texts;
    for (const QByteArray &name : names)
        texts << QString::fromLatin1(name);
    return texts.join(QLatin1Char(','));
}
} // namespace

FakeService::FakeService()
    : m_codec(std::make_shared<BodyCodec>())
{}

FakeService::~FakeService()
{
    Stop();
}

bool FakeService::Start(quint16 port)
{
    {
        // Cleared before the listener exists. After an earlier Stop, a delayed request would
        // otherwise end its wait at once and be answered with 503.
        QMutexLocker lock(&m_stopMutex);
        m_stopping = false;
    }
    m_plain.reset(NewListener());
    return m_plain->Start(port);
}

bool FakeService::StartTls(const QByteArray &certificatePem, const QByteArray &keyPem, quint16 port)
{
    {
        QMutexLocker lock(&m_stopMutex);
        m_stopping = false;
    }
    m_tls.reset(NewListener());
    return m_tls->Start(port, certificatePem, keyPem);
}

quint16 FakeService::Port() const
{
    // 0 before Start and after Stop.
    return m_plain ? m_plain->Port() : 0;
}

quint16 FakeService::TlsPort() const
{
    return m_tls ? m_tls->Port() : 0;
}

void FakeService::Stop()
{
    {
        // Waiting handlers are woken before the listeners go, so none is left asleep in a hang or
        // a held body. The lock is released first because each woken handler needs it to leave its
        // wait.
        QMutexLocker lock(&m_stopMutex);
        m_stopping = true;
        m_stopped.wakeAll();
    }
    m_plain.reset();
    m_tls.reset();
}

void FakeService::AddRoute(const QString &method,
                           const QString &label,
                           const QByteArray &path,
                           Handler handler,
                           Access access)
{
    QMutexLocker lock(&m_routesMutex);
    // Registering the same method, label and path again replaces the old route, so a test can
    // override a handler. Only identical patterns are replaced; a wildcard and an exact path live
    // side by side.
    m_routes.erase(std::remove_if(m_routes.begin(),
                                  m_routes.end(),
                                  [&](const Route &route) {
                                      return route.method == method && route.label == label
                                             && route.path == path;
                                  }),
                   m_routes.end());
    m_routes.append({method, label, path, std::move(handler), access});
}

void FakeService::SetFault(const QString &method,
                           const QString &label,
                           const QByteArray &path,
                           const FakeFault &fault)
{
    QMutexLocker lock(&m_routesMutex);
    // There is one fault for each method, label and path. Setting it again also starts its skip
    // and count afresh.
    for (FaultEntry &entry : m_faults) {
        if (entry.method == method && entry.label == label && entry.path == path) {
            entry.fault = fault;
            return;
        }
    }
    m_faults.append({method, label, path, fault});
}

void FakeService::ClearFaults()
{
    QMutexLocker lock(&m_routesMutex);
    m_faults.clear();
}

QList<FakeRequest> FakeService::Requests() const
{
    QMutexLocker lock(&m_recordMutex);
    return m_requests;
}

void FakeService::ClearRequests()
{
    QMutexLocker lock(&m_recordMutex);
    m_requests.clear();
}

bool FakeService::WaitForRequests(int count, int timeoutMs) const
{
    // One deadline covers the whole wait, however many requests wake it. When it runs out the
    // count is checked once more, as a request may have come at the last moment.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_recordMutex);
    while (m_requests.size() < count) {
        if (!m_recorded.wait(&m_recordMutex, deadline))
            return m_requests.size() >= count;
    }
    return true;
}

void FakeService::SetCodec(std::shared_ptr<const BodyCodec> codec)
{
    QMutexLocker lock(&m_routesMutex);
    // Null puts the default codec back, so the pointer Codec returns is never null.
    m_codec = codec ? std::move(codec) : std::make_shared<BodyCodec>();
}

QByteArray FakeService::EncodeMessage(const FakeRequest &request, const QByteArray &plain) const
{
    QByteArray data = plain;
    // An empty result means the codec refused. The key comes from the request's own message, so
    // this serves requests that DecodeData has read.
    return Codec()->EncodeMessage(request.messageKey, &data) ? data : QByteArray();
}

void FakeService::SetRequestLog(std::function<void(const QString &)> log)
{
    QMutexLocker lock(&m_routesMutex);
    m_log = std::move(log);
}

QString FakeService::LabelOf(const QString &host)
{
    // The bare domain gives an empty label, a host under it gives what stands before the suffix,
    // and a foreign host comes back whole. The host is expected in lower case, since only the
    // domains are lowered here.
    for (const QString &domain : {ServiceHosts::MainDomain(), ServiceHosts::TestDomain()}) {
        const QString suffix = QLatin1Char('.') + domain.toLower();
        if (host == domain.toLower())
            return QString();
        if (host.endsWith(suffix))
            return host.left(host.size() - suffix.size());
    }
    return host;
}

std::shared_ptr<const BodyCodec> FakeService::Codec() const
{
    QMutexLocker lock(&m_routesMutex);
    return m_codec;
}

void FakeService::Handle(FakeRequest &request, FakeReply &reply)
{
    // One codec is held for the whole request, so a SetCodec in between cannot decode with one and
    // encode with another.
    const std::shared_ptr<const BodyCodec> codec = Codec();
    request.label = LabelOf(request.host);
    const bool decoded = Decode(request, *codec);
    const QMap<QByteArray, QByteArray> cookies = request.Cookies();
    request.userId = Edit([&cookies](FakeState &state) { return state.SessionUser(cookies); });
    // Recorded after decoding, so tests see the decoded fields, and before any fault waits, so
    // WaitForRequests returns while a hanging request is still held. A request that failed to
    // decode is recorded too.
    Record(request);
    const std::optional<FakeFault> fault = TakeFault(request);
    // A wait cut short by Stop skips Finish, so this 503 goes out without encoding or any other
    // change.
    if (fault && !Wait(*fault)) {
        Reject(reply, 503, QStringLiteral("服务已停止"));
    } else {
        if (decoded)
            Answer(request, reply);
        else
            Reject(reply, 400, QStringLiteral("请求无法解析"));
        Finish(request, *codec, fault, reply);
    }
    Log(request, reply);
}

bool FakeService::Decode(FakeRequest &request, const BodyCodec &codec) const
{
    request.params = FakeRequest::ParseForm(WithoutToken(request.query));
    request.plainBody = request.body;
    const int token = TokenStart(request.query);
    if (token >= 0) {
        request.encoded = true;
        const int end = request.query.indexOf('&', token);
        // The name and "=" take 5 characters. For "a=1&k_ec=T" the token starts at 4, the value is
        // "T" and the signed text is "a=1".
        const QByteArray value = request.query.mid(token + 5, end < 0 ? -1 : end - token - 5);
        const QByteArray signedText = request.query.left(qMax(token - 1, 0));
        // The plain body starts as the raw one and is handed over to be rewritten; the session is
        // kept for encoding the reply.
        if (!codec.DecodeRequest(signedText, value, &request.plainBody, &request.codecSession))
            return false;
    }
    // A lone part named "data" is a message of its own. It ends decoding here, so form stays empty
    // for it.
    if (request.parts.size() == 1 && request.parts.first().name == "data")
        return DecodeData(request, codec, request.parts.first().content);
    if (!IsForm(request))
        return true;
    // Only a body that is nothing but one data field counts as a message; "data=x&y=1" is an
    // ordinary form.
    if (request.plainBody.startsWith("data=") && !request.plainBody.contains('&')) {
        QByteArray data = request.plainBody.mid(5);
        if (!DecodeData(request, codec, QByteArray::fromPercentEncoding(data.replace('+', ' '))))
            return false;
    }
    // After a message this parses the decoded text, so handlers read the same fields whichever way
    // the form was sent.
    request.form = FakeRequest::ParseForm(request.plainBody);
    return true;
}

bool FakeService::DecodeData(FakeRequest &request, const BodyCodec &codec, const QByteArray &data)
{
    // Set before decoding, so a message that fails is still marked as one in the record.
    request.messageEncoded = true;
    if (!codec.DecodeMessage(data, &request.plainBody, &request.messageKey))
        return false;
    request.messageSecondKey = codec.MessageSecondKey(request.messageKey);
    return true;
}

void FakeService::SetRecordBodies(bool on)
{
    QMutexLocker lock(&m_recordMutex);
    m_recordBodies = on;
}

void FakeService::Record(const FakeRequest &request)
{
    QMutexLocker lock(&m_recordMutex);
    m_requests.append(request);
    // Only the recorded copy loses its bodies; the handler still gets them, and the decoded form
    // fields stay in the record.
    if (!m_recordBodies) {
        m_requests.last().body.clear();
        m_requests.last().plainBody.clear();
        m_requests.last().parts.clear();
    }
    m_recorded.wakeAll();
}

std::optional<FakeFault> FakeService::TakeFault(const FakeRequest &request)
{
    QMutexLocker lock(&m_routesMutex);
    // Only the best match is looked at. If it does not apply to this request, no less specific
    // fault takes its place.
    const int at = BestMatch(m_faults, request);
    // A request's body hold was taken before its body was read.
    if (at < 0 || m_faults[at].fault.kind == FakeFault::HoldRequest
        || !m_faults[at].fault.AppliesTo(request.query,
                                         request.Header(m_faults[at].fault.headerName)))
        return std::nullopt;
    // Skips are used up before the count: skip 2 with count 1 lets two matching requests through,
    // hits the third and is then gone.
    if (m_faults[at].fault.skip > 0) {
        --m_faults[at].fault.skip;
        return std::nullopt;
    }
    // Copied before the entry may be removed, since the reference to its count dies with it.
    const FakeFault fault = m_faults[at].fault;
    int &count = m_faults[at].fault.count;
    // A count of 0 from the start is never lowered, so such a fault stays until it is cleared.
    if (count > 0 && --count == 0)
        m_faults.removeAt(at);
    return fault;
}

HttpListener *FakeService::NewListener()
{
    // The second function gets the request head and decides whether reading its body must pause. A
    // negative number means no hold, and then no wait function is set.
    return new HttpListener(
        [this](FakeRequest &request, FakeReply &reply) { Handle(request, reply); },
        [this](const FakeRequest &head) {
            HttpListener::BodyHold hold;
            hold.after = TakeBodyHold(head);
            // The service outlives its listeners' handlers, so this stays valid.
            if (hold.after >= 0)
                hold.wait = [this] {
                    return WaitForRelease();
                };
            return hold;
        });
}

qint64 FakeService::TakeBodyHold(const FakeRequest &head)
{
    // The head has no label yet, and matching needs one, so a copy is completed here.
    FakeRequest request = head;
    request.label = LabelOf(request.host);
    QMutexLocker lock(&m_routesMutex);
    const int at = BestMatch(m_faults, request);
    if (at < 0 || m_faults[at].fault.kind != FakeFault::HoldRequest
        || !m_faults[at].fault.AppliesTo(request.query,
                                         request.Header(m_faults[at].fault.headerName)))
        return -1;
    FakeFault &fault = m_faults[at].fault;
    if (fault.skip > 0) {
        --fault.skip;
        return -1;
    }
    // Read before the entry may be removed. Skip and count work as in TakeFault.
    const qint64 after = fault.bytes;
    if (fault.count > 0 && --fault.count == 0)
        m_faults.removeAt(at);
    return after;
}

// False when the service stopped during the wait.
bool FakeService::Wait(const FakeFault &fault)
{
    if (fault.kind != FakeFault::Delay && fault.kind != FakeFault::Hang)
        return true;
    // A hang has no time limit and ends only with Stop.
    QDeadlineTimer deadline = fault.kind == FakeFault::Hang
                                  ? QDeadlineTimer(QDeadlineTimer::Forever)
                                  : QDeadlineTimer(fault.delayMs);
    QMutexLocker lock(&m_stopMutex);
    // ReleaseHolds wakes the same condition, so a wake-up alone proves nothing and the wait goes
    // on with the same deadline. Running out of time leaves the loop with true.
    while (!m_stopping) {
        if (!m_stopped.wait(&m_stopMutex, deadline))
            break;
    }
    return !m_stopping;
}

void FakeService::ReleaseHolds()
{
    QMutexLocker lock(&m_stopMutex);
    // A counter instead of a flag: each waiter compares it with the value it found on arrival, so
    // one call frees all bodies held now and none that come later.
    ++m_releases;
    m_stopped.wakeAll();
}

int FakeService::HeldCount() const
{
    QMutexLocker lock(&m_stopMutex);
    // Goes up with every hold that begins and is not lowered on release, so a test compares it
    // with the number of holds it expects so far.
    return m_held;
}

// False when the service stopped before the test released the body.
bool FakeService::WaitForRelease()
{
    QMutexLocker lock(&m_stopMutex);
    ++m_held;
    const int releases = m_releases;
    while (!m_stopping && m_releases == releases)
        m_stopped.wait(&m_stopMutex);
    return !m_stopping;
}

void FakeService::Answer(const FakeRequest &request, FakeReply &reply)
{
    Handler handler;
    Access access = Access::Open;
    std::function<bool(const FakeRequest &, FakeReply &)> gate;
    {
        // Handler and gate are copied here and run after the lock is gone, so a slow handler does
        // not block other requests and may itself change routes or faults.
        QMutexLocker lock(&m_routesMutex);
        gate = m_gate;
        const int at = BestMatch(m_routes, request);
        if (at >= 0) {
            handler = m_routes[at].handler;
            access = m_routes[at].access;
        }
    }
    // The order decides the answer: an unknown route gives 404, a missing session on a signed-in
    // route gives the forced logout with status 200, and only then does the gate run. A gate that
    // returns true has filled the reply itself, so the handler is left out. Open routes never ask
    // it.
    if (!handler)
        Reject(reply, 404, QStringLiteral("接口不存在"));
    else if (access == Access::SignedIn && request.userId == 0)
        reply.SetJson(FakeReply::ForcedLogout());
    else if (access == Access::Open || !gate || !gate(request, reply))
        handler(request, reply);
}

void FakeService::SetGate(std::function<bool(const FakeRequest &, FakeReply &)> gate)
{
    QMutexLocker lock(&m_routesMutex);
    m_gate = std::move(gate);
}

void FakeService::Finish(const FakeRequest &request,
                         const BodyCodec &codec,
                         const std::optional<FakeFault> &fault,
                         FakeReply &reply)
{
    const auto is = [&fault](FakeFault::Kind kind) {
        return fault && fault->kind == kind;
    };
    // Set before encoding, so a reply given any status but 200 goes out unencoded.
    if (is(FakeFault::Status))
        reply.status = fault->status;
    // The status stays as it was, and the page is still encoded for an encoded request, so the
    // client decodes it well and then finds no JSON.
    if (is(FakeFault::NotJson)) {
        reply.contentType = "text/html; charset=utf-8";
        reply.body = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    }
    // Only a successful reply is encoded: the client decodes nothing else.
    if (request.encoded && reply.status == 200 && !reply.plain
        && !codec.EncodeReply(request.codecSession, &reply.body)) {
        Reject(reply, 500, QStringLiteral("回复编码失败"));
    }
    // Comes after encoding, so the damage hits the bytes the client must decode. An empty body
    // gets some text first, as there must be a byte to change.
    if (is(FakeFault::Undecodable)) {
        if (reply.body.isEmpty())
            reply.body = "undecodable";
        const int middle = reply.body.size() / 2;
        // The mask is not zero, so the byte is sure to differ.
        reply.body[middle] = char(reply.body[middle] ^ 0x5a);
    }
    // Without a size in the fault, HugeLength announces 2^40 bytes; Endless announces no length at
    // all.
    if (is(FakeFault::Endless) || is(FakeFault::HugeLength)) {
        reply.endless = true;
        if (is(FakeFault::HugeLength))
            reply.announcedLength = fault->bytes > 0 ? fault->bytes : kTerabyte;
        else
            reply.announcedLength = -1;
    }
    if (is(FakeFault::CutBody)) {
        if (!reply.bodyFile.isEmpty()) {
            // Half of the file, capped because sendBytes is an int.
            reply.sendBytes = int(qMin<qint64>(QFileInfo(reply.bodyFile).size() / 2, INT_MAX));
        } else {
            // An empty body could not break off, so it gets 64 bytes, of which 32 are sent.
            if (reply.body.isEmpty())
                reply.body = QByteArray(64, 'x');
            reply.sendBytes = reply.body.size() / 2;
        }
    }
    if (is(FakeFault::HoldBody)) {
        reply.holdAfter = fault->bytes;
        // The service outlives its listeners' handlers, so this stays valid.
        reply.hold = [this] {
            return WaitForRelease();
        };
    }
    // Turns a partial answer into a whole one, as from a host that ignores the range. Other
    // replies pass unchanged.
    if (is(FakeFault::WholeBody) && reply.status == 206) {
        reply.status = 200;
        reply.chunked = true;
    }
}

void FakeService::Log(const FakeRequest &request, const FakeReply &reply)
{
    // Called outside the lock, so the log function may call back into the service.
    std::function<void(const QString &)> log;
    {
        QMutexLocker lock(&m_routesMutex);
        log = m_log;
    }
    if (!log)
        return;
    QList<QByteArray> params;
    for (const QString &name : request.params.keys())
        params << name.toUtf8();
    if (request.encoded)
        params << "k_ec";
    // Parameters and cookies appear by name alone, which keeps session values out of the log. The
    // request size is that of the body as received, before decoding.
    log(QStringLiteral("%1 %2%3 query[%4] body %5 B cookies[%6] -> %7 (%8 B)")
            .arg(request.method, request.host, QString::fromLatin1(request.path))
            .arg(Names(params))
            .arg(request.body.size())
            .arg(Names(request.Cookies().keys()))
            .arg(reply.status)
            .arg(reply.body.size()));
}
