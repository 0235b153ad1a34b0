/*
 * Seals requests to the service's public key and opens the replies meant for this process, behind
 * a C interface that reports results as codes. An init call must come first, as it makes the
 * client key pair; the service key comes from ecVyn_configure or, failing that, from the built-in
 * default at first use. Both live in one mutex-guarded State, from which TakeKeys copies them for
 * each sealing or opening call. Results are built in local buffers and copied to the caller's
 * memory only after the capacity checks pass.
 */
#include "ecVyn.h"

#include "EcFormat.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <openssl/crypto.h>

namespace {
using EcCrypto::Bytes;
using EcFormat::KeyPair;

// The per-process client key pair and the service key requests are sealed to.
struct State
{
    // Guards all the fields below; TakeKeys, Init and ecVyn_configure hold it while they touch
    // them.
    std::mutex mutex;
    // Empty until an init call succeeds; an empty private key is the test for "not ready".
    KeyPair client;
    Bytes servicePublic;
    // True once the default has been tried or ecVyn_configure has been called, even with a bad
    // key. It keeps the default from replacing a rejected key.
    bool configured = false;
};

State &Shared()
{
    // A function-local static is built at its first use, and C++ makes that initialisation
    // thread-safe, so calls from several threads need no setup.
    static State state;
    return state;
}

// A copy of the keys for one call, so that no call holds the lock while sealing.
struct Keys
{
    KeyPair client;
    Bytes servicePublic;
    // Wipes this call's copy of the private key on every return path, before the vector frees its
    // memory.
    ~Keys() { OPENSSL_cleanse(client.privateKey.data(), client.privateKey.size()); }
};

int TakeKeys(Keys *keys)
{
    State &state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Tested before the service key, so a call made before init gets ECVYN_E_NOT_READY even if the
    // service key is also bad.
    if (state.client.privateKey.empty())
        return ECVYN_E_NOT_READY;
    if (!state.configured)
        EcCrypto::HexDecode(ECVYN_DEFAULT_SERVICE_KEY, &state.servicePublic);
    state.configured = true;
    // Covers both a default that did not decode and a key that ecVyn_configure rejected and
    // cleared.
    if (state.servicePublic.size() != EcCrypto::kKeySize)
        return ECVYN_E_KEY;
    keys->client = state.client;
    keys->servicePublic = state.servicePublic;
    return ECVYN_OK;
}

int Init()
{
    State &state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Repeated calls keep the first pair. A new one would make replies to requests already sent
    // unreadable, since they are sealed to the old public key.
    if (!state.client.privateKey.empty())
        return ECVYN_OK;
    return EcCrypto::GenerateKeyPair(&state.client.privateKey, &state.client.publicKey)
               ? ECVYN_OK
               : ECVYN_E_CRYPTO;
}

// A null pointer is accepted only with size 0; a negative size is refused before it could turn
// into a huge size_t.
bool ValidInput(const char *in, int size)
{
    return size >= 0 && (in || size == 0);
}

const unsigned char *Raw(const char *in)
{
    return reinterpret_cast<const unsigned char *>(in);
}

// The sign test must precede the cast, or a capacity of -1 would count as a huge buffer.
bool Fits(const char *out, const int *length, size_t needed)
{
    return out && length && *length >= 0 && size_t(*length) >= needed;
}

// Copies a result out; text results get a NUL when the buffer has room for it.
void Put(const void *data, size_t size, char *out, int *length)
{
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (size > 0)
        std::memcpy(out, data, size);
    // Reads the capacity before the length is overwritten below. With 64 bytes of text, a capacity
    // of 64 is filled without a NUL and 65 gets one; the reported length is 64 either way.
    if (size_t(*length) > size)
        out[size] = '\0';
    *length = int(size);
}

int PutOne(const Bytes &data, char *out, int *length)
{
    if (!Fits(out, length, data.size()))
        return ECVYN_E_SPACE;
    Put(data.data(), data.size(), out, length);
    return ECVYN_OK;
}

int PutText(const Bytes &data, bool urlSafe, char *out, int *length)
{
    // Base64 turns 3 bytes into 4 characters, so a 48-byte client token needs 64, and it is this
    // text length that the capacity is checked against.
    const std::string text = EcCrypto::Base64Encode(data.data(), data.size(), urlSafe);
    return PutOne(Bytes(text.begin(), text.end()), out, length);
}

// Leaves the ephemeral key empty; sealing fills it in.
EcFormat::Header ClientHeader(unsigned char kind, uint32_t appCode, const Keys &keys)
{
    EcFormat::Header header;
    header.kind = kind;
    header.appCode = appCode;
    header.clientPublic = keys.client.publicKey;
    return header;
}

Bytes Input(const char *in, int size)
{
    return Bytes(Raw(in), Raw(in) + size);
}

// Seals plain whole (header, tag, cipher) for the service with this process's key.
int SealWhole(unsigned char kind, const Bytes &context, const Bytes &plain, Keys *keys, Bytes *out)
{
    // The keys go back to the caller, so that a token made afterwards uses the same snapshot even
    // if ecVyn_configure runs in between.
    if (const int result = TakeKeys(keys))
        return result;
    *out = EcFormat::SealWhole(
        ClientHeader(kind, 0, *keys), keys->servicePublic, context, plain.data(), plain.size());
    return out->empty() ? ECVYN_E_CRYPTO : ECVYN_OK;
}

int OpenReply(unsigned char kind,
              const Keys &keys,
              const Bytes &context,
              const Bytes &in,
              char *out,
              int *outLength)
{
    // The size test comes first, since in may be empty and has no first byte then. It also keeps
    // the subtraction below from wrapping around.
    if (in.size() < EcFormat::kReplyOverhead || in[0] != kind)
        return ECVYN_E_FORMAT;
    // The plain length is known from the sealed length, so a short buffer is reported before any
    // decryption.
    if (!Fits(out, outLength, in.size() - EcFormat::kReplyOverhead))
        return ECVYN_E_SPACE;
    Bytes plain;
    if (!EcFormat::OpenReply(
            kind, keys.client, keys.servicePublic, context, in.data(), in.size(), &plain))
        return ECVYN_E_AUTH;
    Put(plain.data(), plain.size(), out, outLength);
    // Wipes the local copy of the plain text; the caller's buffer now holds the result.
    OPENSSL_cleanse(plain.data(), plain.size());
    return ECVYN_OK;
}

int KeyText(const char *key, std::string *text)
{
    if (!key)
        return ECVYN_E_ARGUMENT;
    *text = key;
    // Accepts 1 to 255 bytes, counted up to the first NUL because the key is a C string.
    return text->empty() || text->size() > EcFormat::kMaxMessageKey ? ECVYN_E_ARGUMENT : ECVYN_OK;
}
} // namespace

