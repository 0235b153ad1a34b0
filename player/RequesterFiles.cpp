// Requester: file details, deletion into the recycle bin and the content check.
#include "CFileNode.h"
#include "CRequestHttps.h"
#include "Requester.h"
#include "RequesterShared.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QJsonArray>

namespace player {

using namespace RequesterShared;

namespace {
// Copies a detail reply into the node without overwriting what it already knows. Name, pick code
// and sha1 hang together on the name: a node that has one keeps all three as they are.
void ApplyDetail(const QJsonObject &reply, CNode *node)
{
    if (node->GetName().isEmpty()) {
        node->SetName(Text(reply, "file_name"));
        node->SetPickCode(Text(reply, "pick_code"));
        // The sha1 needs both a CFileNode and type 1; for another kind of node the cast gives null
        // and the field is skipped.
        if (auto *file = qobject_cast<CFileNode *>(node); file && node->GetType() == 1)
            file->SetSha1(Text(reply, "sha1"));
    }
    // The last entry of "paths" is taken as the direct parent. Without entries the parent stays
    // unchanged, and a last entry without an id stands for folder "0".
    const QJsonArray paths = reply.value(QStringLiteral("paths")).toArray();
    if (paths.isEmpty())
        return;
    QString parentId = Text(paths.last().toObject(), "file_id");
    if (parentId.isEmpty())
        parentId = QStringLiteral("0");
    // Ids with "_" are the main client's pseudo folders, not real parents.
    if (node->GetParentId().isEmpty() || node->GetParentId().contains(QLatin1Char('_')))
        node->SetParentId(parentId);
}
} // namespace

int Requester::DeleteFiles(const QStringList &fileIds, QString *error)
{
    if (fileIds.isEmpty())
        return 1;
    // Exactly 1000 ids still go out; 1001 are refused here with a message and no request.
    if (fileIds.size() > kMaxDeleteCount) {
        *error = QStringLiteral("删除文件(夹)个数不能超过%1!").arg(kMaxDeleteCount);
        return 0;
    }
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    // The ids travel as one field. Form encodes the commas too, so the ids 12 and 34 become
    // file_ids=12%2C34.
    if (http.Request(ApiUrl("/pc/rb/delete"),
                     1,
                     FormHeaders(login),
                     Form({"user_id", login.userId, "file_ids", fileIds.join(QLatin1Char(','))}),
                     &reply)
        != 0) {
        // A failed request returns 0 just like a refusal, but leaves *error as the caller passed
        // it.
        return 0;
    }
    QJsonObject object;
    if (!ParseObject(reply, &object))
        return 0;
    // From here on *error is overwritten even on success, with an empty text when the reply
    // carries none.
    const bool state = StateIsTrue(object);
    *error = Text(object, "error");
    Logger::GetInstance()->Write(
        LOG_DEBUG, "get token, state:%d error:%s", int(state), error->toUtf8().constData());
    return state ? 1 : 0;
}

int Requester::GetDetailInfor(CNode *node)
{
    Infor trace(LOG_DEBUG, "Requester::GetDetailInfor");
    const Login login = CurrentLogin();
    // Without login headers nothing is sent and the node stays untouched.
    if (login.headers.isEmpty())
        return -1;
    QByteArray reply;
    CRequestHttps http;
    const int result = http.Request(ApiUrl("/pc/category/get?cid=") + Query(node->GetId()),
                                    0,
                                    login.headers,
                                    QByteArray(),
                                    &reply);
    QJsonObject object;
    // ParseObject runs only after a successful request, so a logged return value of 0 means that
    // the reply was not a JSON object.
    if (result != 0 || !ParseObject(reply, &object)) {
        Logger::GetInstance()->Write(
            LOG_DEBUG, "request or parse failed, request return:%d", result);
        return -1;
    }
    ApplyDetail(object, node);
    return 1;
}

// Posts the pick code to the content check and hands out the parts of the answer. The return value
// alone says whether the file is blocked; the other outputs can be filled for a file that passes.
bool Requester::CheckSupervision(
    const QString &pickCode, int *code, QString *message, QString *appealIds, QString *label)
{
    if (pickCode.isEmpty())
        return false;
    *code = 0;
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    const int result
        = http.Request(ApiUrl("/pc/ufile/supervision"),
                       1,
                       FormHeaders(login),
                       Form({"module", "10", "pickcode", pickCode, "preview_type", "pic"}),
                       &reply);
    QJsonObject object;
    // Without a usable answer the file is not blocked: *code is 0 by now, and the three texts keep
    // the caller's values.
    if (result != 0 || !ParseObject(reply, &object))
        return false;
    *message = Text(object, "msg");
    *code = object.value(QStringLiteral("code")).toInt();
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    *appealIds = Text(data, "appeal_unique_ids");
    *label = Text(data, "label");
    // Codes 0 and 430004 let the file through. A reply without a numeric code reads as 0 and
    // passes as well.
    if (*code == 0 || *code == 430004)
        return false;
    Logger::GetInstance()->Write(LOG_INFO, "---> %s %d", pickCode.toUtf8().constData(), *code);
    return true;
}

bool Requester::CheckContent(const QString &fileId,
                             const QString &pickCode,
                             const QString &sha1,
                             QString *notice,
                             QString *refusal)
{
    if (pickCode.isEmpty())
        return false;
    int code = 0;
    QString appealIds;
    QString label;
    // The service's message goes straight into *notice, whatever the code, so the caller may find
    // a notice even when the result is false.
    const bool blocked = CheckSupervision(pickCode, &code, notice, &appealIds, &label);
    if ((code == 2002 || code == 2003) && !notice->isEmpty()) {
        // Six parts in a fixed order; an empty one keeps its place between separators, so a reader
        // can split by position. Code 2003 without appeal ids ends in
        // "@@@2003@@@id@@@sha1@@@@@@label".
        const QStringList parts{*notice, QString::number(code), fileId, sha1, appealIds, label};
        *refusal = parts.join(QStringLiteral("@@@"));
    }
    return blocked;
}

} // namespace player
