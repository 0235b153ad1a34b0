#pragma once

#include <QPixmap>
#include <QString>

// The small thumbnails the thumbnail workers leave in the per-user cache,
// one file per item named by the item's id. Every list that shows them reads
// and fills the cache through here, so that an id from the service only ever
// names a file when it is letters, digits, "_" and "-".
class CachedThumb
{
public:
    enum Result {
        Missing,  // no cached file (or an id that may name none)
        Refused,  // the empty file left for a picture refused for its content
        Picture,  // *picture holds the cropped thumbnail
        Unusable, // too large to decode, or not a picture
    };
    // A cached picture this large on either side is not decoded.
    static const int kMaxSide = 10000;
    static const int kMaxWorkers = 10;

    // The picture is cropped from the top-left corner to 0.8 times its short
    // side wide and its short side high.
    static Result Load(const QString &id, QPixmap *picture);
    // "id@address@hash@pick code", the worker's parameter; empty for an id
    // that may name no cache file.
    static QString WorkerParameter(const QString &id,
                                   const QString &address,
                                   const QString &hash,
                                   const QString &pickCode);
    // Starts a worker that fetches the item's thumbnail into the cache; false
    // when the id is refused or enough workers run already.
    static bool
    Fetch(const QString &id, const QString &address, const QString &hash, const QString &pickCode);
};