int ecVyn_configure(const char *servicePublicKeyHex)
{
    if (!servicePublicKeyHex)
        return ECVYN_E_ARGUMENT;
    State &state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.configured = true;
    if (!EcCrypto::HexDecode(servicePublicKeyHex, &state.servicePublic)
        || state.servicePublic.size() != EcCrypto::kKeySize) {
        // HexDecode may have succeeded with the wrong number of bytes; clearing leaves no key, and
        // later calls get ECVYN_E_KEY from TakeKeys.
        state.servicePublic.clear();
        return ECVYN_E_KEY;
    }
    return ECVYN_OK;
}

int ecVyn_init(void)
{
    return Init();
}

int mVyn_edinit(void)
{
    return Init();
}

int ecVyn_encode_len(int size)
{
    // Compares against the limit less the overhead, because adding first could overflow int.
    if (size < 0 || size > INT_MAX - int(EcFormat::kSealedOverhead))
        return ECVYN_LENGTH_REFUSED;
    return size + int(EcFormat::kSealedOverhead);
}

int ecVyn_decode_len(const char *in, int size)
{
    if (!ValidInput(in, size))
        return ECVYN_LENGTH_REFUSED;
    // Looks only at the length and the kind byte, so it needs no keys and does not show that the
    // reply will open. The size test first also covers a null input of size 0.
    if (size_t(size) < EcFormat::kReplyOverhead || Raw(in)[0] != EcFormat::kBodyReply)
        return 0;
    return size - int(EcFormat::kReplyOverhead);
}

