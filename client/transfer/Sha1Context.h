#pragma once

#include <QByteArray>

struct evp_md_ctx_st;

// An incremental SHA-1: start, add bytes in pieces of any size, finish into
// the 20-byte digest. OpenSSL does the work, as fast as the machine allows.
class Sha1Context
{
public:
    static constexpr int kDigestSize = 20;

    Sha1Context();
    ~Sha1Context();
    Sha1Context(const Sha1Context &) = delete;
    Sha1Context &operator=(const Sha1Context &) = delete;

    // Starts over, forgetting what was added.
    void Start();
    void Add(const char *bytes, qint64 count);
    // Adds count bytes of the open file fd from offset on, read in pieces
    // small enough to stay in the processor's cache while they are hashed;
    // the bytes added, fewer when the file ends first, -1 on a read error.
    qint64 AddFromFile(int fd, qint64 offset, qint64 count);
    // The digest of everything added since Start; the context must be
    // started again before it is used anew.
    QByteArray Finish();

private:
    evp_md_ctx_st *m_context;
};
