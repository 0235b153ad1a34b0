#include "WebFileSize.h"

#include "CTransferThread.h"
#include "client/records/TransferElementInfo.h"
#include "common/Logger.h"
#include "common/RequestRules.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace {
// Pick codes of the service's files are no longer than this.
constexpr int kPickCodeLength = 17;
constexpr int kQuitPollMs = 100;
} // namespace

qint64 WebFileSize::Announced(QNetworkReply *reply)
{
    // Qt unpacks an encoded body: its length is not the stored file's.
    if (!reply->rawHeader("Content-Encoding").isEmpty())
        return -1;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200 && status != 206)
        return -1;
    // A range's total wins over the length of what was sent, also on a 200:
    // some hosts answer a range with that status and the range's bytes.
    static const QRegularExpression total(QStringLiteral("^\\s*bytes\\s+0-\\d+/(\\d+)\\s*$"));
    const QRegularExpressionMatch match
        = total.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
    if (match.hasMatch())
        return match.captured(1).toLongLong();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return status == 200 && length.isValid() ? length.toLongLong() : -1;
}

bool WebFileSize::IsHandedOver(const TransferElementInfo &element)
{
    return element.pick.size() > kPickCodeLength;
}

qint64 WebFileSize::Ask(const TransferElementInfo &element, const std::atomic_bool *quit)
{
    QNetworkAccessManager manager;
    QNetworkRequest request;
    CTransferThread::PrepareRequest(false, element, &request);
    // One byte: a host that serves ranges names the whole size in the
    // Content-Range of its answer, one that does not in its Content-Length;
    // the body is never read, and a range costs the link no more than that byte.
    request.setRawHeader("Range", "bytes=0-0");
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    RequestRules::GuardRedirects(reply.get(), request.hasRawHeader("cookie"));
    qint64 size = -1;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect's own head says nothing of the file.
        if (status >= 300 && status < 400)
            return;
        size = Announced(reply.get());
        loop.quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (quit && quit->load())
            loop.quit();
    });
    poll.start(kQuitPollMs);
    QTimer::singleShot(CTransferThread::kStallMs, &loop, &QEventLoop::quit);
    loop.exec();
    reply->abort();
    Logger::GetInstance()->Write(LOG_INFO, "web file size:%lld", static_cast<long long>(size));
    return size;
}
