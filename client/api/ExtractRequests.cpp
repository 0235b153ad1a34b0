/*
 * Sends the requests for inspecting and extracting a cloud archive and turns the JSON replies into
 * plain result structs. Each sending function passes the reply bytes to its matching parser once
 * Requester::Send returns 0; otherwise it fills in a network error text itself. The parsers do no
 * network work and share ReadReply for the "state" test. Nothing is remembered between calls: the
 * caller keeps the extract id that ParseStart reads for FetchProgress and Cancel, and the marker
 * of one listing for the next query.
 */
#include "ExtractRequests.h"

#include "Requester.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {
const QString kNoAnswer = QStringLiteral("网络异常，请刷新重试");
const QString kUnreadable = QStringLiteral("解析接收接口失败！");
// For progress and cancel replies. Nothing here repeats a request, so trying again is left to the
// caller.
const QString kUnreadableRetry = QStringLiteral("解析接收接口失败！正在重新尝试！");

using ExtractRequests::ExtractReply;

QString Url(const char *path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, QLatin1String(path));
}

// The result is plain ASCII, so the Latin-1 conversion loses nothing. "a&b" becomes "a%26b" and
// cannot split a form field in two.
QString Encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Callers pass method 0 with the parameters in the URL and an empty body, or method 1 with a form
// body.
int Exchange(const QString &url, int method, const QString &body, QByteArray *reply)
{
    Requester::ApiCall call;
    call.url = url;
    call.method = method;
    call.body = body.toUtf8();
    return Requester::Send(call, reply);
}

// The reply's "data" when "state" is true; else false with the error text.
bool ReadReply(const QByteArray &reply,
               const char *handler,
               const QString &unreadable,
               QJsonObject *data,
               QString *error)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    // Malformed JSON gives a null document, so this one test covers broken text, an empty reply
    // and a top-level array.
    if (!document.isObject()) {
        *error = unreadable;
        return false;
    }
    const QJsonObject object = document.object();
    // A refusal without a "message" gives an empty error text, so success must be judged by the
    // return value and not by the text.
    if (!object.value(QStringLiteral("state")).toBool()) {
        *error = object.value(QStringLiteral("message")).toString();
        Logger::GetInstance()->Write(
            LOG_INFO, "%s:parse failed! error is %s", handler, qPrintable(*error));
        return false;
    }
    *data = object.value(QStringLiteral("data")).toObject();
    // Also reached when "data" is missing or no object. The data is then empty, and the parsers
    // read 0, false or empty text from it.
    return true;
}

// Leaves answered and ok at their defaults, since no reply was read. A null request skips the log
// line.
ExtractReply Unanswered(const QString &error, const char *request, const QByteArray &reply)
{
    if (request)
        Logger::GetInstance()->Write(
            LOG_DEBUG, "%s failed! out is %s!", request, reply.constData());
    ExtractReply parsed;
    parsed.error = error;
    return parsed;
}

// Reads an accepted reply's data into parsed; false leaves the error there.
bool Accept(const QByteArray &reply,
            const char *handler,
            const QString &unreadable,
            ExtractReply *parsed,
            QJsonObject *data)
{
    // Set before the reply is read, so that a refusal or unreadable reply (answered, not ok) can
    // be told from a failed exchange.
    parsed->answered = true;
    parsed->ok = ReadReply(reply, handler, unreadable, data, &parsed->error);
    return parsed->ok;
}
} // namespace

ExtractReply ExtractRequests::FetchState(const QString &pickCode)
{
    QByteArray reply;
    // Push posts to this same address; method 0 makes it a query of the state.
    if (Exchange(Url("/pc/ufile/push_extract") + QStringLiteral("?pick_code=") + pickCode,
                 0,
                 QString(),
                 &reply)
        != 0) {
        return Unanswered(kNoAnswer, nullptr, reply);
    }
    return ParseState(reply);
}

ExtractReply ExtractRequests::ParseState(const QByteArray &reply)
{
    const char *handler = "CNetPackageExtractDialog::ParseGetExtractStateResp";
    ExtractReply parsed;
    QJsonObject data;
    if (!Accept(reply, handler, kUnreadable, &parsed, &data))
        return parsed;
    // The values sit one level deeper than in Push's reply: "data": {"extract_status":
    // {"unzip_status": 1, "progress": 40}} gives unzipStatus 1 and progress 40. A missing level
    // reads as 0 for both.
    const QJsonObject status = data.value(QStringLiteral("extract_status")).toObject();
    parsed.unzipStatus = status.value(QStringLiteral("unzip_status")).toInt();
    parsed.progress = status.value(QStringLiteral("progress")).toInt();
    Logger::GetInstance()->Write(LOG_DEBUG, "%s: status is %d", handler, parsed.unzipStatus);
    return parsed;
}

