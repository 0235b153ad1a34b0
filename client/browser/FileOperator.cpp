/*
 * Turns each change to the drive into one blocking request: a method builds the form text,
 * SendForm or SendPlain posts it, and a Parse method judges the reply. The reply is looked at only
 * when the exchange returned 0. When the exchange itself fails, most methods leave *error as the
 * caller passed it. The only state kept between threads is m_copy, which points to the running
 * copy's abort handle under m_copyMutex so that StopCopy can reach it.
 */
#include "FileOperator.h"

#include "client/api/AbortHandle.h"
#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CNode.h"
#include "client/records/LoginInfo.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QMutexLocker>

namespace {
const QString kNetworkError = QStringLiteral("网络异常");

QString ApiUrl(const char *path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, QLatin1String(path));
}

// Encrypted even where the other addresses are not, unless HTTPS is switched
// off altogether ("--h=0", as against the local fake service, which speaks
// plain HTTP only): the switch holds for every address.
QString TlsUrl(const char *label, const char *path)
{
    if (!SettingManager::GetInstance()->GetUseHttps())
        return ServiceHosts::Url(label, QLatin1String(path));
    return QStringLiteral("https://") + ServiceHosts::Host(label) + QLatin1String(path);
}

// Read anew for each request, so a change of login takes effect with the next call.
LoginInfo Login()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return login;
}

// Each id followed by a comma, the last one too.
QString CommaTerminated(const QStringList &ids)
{
    QString text;
    for (const QString &id : ids)
        text += id + QLatin1Char(',');
    return text;
}

QString CommaJoined(const QStringList &ids)
{
    return ids.join(QLatin1Char(','));
}

using Form = QList<QPair<QString, QString>>;

QString FormText(const Form &fields)
{
    return Requester::FormText(fields);
}

QString TooManyText()
{
    return QStringLiteral("删除文件(夹)个数不能超过%1!").arg(FileOperator::kMaxDeleteCount);
}

const char *BatchAction(int action)
{
    switch (action) {
    case 1:
        return "reset";
    case 2:
        return "replace";
    case 3:
        return "remove";
    default:
        return "add";
    }
}
} // namespace

// Created on first use and not deleted here, so the pointer stays good until the process ends.
FileOperator *FileOperator::GetInstance()
{
    static FileOperator *instance = new FileOperator;
    return instance;
}

// Nothing is escaped here: body must already be form text. With the default null abort the
// exchange cannot be stopped through a handle.
int FileOperator::SendForm(
    const QString &url, const QString &body, bool useTimeout, QByteArray *reply, AbortHandle *abort)
{
    Requester::ApiCall call;
    call.url = url;
    call.method = 1;
    call.body = body.toUtf8();
    call.useTimeout = useTimeout;
    call.abort = abort;
    return Requester::Send(call, reply);
}

int FileOperator::SendPlain(const QString &url, int method, const QString &body, QByteArray *reply)
{
    Requester::ApiCall call;
    call.url = url;
    call.method = method;
    // Latin-1 cannot hold characters such as Chinese ones, so the body has to arrive already
    // escaped.
    call.body = body.toLatin1();
    call.bare = true;
    return Requester::Send(call, reply);
}

bool FileOperator::Copy(QString fids, QString pid, QString unused, QString *error)
{
    Q_UNUSED(unused)
    AbortHandle abort;
    {
        // The handle lives on this stack frame and is published only for the length of the
        // exchange. The lock covers just the pointer; held during the exchange, it would make
        // StopCopy wait for the very copy it is to end.
        QMutexLocker lock(&m_copyMutex);
        m_copy = &abort;
    }
    QByteArray reply;
    const int result
        = SendForm(ApiUrl("/pc/ufile/copy"),
                   FormText({{QStringLiteral("fid"), fids}, {QStringLiteral("pid"), pid}}),
                   false,
                   &reply,
                   &abort);
    {
        // Withdrawn before the handle goes out of scope, so StopCopy can't reach a dead one.
        QMutexLocker lock(&m_copyMutex);
        m_copy = nullptr;
    }
    // ParseStateReply gives 1 or -1, and -1 would pass as true in a plain test, hence the
    // comparison with 1. Move, Rename and the label calls compare the same way.
    return result == 0 && ParseStateReply(reply, error) == 1;
}

void FileOperator::StopCopy()
{
    // Holding the lock during Abort keeps the handle alive, because Copy cannot return before it
    // has taken the lock to clear the pointer. Without a copy in flight this does nothing.
    QMutexLocker lock(&m_copyMutex);
    if (m_copy)
        m_copy->Abort();
}

