/*
 * Lays out and seals requests, replies and client tokens on top of EcCrypto. A request uses a new
 * key pair whose public half travels in the header, so the service reaches the same secret with
 * its private key; a reply uses the two sides' own pairs and a random salt. Each secret passes
 * through HKDF under a label of its own for requests, replies and tokens. What both sides must
 * agree on goes into the derivation or the authenticated data, so any difference makes opening
 * fail. The pack and unpack pairs arrange the plain text.
 */
#include "EcFormat.h"

#include <cstring>
#include <openssl/crypto.h>

namespace EcFormat {
namespace {
using namespace EcCrypto;

constexpr size_t kMaterialSize = kKeySize + kNonceSize;

Bytes Text(const char *text)
{
    return Bytes(text, text + std::strlen(text));
}

void Append(Bytes *to, const Bytes &part)
{
    to->insert(to->end(), part.begin(), part.end());
}

void Append32(Bytes *to, uint32_t value)
{
    Append(to, LittleEndian32(value));
}

// Writes the length as four little-endian bytes, then the text: abc becomes 03 00 00 00 61 62 63.
// Reader::Text is the reverse.
void AppendText(Bytes *to, const std::string &text)
{
    Append32(to, uint32_t(text.size()));
    to->insert(to->end(), text.begin(), text.end());
}

uint32_t Read32(const unsigned char *data)
{
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16
           | uint32_t(data[3]) << 24;
}

// Reads length-prefixed fields front to back; any overrun fails the whole read.
class Reader
{
public:
    explicit Reader(const Bytes &data)
        : m_data(data)
    {}
    bool U32(uint32_t *value)
    {
        if (m_data.size() - m_at < 4)
            return false;
        *value = Read32(m_data.data() + m_at);
        m_at += 4;
        return true;
    }
    bool Text(std::string *text)
    {
        uint32_t size = 0;
        // m_at never passes the size, so the subtraction cannot wrap, while adding a length read
        // from the data to m_at might.
        if (!U32(&size) || m_data.size() - m_at < size)
            return false;
        text->assign(m_data.begin() + long(m_at), m_data.begin() + long(m_at + size));
        m_at += size;
        return true;
    }
    bool AtEnd() const { return m_at == m_data.size(); }

private:
    const Bytes &m_data;
    size_t m_at = 0;
};

// Wipes key and nonce when it goes out of scope, so every return path of its users is covered.
struct Material
{
    Bytes key;
    Bytes nonce;
    ~Material()
    {
        OPENSSL_cleanse(key.data(), key.size());
        OPENSSL_cleanse(nonce.data(), nonce.size());
    }
};

// One HKDF call gives 44 bytes, the first 32 as key and the last 12 as nonce, so the nonce need
// not travel. Equal inputs give an equal pair, so secret, salt or info must be new for each text
// sealed.
bool Derive(const Bytes &secret, const Bytes &salt, const Bytes &info, Material *material)
{
    Bytes out;
    if (!Hkdf(secret, salt, info, kMaterialSize, &out))
        return false;
    material->key.assign(out.begin(), out.begin() + kKeySize);
    material->nonce.assign(out.begin() + kKeySize, out.end());
    OPENSSL_cleanse(out.data(), out.size());
    return true;
}

// Request keys: the ephemeral secret, salted with the whole header so that
// changing any header byte changes the key.
bool RequestMaterial(const Bytes &secret, const Header &header, Material *material)
{
    return Derive(secret, PackHeader(header), Text("vyn-ec request"), material);
}

// The service's side of the request key: its private key and the ephemeral one.
bool ServiceMaterial(const Header &header, const Bytes &servicePrivate, Material *material)
{
    // The service's private key with the ephemeral public one gives the secret that SealRequest
    // got from the opposite halves.
    Bytes secret;
    const bool ok = SharedSecret(servicePrivate, header.ephemeralPublic, &secret)
                    && RequestMaterial(secret, header, material);
    OPENSSL_cleanse(secret.data(), secret.size());
    return ok;
}

// context is bound in but not sent, so both sides must supply the same bytes or the tag will not
// match.
Bytes RequestAad(const Header &header, const Bytes &context)
{
    Bytes aad = PackHeader(header);
    Append(&aad, context);
    return aad;
}

// Feeds the kind and both public keys into the key itself, so a reply opens only under those it
// was sealed for. The client key comes first on both sides.
Bytes ReplyInfo(unsigned char kind,
                const Bytes &clientPublic,
                const Bytes &servicePublic,
                const Bytes &context)
{
    Bytes info = Text("vyn-ec reply");
    info.push_back(kind);
    Append(&info, clientPublic);
    Append(&info, servicePublic);
    Append(&info, context);
    return info;
}

// Uses HKDF as a keyed checksum, with secret as the key and info as the message. A token made for
// one purpose and value therefore fails for another.
bool TokenMac(const char *purpose,
              uint32_t value,
              const Bytes &secret,
              const Bytes &clientPublic,
              const Bytes &servicePublic,
              Bytes *mac)
{
    Bytes info = Text("vyn-ec token ");
    Append(&info, Text(purpose));
    Append32(&info, value);
    Append(&info, clientPublic);
    Append(&info, servicePublic);
    return Hkdf(secret, Bytes(), info, kMacSize, mac);
}
} // namespace

Bytes LittleEndian32(uint32_t value)
{
    return {static_cast<unsigned char>(value),
            static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 24)};
}