ExtractReply ExtractRequests::Push(const QString &pickCode, const QString &secret)
{
    QString body = QStringLiteral("pick_code=") + pickCode;
    // Without a secret the field is left out altogether instead of being sent empty.
    if (!secret.isEmpty())
        body += QStringLiteral("&secret=") + Encoded(secret);
    QByteArray reply;
    if (Exchange(Url("/pc/ufile/push_extract"), 1, body, &reply) != 0)
        return Unanswered(kNoAnswer, nullptr, reply);
    return ParsePush(reply);
}

ExtractReply ExtractRequests::ParsePush(const QByteArray &reply)
{
    ExtractReply parsed;
    QJsonObject data;
    // Here "unzip_status" lies directly in "data", without the "extract_status" level that
    // ParseState goes through.
    if (Accept(reply,
               "CNetPackageExtractDialog::ParsePostExtractStateResp",
               kUnreadable,
               &parsed,
               &data))
        parsed.unzipStatus = data.value(QStringLiteral("unzip_status")).toInt();
    return parsed;
}

QString ExtractRequests::ExtractBody(const QStringList &folders,
                                     const QString &folderPath,
                                     const QStringList &files,
                                     const QString &pickCode,
                                     const QString &target)
{
    // All five values must go in with one arg call, which does not search the inserted text for
    // markers. Folders "a" and "b" become "a%2Cb"; with chained calls the "%2" in it would be
    // taken for the second marker and replaced by the folder path.
    return QStringLiteral("extract_dir=%1&paths=%2&extract_file=%3&pick_code=%4&to_pid=%5")
        .arg(Encoded(folders.join(QLatin1Char(','))),
             Encoded(folderPath),
             Encoded(files.join(QLatin1Char(','))),
             pickCode,
             target);
}

// Sends body unchanged, so its values must already be percent-encoded, as ExtractBody leaves them.
ExtractReply ExtractRequests::StartFiles(const QString &body)
{
    QByteArray reply;
    if (Exchange(Url("/pc/ufile/add_extract_file"), 1, body, &reply) != 0)
        return Unanswered(QStringLiteral("网络异常"), nullptr, reply);
    return ParseStart(reply);
}

ExtractReply ExtractRequests::ParseStart(const QByteArray &reply)
{
    ExtractReply parsed;
    // Read apart from Accept, which gives no data on a refusal, so the code is available for
    // refused starts too. It is 0 when the reply has none or is no JSON object.
    parsed.code = QJsonDocument::fromJson(reply).object().value(QStringLiteral("code")).toInt();
    QJsonObject data;
    if (Accept(reply,
               "CNetPackageExtractDialog::ParsePostFileExtractResp",
               kUnreadable,
               &parsed,
               &data))
        parsed.extractId = data.value(QStringLiteral("extract_id")).toInt();
    return parsed;
}

ExtractReply ExtractRequests::FetchProgress(int extractId)
{
    QByteArray reply;
    // The address StartFiles posts to, asked with method 0 and the id that ParseStart read.
    if (Exchange(Url("/pc/ufile/add_extract_file")
                     + QStringLiteral("?extract_id=%1").arg(extractId),
                 0,
                 QString(),
                 &reply)
        != 0) {
        return Unanswered(QStringLiteral("网络异常，正在重新尝试"),
                          "CNetPackageExtractDialog::GetFileExtractProgress",
                          reply);
    }
    return ParseProgress(reply);
}

ExtractReply ExtractRequests::ParseProgress(const QByteArray &reply)
{
    ExtractReply parsed;
    QJsonObject data;
    // On failure percent keeps its default, so ok has to be checked before the number is used.
    if (Accept(reply,
               "CNetPackageExtractDialog::ParseGetFileExtractProgressResp",
               kUnreadableRetry,
               &parsed,
               &data))
        parsed.percent = data.value(QStringLiteral("percent")).toInt();
    return parsed;
}