int ecVyn_encode_token(int appCode, char *token, int *tokenLength)
{
    Keys keys;
    if (const int result = TakeKeys(&keys))
        return result;
    // The purpose "app" is part of the MAC, so application code 7 and user id 7 under "login" do
    // not give interchangeable tokens. A negative code wraps: -1 becomes 4294967295.
    const Bytes raw
        = EcFormat::ClientToken("app", uint32_t(appCode), keys.client, keys.servicePublic);
    return raw.empty() ? ECVYN_E_CRYPTO : PutText(raw, true, token, tokenLength);
}

int ecVyn_encode(
    int appCode, const char *in, int size, char *out, int *outLength, char *extra, int *extraLength)
{
    if (!ValidInput(in, size))
        return ECVYN_E_ARGUMENT;
    Keys keys;
    if (const int result = TakeKeys(&keys))
        return result;
    EcFormat::Header header = ClientHeader(EcFormat::kBody, uint32_t(appCode), keys);
    // The static_cast matters: written as size_t(size), this line would declare a function instead
    // of a buffer.
    Bytes cipher(static_cast<size_t>(size));
    unsigned char tag[EcCrypto::kTagSize];
    if (!EcFormat::SealRequest(
            &header, keys.servicePublic, Bytes(), Raw(in), cipher.size(), cipher.data(), tag))
        return ECVYN_E_CRYPTO;
    // Packed only after sealing, because SealRequest writes the ephemeral key into the header. The
    // tag follows the header, the order in which the service's ParseKEc splits them.
    Bytes sealedHeader = EcFormat::PackHeader(header);
    sealedHeader.insert(sealedHeader.end(), tag, tag + sizeof tag);
    const std::string text = EcCrypto::Base64Encode(sealedHeader.data(), sealedHeader.size(), true);
    // Both buffers are checked before either is written, so ECVYN_E_SPACE leaves both buffers and
    // both lengths unchanged.
    if (!Fits(out, outLength, cipher.size()) || !Fits(extra, extraLength, text.size()))
        return ECVYN_E_SPACE;
    Put(cipher.data(), cipher.size(), out, outLength);
    Put(text.data(), text.size(), extra, extraLength);
    return ECVYN_OK;
}

int ecVyn_decode(const char *in, int size, char *out, int *outLength)
{
    if (!ValidInput(in, size))
        return ECVYN_E_ARGUMENT;
    Keys keys;
    if (const int result = TakeKeys(&keys))
        return result;
    // The empty context matches EcService::EncodeReply, which seals the replies to bodies and
    // frames.
    return OpenReply(EcFormat::kBodyReply, keys, Bytes(), Input(in, size), out, outLength);
}

int ecVyn_encode_data(const char *in, int size, char *out, int *outLength)
{
    if (!ValidInput(in, size))
        return ECVYN_E_ARGUMENT;
    Keys keys;
    Bytes sealed;
    if (const int result = SealWhole(EcFormat::kFrame, Bytes(), Input(in, size), &keys, &sealed))
        return result;
    return PutOne(sealed, out, outLength);
}

int ecVyn_msg_encode(unsigned int userId,
                     const char *in,
                     int size,
                     char *out,
                     int *outLength,
                     char *token,
                     int *tokenLength)
{
    if (!ValidInput(in, size))
        return ECVYN_E_ARGUMENT;
    Keys keys;
    Bytes sealed;
    // The user id is not stored in the header but serves as context, so the service has to supply
    // the same id to open the frame.
    const Bytes context = EcFormat::LittleEndian32(userId);
    if (const int result
        = SealWhole(EcFormat::kLoginFrame, context, Input(in, size), &keys, &sealed))
        return result;
    // Made from the keys that SealWhole just took. The service requires the frame's client key and
    // the token's to be equal.
    const Bytes raw = EcFormat::ClientToken("login", userId, keys.client, keys.servicePublic);
    if (raw.empty())
        return ECVYN_E_CRYPTO;
    if (!Fits(out, outLength, sealed.size()) || !Fits(token, tokenLength, raw.size()))
        return ECVYN_E_SPACE;
    Put(sealed.data(), sealed.size(), out, outLength);
    Put(raw.data(), raw.size(), token, tokenLength);
    return ECVYN_OK;
}

