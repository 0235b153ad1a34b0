/*
 * Queries and changes files and folders through the web API and writes the answers into nodes or
 * out-parameters. Each request method builds an address or a form, sends it through
 * RequesterHelpers and passes the reply to a Parse method, to ExportData or, for a new folder, to
 * its own checks. The two node queries first need login cookies in DataCenter. Exporting takes two
 * calls: ExportDir yields an export id, and GetExportDirResult uses that id to ask for the
 * finished file.
 */
#include "Requester.h"
#include "RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/records/LoginInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

namespace {
QString ApiUrl(const QString &path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, path);
}

// Checks only that cookies are stored, not that the service still accepts them.
bool SignedIn()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return !login.cookies.isEmpty();
}

// A missing key or a value that is not a JSON string gives an empty text, because toString()
// converts nothing: the number 5 reads as "" here.
QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// The service sends most figures as texts; a text that is no number, or a
// value of another type, reads as 0.
int IntText(const QJsonObject &object, const char *key)
{
    return Text(object, key).toInt();
}

// Needed for sizes, which can pass the range of int: "3000000000" is read in full here, while
// IntText would give 0 for it.
qint64 Int64Text(const QJsonObject &object, const char *key)
{
    return Text(object, key).toLongLong();
}

// The "data" object of an export reply that reports success.
bool ExportData(int result, const QByteArray &reply, QString *error, QJsonObject *data)
{
    if (!RequesterHelpers::ChangeSucceeded(result, reply, QStringLiteral("error"), error))
        return false;
    QJsonObject object;
    // The result can be ignored, since ChangeSucceeded has already accepted the same bytes as an
    // object.
    RequesterHelpers::ParseObject(reply, &object);
    // A successful reply whose "data" is missing or is no object gives false with *data empty and
    // *error unchanged.
    const QJsonValue value = object.value(QStringLiteral("data"));
    *data = value.toObject();
    return value.isObject();
}

// A node of another type, or one of type 1 that is no CFileNode, keeps its state; callers need not
// check first.
void SetFileHash(CNode *node, const QString &sha1)
{
    if (node->GetType() != 1)
        return;
    if (auto *file = dynamic_cast<CFileNode *>(node))
        file->SetSha1(sha1);
}
} // namespace

// Returns 1 when the node was filled, and also for the root folder when its reply could not be
// used. Without login cookies it returns -1 and leaves *error as it was, so a caller can't count
// on a message for each failure.
int Requester::GetDetailInfor(CNode *node, QString *error)
{
    Infor trace(LOG_DEBUG, TraceName("GetDetailInfor"));
    if (!SignedIn())
        return -1;
    QByteArray reply;
    const QString url = ApiUrl(QStringLiteral("/pc/category/get?cid="))
                        + RequesterHelpers::QueryValue(node->GetId());
    const int result = RequesterHelpers::Get(url, &reply, false);
    if (result != 0) {
        *error = QStringLiteral("网络异常，请稍后再试");
        Logger::GetInstance()->Write(
            LOG_DEBUG, "request or parse failed, request return:%d", result);
        return -1;
    }
    if (ParseDetailInfor(reply, node) == 1)
        return 1;
    // The root folder has neither name nor pick code.
    if (node->GetId().isEmpty() || node->GetId() == QStringLiteral("0"))
        return 1;
    *error = QStringLiteral("解析错误");
    return -1;
}

int Requester::ParseDetailInfor(QByteArray reply, CNode *node)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return -1;
    const QString name = Text(object, "file_name");
    const QString pickCode = Text(object, "pick_code");
    // Both must be empty to reject the reply; one of them is enough to go on and update the node.
    if (name.isEmpty() && pickCode.isEmpty())
        return -1;
    // An empty name marks a node that still lacks its identity. A node with a name keeps its name,
    // pick code and hash, while the figures below are refreshed on each call.
    if (node->GetName().isEmpty()) {
        node->SetName(name);
        node->SetPickCode(pickCode);
        SetFileHash(node, Text(object, "sha1"));
    }
    // "open_time" and "play_long" are read as JSON numbers, the other figures as texts. The
    // reading must fit the type sent: a number under "count" or a text under "open_time" would
    // become 0. "size" is passed on as text, and the numeric size comes from "og_size".
    node->SetPropertyInfo(Text(object, "size"),
                          IntText(object, "folder_count"),
                          IntText(object, "count"),
                          object.value(QStringLiteral("open_time")).toInt(),
                          IntText(object, "ptime"),
                          object.value(QStringLiteral("play_long")).toInt());
    node->SetSize(Int64Text(object, "og_size"));
    node->SetPrivate(IntText(object, "is_private"));
    return 1;
}

// The file id wins when both keys are given; the pick code is used only if the id is empty. A
// missing login or a failed request returns -1 and leaves *error alone.
int Requester::GetFileInfo(QString fileId, QString pickCode, CNode *node, QString *error)
{
    const QString query
        = fileId.isEmpty() ? QStringLiteral("pick_code=") + RequesterHelpers::QueryValue(pickCode)
                           : QStringLiteral("file_id=") + RequesterHelpers::QueryValue(fileId);
    if (!SignedIn())
        return -1;
    QByteArray reply;
    if (RequesterHelpers::Get(ApiUrl(QStringLiteral("/pc/ufile/getinfo?")) + query, &reply, false)
        != 0) {
        return -1;
    }
    return ParseFileInfo(reply, node, error);
}

