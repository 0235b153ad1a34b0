#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

// A share of one's own files on the API host without a window: making and
// renewing it, its details, its validity and access code, the sharer's
// picture and the agreement page. Each request sends the given headers (the
// login cookie values) and answers with what the dialogs show.
namespace ShareRequests {
// What the user sees for a share request that got no answer.
inline constexpr const char *kNoAnswer = "网络异常，请刷新重试";

// A share request's outcome: accepted with its "data" object and share
// code, or not accepted with the text to show (empty only when the service
// gave none for a change it refused).
struct ShareReply
{
    bool accepted = false;
    QString error;
    QString shareCode;
    QJsonObject data;
};

// A change of the validity: accepted, and when the service said, the new
// expiry (-1 for a share without one).
struct DurationReply
{
    bool accepted = false;
    bool hasExpiry = false;
    qint64 expiry = 0;
};

using Headers = QMap<QString, QString>;

// POST pc/share/send of ids (each followed by a comma).
ShareReply Send(const Headers &headers, const QString &userId, const QString &ids);
// POST pc/share/reshare of share codes; refused when no share code comes back.
ShareReply Reshare(const Headers &headers, const QString &userId, const QString &codes);
// GET pc/share/shareinfo of a share.
ShareReply LoadInfo(const Headers &headers, const QString &shareCode);
// The share's "total_size" into *size; false when it could not be read.
bool FetchTotalSize(const Headers &headers, const QString &shareCode, qint64 *size);
// POST pc/share/updateshare with a validity (-1 for long term).
DurationReply UpdateDuration(const Headers &headers, const QString &shareCode, int duration);
// POST pc/share/updateshare with a custom access code (empty for none). The
// error is the reply's "error" whatever its "state", the parser's text for no
// JSON, or the body as received without an answer.
ShareReply UpdateReceiveCode(const Headers &headers, const QString &shareCode, const QString &code);

// The readers of those replies. result is CRequestHttps's.
ShareReply ParseShareReply(int result, const QByteArray &reply);
DurationReply ParseDurationReply(const QByteArray &reply, const QString &shareCode);
ShareReply ParseReceiveCodeReply(int result, const QByteArray &reply);

// The sharer's picture from its public address, without the login cookie;
// false when the host did not answer.
bool FetchPicture(const QString &address, QByteArray *bytes);

// The address of the web host's share agreement page, which the share
// questions link to.
QString AgreementUrl();
// The agreement page of the web host into *page; false without an answer.
bool FetchAgreement(QByteArray *page);
// The page's terms: from the contents marker (or the page's start) to the
// navigation marker; the whole page when the markers are missing or reversed.
QByteArray ExtractTerms(const QByteArray &page);
} // namespace ShareRequests
