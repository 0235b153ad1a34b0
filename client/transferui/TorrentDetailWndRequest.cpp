// TorrentDetailWnd: creating the offline task of the selected files.
#include "OfflineReply.h"
#include "TorrentDetailWnd.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/CDirNode.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/StringEncrypt.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLineEdit>

namespace {
using OfflineReply::ParseObject;

// "state" true; otherwise the refusal's text becomes the error.
bool StateTrue(const QJsonObject &object, QString &error)
{
    if (object.value(QStringLiteral("state")).toBool())
        return true;
    error = object.value(QStringLiteral("error_msg")).toString();
    Logger::GetInstance()->Write(
        LOG_INFO,
        "NewLinkTaskDialog::ParseOfflineResult parse failed! error is %s, errno is %d",
        qPrintable(error),
        object.value(QStringLiteral("errno")).toInt());
    return false;
}
} // namespace

bool TorrentDetailWnd::AddBtTask(QStringList ids, QString &error)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    QStringList wanted;
    for (const QString &id : qAsConst(ids)) {
        if (!id.isEmpty())
            wanted.append(id);
    }
    QJsonObject task{{QStringLiteral("uid"), login.userId},
                     {QStringLiteral("wp_path_id"), m_torrent->GetParentId()},
                     {QStringLiteral("info_hash"), m_torrent->GetPickCode()},
                     {QStringLiteral("ac"), QStringLiteral("add_task_bt")},
                     {QStringLiteral("app_ver"), GetAppVersion()},
                     {QStringLiteral("wanted"), wanted.join(QLatin1Char(','))}};
    const QString subFolder = m_savePath->text();
    if (!subFolder.isEmpty())
        task.insert(QStringLiteral("savepath"), subFolder);
    const QByteArray json = QJsonDocument(task).toJson(QJsonDocument::Compact);
    qDebug().noquote() << "newlink=" + QString::fromUtf8(json);

    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kOfflineTask,
                                 QStringLiteral("/lixianssp/?ac=add_task_bt"));
    call.method = 1;
    call.body = json;
    call.encodeBodyAsData = true;
    QByteArray reply;
    const int result = Requester::Send(call, &reply, &m_messageKey);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "CreateMultiOfflineTask failed:%d!", result);
        error = QStringLiteral("网络异常, 创建云下载失败！");
        return false;
    }
    return ParseBtResult(reply, error);
}

bool TorrentDetailWnd::ParseBtResult(QByteArray reply, QString &error)
{
    QJsonObject object;
    if (!ParseObject(reply, &object, error) || !StateTrue(object, error))
        return false;
    return ParseDecoded(object.value(QStringLiteral("data")).toString().toUtf8(), error);
}

bool TorrentDetailWnd::ParseDecoded(const QByteArray &data, QString &error)
{
    QByteArray plain;
    StringEncrypt::GetInstance()->MDecode(data, plain, m_messageKey);
    QJsonObject object;
    return ParseObject(plain, &object, error) && StateTrue(object, error);
}
