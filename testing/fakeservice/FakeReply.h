#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// What a route handler answers. The body goes out as it stands; the service
// encodes it afterwards when the request came in encoded mode.
struct FakeReply
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // When 0 or more, only that many body bytes go out under the full
    // Content-Length before the connection closes: a reply that breaks off.
    int sendBytes = -1;
    // Zeros in place of the body, without end until the client goes (or a
    // bound far above any client's limit is reached), under this
    // Content-Length; below 0, chunked without a length.
    bool endless = false;
    qint64 announcedLength = -1;
    // Goes out as it stands even to a request in encoded mode, as the
    // captcha host's pictures do.
    bool plain = false;
    // When 0 or more, the body stops after that many bytes (counted from its
    // start, whatever range was asked) and the connection stays open without
    // more data until the client goes or the service stops: a stalled transfer.
    qint64 stallAfter = -1;
    // The body goes out chunked, without a length, and so whole whatever
    // range the request asks for.
    bool chunked = false;
    // The body goes out whole under its own length whatever range the
    // request asks for, as from a host that serves no ranges.
    bool ignoreRange = false;
    // When set, the body is this file's bytes, read as they go out.
    QString bodyFile;
    // When 0 or more, the body stops after that many bytes (counted from the
    // first byte this reply sends) and hold runs; the rest follows when it
    // returns true, the connection closes when it returns false.
    qint64 holdAfter = -1;
    std::function<bool()> hold;

    void SetJson(const QJsonObject &object);
    void AddHeader(const QByteArray &name, const QByteArray &value);
    // "Set-Cookie: name=value; path=/", as the service's session cookies come.
    void SetCookie(const QByteArray &name, const QByteArray &value);

    // A reply that ends the session: the client treats it as a forced logout.
    static QJsonObject ForcedLogout();
    // A reply that demands a security check at the given address.
    static QJsonObject SecurityCheck(const QString &url);
};