// With 32-byte keys, kind is at 0, the app code at 1 to 4, the client key at 5 to 36 and the
// ephemeral key at 37 to 68. These bytes are also the salt and authenticated data of a request, so
// a change of layout changes its key as well.
Bytes PackHeader(const Header &header)
{
    Bytes packed{header.kind};
    Append32(&packed, header.appCode);
    Append(&packed, header.clientPublic);
    Append(&packed, header.ephemeralPublic);
    return packed;
}

bool UnpackHeader(const unsigned char *data, size_t size, Header *header)
{
    if (size < kHeaderSize)
        return false;
    header->kind = data[0];
    header->appCode = Read32(data + 1);
    header->clientPublic.assign(data + 5, data + 5 + kKeySize);
    header->ephemeralPublic.assign(data + 5 + kKeySize, data + kHeaderSize);
    return true;
}

// Writes the new ephemeral public key into header before the request key is derived from it, so
// the caller must send the header as it stands after the call.
bool SealRequest(Header *header,
                 const Bytes &servicePublic,
                 const Bytes &context,
                 const unsigned char *plain,
                 size_t size,
                 unsigned char *cipher,
                 unsigned char *tag)
{
    KeyPair ephemeral;
    Bytes secret;
    Material material;
    const bool ok
        = GenerateKeyPair(&ephemeral.privateKey, &header->ephemeralPublic)
          && SharedSecret(ephemeral.privateKey, servicePublic, &secret)
          && RequestMaterial(secret, *header, &material)
          && GcmSeal(
              material.key, material.nonce, RequestAad(*header, context), plain, size, cipher, tag);
    // With the ephemeral private key gone, the sender cannot open its own request again; that
    // takes the service's private key.
    OPENSSL_cleanse(ephemeral.privateKey.data(), ephemeral.privateKey.size());
    OPENSSL_cleanse(secret.data(), secret.size());
    return ok;
}

bool OpenRequest(const Header &header,
                 const Bytes &servicePrivate,
                 const Bytes &context,
                 const unsigned char *cipher,
                 size_t size,
                 const unsigned char *tag,
                 unsigned char *plain)
{
    Material material;
    return ServiceMaterial(header, servicePrivate, &material)
           && GcmOpen(
               material.key, material.nonce, RequestAad(header, context), cipher, size, tag, plain);
}