bool FileOperator::Move(QString ids, QString toCid, QString cid, QString *error)
{
    const QString body = FormText({{QStringLiteral("user_id"), Login().userId},
                                   {QStringLiteral("aid"), QStringLiteral("1")},
                                   {QStringLiteral("cid"), cid},
                                   {QStringLiteral("ids"), ids},
                                   {QStringLiteral("to_aid"), QStringLiteral("1")},
                                   {QStringLiteral("to_cid"), toCid},
                                   {QStringLiteral("cp"), QStringLiteral("0")}});
    QByteArray reply;
    return SendForm(ApiUrl("/pc/ufile/move"), body, true, &reply) == 0
           && ParseStateReply(reply, error) == 1;
}

bool FileOperator::Rename(QString fileId, QString newName, QString *error)
{
    const QString body
        = FormText({{QStringLiteral("file_id"), fileId}, {QStringLiteral("file_name"), newName}});
    QByteArray reply;
    return SendForm(ApiUrl("/pc/ufile/update"), body, true, &reply) == 0
           && ParseStateReply(reply, error) == 1;
}

bool FileOperator::CreateFolder(QString pid, QString name, CNode *node, QString *error)
{
    const QString body = FormText({{QStringLiteral("user_id"), Login().userId},
                                   {QStringLiteral("aid"), QStringLiteral("1")},
                                   {QStringLiteral("pid"), pid},
                                   {QStringLiteral("name"), name}});
    QByteArray reply;
    // A failed exchange leaves both *node and *error untouched.
    if (SendForm(ApiUrl("/pc/folder/update"), body, true, &reply) != 0)
        return false;
    Logger::GetInstance()->Write(LOG_DEBUG, "request result is %s", reply.constData());
    return ParseCreateFolderResponse(reply, node, error);
}

bool FileOperator::DeleteFiles(QString ids, QString *error)
{
    // The split serves only to count; ids is sent as it came. "5,6," splits into "5", "6" and an
    // empty piece, which is dropped, so it counts as 2. split gives at least one piece even for an
    // empty string, so last() has something to return.
    QStringList pieces = ids.split(QLatin1Char(','));
    if (pieces.last().isEmpty())
        pieces.removeLast();
    if (pieces.size() > kMaxDeleteCount) {
        *error = TooManyText();
        return false;
    }
    return SendDelete(ids, error);
}

bool FileOperator::DeleteFiles(QStringList ids, QString *error)
{
    if (ids.isEmpty())
        return true;
    // Exactly kMaxDeleteCount ids still pass; one more is refused before a request is made.
    if (ids.size() > kMaxDeleteCount) {
        *error = TooManyText();
        return false;
    }
    return SendDelete(CommaJoined(ids), error);
}

bool FileOperator::SendDelete(const QString &ids, QString *error)
{
    const QString body = FormText(
        {{QStringLiteral("user_id"), Login().userId}, {QStringLiteral("file_ids"), ids}});
    QByteArray reply;
    return SendForm(ApiUrl("/pc/rb/delete"), body, true, &reply) == 0
           && ParseDeleteReply(reply, error);
}

bool FileOperator::DeleteForever(QStringList ids, QString *error)
{
    // There is no early return for an empty list, unlike in RevertFiles: the empty tid is what
    // empties the whole bin, and adding such a return would break that.
    const QString body = FormText({{QStringLiteral("user_id"), Login().userId},
                                   {QStringLiteral("tid"), CommaTerminated(ids)}});
    QByteArray reply;
    return SendForm(ApiUrl("/pc/rb/secret_del"), body, true, &reply) == 0
           && ParseRecycleReply(ids, reply, error, false);
}

bool FileOperator::RevertFiles(QStringList ids, QString *error)
{
    if (ids.isEmpty())
        return true;
    const QString body = FormText({{QStringLiteral("user_id"), Login().userId},
                                   {QStringLiteral("tid"), CommaTerminated(ids)}});
    QByteArray reply;
    // With perItem set, each id must be confirmed in the reply; DeleteForever goes by the overall
    // state alone.
    return SendForm(ApiUrl("/pc/rb/revert"), body, true, &reply) == 0
           && ParseRecycleReply(ids, reply, error, true);
}

int FileOperator::BatchLabel(int action, QStringList fileIds, QStringList labelIds, QString *error)
{
    const QString files = FormText({{QStringLiteral("file_ids"), CommaJoined(fileIds)}});
    QString labels;
    // Labels 7 and 9 give "file_label[7]=9"; labels after the second are ignored. FormText is not
    // used for this field, so both values are escaped by hand. They are filled in by one arg call
    // with two arguments: with two chained calls, a percent escape in the first value could be
    // taken for a place marker by the second.
    if (action == 2) {
        if (labelIds.size() < 2) {
            *error = QStringLiteral("参数错误");
            return 0;
        }
        // The first label is replaced by the second on those files.
        labels = QStringLiteral("file_label[%1]=%2")
                     .arg(RequesterHelpers::QueryValue(labelIds[0]),
                          RequesterHelpers::QueryValue(labelIds[1]));
    } else {
        labels = FormText({{QStringLiteral("file_label"), CommaJoined(labelIds)}});
    }
    const QString body = files + QLatin1Char('&') + labels + QStringLiteral("&&action=")
                         + QLatin1String(BatchAction(action));
    QByteArray reply;
    // Whether the exchange failed or the service refused, the caller sees the same text: the one
    // ParseStateReply may have set is overwritten below.
    if (SendForm(ApiUrl("/pc/ufile/batch_label"), body, true, &reply) == 0
        && ParseStateReply(reply, error) == 1) {
        return 1;
    }
    *error = kNetworkError;
    return 0;
}

