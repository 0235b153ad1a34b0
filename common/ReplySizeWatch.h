#pragma once

#include <QObject>

class QNetworkReply;

// The most an API reply may hold unless a request says otherwise: far above
// any answer of the service, and a bound on what a reply that never ends takes.
inline constexpr qint64 kDefaultMaxReplyBytes = 64LL * 1024 * 1024;

// Bounds what one reply may bring, for every program's HTTP client: a reply
// that announces a longer body, or delivers more, is aborted, so that its
// exchange finishes as a failure; meanwhile Qt buffers at most 1 MiB past the
// bound. Owned by the reply it watches.
class ReplySizeWatch : public QObject
{
public:
    static ReplySizeWatch *Watch(QNetworkReply *reply, qint64 maxBytes);
    // A file fetched whole, such as a picture, is bounded by its listed size;
    // one of unknown size by the API's bound.
    static qint64 FileBound(qint64 listedSize);

    bool TooLarge() const { return m_tooLarge; }
    qint64 MaxBytes() const { return m_maxBytes; }

private:
    ReplySizeWatch(QNetworkReply *reply, qint64 maxBytes);
    void Check(qint64 bytes);

    QNetworkReply *m_reply;
    const qint64 m_maxBytes;
    bool m_tooLarge = false;
};