// Seals plain again with the key the service derives and drops the cipher text. Nothing random
// goes in, so the tag equals the one SealRequest gave for the same header, context and text.
bool RequestTag(const Header &header,
                const Bytes &servicePrivate,
                const Bytes &context,
                const unsigned char *plain,
                size_t size,
                unsigned char *tag)
{
    Material material;
    Bytes cipher(size);
    return ServiceMaterial(header, servicePrivate, &material)
           && GcmSeal(material.key,
                      material.nonce,
                      RequestAad(header, context),
                      plain,
                      size,
                      cipher.data(),
                      tag);
}

// header is a copy because SealRequest changes it; it is packed only afterwards, to carry the
// ephemeral key. An empty result means failure, as even an empty text gives a header and tag.
Bytes SealWhole(Header header,
                const Bytes &servicePublic,
                const Bytes &context,
                const unsigned char *plain,
                size_t size)
{
    Bytes cipher(size);
    unsigned char tag[kTagSize];
    if (!SealRequest(&header, servicePublic, context, plain, size, cipher.data(), tag))
        return {};
    Bytes whole = PackHeader(header);
    whole.insert(whole.end(), tag, tag + kTagSize);
    Append(&whole, cipher);
    return whole;
}

bool OpenWhole(unsigned char kind,
               const Bytes &servicePrivate,
               const Bytes &context,
               const unsigned char *data,
               size_t size,
               Bytes *plain,
               Header *header)
{
    // The size test comes first, since the subtraction below would otherwise wrap. header may be
    // filled although the call fails; plain is replaced only on success.
    if (size < kSealedOverhead || !UnpackHeader(data, size, header) || header->kind != kind)
        return false;
    Bytes out(size - kSealedOverhead);
    if (!OpenRequest(*header,
                     servicePrivate,
                     context,
                     data + kSealedOverhead,
                     out.size(),
                     data + kHeaderSize,
                     out.data()))
        return false;
    *plain = std::move(out);
    return true;
}

Bytes SealReply(unsigned char kind,
                const KeyPair &service,
                const Bytes &clientPublic,
                const Bytes &context,
                const unsigned char *plain,
                size_t size)
{
    Bytes sealed(kReplyOverhead + size);
    sealed[0] = kind;
    // salt and tag point into sealed, so it must not be resized from here on. The kind and salt
    // before the tag are the authenticated data.
    unsigned char *salt = sealed.data() + 1;
    unsigned char *tag = salt + kSaltSize;
    Bytes secret;
    Material material;
    // The key pairs may be the same from reply to reply, so the random salt is what gives each one
    // its own key and nonce.
    const bool ok = RandomBytes(salt, kSaltSize)
                    && SharedSecret(service.privateKey, clientPublic, &secret)
                    && Derive(secret,
                              Bytes(salt, salt + kSaltSize),
                              ReplyInfo(kind, clientPublic, service.publicKey, context),
                              &material)
                    && GcmSeal(material.key,
                               material.nonce,
                               Bytes(sealed.data(), tag),
                               plain,
                               size,
                               tag + kTagSize,
                               tag);
    OPENSSL_cleanse(secret.data(), secret.size());
    return ok ? sealed : Bytes();
}

bool OpenReply(unsigned char kind,
               const KeyPair &client,
               const Bytes &servicePublic,
               const Bytes &context,
               const unsigned char *data,
               size_t size,
               Bytes *plain)
{
    if (size < kReplyOverhead || data[0] != kind)
        return false;
    const unsigned char *salt = data + 1;
    const unsigned char *tag = salt + kSaltSize;
    Bytes out(size - kReplyOverhead);
    Bytes secret;
    Material material;
    const bool ok = SharedSecret(client.privateKey, servicePublic, &secret)
                    && Derive(secret,
                              Bytes(salt, salt + kSaltSize),
                              ReplyInfo(kind, client.publicKey, servicePublic, context),
                              &material)
                    && GcmOpen(material.key,
                               material.nonce,
                               Bytes(data, tag),
                               tag + kTagSize,
                               out.size(),
                               tag,
                               out.data());
    OPENSSL_cleanse(secret.data(), secret.size());
    if (ok)
        *plain = std::move(out);
    return ok;
}