ExtractReply ExtractRequests::Cancel(int extractId)
{
    QByteArray reply;
    if (Exchange(Url("/pc/ufile/cancel_extract_task"),
                 1,
                 QStringLiteral("extract_id=%1").arg(extractId),
                 &reply)
        != 0) {
        return Unanswered(QStringLiteral("网络异常，正在重新尝试！"),
                          "CNetPackageExtractDialog::CancelFileExtract",
                          reply);
    }
    return ParseCancel(reply);
}

ExtractReply ExtractRequests::ParseCancel(const QByteArray &reply)
{
    ExtractReply parsed;
    QJsonObject data;
    // Acceptance and cancellation are separate answers: "state" true with "cancel_statue" false
    // gives ok true and cancelled false.
    if (Accept(reply,
               "CNetPackageExtractDialog::ParseCancelFileExtractResp",
               kUnreadableRetry,
               &parsed,
               &data))
        parsed.cancelled = data.value(QStringLiteral("cancel_statue")).toBool();
    return parsed;
}

QString ExtractRequests::ListingQuery(const QString &pickCode,
                                      const QString &marker,
                                      const QString &name,
                                      const QString &paths,
                                      int batchSize)
{
    // The encoded texts go in last and in one call, because a later arg would take a sequence such
    // as "%20" in them for a marker. Pick code "p", name "a b", batch size 100 and the rest empty
    // give "?pick_code=p&page_count=100&next_marker=&file_name=a%20b&paths=".
    return QStringLiteral("?pick_code=%1&page_count=%2&next_marker=%3&file_name=%4&paths=%5")
        .arg(pickCode)
        .arg(batchSize)
        .arg(Encoded(marker), Encoded(name), Encoded(paths));
}

// The query is appended to the path as it is, so it must bring its own "?", as ListingQuery's
// result does. Without an answer node is not touched.
ExtractRequests::ListingReply ExtractRequests::FetchListing(const QString &query, CDirNode *node)
{
    Requester::ApiCall call;
    call.url = Url("/pc/ufile/extract_info") + query;
    QByteArray reply;
    if (Requester::Send(call, &reply) != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG,
                                     "%s failed! out is %s!",
                                     "CNetPackageExtractView::GetExtractInfo",
                                     reply.constData());
        ListingReply parsed;
        parsed.error = kNoAnswer;
        return parsed;
    }
    return ParseListing(reply, node);
}

// Adds entries to node and clears nothing, so a caller who wants a fresh listing must pass an
// empty node. A refused or unreadable reply returns before node is changed.
ExtractRequests::ListingReply ExtractRequests::ParseListing(const QByteArray &reply, CDirNode *node)
{
    ListingReply parsed;
    QJsonObject data;
    if (!ReadReply(reply,
                   "CNetPackageExtractView::ParseGetExtractInfoResp",
                   kUnreadable,
                   &data,
                   &parsed.error))
        return parsed;
    parsed.ok = true;
    parsed.marker = data.value(QStringLiteral("next_marker")).toString();
    // Only the text "true" counts: a JSON boolean leaves nothing more to fetch.
    parsed.hasFile = data.value(QStringLiteral("has_file")).toString() == QLatin1String("true");
    for (const QJsonValue &value : data.value(QStringLiteral("list")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("file_name")).toString();
        // Any category but 0 is a file. A missing or non-numeric one reads as 0 and makes the
        // entry a folder.
        if (item.value(QStringLiteral("file_category")).toInt() != 0) {
            CFileNode file;
            // The name serves as the id as well, for files and folders alike.
            file.SetId(name);
            file.SetName(name);
            file.SetType(1);
            file.SetFileExt(item.value(QStringLiteral("ico")).toString());
            // Read as a double because toInt gives 0 for a number beyond the int range, such as
            // 3000000000. Whole sizes up to 2^53 stay exact.
            file.SetSize(qint64(item.value(QStringLiteral("size")).toDouble()));
            node->AddChild(&file);
        } else {
            CDirNode folder;
            folder.SetId(name);
            folder.SetName(name);
            folder.SetType(0);
            node->AddChild(&folder);
        }
    }
    const QJsonArray levels = data.value(QStringLiteral("paths")).toArray();
    // Each level's position becomes its id: levels "a" and "b" are added as "0" with "a" and "1"
    // with "b". Without "paths" the array is empty and no level is added.
    for (int i = 0; i < levels.size(); ++i) {
        node->AddPath(QString::number(i),
                      levels.at(i).toObject().value(QStringLiteral("file_name")).toString());
    }
    return parsed;
}
