#include "ReplySizeWatch.h"

#include <QNetworkReply>

namespace {
constexpr qint64 kReadAheadBytes = 1024 * 1024;
} // namespace

ReplySizeWatch *ReplySizeWatch::Watch(QNetworkReply *reply, qint64 maxBytes)
{
    return new ReplySizeWatch(reply, maxBytes);
}

qint64 ReplySizeWatch::FileBound(qint64 listedSize)
{
    return listedSize > 0 ? listedSize : kDefaultMaxReplyBytes;
}

ReplySizeWatch::ReplySizeWatch(QNetworkReply *reply, qint64 maxBytes)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(qMax<qint64>(0, maxBytes))
{
    // Qt fills its buffer up to this and then waits for the reader, who reads
    // nothing before the end: room past the bound for the check to see the
    // excess, and a cap on what a reply can take however the signals come.
    reply->setReadBufferSize(m_maxBytes + kReadAheadBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            Check(length.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        Check(qMax(received, total));
    });
    // Progress signals are spaced out, and none comes once the buffer is full;
    // every chunk that arrives is announced, and the body stays unread till the end.
    connect(reply, &QNetworkReply::readyRead, this, [this] { Check(m_reply->bytesAvailable()); });
}

void ReplySizeWatch::Check(qint64 bytes)
{
    if (bytes <= m_maxBytes || m_tooLarge)
        return;
    m_tooLarge = true;
    // Not from inside the reply's own signal: the abort comes from the event
    // loop the exchange waits in, and finishes the exchange there.
    QMetaObject::invokeMethod(
        m_reply, [reply = m_reply] { reply->abort(); }, Qt::QueuedConnection);
}
