#pragma once

#include <QByteArray>

// The service's half of the codec: opens what the ecVyn library sealed and
// seals replies that only the requesting process can open. Holds the service's
// private key, so it belongs to the service (and its test double), never to a
// program. Methods are const and safe on any thread.
class EcService
{
public:
    // The process a request came from; its replies are sealed to it.
    struct Client
    {
        QByteArray publicKey; // 32 raw bytes
        quint32 appCode = 0;
    };
    // A "data" message: its client, the message key its reply must use and
    // the second key its sender added (empty for none).
    struct Message
    {
        Client client;
        QByteArray key;
        QByteArray secondKey;
    };
    // What an upload token vouches for.
    struct UploadToken
    {
        quint32 userId = 0;
        qint32 time = 0;
        quint64 fileSize = 0;
        QByteArray fileId;
        QByteArray sign;
        QByteArray data;
        bool operator==(const UploadToken &other) const;
    };

    // privateKeyHex: the service's X25519 private key, 64 hex digits.
    explicit EcService(const QByteArray &privateKeyHex);
    bool IsValid() const { return !m_publicKey.isEmpty(); }
    QByteArray PublicKeyHex() const { return m_publicKey.toHex(); }

    // HTTP exchanges. kEc is the "k_ec" value of the address; a POST body is
    // the cipher text, a GET query the raw text between "?" and "&k_ec=".
    bool DecodeBody(const QByteArray &kEc,
                    const QByteArray &body,
                    QByteArray *plain,
                    Client *client) const;
    bool CheckQuery(const QByteArray &kEc, const QByteArray &query, Client *client) const;
    // A reply body for ecVyn_decode; also the reply to message-server frames.
    QByteArray EncodeReply(const Client &client, const QByteArray &plain) const;

    // The message codec: data is the "data" field after percent-decoding; the
    // reply is text to put into a reply's "data" field.
    bool DecodeMessage(const QByteArray &data, QByteArray *plain, Message *message) const;
    QByteArray EncodeMessageReply(const Message &message, const QByteArray &plain) const;

    // Message-server bodies: a normal request, and the login request whose
    // 48-byte head token must match the head's user id.
    bool DecodeFrame(const QByteArray &body, QByteArray *plain, Client *client) const;
    bool DecodeLoginFrame(quint32 userId,
                          const QByteArray &token,
                          const QByteArray &body,
                          QByteArray *plain,
                          Client *client) const;

    bool OpenUploadToken(const QByteArray &token, UploadToken *fields) const;
    bool CheckUploadToken(const QByteArray &token, const UploadToken &expected) const;

private:
    bool OpenWhole(unsigned char kind,
                   const QByteArray &context,
                   const QByteArray &data,
                   QByteArray *plain,
                   Client *client) const;

    QByteArray m_privateKey;
    QByteArray m_publicKey;
};
