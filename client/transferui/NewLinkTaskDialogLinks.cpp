// NewLinkTaskDialog: collecting links and creating their offline tasks.
#include "LinkTaskErrorDialog.h"
#include "NewLinkTaskDialog.h"
#include "client/api/OfflineRequests.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/CTipDialog.h"

#include <QTextEdit>

namespace {
// Codes of a refusal for lack of VIP level or quota.
bool WantsVip(int code)
{
    // LinkTaskUI::OpenTorrent tests the same two codes, so a change here belongs there too.
    return code == 10010 || code == 10007;
}
} // namespace

bool NewLinkTaskDialog::IsValidLink(const QString &link)
{
    static const char *const prefixes[]
        = {"ed2k:", "magnet:", "thunder:", "ftp:", "http:", "https:"};
    // Only the start of the line is compared, and with regard to case; what follows the colon is
    // not examined.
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
    // Lines without a known prefix are dropped without a message, so three lines with one of them
    // plain text give two links. The result is false only when nothing usable is left.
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
    // The limit counts accepted links, not lines: 512 pass, 513 are refused before any request is
    // made.
    if (links.size() > kMaxLinks) {
        ShowTip(QStringLiteral("任务最大数目为%1").arg(kMaxLinks), 1);
        return;
    }
    if (AddLinks(links))
        accept();
}

// True means the dialog may close, false that it stays open. A refusal of the whole request ends
// in the upgrade dialog or a tip, while single links that failed in an accepted request are listed
// in LinkTaskErrorDialog.
bool NewLinkTaskDialog::AddLinks(QStringList links)
{
    QString error;
    int errorCode = 0;
    QList<FailedLink> failed;
    if (!CreateMultiOfflineTask(links, error, errorCode, failed)) {
        if (WantsVip(errorCode)) {
            CUpgrateVipDlg::Run(this, QString(), error, true, QString());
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
    // On result 1 the box is refilled with just the failed links, so the next attempt does not
    // send the others again.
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
    // Shown before the request, which holds this function until the reply is there. The call also
    // creates m_busy, which the hide() below relies on.
    ShowBusy(QStringLiteral("正在添加任务..."));
    const OfflineRequests::LinkTaskReply reply
        = OfflineRequests::AddLinkTasks(login.userId, m_saveId, links, &m_messageKey);
    m_busy->hide();
    return TakeLinkTaskReply(reply, error, errorCode, failed);
}

bool NewLinkTaskDialog::ParseOfflineResult(QByteArray reply,
                                           QString &error,
                                           int &errorCode,
                                           QList<FailedLink> &failed)
{
    return TakeLinkTaskReply(
        OfflineRequests::ParseLinkTaskReply(reply, m_messageKey), error, errorCode, failed);
}

bool NewLinkTaskDialog::TakeLinkTaskReply(const OfflineRequests::LinkTaskReply &reply,
                                          QString &error,
                                          int &errorCode,
                                          QList<FailedLink> &failed)
{
    // An empty text or a zero code leaves the caller's value untouched, and failed links are
    // appended, so callers should pass in fresh variables as AddLinks does.
    if (!reply.error.isEmpty())
        error = reply.error;
    if (reply.errorCode != 0)
        errorCode = reply.errorCode;
    failed.append(reply.failed);
    return reply.ok;
}
