// Requester: upload limits, object-storage credentials, upload initialisation
// and the upload callback's answer.
#include "Requester.h"
#include "RequesterHelpers.h"
#include "common/Infor.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QThread>

namespace {

using RequesterHelpers::IsTrue;

// The broker's pause between limiter checks grows with the time already waited.
void PauseForInit(qint64 waited)
{
    // Blocks the calling thread for 500 ms at first, 700 ms once more than 3 s have passed, 600 ms
    // after 5 s and 550 ms after 10 s. The largest bound must be tested first, as 12000 would pass
    // the lower tests too.
    int extra = 0;
    if (waited > 10000)
        extra = 50;
    else if (waited > 5000)
        extra = 100;
    else if (waited > 3000)
        extra = 200;
    QThread::msleep(extra + 500);
}

// A text field that itself holds a JSON object.
QJsonObject EmbeddedObject(const QJsonObject &object, const QString &key)
{
    // Broken or empty text gives an empty object and no error, so the fields read from it come out
    // empty.
    return QJsonDocument::fromJson(object.value(key).toString().toUtf8()).object();
}

void ReadRefusal(const QJsonObject &reply, UploadInitInfo *info)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The service's own message wins. Only an empty one is replaced: a "failure_type" of 3 gives
    // "上传失败,3", and a missing one gives 0.
    if (info->statusmsg.isEmpty()) {
        info->statusmsg
            = QStringLiteral("上传失败,%1").arg(data.value(QStringLiteral("failure_type")).toInt());
    }
    // The appeal text is set only when the service offers an appeal; an id of 17 gives
    // "want_appeal_ids=17". ParseUploadCallback builds the same text for its message.
    if (data.value(QStringLiteral("is_appeal")).toInt() == 1) {
        info->appeal = QStringLiteral("want_appeal_ids=%1")
                           .arg(data.value(QStringLiteral("want_appeal_id")).toInt());
    }
}

void ReadCallback(const QJsonObject &reply, UploadInitInfo *info)
{
    const QJsonObject callback = reply.value(QStringLiteral("callback")).toObject();
    // Without a callback object, the callback fields of info keep what they held.
    if (callback.isEmpty())
        return;
    if (!callback.value(QStringLiteral("callback")).toString().isEmpty()) {
        // The outer and the inner "callback" differ: the inner one is a text that holds JSON
        // itself and needs a parse of its own.
        const QJsonObject target = EmbeddedObject(callback, QStringLiteral("callback"));
        info->callbackUrl = target.value(QStringLiteral("callbackUrl")).toString();
        info->callbackBody = target.value(QStringLiteral("callbackBody")).toString();
    }
    if (!callback.value(QStringLiteral("callback_var")).toString().isEmpty()) {
        const QJsonObject vars = EmbeddedObject(callback, QStringLiteral("callback_var"));
        // Just these names are copied, whatever else the service sends. A name it left out is
        // still inserted, with an empty value.
        for (const char *name : {"x:pick_code",
                                 "x:user_id",
                                 "x:behavior_type",
                                 "x:source",
                                 "x:target",
                                 "x:task_uid"}) {
            const QString key = QString::fromLatin1(name);
            info->callbackVars.insert(key, vars.value(key).toString());
        }
    }
}
} // namespace

bool Requester::GetUploadLimit(qint64 *size, int *count)
{
    const QString url = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/app/uploadinfo"));
    QByteArray reply;
    QJsonObject object;
    // The order of the tests matters: the reply is parsed only after a successful request, and
    // "state" is read only from a parsed object. IsTrue accepts true as well as 1. On failure
    // *size and *count stay unchanged.
    if (RequesterHelpers::Get(url, &reply) != 0 || !RequesterHelpers::ParseJson(reply, &object)
        || !IsTrue(object.value(QStringLiteral("state")))) {
        return false;
    }
    *size = JsonNumbers::ToInt64(object.value(QStringLiteral("size_limit")).toDouble());
    *count = JsonNumbers::ToInt(object.value(QStringLiteral("max_file_num")).toDouble());
    return true;
}

// A result of 1 means that the reply was valid JSON; an address missing from it is written as an
// empty text.
int Requester::GetTokenUrl(QString *endpoint, QString *tokenUrl)
{
    const QString url
        = ServiceHosts::Url(ServiceHosts::kUploadBroker, QStringLiteral("/3.0/getuploadinfo.php"));
    QByteArray reply;
    QJsonObject object;
    const int result = RequesterHelpers::Get(url, &reply);
    if (result == 0 && RequesterHelpers::ParseJson(reply, &object)) {
        *endpoint = object.value(QStringLiteral("endpoint")).toString();
        *tokenUrl = object.value(QStringLiteral("gettokenurl")).toString();
        return 1;
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "get token url failed:%d!", result);
    return -1;
}

// A result of 1 does not prove that credentials were written, because ParseUploadToken also
// accepts replies without them.
int Requester::GetUploadToken(QString tokenUrl,
                              QString *accessKeyId,
                              QString *accessKeySecret,
                              QString *securityToken)
{
    QByteArray reply;
    const int result = RequesterHelpers::Get(tokenUrl, &reply);
    if (result == 0 && ParseUploadToken(reply, accessKeyId, accessKeySecret, securityToken) > 0)
        return 1;
    Logger::GetInstance()->Write(LOG_INFO, "get upload token failed:%d!", result);
    return -1;
}