// Returns 1 on every path, so the result does not tell success. A refusal or a deleted file shows
// in *error; invalid JSON leaves both *error and the node untouched.
int Requester::ParseFileInfo(QByteArray reply, CNode *node, QString *error)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return 1;
    // This reply's "state" is a number; a JSON true is no success here.
    if (object.value(QStringLiteral("state")).toInt() == 0) {
        *error = Text(object, "message");
        return 1;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // Any "aid" but the text "1", a missing one included, sets the message. The method still goes
    // on, so the node is filled from the same reply.
    if (Text(data, "aid") != QStringLiteral("1"))
        *error = QStringLiteral("文件被删除");
    // A null node is allowed; the call then reports through *error alone.
    if (!node)
        return 1;
    node->SetId(Text(data, "fid"));
    node->SetName(Text(data, "fn"));
    node->SetPickCode(Text(data, "pc"));
    node->SetSize(Int64Text(data, "fs"));
    node->SetParentId(Text(data, "pid"));
    SetFileHash(node, Text(data, "sha1"));
    return 1;
}

int Requester::CreateFolder(QString userId, QString parentId, QString path, QString *cid)
{
    QByteArray reply;
    const QString body = FormText({{QStringLiteral("user_id"), userId},
                                   {QStringLiteral("parent_id"), parentId},
                                   {QStringLiteral("path"), path}});
    const int result
        = RequesterHelpers::Post(ApiUrl(QStringLiteral("/pc/ufile/add_path")), body, &reply);
    QJsonObject object;
    // A missing "errCode" also reads as 0, so this test alone does not prove success; the folder
    // id below decides.
    if (result == 0 && RequesterHelpers::ParseJson(reply, &object)
        && object.value(QStringLiteral("errCode")).toInt() == 0) {
        // An error reply carries no folder id: taken as success, it would
        // send the files to the root folder.
        const QString folderId = Text(object, "cid");
        if (!folderId.isEmpty()) {
            *cid = folderId;
            return 1;
        }
    }
    // A logged result of 0 means that the request went through and the reply was refused: invalid
    // JSON, an "errCode" other than 0 or no folder id.
    Logger::GetInstance()->Write(LOG_DEBUG, "CreateFolder failed:%d!", result);
    return -1;
}

// The ids travel in one field, joined as "12,34". *exportId is written only on success.
bool Requester::ExportDir(QStringList fileIds, QString target, int *exportId, QString *error)
{
    QByteArray reply;
    const QString body = FormText({{QStringLiteral("file_ids"), fileIds.join(QLatin1Char(','))},
                                   {QStringLiteral("target"), target}});
    const int result
        = RequesterHelpers::Post(ApiUrl(QStringLiteral("/pc/2.0/ufile/export_dir")), body, &reply);
    QJsonObject data;
    if (!ExportData(result, reply, error, &data))
        return false;
    *exportId = data.value(QStringLiteral("export_id")).toInt();
    return true;
}

// False stands for a failed request as well as for an export that is not ready. In the second case
// *error keeps its old value, so a caller that tells the two apart by *error has to clear it
// first.
bool Requester::GetExportDirResult(
    int exportId, QString *error, QString *fileId, QString *fileName, QString *pickCode)
{
    QByteArray reply;
    const QString url
        = ApiUrl(QStringLiteral("/pc/2.0/ufile/export_dir?export_id=")) + QString::number(exportId);
    const int result = RequesterHelpers::Get(url, &reply);
    QJsonObject data;
    if (!ExportData(result, reply, error, &data))
        return false;
    *fileId = Text(data, "file_id");
    *fileName = Text(data, "file_name");
    *pickCode = Text(data, "pick_code");
    // An empty pick code: the export file is still being written.
    return !pickCode->isEmpty();
}

// True means that the service answered with a blocking code. False covers an empty pick code, a
// failed request, an unreadable reply and the codes 0 and 430004; for 430004 the out-parameters
// are filled all the same.
bool Requester::CheckSupervision(
    QString pickCode, int *code, QString *message, QString *appealIds, QString *label)
{
    // This return comes before *code is reset, so the caller's old value stays in it.
    if (pickCode.isEmpty())
        return false;
    *code = 0;
    QByteArray reply;
    const QString body = FormText({{QStringLiteral("module"), QStringLiteral("10")},
                                   {QStringLiteral("pickcode"), pickCode},
                                   {QStringLiteral("preview_type"), QStringLiteral("pic")}});
    if (RequesterHelpers::Post(ApiUrl(QStringLiteral("/pc/ufile/supervision")), body, &reply) != 0)
        return false;
    if (ParseSupervision(reply, code, message, appealIds, label) < 1)
        return false;
    // 430004 is no review block; the caller handles that code itself.
    if (*code == 0 || *code == 430004)
        return false;
    Logger::GetInstance()->Write(LOG_INFO, "---> %s %d", pickCode.toUtf8().constData(), *code);
    return true;
}

// The out-parameters are written only for valid JSON. A missing "code" reads as 0, which
// CheckSupervision takes as no block.
int Requester::ParseSupervision(
    QByteArray reply, int *code, QString *message, QString *appealIds, QString *label)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return -1;
    *message = Text(object, "msg");
    *code = object.value(QStringLiteral("code")).toInt();
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    *appealIds = Text(data, "appeal_unique_ids");
    *label = Text(data, "label");
    return 1;
}
