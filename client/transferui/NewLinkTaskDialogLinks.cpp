// NewLinkTaskDialog: collecting links and creating their offline tasks.
#include "LinkTaskErrorDialog.h"
#include "NewLinkTaskDialog.h"
#include "OfflineReply.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/widgets/CTipDialog.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/StringEncrypt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>

namespace {
// Codes of a refusal for lack of VIP level or quota.
bool WantsVip(int code)
{
    return code == 10010 || code == 10007;
}

using OfflineReply::ParseObject;
} // namespace

bool NewLinkTaskDialog::IsValidLink(const QString &link)
{
    static const char *const prefixes[]
        = {"ed2k:", "magnet:", "thunder:", "ftp:", "http:", "https:"};
    for (const char *prefix : prefixes) {
        if (link.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

bool NewLinkTaskDialog::CollectLinks(QStringList *out)
{
    const QString text = m_edit->toPlainText().trimmed();
    if (text.isEmpty())
        return false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (IsValidLink(line))
            out->append(line);
    }
    return !out->isEmpty();
}

void NewLinkTaskDialog::on_download_clicked()
{
    QStringList links;
    if (!CollectLinks(&links)) {
        ShowTip(QStringLiteral("请输入正确的链接地址！"), 1);
        return;
    }
    if (links.size() > kMaxLinks) {
        ShowTip(QStringLiteral("任务最大数目为%1").arg(kMaxLinks), 1);
        return;
    }
    if (AddLinks(links))
        accept();
}

bool NewLinkTaskDialog::AddLinks(QStringList links)
{
    QString error;
    int errorCode = 0;
    QList<FailedLink> failed;
    if (!CreateMultiOfflineTask(links, error, errorCode, failed)) {
        if (WantsVip(errorCode)) {
            CUpgrateVipDlg::Run(this, QString(), error, false, QString());
            return false;
        }
        ShowTip(error.isEmpty() ? QStringLiteral("新建任务失败！") : error, 2);
        return false;
    }
    if (failed.isEmpty())
        return true;
    LinkTaskErrorDialog dialog(this, &failed);
    if (dialog.exec() != 1)
        return true;
    QStringList urls;
    for (const FailedLink &link : qAsConst(failed))
        urls.append(link.url);
    m_edit->setPlainText(urls.join(QLatin1Char('\n')));
    return false;
}

bool NewLinkTaskDialog::CreateMultiOfflineTask(QStringList links,
                                               QString &error,
                                               int &errorCode,
                                               QList<FailedLink> &failed)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    QJsonObject task{{QStringLiteral("uid"), login.userId},
                     {QStringLiteral("savepath"), QString()},
                     {QStringLiteral("wp_path_id"), m_saveId},
                     {QStringLiteral("ac"), QStringLiteral("add_task_urls")},
                     {QStringLiteral("app_ver"), GetAppVersion()}};
    int placed = 0;
    for (const QString &link : qAsConst(links)) {
        if (!link.isEmpty())
            task.insert(QStringLiteral("url[%1]").arg(placed++), link);
    }
    ShowBusy(QStringLiteral("正在添加任务..."));
    const QByteArray json = QJsonDocument(task).toJson(QJsonDocument::Compact);
    // Links can carry "user:password@": the log gets their number only.
    Logger::GetInstance()->Write(
        LOG_DEBUG, "newlink: %d links, %d bytes", placed, int(json.size()));
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kOfflineTask,
                                 QStringLiteral("/lixianssp/?ac=add_task_urls"));
    call.method = 1;
    call.body = json;
    call.encodeBodyAsData = true;
    QByteArray reply;
    const int result = Requester::Send(call, &reply, &m_messageKey);
    m_busy->hide();
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "CreateMultiOfflineTask failed:%d!", result);
        error = QStringLiteral("网络出现异常");
        return false;
    }
    return ParseOfflineResult(reply, error, errorCode, failed);
}

bool NewLinkTaskDialog::ParseOfflineResult(QByteArray reply,
                                           QString &error,
                                           int &errorCode,
                                           QList<FailedLink> &failed)
{
    QJsonObject outer;
    if (!ParseObject(reply, &outer, error))
        return false;
    if (!outer.value(QStringLiteral("state")).toBool()) {
        error = outer.value(QStringLiteral("error_msg")).toString();
        errorCode = outer.value(QStringLiteral("errcode")).toInt();
        Logger::GetInstance()->Write(
            LOG_INFO,
            "NewLinkTaskDialog::ParseOfflineResult parse failed! error is %s, errno is %d",
            qPrintable(error),
            outer.value(QStringLiteral("errno")).toInt());
        return false;
    }
    QByteArray plain;
    StringEncrypt::GetInstance()->MDecode(
        outer.value(QStringLiteral("data")).toString().toUtf8(), plain, m_messageKey);
    QJsonObject data;
    if (!ParseObject(plain, &data, error))
        return false;
    if (!data.value(QStringLiteral("state")).toBool()) {
        error = data.value(QStringLiteral("error_msg")).toString();
        Logger::GetInstance()->Write(
            LOG_INFO,
            "NewLinkTaskDialog::ParseOfflineResult parse failed! error is %s, errcode is %d",
            qPrintable(error),
            data.value(QStringLiteral("errcode")).toInt());
        return false;
    }
    for (const QJsonValue &value : data.value(QStringLiteral("result")).toArray()) {
        const QJsonObject link = value.toObject();
        if (!link.value(QStringLiteral("state")).toBool())
            failed.append({link.value(QStringLiteral("url")).toString(),
                           link.value(QStringLiteral("error_msg")).toString()});
    }
    return true;
}
