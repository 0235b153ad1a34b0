/*
 * Creates, renews, reads and changes shares on the API host, and fetches the public pages and
 * pictures that go with them. An API request builds its query or form, goes through Exchange with
 * the caller's headers, and has its result code and body turned into a plain struct by one of the
 * Parse functions, which need no network. Pictures and the agreement page go through
 * Requester::PublicGet instead and take no headers. Nothing is kept between calls.
 */
#include "ShareRequests.h"

#include "Requester.h"
#include "RequesterHelpers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>

namespace {
// Far above any face picture; a bound on what a hostile host can send.
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
// ExtractTerms looks for both markers byte for byte, so even another space or attribute order in
// the page makes the search miss them.
const QByteArray kContentsMarker = "<div class=\"terms-contents\" id=\"js_terms_contents\">";
const QByteArray kNavigationMarker = "<div class=\"terms-nav\" id=\"js_terms_nav\">";

QString NoAnswer()
{
    return QString::fromUtf8(ShareRequests::kNoAnswer);
}

QString ApiUrl(const QString &path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, path);
}

// LoadInfo and FetchTotalSize share this address, so both read the same kind of reply.
QString InfoUrl(const QString &shareCode)
{
    return ApiUrl(QStringLiteral("/pc/share/shareinfo?"))
           + QStringLiteral("share_code=%1").arg(RequesterHelpers::QueryValue(shareCode));
}

// The dialogs hand over the login headers they were opened with.
int Exchange(const ShareRequests::Headers &headers,
             int method,
             const QString &url,
             const QString &body,
             QByteArray *reply)
{
    Requester::ApiCall call;
    call.url = url;
    call.method = method;
    call.headers = headers;
    // The login already travels in the given headers, so the call is not marked as signed in.
    call.signedIn = false;
    // toLatin1() cannot carry characters outside Latin-1, so the form has to be encoded by the
    // time it gets here.
    call.body = body.toLatin1();
    return Requester::Send(call, reply);
}

// Reads a reply object; false with the parser's words when it is no JSON.
bool ReadObject(const QByteArray &reply, QJsonObject *object, QString *parseError)
{
    QJsonParseError error;
    // A JSON array passes the parser too, and object() then yields an empty object. True therefore
    // means valid JSON, not that the expected fields are there.
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError) {
        *parseError = error.errorString();
        return false;
    }
    *object = document.object();
    return true;
}

QString UpdatePath()
{
    return ApiUrl(QStringLiteral("/pc/share/updateshare"));
}
} // namespace

// Checks the request's result, then the JSON, then the state, and stops at the first failure; the
// body is not looked at when result is non-zero. The data and the share code are filled only for
// an accepted reply, and the code may still be empty, which Reshare tests for itself.
ShareRequests::ShareReply ShareRequests::ParseShareReply(int result, const QByteArray &reply)
{
    ShareReply parsed;
    if (result != 0) {
        parsed.error = NoAnswer();
        return parsed;
    }
    QJsonObject object;
    if (!ReadObject(reply, &object, &parsed.error))
        return parsed;
    if (!RequesterHelpers::StateIsTrue(object)) {
        // A refusal without words must still read as a failure to the callers.
        parsed.error = object.value(QStringLiteral("error")).toString();
        if (parsed.error.isEmpty())
            parsed.error = NoAnswer();
        return parsed;
    }
    parsed.accepted = true;
    parsed.data = object.value(QStringLiteral("data")).toObject();
    parsed.shareCode = parsed.data.value(QStringLiteral("share_code")).toString();
    return parsed;
}

ShareRequests::ShareReply
ShareRequests::Send(const Headers &headers, const QString &userId, const QString &ids)
{
    // ignore_warn "1" asks for the share in spite of warnings; the pre-check in ShareCheckRequests
    // sends "0" to the same path.
    const QString body
        = Requester::FormText({{QStringLiteral("user_id"), userId},
                               {QStringLiteral("file_ids"), ids},
                               {QStringLiteral("ignore_warn"), QStringLiteral("1")}});
    QByteArray reply;
    const int result = Exchange(headers, 1, ApiUrl(QStringLiteral("/pc/share/send")), body, &reply);
    return ParseShareReply(result, reply);
}

ShareRequests::ShareReply
ShareRequests::Reshare(const Headers &headers, const QString &userId, const QString &codes)
{
    const QString body
        = Requester::FormText({{QStringLiteral("user_id"), userId},
                               {QStringLiteral("share_code"), codes},
                               {QStringLiteral("ignore_warn"), QStringLiteral("1")}});
    QByteArray reply;
    const int result
        = Exchange(headers, 1, ApiUrl(QStringLiteral("/pc/share/reshare")), body, &reply);
    ShareReply parsed = ParseShareReply(result, reply);
    // Without a code there is nothing to show: the callers would take the
    // empty text for success.
    if (parsed.accepted && parsed.shareCode.isEmpty()) {
        parsed.accepted = false;
        parsed.error = NoAnswer();
    }
    return parsed;
}

