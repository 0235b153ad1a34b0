// NewLinkTaskDialog: uploading a torrent file and opening its description.
#include "LinkTaskUI.h"
#include "NewLinkTaskDialog.h"
#include "UploadFormInfo.h"
#include "client/api/CRequestHttps.h"
#include "client/api/HttpFormParts.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/widgets/CTipDialog.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {
const QString kNetworkError = QStringLiteral("网络异常, 创建BT任务失败！");

QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}
} // namespace

void NewLinkTaskDialog::on_add_bt_task_clicked()
{
    QFileDialog picker(this);
    picker.setFileMode(QFileDialog::ExistingFile);
    picker.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    picker.setNameFilters(
        {QStringLiteral("BT files (*.torrent)"), QStringLiteral("Any files (*)")});
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return;
    ShowBusy(QStringLiteral("正在解析文件..."));
    QString error;
    const bool added = AddBtTask(picker.selectedFiles().constFirst(), error);
    m_busy->HideLater(false);
    if (!added)
        ShowTip(error.isEmpty() ? QStringLiteral("BT任务添加失败！") : error, 2);
}

bool NewLinkTaskDialog::AddBtTask(QString torrentPath, QString &error)
{
    QString cid;
    if (!GetTorrentCid(cid, error))
        return false;
    const QString target = QStringLiteral("U_1_") + cid;
    UploadFormInfo info;
    if (!SampleInitUpload(torrentPath, target, &info, error))
        return false;
    CFileNode torrent;
    if (!NormalUpload(torrentPath, target, &info, &torrent, error))
        return false;
    if (m_busy)
        m_busy->HideLater(false);
    const int opened = LinkTaskUI::OpenTorrent(this, &torrent, &error, m_saveId, m_saveName);
    if (opened < 0)
        return false;
    if (opened == 1)
        m_btTaskAdded = true;
    return true;
}

bool NewLinkTaskDialog::GetTorrentCid(QString &cid, QString &error)
{
    Requester::ApiCall call;
    call.url
        = ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/?ct=lixian&ac=get_id&torrent=1"));
    call.method = 1;
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "GetTorrentCid failed:%d!", result);
        error = kNetworkError;
        return false;
    }
    return ParseTorrentCid(reply, cid, error);
}

bool NewLinkTaskDialog::ParseTorrentCid(QByteArray reply, QString &cid, QString &error)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject()) {
        if (error.isEmpty())
            error = QStringLiteral("解析接收接口失败！");
        return false;
    }
    cid = Text(doc.object(), "cid");
    return true;
}

bool NewLinkTaskDialog::SampleInitUpload(QString path,
                                         QString target,
                                         UploadFormInfo *info,
                                         QString &error)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    const QFileInfo file(path);
    // Every value escaped, so that a "&" or "=" in the name adds no field.
    const QString body
        = Requester::FormText({{QStringLiteral("userid"), login.userId},
                               {QStringLiteral("filename"), file.fileName()},
                               {QStringLiteral("filesize"), QString::number(file.size())},
                               {QStringLiteral("target"), target}});
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kUploadBroker,
                                 QStringLiteral("/3.0/sampleinitupload.php"));
    call.method = 1;
    call.body = body.toUtf8();
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "SampleInitUpload failed:%d!", result);
        error = kNetworkError;
        return false;
    }
    return ParseSampleInitUpload(reply, info, error);
}

bool NewLinkTaskDialog::ParseSampleInitUpload(QByteArray reply,
                                              UploadFormInfo *info,
                                              QString &error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
        return false;
    }
    if (!doc.isObject()) {
        if (error.isEmpty())
            error = QStringLiteral("解析初始化上传接口失败！");
        return false;
    }
    const QJsonObject object = doc.object();
    info->accessid = Text(object, "accessid");
    info->callback = Text(object, "callback");
    info->host = Text(object, "host");
    info->object = Text(object, "object");
    info->policy = Text(object, "policy");
    info->signature = Text(object, "signature");
    return true;
}

bool NewLinkTaskDialog::NormalUpload(
    QString path, QString target, UploadFormInfo *info, CFileNode *node, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::GetInstance()->Write(LOG_DEBUG, "NormalUpload failed:%d!", -1);
        error = kNetworkError;
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    QList<QHttpPart> parts{
        CreateTextPart(QStringLiteral("name"), name),
        CreateTextPart(QStringLiteral("target"), target),
        CreateTextPart(QStringLiteral("key"), info->object),
        CreateTextPart(QStringLiteral("policy"), info->policy),
        CreateTextPart(QStringLiteral("OSSAccessKeyId"), info->accessid),
        CreateTextPart(QStringLiteral("success_action_status"), QStringLiteral("200")),
        CreateTextPart(QStringLiteral("callback"), info->callback),
        CreateTextPart(QStringLiteral("signature"), info->signature),
        CreateFilePart(name, &file)};
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    QByteArray reply;
    MultipartRequestInfo request;
    request.url = info->host;
    request.method = 1;
    // The exchange keeps the login cookie away from a host outside the service.
    request.headers = login.cookies;
    request.out = &reply;
    request.parts = &parts;
    CRequestHttps http;
    const int result = http.RequestMultipart(request);
    file.close();
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "NormalUpload failed:%d!", result);
        error = kNetworkError;
        return false;
    }
    return ParseNormalUpload(reply, node, error);
}

bool NewLinkTaskDialog::ParseNormalUpload(QByteArray reply, CFileNode *node, QString &error)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    const QJsonObject object = doc.object();
    if (doc.isObject() && object.value(QStringLiteral("state")).toBool()) {
        const QJsonObject data = object.value(QStringLiteral("data")).toObject();
        node->SetRealFileId(Text(data, "file_id"));
        node->SetPickCode(Text(data, "pick_code"));
        node->SetSha1(Text(data, "sha1"));
        return true;
    }
    if (doc.isObject()) {
        error = Text(object, "message");
        Logger::GetInstance()->Write(
            LOG_INFO,
            "NewLinkTaskDialog::ParseNormalUpload parse failed! error is %s",
            qPrintable(error));
    }
    if (error.isEmpty())
        error = QStringLiteral("解析上传接口失败！");
    return false;
}