bool FileOperator::AddFileLabels(QString fileId, QStringList labelIds, QString *error)
{
    const QString body = FormText({{QStringLiteral("file_id"), fileId},
                                   {QStringLiteral("file_label"), CommaJoined(labelIds)}})
                         + QStringLiteral("&&action=add");
    QByteArray reply;
    // Goes over HTTPS unless that is switched off, unlike the other label call, which uses ApiUrl.
    // The error text is replaced here too.
    if (SendForm(TlsUrl(ServiceHosts::kApi, "/pc/ufile/update"), body, true, &reply) == 0
        && ParseStateReply(reply, error) == 1) {
        return true;
    }
    *error = kNetworkError;
    return false;
}

int FileOperator::StarFiles(QStringList ids, QString cid, int star)
{
    const QString body = FormText({{QStringLiteral("user_id"), Login().userId},
                                   {QStringLiteral("aid"), QStringLiteral("1")},
                                   {QStringLiteral("cid"), cid},
                                   {QStringLiteral("ids"), CommaTerminated(ids)},
                                   {QStringLiteral("star"), QString::number(star)}});
    QByteArray reply;
    const int result = SendPlain(ApiUrl("/pc/ufile/star"), 1, body, &reply);
    // With a null error the service's text is dropped, and errNo in the reply is not looked at.
    return ParsePlainReply(result, reply, false, nullptr);
}

int FileOperator::HideFiles(QStringList ids, bool hidden, QString *error)
{
    const QString body = FormText({{QStringLiteral("user_id"), Login().userId},
                                   {QStringLiteral("fid"), CommaTerminated(ids)},
                                   {QStringLiteral("hidden"), hidden ? "1" : "0"}});
    QByteArray reply;
    const int result = SendPlain(ApiUrl("/pc/ufile/hiddenfiles"), 1, body, &reply);
    // A nonzero errNo counts as failure here even when the reply's state is true.
    return ParsePlainReply(result, reply, true, error);
}

int FileOperator::SwitchHidden(QString securityKey, int hide, QString *error)
{
    // A key that is given must be proved before the switch is sent; an empty one skips the check.
    // CheckSecurityKey can fail without a text, for example when the exchange fails, so a general
    // one is filled in. error must not be null when a key is given.
    if (!securityKey.isEmpty() && CheckSecurityKey(securityKey, error).isEmpty()) {
        if (error->isEmpty())
            *error = QStringLiteral("安全密钥验证失败");
        return -1;
    }
    Form query{{QStringLiteral("user_id"), Login().userId}};
    // The service's field is the inverse of the parameter: hide 1 sends show=0, hide 0 sends
    // show=1.
    if (hide != 0) {
        query.append({QStringLiteral("show"), QStringLiteral("0")});
    } else {
        query.append({QStringLiteral("show"), QStringLiteral("1")});
        query.append({QStringLiteral("safe_pwd"), securityKey});
    }
    QByteArray reply;
    const int result
        = SendPlain(ApiUrl("/pc/ufile/hiddenswitch?") + FormText(query), 0, QString(), &reply);
    // error is not passed on, so a refusal of the switch itself shows only in the return value.
    return ParsePlainReply(result, reply, true, nullptr);
}

QString FileOperator::CheckSecurityKey(QString securityKey, QString *error)
{
    // The digest is sent as 32 lower-case hex digits. It is taken over the key's Latin-1 bytes;
    // with UTF-8, a key containing "é" would give another digest.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(securityKey.toLatin1(), QCryptographicHash::Md5).toHex());
    const QString body = FormText(
        {{QStringLiteral("passwd"), digest}, {QStringLiteral("client"), QStringLiteral("ios")}});
    QByteArray reply;
    const QString url
        = TlsUrl(ServiceHosts::kPassport, "/app/1.0/windows/21.6.0/user/security_key_check");
    // An empty token without a text; SwitchHidden supplies its own for this case.
    if (SendPlain(url, 1, body, &reply) != 0)
        return QString();
    return ParseSecurityKeyReply(reply, error);
}