ShareRequests::ShareReply ShareRequests::LoadInfo(const Headers &headers, const QString &shareCode)
{
    QByteArray reply;
    const int result = Exchange(headers, 0, InfoUrl(shareCode), QString(), &reply);
    // The code appears only in this log line: ParseShareReply turns each non-zero result into the
    // same text for the user.
    if (result != 0)
        Logger::GetInstance()->Write(LOG_ERROR, "request or parse failed, error return:%d", result);
    return ParseShareReply(result, reply);
}

bool ShareRequests::FetchTotalSize(const Headers &headers, const QString &shareCode, qint64 *size)
{
    QByteArray reply;
    // ParseShareReply takes reply by reference, so it reads what Exchange has put there although
    // both stand in one expression. Taken by value, it could be copied while still empty, as the
    // order of arguments is not fixed.
    const ShareReply parsed
        = ParseShareReply(Exchange(headers, 0, InfoUrl(shareCode), QString(), &reply), reply);
    // On failure *size keeps the caller's value.
    if (parsed.accepted)
        *size = RequesterHelpers::Size(parsed.data.value(QStringLiteral("total_size")));
    return parsed.accepted;
}

// A failed request gives the default reply, not accepted and without expiry; unlike ShareReply it
// has no text to show.
ShareRequests::DurationReply
ShareRequests::UpdateDuration(const Headers &headers, const QString &shareCode, int duration)
{
    const QString body
        = Requester::FormText({{QStringLiteral("share_code"), shareCode},
                               {QStringLiteral("share_duration"), QString::number(duration)}});
    QByteArray reply;
    if (Exchange(headers, 1, UpdatePath(), body, &reply) != 0)
        return {};
    return ParseDurationReply(reply, shareCode);
}

ShareRequests::DurationReply ShareRequests::ParseDurationReply(const QByteArray &reply,
                                                               const QString &shareCode)
{
    DurationReply parsed;
    QJsonObject object;
    QString ignored;
    if (!ReadObject(reply, &object, &ignored) || !RequesterHelpers::StateIsTrue(object))
        return parsed;
    parsed.accepted = true;
    // The data is keyed by share code: for the code "abc" the expiry is read from
    // data.abc.share_ex_time. Without that entry the change still counts as accepted, only with
    // hasExpiry false.
    const QJsonObject share
        = object.value(QStringLiteral("data")).toObject().value(shareCode).toObject();
    // Keeps an expiry that was not sent apart from one that was sent as 0.
    parsed.hasExpiry = share.contains(QStringLiteral("share_ex_time"));
    if (parsed.hasExpiry)
        parsed.expiry = RequesterHelpers::Size(share.value(QStringLiteral("share_ex_time")));
    return parsed;
}

ShareRequests::ShareReply ShareRequests::UpdateReceiveCode(const Headers &headers,
                                                           const QString &shareCode,
                                                           const QString &code)
{
    const QString body
        = Requester::FormText({{QStringLiteral("share_code"), shareCode},
                               {QStringLiteral("receive_code"), code},
                               {QStringLiteral("is_custom_code"), QStringLiteral("1")}});
    QByteArray reply;
    const int result = Exchange(headers, 1, UpdatePath(), body, &reply);
    return ParseReceiveCodeReply(result, reply);
}

ShareRequests::ShareReply ShareRequests::ParseReceiveCodeReply(int result, const QByteArray &reply)
{
    ShareReply parsed;
    if (result != 0) {
        parsed.error = QString::fromUtf8(reply);
        return parsed;
    }
    QJsonObject object;
    if (!ReadObject(reply, &object, &parsed.error))
        return parsed;
    // The text is taken before the state is looked at, so callers have to go by accepted and not
    // by an empty error.
    parsed.error = object.value(QStringLiteral("error")).toString();
    parsed.accepted = RequesterHelpers::StateIsTrue(object);
    return parsed;
}

bool ShareRequests::FetchPicture(const QString &address, QByteArray *bytes)
{
    return Requester::PublicGet(address, bytes, kMaxPictureBytes);
}

QString ShareRequests::AgreementUrl()
{
    return ServiceHosts::Url(ServiceHosts::kWeb,
                             QStringLiteral("/static/plug/public_share/protocol_share.html"));
}

bool ShareRequests::FetchAgreement(QByteArray *page)
{
    return Requester::PublicGet(AgreementUrl(), page);
}

QByteArray ShareRequests::ExtractTerms(const QByteArray &page)
{
    const int start = page.indexOf(kContentsMarker);
    const int end = page.indexOf(kNavigationMarker);
    // A missing marker has index -1. With the contents at 120 and the navigation at 900 the result
    // is the 780 bytes from 120, contents marker included; without the contents marker it is the
    // first 900 bytes. Without the navigation marker end is -1, the test fails and the whole page
    // is returned.
    if (start < end)
        return page.mid(qMax(start, 0), end - qMax(start, 0));
    return page;
}
