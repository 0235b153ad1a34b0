/*
 * Opens requests with the service's private key and seals replies to the client key that a request
 * carried. For HTTP traffic the header and tag arrive apart from the content, so ParseKEc reads
 * them first and the body is then opened, or the query's tag recomputed. Frames, messages and
 * upload tokens are one sealed piece and go through the private OpenWhole, told apart by their
 * kind byte. The Client or Message that a decode call fills in is what the matching encode call
 * needs later. The keys are set in the constructor and not changed by the other methods.
 */
#include "EcService.h"

#include "EcFormat.h"

namespace {
using EcCrypto::Bytes;

// Converts by value modulo 256, so a char of -1 becomes 0xFF and the bit pattern is kept.
Bytes ToBytes(const QByteArray &data)
{
    return Bytes(data.begin(), data.end());
}

// Passes the size explicitly, since key and cipher bytes may contain zeros that would otherwise
// end the array early.
QByteArray FromBytes(const Bytes &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), int(data.size()));
}

// Makes no copy: the pointer is good only while data lives and is not modified.
const unsigned char *Raw(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

EcService::Client ClientOf(const EcFormat::Header &header)
{
    EcService::Client client;
    client.publicKey = FromBytes(header.clientPublic);
    client.appCode = header.appCode;
    return client;
}

// k_ec: the request header followed by the tag, URL-safe base64.
bool ParseKEc(const QByteArray &kEc, EcFormat::Header *header, Bytes *tag)
{
    Bytes raw;
    // The exact length is checked before unpacking, so a short or overlong value is refused
    // whatever its header says. The kind check keeps a header sealed for another purpose from
    // being used as a body header.
    if (!EcCrypto::Base64Decode(kEc.constData(), size_t(kEc.size()), true, &raw)
        || raw.size() != EcFormat::kSealedOverhead
        || !EcFormat::UnpackHeader(raw.data(), raw.size(), header)
        || header->kind != EcFormat::kBody)
        return false;
    // The header takes 1 + 4 + 2 * 32 = 69 bytes, so the tag starts at offset 69; the length check
    // above leaves exactly kTagSize bytes for it.
    tag->assign(raw.begin() + EcFormat::kHeaderSize, raw.end());
    return true;
}
} // namespace

bool EcService::UploadToken::operator==(const UploadToken &other) const
{
    return userId == other.userId && time == other.time && fileSize == other.fileSize
           && fileId == other.fileId && sign == other.sign && data == other.data;
}

EcService::EcService(const QByteArray &privateKeyHex)
{
    Bytes privateKey;
    Bytes publicKey;
    // Both members are set together or not at all. IsValid looks only at the public key, so an
    // unusable private key must leave that one empty.
    if (EcCrypto::HexDecode(privateKeyHex.toStdString(), &privateKey)
        && EcCrypto::PublicKeyOf(privateKey, &publicKey)) {
        m_privateKey = FromBytes(privateKey);
        m_publicKey = FromBytes(publicKey);
    }
}

bool EcService::DecodeBody(const QByteArray &kEc,
                           const QByteArray &body,
                           QByteArray *plain,
                           Client *client) const
{
    EcFormat::Header header;
    Bytes tag;
    if (!IsValid() || !ParseKEc(kEc, &header, &tag))
        return false;
    // The cipher text is as long as the plain text because the tag travels in k_ec, so the body's
    // size is the size of the result.
    Bytes out(size_t(body.size()));
    // The context is empty here and must stay equal to the one ecVyn_encode seals with.
    if (!EcFormat::OpenRequest(
            header, ToBytes(m_privateKey), Bytes(), Raw(body), out.size(), tag.data(), out.data()))
        return false;
    *plain = FromBytes(out);
    *client = ClientOf(header);
    return true;
}

// Nothing is decrypted: the tag is rebuilt from the clear query and compared with the one in k_ec.
// The query must therefore be the exact bytes the client sealed; decoding or reordering its
// parameters first would change the tag.
bool EcService::CheckQuery(const QByteArray &kEc, const QByteArray &query, Client *client) const
{
    EcFormat::Header header;
    Bytes tag;
    unsigned char expected[EcCrypto::kTagSize];
    if (!IsValid() || !ParseKEc(kEc, &header, &tag)
        || !EcFormat::RequestTag(
            header, ToBytes(m_privateKey), Bytes(), Raw(query), size_t(query.size()), expected)
        || !EcCrypto::EqualConstantTime(expected, tag.data(), sizeof expected))
        return false;
    *client = ClientOf(header);
    return true;
}

// The kind and the empty context are the ones ecVyn_decode expects. An empty result means that
// sealing failed.
QByteArray EcService::EncodeReply(const Client &client, const QByteArray &plain) const
{
    const EcFormat::KeyPair service{ToBytes(m_privateKey), ToBytes(m_publicKey)};
    return FromBytes(EcFormat::SealReply(EcFormat::kBodyReply,
                                         service,
                                         ToBytes(client.publicKey),
                                         Bytes(),
                                         Raw(plain),
                                         size_t(plain.size())));
}

