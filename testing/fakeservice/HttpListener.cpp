/*
 * Runs a cpp-httplib server on the loopback address, with TLS when a certificate is given, and
 * passes its requests to one handler. Start creates the server, sets the routes, binds the port
 * and then runs the accept loop on m_thread; Stop ends the loop and joins the thread before it
 * frees the server. Serve turns the library's request into a FakeRequest, calls the handler and
 * lets ToResponse choose how the FakeReply is sent. The handler runs on the server's worker
 * threads, so calls can overlap. Streamed bodies are produced after Serve has returned, which is
 * why their providers own their data through shared pointers.
 */
#include "HttpListener.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <httplib.h>
#include <openssl/pem.h>

namespace {
// A worker stays with its connection while that is kept alive, so this also bounds how many
// connections are served at once; further ones wait in the queue.
constexpr size_t kWorkerThreads = 16;
// Short, so that stopping does not wait long on a client's idle connection.
constexpr time_t kKeepAliveSecs = 1;
constexpr size_t kKeepAliveRequests = 1000;
constexpr std::chrono::seconds kStartWait(5);
constexpr size_t kEndlessChunk = 64 * 1024;
constexpr size_t kEndlessBound = size_t(512) * 1024 * 1024;
constexpr size_t kStreamChunk = 1024 * 1024;
// Limits what an announced length can reserve in advance. 1 GiB still fits the int that
// QByteArray::reserve is given.
constexpr long long kReserveBound = 1024LL * 1024 * 1024;

QByteArray Bytes(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

std::string Std(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Cuts the port but leaves a bracketed IPv6 address whole: in "[::1]:80" no bracket follows the
// last colon, so ":80" goes, while in "[::1]" one does and nothing is cut. Lower case lets hosts
// be compared as plain text.
QString HostWithoutPort(QByteArray authority)
{
    const int colon = authority.lastIndexOf(':');
    if (colon >= 0 && authority.indexOf(']', colon) < 0)
        authority.truncate(colon);
    return QString::fromLatin1(authority).toLower();
}

// A proxy request names the host in its target; a direct one only in "Host".
void SplitTarget(const httplib::Request &req, FakeRequest *request)
{
    QByteArray target = Bytes(req.target);
    QByteArray authority = Bytes(req.get_header_value("Host"));
    const int scheme = target.indexOf("://");
    // The first slash must belong to the "://" itself. A direct request whose query holds an
    // address has a slash at index 0, so it is not taken for a proxy target.
    if (scheme > 0 && target.indexOf('/') > scheme) {
        const int start = scheme + 3;
        int end = start;
        while (end < target.size() && target[end] != '/' && target[end] != '?')
            ++end;
        authority = target.mid(start, end - start);
        // What is left is the path with its query. It is empty when the target ended with the
        // host, or starts with "?" when the query follows the host directly; the path then becomes
        // "/" below.
        target = target.mid(end);
    }
    const int question = target.indexOf('?');
    request->path = question < 0 ? target : target.left(question);
    request->query = question < 0 ? QByteArray() : target.mid(question + 1);
    if (request->path.isEmpty())
        request->path = "/";
    request->host = HostWithoutPort(authority);
}

FakeRequest ToFakeRequest(const httplib::Request &req)
{
    // The library adds these entries to the headers itself to tell the connection's addresses; the
    // client did not send them.
    static const std::set<std::string> kInternal{
        "REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};
    FakeRequest request;
    request.method = QString::fromStdString(req.method);
    SplitTarget(req, &request);
    for (const auto &header : req.headers) {
        if (!kInternal.count(header.first))
            request.headers.append({Bytes(header.first), Bytes(header.second)});
    }
    // Empty for a request that comes with a content reader; ReadBody fills the body or the parts
    // afterwards.
    request.body = Bytes(req.body);
    return request;
}

// False when the body ended before its length: the client went.
bool ReadBody(const httplib::Request &req,
              const httplib::ContentReader &reader,
              const HttpListener::BodyHold &hold,
              FakeRequest *request)
{
    if (!req.is_multipart_form_data()) {
        // Room for the announced length at once: a body grown piece by piece
        // is copied over at each step below the allocator's mapping bound.
        const long long announced = std::atoll(req.get_header_value("Content-Length").c_str());
        if (announced > 0)
            request->body.reserve(int(std::min<long long>(announced, kReserveBound)));
        // Makes the hold happen once, at the first piece that brings the body to hold.after bytes
        // or more. A negative hold.after means no hold, and a wait that returns false stops the
        // reading, so the body counts as incomplete. The callback may refer to this local because
        // the reader finishes before the function returns.
        bool held = false;
        return reader([request, &hold, &held](const char *data, size_t length) {
            request->body.append(data, int(length));
            if (hold.after < 0 || held || request->body.size() < hold.after)
                return true;
            held = true;
            return !hold.wait || hold.wait();
        });
    }
    // The first callback opens a part and the second appends to the newest one, possibly in
    // several pieces. The hold applies to plain bodies only.
    return reader(
        [request](const httplib::MultipartFormData &part) {
            request->parts.append(
                {Bytes(part.name), Bytes(part.filename), Bytes(part.content_type), QByteArray()});
            return true;
        },
        [request](const char *data, size_t length) {
            request->parts.last().content.append(data, int(length));
            return true;
        });
}

// Zeros until the client goes: the write fails then, and the provider ends.
// The bound keeps a client that reads everything from tying the server up.
void SendEndless(const FakeReply &reply, httplib::Response &res)
{
    const auto chunk = std::make_shared<std::string>(kEndlessChunk, '\0');
    const auto write = [chunk](size_t offset, httplib::DataSink &sink) {
        return offset < kEndlessBound && sink.write(chunk->data(), chunk->size());
    };
    // Without an announced length the reply goes out chunked; otherwise the client is told
    // announcedLength. Both use the same writer, which returns false at the bound and so ends the
    // connection.
    if (reply.announcedLength < 0) {
        res.set_chunked_content_provider(Std(reply.contentType), write);
        return;
    }
    res.set_content_provider(
        size_t(reply.announcedLength),
        Std(reply.contentType),
        [write](size_t offset, size_t, httplib::DataSink &sink) { return write(offset, sink); });
}

void SendStalling(const FakeReply &reply, httplib::Response &res)
{
    const auto body = std::make_shared<std::string>(Std(reply.body));
    // A stallAfter beyond the body is cut to its size, and the body then goes out whole without a
    // stall.
    const size_t stall = std::min(size_t(reply.stallAfter), body->size());
    res.set_content_provider(body->size(),
                             Std(reply.contentType),
                             [body, stall](size_t offset, size_t length, httplib::DataSink &sink) {
                                 // With a body of 10 bytes and stallAfter 4, the client is told
                                 // 10, gets 4, and the calls that follow at offset 4 send nothing.
                                 if (offset < stall)
                                     return sink.write(body->data() + offset,
                                                       std::min(length, stall - offset));
                                 // Nothing more; the server asks again until the client is gone or
                                 // it stops.
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                 return sink.is_writable();
                             });
}

// The body of a reply read piece by piece: from memory or from a file on disk.
class BodySource
{
public:
    explicit BodySource(const FakeReply &reply)
        : m_memory(reply.body)
        , m_file(reply.bodyFile)
    {
        // The file's name, not its open state, decides the source from here on. A missing file has
        // size 0, which SendStreamed answers with an empty body; one that exists but cannot be
        // opened fails at the seek in Write.
        if (!reply.bodyFile.isEmpty())
            m_file.open(QIODevice::ReadOnly);
    }

    size_t Size() const
    {
        return m_file.fileName().isEmpty() ? size_t(m_memory.size()) : size_t(m_file.size());
    }

    bool Write(size_t offset, size_t end, httplib::DataSink &sink)
    {
        if (end <= offset)
            return true;
        if (m_file.fileName().isEmpty())
            return sink.write(m_memory.constData() + offset, end - offset);
        if (!m_file.seek(qint64(offset)))
            return false;
        // May return fewer bytes than asked. The server moves its offset by what was written, so
        // the next call goes on from there; an empty read is a failure, as no progress would
        // follow.
        const QByteArray bytes = m_file.read(qint64(end - offset));
        return !bytes.isEmpty() && sink.write(bytes.constData(), size_t(bytes.size()));
    }

private:
    QByteArray m_memory;
    QFile m_file;
};

// What a streamed reply has done so far; each provider call runs on the one
// thread that serves the connection.
struct StreamState
{
    BodySource source;
    // A position in the whole body at which sending stops and the connection closes; negative
    // means no limit.
    qint64 sendBytes;
    // Counted from the first byte sent, not from the start of the body; negative means no hold.
    qint64 holdAfter;
    std::function<bool()> hold;
    qint64 first = -1;
    bool held = false;

    explicit StreamState(const FakeReply &reply)
        : source(reply)
        , sendBytes(reply.sendBytes)
        , holdAfter(reply.holdAfter)
        , hold(reply.hold)
    {}

    // Sends the next piece at offset; false closes the connection.
    bool Next(size_t offset, size_t length, httplib::DataSink &sink)
    {
        // Remembers where this reply starts, which is not 0 for a range request. For a range from
        // byte 100 with holdAfter 50 the hold comes at byte 150, while a sendBytes of 120 would
        // end the reply at byte 120.
        if (first < 0)
            first = qint64(offset);
        // At most 1 MiB per call, so a large file is not read into memory at once. The limits
        // below can only shorten the piece.
        size_t end = offset + std::min(length, kStreamChunk);
        if (sendBytes >= 0) {
            if (offset >= size_t(sendBytes))
                return false;
            end = std::min(end, size_t(sendBytes));
        }
        if (holdAfter >= 0 && !held) {
            const size_t at = size_t(first + holdAfter);
            if (offset >= at) {
                // Set before the call so that the hold runs once. A missing hold function or one
                // that returns false closes the connection at this point.
                held = true;
                if (!hold || !hold())
                    return false;
            } else {
                // Ends the piece exactly at the hold, so the bytes before it have been written
                // when a later call waits.
                end = std::min(end, at);
            }
        }
        return source.Write(offset, end, sink);
    }
};

// A body from disk or one that holds: streamed, ranges cut by the server.
void SendStreamed(const FakeReply &reply, httplib::Response &res)
{
    // The provider is a std::function and must be copyable, which a QFile is not. The shared
    // pointer solves that, makes copies share `first` and `held`, and keeps the source alive until
    // the reply ends.
    const auto state = std::make_shared<StreamState>(reply);
    const size_t size = state->source.Size();
    if (size == 0) {
        // A provider of no bytes would never end the reply.
        res.set_content(std::string(), Std(reply.contentType));
        return;
    }
    if (reply.chunked) {
        res.set_chunked_content_provider(Std(reply.contentType),
                                         [state, size](size_t offset, httplib::DataSink &sink) {
                                             // A chunked reply announces no length, so its end
                                             // must be told with done(). For the same reason Next
                                             // is given the rest of the body as the length.
                                             if (offset >= size) {
                                                 sink.done();
                                                 return true;
                                             }
                                             return state->Next(offset, size - offset, sink);
                                         });
        return;
    }
    // Here the full size is known, so the server can cut the request's range and call the provider
    // with offsets inside it.
    res.set_content_provider(size,
                             Std(reply.contentType),
                             [state](size_t offset, size_t length, httplib::DataSink &sink) {
                                 return state->Next(offset, length, sink);
                             });
}

// Status and headers are set for every kind of reply; then the first matching kind wins: endless,
// stalling, streamed, chunked from memory, whole, and last cut short by sendBytes. Changing the
// order changes what a reply with several of these fields does; an endless one, for example,
// ignores stallAfter.
void ToResponse(const FakeReply &reply, httplib::Response &res)
{
    res.status = reply.status;
    for (const auto &header : reply.headers)
        res.set_header(Std(header.first), Std(header.second));
    if (reply.endless) {
        SendEndless(reply, res);
        return;
    }
    if (reply.stallAfter >= 0) {
        SendStalling(reply, res);
        return;
    }
    if (!reply.bodyFile.isEmpty() || reply.holdAfter >= 0) {
        SendStreamed(reply, res);
        return;
    }
    if (reply.chunked && reply.sendBytes < 0) {
        const auto body = std::make_shared<std::string>(Std(reply.body));
        res.set_chunked_content_provider(
            Std(reply.contentType), [body](size_t offset, httplib::DataSink &sink) {
                if (offset < body->size())
                    sink.write(body->data() + offset, body->size() - offset);
                else
                    sink.done();
                return true;
            });
        return;
    }
    if (reply.sendBytes < 0) {
        res.set_content(Std(reply.body), Std(reply.contentType));
        return;
    }
    // A provider that fails after its share makes the server close the connection.
    const auto body = std::make_shared<std::string>(Std(reply.body));
    // With a body of 10 bytes and sendBytes 4, the client is told 10 and gets 4, and the next call
    // fails at offset 4. A sendBytes at or above the size lets the whole body through.
    const size_t send = std::min(size_t(reply.sendBytes), body->size());
    res.set_content_provider(body->size(),
                             Std(reply.contentType),
                             [body, send](size_t offset, size_t, httplib::DataSink &sink) {
                                 if (offset >= send)
                                     return false;
                                 return sink.write(body->data() + offset, send - offset);
                             });
}

// Owns the parsed certificate and key for the time the TLS server is built. Text that cannot be
// parsed leaves a null pointer, which Create checks for and which the OpenSSL free functions
// accept.
struct PemObjects
{
    X509 *certificate = nullptr;
    EVP_PKEY *key = nullptr;

    PemObjects(const QByteArray &certificatePem, const QByteArray &keyPem)
    {
        BIO *bio = BIO_new_mem_buf(certificatePem.constData(), certificatePem.size());
        certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        bio = BIO_new_mem_buf(keyPem.constData(), keyPem.size());
        key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
    }
    ~PemObjects()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};
} // namespace

HttpListener::HttpListener(Handler handler, HoldCheck holdCheck)
    : m_handler(std::move(handler))
    , m_holdCheck(std::move(holdCheck))
{}

HttpListener::~HttpListener()
{
    // A std::thread destroyed while still joinable ends the program, and the route handlers hold
    // `this`; both need the server stopped first.
    Stop();
}

// Port 0 takes any free port, kept in m_port. Returns false for an unusable certificate or key, a
// port that cannot be bound, or a loop that does not run within kStartWait.
bool HttpListener::Start(quint16 port, const QByteArray &certificatePem, const QByteArray &keyPem)
{
    // A running server must go first: its thread has to be joined before m_thread can take a new
    // one.
    Stop();
    if (!Create(certificatePem, keyPem))
        return false;
    Route();
    // The two calls answer differently, one with the port it found and the other with a bool, so
    // both are brought to one form: the port, or a value not above 0 on failure.
    const int bound = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                                : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        m_server.reset();
        return false;
    }
    m_port = quint16(bound);
    // The socket already listens, so clients may connect before this thread runs.
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    // The thread uses a plain pointer to the server, which holds because Stop joins before it
    // resets m_server. `ended` lets the wait below give up at once when the loop returns early.
    m_thread = std::thread([server = m_server.get(), ended] {
        server->listen_after_bind();
        *ended = true;
    });
    // The server ignores stop() until its loop runs; wait for it so Stop cannot be lost.
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    while (!m_server->is_running() && !*ended && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server->is_running();
}

void HttpListener::Stop()
{
    if (!m_server)
        return;
    // The order matters: stop() makes the loop return, the join waits for that, and only then may
    // the server the thread uses be destroyed.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    m_port = 0;
}

bool HttpListener::Create(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    if (certificatePem.isEmpty()) {
        m_server = std::make_unique<httplib::Server>();
    } else {
        // Freed at the end of this block. The SSL context takes its own references to both
        // objects, so the server keeps working without them.
        const PemObjects pem(certificatePem, keyPem);
        if (!pem.certificate || !pem.key)
            return false;
        m_server = std::make_unique<httplib::SSLServer>(pem.certificate, pem.key);
    }
    if (!m_server->is_valid()) {
        m_server.reset();
        return false;
    }
    // The server owns and deletes the pool made here.
    m_server->new_task_queue = [] {
        return new httplib::ThreadPool(kWorkerThreads);
    };
    // Without it a reused connection waits on delayed acknowledgements (about 40 ms).
    m_server->set_tcp_nodelay(true);
    m_server->set_keep_alive_timeout(kKeepAliveSecs);
    m_server->set_keep_alive_max_count(kKeepAliveRequests);
    return true;
}

void HttpListener::Route()
{
    // Every target goes to Serve: absolute proxy targets are not paths a pattern could sort.
    const std::string any = ".*";
    const httplib::Server::Handler plain
        = [this](const httplib::Request &req, httplib::Response &res) {
              Serve(req, res, nullptr);
          };
    const httplib::Server::HandlerWithContentReader withBody
        = [this](const httplib::Request &req,
                 httplib::Response &res,
                 const httplib::ContentReader &reader) {
              Serve(req, res, &reader);
          };
    // Methods with a body are registered twice: the library uses the reader version when it
    // expects a body and the plain one otherwise. HEAD requests go to the Get handler.
    m_server->Get(any, plain).Options(any, plain);
    m_server->Post(any, plain).Post(any, withBody);
    m_server->Put(any, plain).Put(any, withBody);
    m_server->Patch(any, plain).Patch(any, withBody);
    m_server->Delete(any, plain).Delete(any, withBody);
}

void HttpListener::Serve(const httplib::Request &req,
                         httplib::Response &res,
                         const httplib::ContentReader *reader)
{
    FakeRequest request = ToFakeRequest(req);
    if (reader) {
        // Asked before the body is read, so the check sees the method, host, path and headers, but
        // an empty body.
        const BodyHold hold = m_holdCheck ? m_holdCheck(request) : BodyHold();
        request.bodyComplete = ReadBody(req, *reader, hold, &request);
    }
    FakeReply reply;
    // Also called when the body broke off; bodyComplete is how the handler can tell.
    m_handler(request, reply);
    // The server cuts a body to the request's range after the handler; its
    // request object is its own, not a const one, so the range can go.
    if (reply.ignoreRange)
        const_cast<httplib::Request &>(req).ranges.clear();
    ToResponse(reply, res);
}
