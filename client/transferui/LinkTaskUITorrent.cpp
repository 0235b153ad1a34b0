// LinkTaskUI: describing a torrent file of the drive and opening its window.
#include "LinkTaskUI.h"
#include "TorrentDetailWnd.h"
#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kPadPrefix = QStringLiteral("_____padding_file_");
} // namespace

int LinkTaskUI::OpenTorrent(
    QWidget *parent, CFileNode *torrentFile, QString *error, QString targetId, QString targetName)
{
    CDirNode torrent;
    torrent.SetParentId(targetId);
    torrent.SetParentName(targetName);
    int code = 0;
    if (GetTorrentInfo(torrentFile, &torrent, error, &code)) {
        TorrentDetailWnd window(parent, &torrent);
        return window.exec() == QDialog::Accepted ? 1 : 0;
    }
    if (code == 10010 || code == 10007) {
        CUpgrateVipDlg::Run(parent, QString(), *error, true, QString());
        error->clear();
        return 0;
    }
    return -1;
}

bool LinkTaskUI::GetTorrentInfo(CFileNode *torrentFile,
                                CDirNode *torrent,
                                QString *error,
                                int *code)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kOfflineTask,
                                 QStringLiteral("/lixian/?ct=lixian&ac=torrent"));
    call.method = 1;
    call.body = Requester::FormText({{QStringLiteral("pickcode"), torrentFile->GetPickCode()},
                                     {QStringLiteral("sha1"), torrentFile->GetSha1()},
                                     {QStringLiteral("uid"), login.userId}})
                    .toUtf8();
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "GetTorrentInfo failed:%d!", result);
        *error = QStringLiteral("网络异常, 创建BT任务失败！");
        return false;
    }
    return ParseTorrentInfo(reply, torrent, error, code);
}

bool LinkTaskUI::ParseTorrentInfo(QByteArray reply, CDirNode *torrent, QString *error, int *code)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject()) {
        if (error->isEmpty())
            *error = QStringLiteral("解析获取torrent id接口失败！");
        return false;
    }
    const QJsonObject object = doc.object();
    if (!object.value(QStringLiteral("state")).toBool()) {
        *error = object.value(QStringLiteral("error_msg")).toString();
        *code = JsonNumbers::ToInt(object.value(QStringLiteral("errcode")).toDouble());
        Logger::GetInstance()->Write(LOG_INFO,
                                     "ParseTorrentInfo parse failed! error is %s, errorno is %d",
                                     qPrintable(*error),
                                     *code);
        return false;
    }
    torrent->SetName(object.value(QStringLiteral("torrent_name")).toString());
    torrent->SetPickCode(object.value(QStringLiteral("info_hash")).toString());
    const QJsonArray files = object.value(QStringLiteral("torrent_filelist_web")).toArray();
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject entry = files.at(i).toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        if (path.startsWith(kPadPrefix))
            continue;
        CFileNode file;
        file.SetType(1);
        file.SetId(QString::number(i));
        file.SetSize(RequesterHelpers::Size(entry.value(QStringLiteral("size"))));
        file.SetName(path);
        file.SetPrivate(JsonNumbers::ToInt(entry.value(QStringLiteral("wanted")).toDouble()));
        torrent->AddChild(&file);
    }
    torrent->SetTotalCount(torrent->GetChildren().size());
    return true;
}