bool EcService::DecodeMessage(const QByteArray &data, QByteArray *plain, Message *message) const
{
    Bytes raw;
    QByteArray opened;
    Client client;
    std::string key;
    std::string secondKey;
    Bytes body;
    // Messages use the standard base64 alphabet, as mVyn_encode does, whereas k_ec and upload
    // tokens use the URL-safe one. The steps run in order, each on the previous one's output, and
    // the caller's objects are written only after the last succeeds.
    if (!EcCrypto::Base64Decode(data.constData(), size_t(data.size()), false, &raw)
        || !OpenWhole(EcFormat::kMessage, QByteArray(), FromBytes(raw), &opened, &client)
        || !EcFormat::UnpackMessage(ToBytes(opened), &key, &secondKey, &body))
        return false;
    *plain = FromBytes(body);
    message->client = client;
    message->key = QByteArray::fromStdString(key);
    message->secondKey = QByteArray::fromStdString(secondKey);
    return true;
}

QByteArray EcService::EncodeMessageReply(const Message &message, const QByteArray &plain) const
{
    const EcFormat::KeyPair service{ToBytes(m_privateKey), ToBytes(m_publicKey)};
    // The message key goes in as context, and mVyn_decode passes its own key argument in the same
    // place, so message.key must come back unchanged from DecodeMessage.
    const Bytes sealed = EcFormat::SealReply(EcFormat::kMessageReply,
                                             service,
                                             ToBytes(message.client.publicKey),
                                             ToBytes(message.key),
                                             Raw(plain),
                                             size_t(plain.size()));
    if (sealed.empty())
        return QByteArray();
    return QByteArray::fromStdString(EcCrypto::Base64Encode(sealed.data(), sealed.size(), false));
}

// The client's appCode is 0 for frames from ecVyn_encode_data, because the library's SealWhole
// puts 0 there.
bool EcService::DecodeFrame(const QByteArray &body, QByteArray *plain, Client *client) const
{
    return OpenWhole(EcFormat::kFrame, QByteArray(), body, plain, client);
}

bool EcService::DecodeLoginFrame(quint32 userId,
                                 const QByteArray &token,
                                 const QByteArray &body,
                                 QByteArray *plain,
                                 Client *client) const
{
    const EcFormat::KeyPair service{ToBytes(m_privateKey), ToBytes(m_publicKey)};
    Bytes tokenClient;
    Client opened;
    QByteArray out;
    // The user id is checked twice, by the token's MAC and as the frame's context. The last test
    // ties the two together: a token from one process and a frame from another could each pass for
    // the same user id, but their client keys differ.
    if (!IsValid()
        || !EcFormat::CheckClientToken(
            "login", userId, service, Raw(token), size_t(token.size()), &tokenClient)
        || !OpenWhole(
            EcFormat::kLoginFrame, FromBytes(EcFormat::LittleEndian32(userId)), body, &out, &opened)
        || opened.publicKey != FromBytes(tokenClient))
        return false;
    *plain = out;
    *client = opened;
    return true;
}

bool EcService::OpenUploadToken(const QByteArray &token, UploadToken *fields) const
{
    Bytes raw;
    QByteArray opened;
    Client client;
    EcFormat::UploadFields unpacked;
    // The client is opened along with the fields but not handed on, as no reply is sealed to an
    // upload token.
    if (!EcCrypto::Base64Decode(token.constData(), size_t(token.size()), true, &raw)
        || !OpenWhole(EcFormat::kUploadToken, QByteArray(), FromBytes(raw), &opened, &client)
        || !EcFormat::UnpackUploadFields(ToBytes(opened), &unpacked))
        return false;
    fields->userId = unpacked.userId;
    fields->time = unpacked.time;
    fields->fileSize = unpacked.fileSize;
    fields->fileId = QByteArray::fromStdString(unpacked.fileId);
    fields->sign = QByteArray::fromStdString(unpacked.sign);
    fields->data = QByteArray::fromStdString(unpacked.data);
    return true;
}

bool EcService::CheckUploadToken(const QByteArray &token, const UploadToken &expected) const
{
    UploadToken fields;
    // The fields are compared only once the token has opened; a failed open leaves them at their
    // defaults, which must not be matched against expected.
    return OpenUploadToken(token, &fields) && fields == expected;
}

// Inside the class this name hides EcFormat::OpenWhole, so the call below needs its namespace. The
// kind and context must equal those used for sealing; plain and client are left alone on failure.
bool EcService::OpenWhole(unsigned char kind,
                          const QByteArray &context,
                          const QByteArray &data,
                          QByteArray *plain,
                          Client *client) const
{
    EcFormat::Header header;
    Bytes out;
    if (!IsValid()
        || !EcFormat::OpenWhole(kind,
                                ToBytes(m_privateKey),
                                ToBytes(context),
                                Raw(data),
                                size_t(data.size()),
                                &out,
                                &header))
        return false;
    *plain = FromBytes(out);
    *client = ClientOf(header);
    return true;
}