int ecVyn_msg_encode_token(unsigned int userId, char *token, int *tokenLength)
{
    Keys keys;
    if (const int result = TakeKeys(&keys))
        return result;
    // Same purpose and value as in ecVyn_msg_encode, but returned without a frame, as raw bytes
    // and not as base64.
    const Bytes raw = EcFormat::ClientToken("login", userId, keys.client, keys.servicePublic);
    return raw.empty() ? ECVYN_E_CRYPTO : PutOne(raw, token, tokenLength);
}

int ecVyn_get_token(unsigned int userId,
                    int time,
                    int reserved,
                    unsigned int fileSizeLow,
                    unsigned int fileSizeHigh,
                    const char *fileId,
                    int fileIdLength,
                    const char *sign,
                    int signLength,
                    const char *data,
                    int dataLength,
                    char *token,
                    int *tokenLength)
{
    if (reserved != 0 || !ValidInput(fileId, fileIdLength) || !ValidInput(sign, signLength)
        || !ValidInput(data, dataLength))
        return ECVYN_E_ARGUMENT;
    Keys keys;
    Bytes sealed;
    EcFormat::UploadFields fields;
    fields.userId = userId;
    fields.time = time;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967296 + 5 = 4294967301.
    fields.fileSize = uint64_t(fileSizeHigh) << 32 | fileSizeLow;
    // A null pointer with length 0 passes the check above, so an empty literal stands in for it.
    // The length is explicit, so the fields may contain zero bytes.
    fields.fileId.assign(fileId ? fileId : "", size_t(fileIdLength));
    fields.sign.assign(sign ? sign : "", size_t(signLength));
    fields.data.assign(data ? data : "", size_t(dataLength));
    if (const int result = SealWhole(
            EcFormat::kUploadToken, Bytes(), EcFormat::PackUploadFields(fields), &keys, &sealed))
        return result;
    return PutText(sealed, true, token, tokenLength);
}

int mVyn_encode(
    const char *in, int size, char *out, int *outLength, const char *key, const char *secondKey)
{
    std::string keyText;
    // Unlike the message key, the second key may be missing: null and "" are sealed alike, as an
    // empty string.
    const std::string secondText = secondKey ? secondKey : "";
    if (!ValidInput(in, size) || KeyText(key, &keyText) != ECVYN_OK
        || secondText.size() > EcFormat::kMaxMessageKey)
        return ECVYN_E_ARGUMENT;
    Keys keys;
    Bytes sealed;
    // Both keys are packed inside the plain text, so they travel encrypted with the body.
    const Bytes plain = EcFormat::PackMessage(keyText, secondText, Raw(in), size_t(size));
    if (const int result = SealWhole(EcFormat::kMessage, Bytes(), plain, &keys, &sealed))
        return result;
    return PutText(sealed, false, out, outLength);
}

int mVyn_decode(const char *in,
                int size,
                char *out,
                int *outLength,
                const char *key,
                unsigned char * /*reserved*/)
{
    std::string keyText;
    if (!ValidInput(in, size) || KeyText(key, &keyText) != ECVYN_OK)
        return ECVYN_E_ARGUMENT;
    Keys keys;
    Bytes sealed;
    // Runs before the text is decoded, so missing keys are reported ahead of a malformed input.
    if (const int result = TakeKeys(&keys))
        return result;
    if (!EcCrypto::Base64Decode(in, size_t(size), false, &sealed))
        return ECVYN_E_FORMAT;
    // The message key is the context here, so it must be the key the request was encoded with; the
    // service seals its reply with the one it read from that request.
    return OpenReply(EcFormat::kMessageReply,
                     keys,
                     Bytes(keyText.begin(), keyText.end()),
                     sealed,
                     out,
                     outLength);
}