// The first request supplies the address for the second, so their order is fixed. The results of
// the two steps are not passed on; fields that a failed step did not write keep their initial
// values.
OssCredentials Requester::FetchOssCredentials()
{
    OssCredentials credentials;
    QString tokenUrl;
    GetTokenUrl(&credentials.endpoint, &tokenUrl);
    GetUploadToken(tokenUrl,
                   &credentials.accessKeyId,
                   &credentials.accessKeySecret,
                   &credentials.securityToken);
    return credentials;
}

// "StatusCode" has to be the text "200". The number 200 reads as an empty text and leaves the
// three outputs alone, yet the result is still 1 because the JSON was valid.
int Requester::ParseUploadToken(QByteArray reply,
                                QString *accessKeyId,
                                QString *accessKeySecret,
                                QString *securityToken)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return -1;
    // The caller tells fresh credentials by a security token written here.
    if (object.value(QStringLiteral("StatusCode")).toString() == QLatin1String("200")) {
        *accessKeyId = object.value(QStringLiteral("AccessKeyId")).toString();
        *accessKeySecret = object.value(QStringLiteral("AccessKeySecret")).toString();
        *securityToken = object.value(QStringLiteral("SecurityToken")).toString();
    }
    return 1;
}

int Requester::InitResumableUpload(QString url, QString body, UploadInitInfo *info)
{
    Infor trace(LOG_DEBUG, TraceName("InitResumableUpload"));
    // The callback sleeps on this thread and answers true each time. Its own waited is the time
    // passed so far, while the outer one is the total that AwaitFlow returns.
    const qint64 waited = AwaitFlow(url, [](qint64 waited) {
        PauseForInit(waited);
        return true;
    });
    Logger::GetInstance()->Write(LOG_DEBUG, "span:%lld", waited);
    // Reaching the limit is only logged; the request below is sent all the same.
    if (waited >= kFlowWaitLimitMs)
        Logger::GetInstance()->Write(LOG_INFO, "!!! > 30S");
    QByteArray reply;
    const int result = PostPaced(url, body, &reply);
    // A refused upload also returns 1, since the reply could be read. The caller has to look at
    // info->statuscode to learn the outcome.
    if (result == 0 && ParseInitUpload(reply, info) > 0)
        return 1;
    Logger::GetInstance()->Write(LOG_INFO, "get resumable infor failed:%d!", result);
    return -1;
}

// The status code decides which fields are filled: 414 brings the refusal, 701 the sign fields, 0
// the upload data, and any other code only itself and its message. Fields of the other cases keep
// the values info came in with, so a reused info can hold old ones.
int Requester::ParseInitUpload(QByteArray reply, UploadInitInfo *info)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return -1;
    // A missing "statuscode" reads as 0 and is handled like a reply with code 0.
    info->statuscode = object.value(QStringLiteral("statuscode")).toInt();
    info->statusmsg = object.value(QStringLiteral("statusmsg")).toString();
    if (info->statuscode == 414) {
        ReadRefusal(object, info);
        return 1;
    }
    if (info->statuscode == 701) {
        info->sign_key = object.value(QStringLiteral("sign_key")).toString();
        info->sign_check = object.value(QStringLiteral("sign_check")).toString();
        return 1;
    }
    if (info->statuscode != 0)
        return 1;
    info->status = object.value(QStringLiteral("status")).toInt();
    info->pickcode = object.value(QStringLiteral("pickcode")).toString();
    info->target = object.value(QStringLiteral("target")).toString();
    // Bucket, object and callback are read only for status 1. For any other status, the pick code
    // and the target are the last fields written.
    if (info->status != 1)
        return 1;
    info->bucket = object.value(QStringLiteral("bucket")).toString();
    info->object = object.value(QStringLiteral("object")).toString();
    ReadCallback(object, info);
    return 1;
}

// Tries two reply forms in turn: first "state", "message" and "code", then "status", "statusmsg"
// and "statuscode".
void Requester::ParseUploadCallback(QString reply, QString *message, int *code)
{
    // Anything short of an explicit success mark is a failed completion: a
    // broken or empty answer must not count the file as uploaded.
    *code = -1;
    QJsonObject object;
    // ParseJson turns a valid array into an empty object, so an array ends here too, with -1 and
    // *message unchanged.
    if (!RequesterHelpers::ParseJson(reply.toUtf8(), &object) || object.isEmpty())
        return;
    if (IsTrue(object.value(QStringLiteral("state")))) {
        *code = 0;
        return;
    }
    *message = object.value(QStringLiteral("message")).toString();
    *code = object.value(QStringLiteral("code")).toInt();
    // The second form is read only if the first gave neither a code nor a message.
    if (*code != 0 || !message->isEmpty())
        return;
    if (IsTrue(object.value(QStringLiteral("status")))) {
        *code = 0;
        return;
    }
    *message = object.value(QStringLiteral("statusmsg")).toString();
    *code = object.value(QStringLiteral("statuscode")).toInt();
    // Neither form said anything. {"state":false} comes this far with code 0 and no text, and must
    // go back to -1 or it would read as success.
    if (*code == 0 && message->isEmpty()) {
        *code = -1;
        return;
    }
    if (*code != 414)
        return;
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // The appeal id travels inside the message, set off by "@@@": the text "m" with id 17 becomes
    // "m@@@want_appeal_ids=17".
    if (data.value(QStringLiteral("is_appeal")).toInt() == 1) {
        *message += QStringLiteral("@@@want_appeal_ids=%1")
                        .arg(data.value(QStringLiteral("want_appeal_id")).toInt());
    }
}