// The token is the client's public key followed by the MAC. value is not in it, so the checker
// must know it; equal inputs give an equal token.
Bytes ClientToken(const char *purpose,
                  uint32_t value,
                  const KeyPair &client,
                  const Bytes &servicePublic)
{
    Bytes secret;
    Bytes mac;
    const bool ok = SharedSecret(client.privateKey, servicePublic, &secret)
                    && TokenMac(purpose, value, secret, client.publicKey, servicePublic, &mac);
    OPENSSL_cleanse(secret.data(), secret.size());
    if (!ok)
        return {};
    Bytes token = client.publicKey;
    Append(&token, mac);
    return token;
}

bool CheckClientToken(const char *purpose,
                      uint32_t value,
                      const KeyPair &service,
                      const unsigned char *token,
                      size_t size,
                      Bytes *clientPublic)
{
    if (size != kClientTokenSize)
        return false;
    const Bytes client(token, token + kKeySize);
    Bytes secret;
    Bytes mac;
    // The MAC is recomputed with the client key the token itself carries. A match ties the token
    // to that key; whether this client is an accepted one is left to the caller.
    const bool ok = SharedSecret(service.privateKey, client, &secret)
                    && TokenMac(purpose, value, secret, client, service.publicKey, &mac)
                    && EqualConstantTime(mac.data(), token + kKeySize, kMacSize);
    OPENSSL_cleanse(secret.data(), secret.size());
    if (ok)
        *clientPublic = client;
    return ok;
}

// Each key gets a single length byte, so it may hold at most 255 bytes. Keys ab and an empty one
// with body x give 02 61 62 00 78; the body runs to the end and needs no length.
Bytes PackMessage(const std::string &key,
                  const std::string &secondKey,
                  const unsigned char *body,
                  size_t size)
{
    Bytes plain;
    for (const std::string *text : {&key, &secondKey}) {
        plain.push_back(static_cast<unsigned char>(text->size()));
        plain.insert(plain.end(), text->begin(), text->end());
    }
    plain.insert(plain.end(), body, body + size);
    return plain;
}

bool UnpackMessage(const Bytes &plain, std::string *key, std::string *secondKey, Bytes *body)
{
    size_t at = 0;
    for (std::string *text : {key, secondKey}) {
        // The first test ensures there is a length byte, so the subtraction cannot wrap. For 02 61
        // 62 00 78, at goes from 0 to 3 to 4, leaving one byte as body.
        if (at >= plain.size() || plain.size() - at - 1 < plain[at])
            return false;
        const size_t length = plain[at];
        text->assign(plain.begin() + long(at) + 1, plain.begin() + long(at + 1 + length));
        at += 1 + length;
    }
    body->assign(plain.begin() + long(at), plain.end());
    return true;
}

Bytes PackUploadFields(const UploadFields &fields)
{
    Bytes packed;
    Append32(&packed, fields.userId);
    Append32(&packed, uint32_t(fields.time));
    Append32(&packed, uint32_t(fields.fileSize));
    Append32(&packed, uint32_t(fields.fileSize >> 32));
    AppendText(&packed, fields.fileId);
    AppendText(&packed, fields.sign);
    AppendText(&packed, fields.data);
    return packed;
}

bool UnpackUploadFields(const Bytes &plain, UploadFields *fields)
{
    Reader reader(plain);
    uint32_t time = 0;
    uint32_t low = 0;
    uint32_t high = 0;
    // Reads in the order PackUploadFields writes, and bytes left over fail too. fields may be
    // partly filled on failure.
    if (!reader.U32(&fields->userId) || !reader.U32(&time) || !reader.U32(&low)
        || !reader.U32(&high) || !reader.Text(&fields->fileId) || !reader.Text(&fields->sign)
        || !reader.Text(&fields->data) || !reader.AtEnd())
        return false;
    fields->time = int32_t(time);
    // 5 GiB arrive as high 1 and low 1073741824; the cast before the shift keeps the high half.
    fields->fileSize = uint64_t(high) << 32 | low;
    return true;
}
} // namespace EcFormat
