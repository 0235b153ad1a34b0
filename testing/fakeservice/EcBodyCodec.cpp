/*
 * Adapts EcService to the BodyCodec interface. What a decode learns about the sender is packed
 * into a byte array that the caller hands back for the matching encode, so this class keeps
 * nothing between requests. DecodeRequest pairs with EncodeReply, and DecodeMessage with
 * EncodeMessage and MessageSecondKey.
 */
#include "EcBodyCodec.h"

#include "testing/keys/TestCodecKeys.h"

#include <QDataStream>

namespace {
// Sessions travel through the fake as opaque bytes.
QByteArray Pack(const EcService::Client &client,
                const QByteArray &key = QByteArray(),
                const QByteArray &secondKey = QByteArray())
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Unpack reads the fields in this same order, so the two must change together. The session of
    // a plain request leaves both keys empty.
    stream << client.publicKey << client.appCode << key << secondKey;
    return bytes;
}

EcService::Message Unpack(const QByteArray &bytes)
{
    EcService::Message message;
    QDataStream stream(bytes);
    stream >> message.client.publicKey >> message.client.appCode >> message.key
        >> message.secondKey;
    return message;
}
} // namespace

EcBodyCodec::EcBodyCodec()
    : EcBodyCodec(QByteArray(TestCodecKeys::kServicePrivateKey))
{}

EcBodyCodec::EcBodyCodec(const QByteArray &privateKeyHex)
    : m_service(privateKeyHex)
{}

bool EcBodyCodec::DecodeRequest(const QByteArray &signedText,
                                const QByteArray &token,
                                QByteArray *body,
                                QByteArray *session) const
{
    EcService::Client client;
    // Without a body there is only the query's token to check. Otherwise the plain text lands in a
    // local first, so that body is replaced only on success.
    if (body->isEmpty()) {
        if (!m_service.CheckQuery(token, signedText, &client))
            return false;
    } else {
        QByteArray plain;
        if (!m_service.DecodeBody(token, *body, &plain, &client))
            return false;
        *body = plain;
    }
    *session = Pack(client);
    return true;
}

bool EcBodyCodec::EncodeReply(const QByteArray &session, QByteArray *body) const
{
    *body = m_service.EncodeReply(Unpack(session).client, *body);
    // An empty result counts as failure; by then body has already been overwritten.
    return !body->isEmpty();
}

bool EcBodyCodec::DecodeMessage(const QByteArray &data, QByteArray *plain, QByteArray *key) const
{
    EcService::Message message;
    if (!m_service.DecodeMessage(data, plain, &message))
        return false;
    *key = Pack(message.client, message.key, message.secondKey);
    return true;
}

bool EcBodyCodec::EncodeMessage(const QByteArray &key, QByteArray *data) const
{
    *data = m_service.EncodeMessageReply(Unpack(key), *data);
    return !data->isEmpty();
}

QByteArray EcBodyCodec::MessageSecondKey(const QByteArray &key) const
{
    return Unpack(key).secondKey;
}

bool EcBodyCodec::CheckUploadToken(const QByteArray &token, const UploadFields &fields) const
{
    // A new member of UploadFields has to be copied here as well, or it takes no part in the
    // check.
    EcService::UploadToken expected;
    expected.userId = fields.userId;
    expected.time = fields.time;
    expected.fileSize = fields.fileSize;
    expected.fileId = fields.fileId;
    expected.sign = fields.sign;
    expected.data = fields.data;
    return m_service.CheckUploadToken(token, expected);
}
