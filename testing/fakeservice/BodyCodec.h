#pragma once

#include <QByteArray>

// The service's side of the body codec. The fake calls it for requests in
// encoded mode (a "k_ec" query value) and for "data=" bodies; this base passes
// everything through unchanged, and the real codec overrides it.
class BodyCodec
{
public:
    virtual ~BodyCodec();

    // `signedText` is the query before k_ec (what a GET's token covers), `token`
    // the k_ec value; `body` holds the encoded POST body (empty for a GET) and
    // receives the plain one. `session` receives what EncodeReply needs.
    // False when the request cannot be decoded.
    virtual bool DecodeRequest(const QByteArray &signedText,
                               const QByteArray &token,
                               QByteArray *body,
                               QByteArray *session) const;
    virtual bool EncodeReply(const QByteArray &session, QByteArray *body) const;

    // The value of a "data=" field (escapes already undone) into the plain
    // body and the message key that reply fields are encoded with.
    virtual bool DecodeMessage(const QByteArray &data, QByteArray *plain, QByteArray *key) const;
    virtual bool EncodeMessage(const QByteArray &key, QByteArray *data) const;
    // The second key the sender sealed beside the message key DecodeMessage
    // gave; empty for none.
    virtual QByteArray MessageSecondKey(const QByteArray &key) const;

    // What an upload initialisation's token must vouch for.
    struct UploadFields
    {
        quint32 userId = 0;
        qint32 time = 0;
        quint64 fileSize = 0;
        QByteArray fileId;
        QByteArray sign;
        QByteArray data;
    };
    // Whether the token seals exactly these fields; without a codec any
    // token that is not empty passes.
    virtual bool CheckUploadToken(const QByteArray &token, const UploadFields &fields) const;
};
