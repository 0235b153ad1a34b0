/*
 * Turns the raw status, progress and error code of a link task into what is displayed: bar, texts
 * and the copy, open and appeal flags. The overload for a node only unpacks its fields and passes
 * them to the other one, which holds all the rules.
 */
#include "LinkTaskStatus.h"

#include "client/records/CNode.h"

namespace {
const QString kBlocked = QStringLiteral("文件含违规内容，已自动拦截");

void SetFailure(int err, bool canAppeal, LinkTaskStatus *out)
{
    switch (err) {
    case LinkTaskStatus::kErrBlocked:
        out->errorText = kBlocked;
        out->appealLink = canAppeal;
        break;
    case LinkTaskStatus::kErrPartlyBlocked:
        out->errorText = QStringLiteral("部分文件含违规内容，已自动拦截");
        out->appealLink = canAppeal;
        break;
    case LinkTaskStatus::kErrTooLarge:
        out->errorText = QStringLiteral("超出任务大小限制");
        break;
    // Any other code gets the general text, and canAppeal is ignored, as it is for a task that is
    // too large.
    default:
        out->errorText = QStringLiteral("传输失败");
        break;
    }
}
} // namespace

LinkTaskStatus
LinkTaskStatus::Of(int status, int percentDone, int err, bool canAppeal, const QString &url)
{
    LinkTaskStatus out;
    switch (status) {
    case 0:
        out.bar = Hidden;
        out.statusText = QStringLiteral("正在分配服务器");
        break;
    case 1:
        out.bar = Shown;
        out.barValue = percentDone;
        out.statusText = QString::asprintf("%d%%", percentDone);
        break;
    case 2:
        out.bar = Shown;
        out.barValue = 100;
        out.statusText = QStringLiteral("已完成");
        out.canOpen = true;
        break;
    case -1:
        out.bar = Shown;
        out.barValue = percentDone;
        out.error = true;
        SetFailure(err, canAppeal, &out);
        break;
    // This status alone means blocked, so err is not consulted.
    case -996:
        out.bar = Hidden;
        out.error = true;
        out.errorText = kBlocked;
        out.appealLink = canAppeal;
        break;
    // An unknown status keeps the defaults of a fresh LinkTaskStatus.
    default:
        break;
    }
    // Independent of the status: a failed task's link can be copied too.
    out.canCopy = !url.isEmpty();
    return out;
}

LinkTaskStatus LinkTaskStatus::Of(const CNode &node)
{
    QString url;
    int rate = 0, percent = 0, move = 0, status = 0, err = 0;
    bool canAppeal = false;
    node.GetLinkTaskInfo(&url, &rate, &percent, &move, &status, &err, &canAppeal);
    return Of(status, percent, err, canAppeal, url);
}
