#pragma once

#include "EcCrypto.h"

#include <string>

// The codec's wire layouts, shared by the client library and the service side.
// A request is sealed to the service's public key with a fresh ephemeral key;
// a reply is sealed with the secret that the service shares with the client's
// per-process key, whose public half travels in every request.
namespace EcFormat {
using EcCrypto::Bytes;

enum Kind : unsigned char {
    kBody = 0x01,       // HTTP body or query; header and tag travel as "k_ec"
    kFrame = 0x02,      // message-server body, self-contained
    kLoginFrame = 0x03, // message-server login body, bound to the user id
    kUploadToken = 0x04,
    kMessage = 0x05, // "data=" field, carries its message key
    kBodyReply = 0x81,
    kMessageReply = 0x85,
};

constexpr size_t kSaltSize = 16;
constexpr size_t kMacSize = 16;
// kind, application code, client key, ephemeral key
constexpr size_t kHeaderSize = 1 + 4 + 2 * EcCrypto::kKeySize;
constexpr size_t kSealedOverhead = kHeaderSize + EcCrypto::kTagSize;
// kind, salt, tag
constexpr size_t kReplyOverhead = 1 + kSaltSize + EcCrypto::kTagSize;
constexpr size_t kClientTokenSize = EcCrypto::kKeySize + kMacSize;
constexpr size_t kMaxMessageKey = 255;

struct KeyPair
{
    Bytes privateKey;
    Bytes publicKey;
};

struct Header
{
    unsigned char kind = 0;
    uint32_t appCode = 0;
    Bytes clientPublic;
    Bytes ephemeralPublic;
};

struct UploadFields
{
    uint32_t userId = 0;
    int32_t time = 0;
    uint64_t fileSize = 0;
    std::string fileId;
    std::string sign;
    std::string data;
};

Bytes PackHeader(const Header &header);
bool UnpackHeader(const unsigned char *data, size_t size, Header *header);

// Client side: fills in a fresh ephemeral key and seals plain for the service.
bool SealRequest(Header *header,
                 const Bytes &servicePublic,
                 const Bytes &context,
                 const unsigned char *plain,
                 size_t size,
                 unsigned char *cipher,
                 unsigned char *tag);
bool OpenRequest(const Header &header,
                 const Bytes &servicePrivate,
                 const Bytes &context,
                 const unsigned char *cipher,
                 size_t size,
                 const unsigned char *tag,
                 unsigned char *plain);
// A query travels in the clear and the client drops its cipher text, so the
// service re-creates the tag from the plain text to check it.
bool RequestTag(const Header &header,
                const Bytes &servicePrivate,
                const Bytes &context,
                const unsigned char *plain,
                size_t size,
                unsigned char *tag);

// header | tag | cipher in one piece; empty on failure.
Bytes SealWhole(Header header,
                const Bytes &servicePublic,
                const Bytes &context,
                const unsigned char *plain,
                size_t size);
bool OpenWhole(unsigned char kind,
               const Bytes &servicePrivate,
               const Bytes &context,
               const unsigned char *data,
               size_t size,
               Bytes *plain,
               Header *header);

// kind | salt | tag | cipher, readable only with the client's private key.
Bytes SealReply(unsigned char kind,
                const KeyPair &service,
                const Bytes &clientPublic,
                const Bytes &context,
                const unsigned char *plain,
                size_t size);
bool OpenReply(unsigned char kind,
               const KeyPair &client,
               const Bytes &servicePublic,
               const Bytes &context,
               const unsigned char *data,
               size_t size,
               Bytes *plain);

// The client's public key and a MAC over (purpose, value) that only the
// holder of the service's private key can check.
Bytes ClientToken(const char *purpose,
                  uint32_t value,
                  const KeyPair &client,
                  const Bytes &servicePublic);
bool CheckClientToken(const char *purpose,
                      uint32_t value,
                      const KeyPair &service,
                      const unsigned char *token,
                      size_t size,
                      Bytes *clientPublic);

// A message body behind its key and the caller's second key, each led by its length.
Bytes PackMessage(const std::string &key,
                  const std::string &secondKey,
                  const unsigned char *body,
                  size_t size);
bool UnpackMessage(const Bytes &plain, std::string *key, std::string *secondKey, Bytes *body);
Bytes PackUploadFields(const UploadFields &fields);
bool UnpackUploadFields(const Bytes &plain, UploadFields *fields);

Bytes LittleEndian32(uint32_t value);
} // namespace EcFormat
