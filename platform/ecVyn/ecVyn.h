#pragma once

// The body and message codec of the service's API, loaded by name at run time.
// Every function returns 0 on success; each in/out length passes a buffer's
// capacity in and receives the bytes used. Requests are sealed to the
// service's public key; replies are readable only by the process that sent the
// request, whose per-process key pair is made by the first init call.

#ifdef __cplusplus
#define ECVYN_EXTERN extern "C"
#else
#define ECVYN_EXTERN
#endif
#define ECVYN_API ECVYN_EXTERN __attribute__((visibility("default")))

enum {
    ECVYN_OK = 0,
    ECVYN_E_ARGUMENT = 1,
    ECVYN_E_SPACE = 2,
    ECVYN_E_FORMAT = 3,
    ECVYN_E_AUTH = 4,
    ECVYN_E_KEY = 5,
    ECVYN_E_NOT_READY = 6,
    ECVYN_E_CRYPTO = 7,
};

// What the length queries answer for an input they refuse.
#define ECVYN_LENGTH_REFUSED (-512)
// X25519 public key of the service, used until ecVyn_configure names another.
#define ECVYN_DEFAULT_SERVICE_KEY "6f20ee1edf5086e8d3529418904453c8fe7f5d934271eb4a7ceb8d523e529b25"
// Size of the token that msg_encode and msg_encode_token give.
#define ECVYN_LOGIN_TOKEN_SIZE 48

// Sets the service's public key (64 hex digits). A key that does not parse
// leaves the library without one, so that nothing is sealed to a wrong key.
ECVYN_API int ecVyn_configure(const char *servicePublicKeyHex);

ECVYN_API int ecVyn_init(void);
ECVYN_API int mVyn_edinit(void);

// Bytes that encode_data and msg_encode need at most for an input of size bytes.
ECVYN_API int ecVyn_encode_len(int size);
// Plain length of a reply, or 0 when it is not one (decode then fails).
ECVYN_API int ecVyn_decode_len(const char *in, int size);

// Text naming this process's key to the service for the application code.
ECVYN_API int ecVyn_encode_token(int appCode, char *token, int *tokenLength);

// HTTP body or query: out gets the cipher text (as long as the input), extra
// the text to send as "k_ec". A query travels in the clear; its k_ec still
// lets the service detect a change.
ECVYN_API int ecVyn_encode(int appCode,
                           const char *in,
                           int size,
                           char *out,
                           int *outLength,
                           char *extra,
                           int *extraLength);
// A reply that the service sealed for this process.
ECVYN_API int ecVyn_decode(const char *in, int size, char *out, int *outLength);

// Message-server bodies: self-contained, and the login body bound to the user
// id with a 48-byte token for the frame head.
ECVYN_API int ecVyn_encode_data(const char *in, int size, char *out, int *outLength);
ECVYN_API int ecVyn_msg_encode(unsigned int userId,
                               const char *in,
                               int size,
                               char *out,
                               int *outLength,
                               char *token,
                               int *tokenLength);
ECVYN_API int ecVyn_msg_encode_token(unsigned int userId, char *token, int *tokenLength);

// Upload token over the upload's fields, as URL-safe text. The file size comes
// in two 32-bit halves; reserved must be 0.
ECVYN_API int ecVyn_get_token(unsigned int userId,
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
                              int *tokenLength);

// Message codec of "data" fields, as base64 text. encode seals the body with
// its message key and the caller's second key (null for none), which the
// service reads to know the caller; decode opens a reply sealed with the
// message key for this process. reserved (16 bytes or null) is not read.
ECVYN_API int mVyn_encode(
    const char *in, int size, char *out, int *outLength, const char *key, const char *secondKey);
ECVYN_API int mVyn_decode(
    const char *in, int size, char *out, int *outLength, const char *key, unsigned char *reserved);
