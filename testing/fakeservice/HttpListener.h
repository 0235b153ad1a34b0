#pragma once

#include "FakeReply.h"
#include "FakeRequest.h"

#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class ContentReader;
class Server;
struct Request;
struct Response;
} // namespace httplib

// One listening socket on 127.0.0.1 with its own accept thread. It accepts
// requests in origin form and in the absolute form that a client sends to an
// HTTP proxy, and hands each one, body read, to the handler.
class HttpListener
{
public:
    using Handler = std::function<void(FakeRequest &, FakeReply &)>;
    // Where reading a request's body stops, and what it waits on there
    // (false gives the request up); asked with the request's head.
    struct BodyHold
    {
        qint64 after = -1;
        std::function<bool()> wait;
    };
    using HoldCheck = std::function<BodyHold(const FakeRequest &head)>;

    explicit HttpListener(Handler handler, HoldCheck holdCheck = HoldCheck());
    ~HttpListener();
    HttpListener(const HttpListener &) = delete;
    HttpListener &operator=(const HttpListener &) = delete;

    // Port 0 lets the system choose. With a certificate and key (PEM) the
    // listener speaks TLS. False when it cannot listen.
    bool Start(quint16 port, const QByteArray &certificatePem = {}, const QByteArray &keyPem = {});
    quint16 Port() const { return m_port; }
    // Waits for the handlers still running; the caller wakes any that hang.
    void Stop();

private:
    bool Create(const QByteArray &certificatePem, const QByteArray &keyPem);
    void Route();
    void Serve(const httplib::Request &req,
               httplib::Response &res,
               const httplib::ContentReader *reader);

    Handler m_handler;
    HoldCheck m_holdCheck;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
};
