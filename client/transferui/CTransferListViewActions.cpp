// CTransferListView: the rows' buttons and status links.
#include "CTransferDetailView.h"
#include "CTransferItem.h"
#include "CTransferListView.h"
#include "TranfersDetailWnd.h"
#include "TransferDeleteQuestion.h"
#include "TransferRowState.h"
#include "client/core/DataCenter.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/TransferOperations.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/QStatusLabel.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"

#include <QDateTime>

// The clicked button is known through sender() and carries the task id as its data, so a direct
// call finds no button and returns.
void CTransferListView::OnStop()
{
    auto *button = qobject_cast<CLabelButton *>(sender());
    if (!button)
        return;
    button->ResetState();
    const QString id = button->GetData().toString();
    // Rows are pooled, so the task may have none by now; -1 then stands for an unknown mode, as in
    // a row not yet painted.
    const auto *row = static_cast<CTransferItem *>(GetItemById(id));
    HandleAction(id, row ? row->GetMode() : -1);
    // Shows the effect of the click at once instead of at the next tick.
    UpdateRows();
}

// Decides on a fresh record, not on what the row last painted. ClickOperate weighs the mode the
// user saw, the present status and the operation already asked for; 0 means there is nothing to
// start or stop, and then mode 2 opens the folder while other modes do nothing.
void CTransferListView::HandleAction(const QString &id, int mode)
{
    TransferFileInfo task;
    if (id.isEmpty()
        || !DataCenter::GetInstance()->GetTaskInfo(m_direction == TRANSFER_UPLOAD, id, &task)) {
        return;
    }
    const int asked = DataCenter::GetInstance()->GetAskedTransferOperate(m_direction, id);
    const int operate = TransferRowState::ClickOperate(mode, task.status, asked);
    if (operate != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG,
                                     operate == OPERATE_STOP ? "click stop" : "click start");
        TransferOperations::Push(operate, m_direction, id);
    } else if (mode == 2) {
        // Names the base version on purpose: this class's override would trigger an open action of
        // its own, and the folder action below would come second.
        CListView::OpenItem(id);
        if (m_direction == TRANSFER_UPLOAD)
            Trigger(kOpenCloudFolder, QStringLiteral("打开云目录"));
        else
            Trigger(kOpenLocalFolder, QStringLiteral("打开目录"));
    }
}

void CTransferListView::OnDelete()
{
    auto *button = qobject_cast<CLabelButton *>(sender());
    if (!button)
        return;
    const QString id = button->GetData().toString();
    bool deleteLocal = false;
    // The question also fills in deleteLocal, which Remove receives along with the id.
    if (!TransferDeleteQuestion::Ask(
            this, QStringLiteral("确定删除所选任务？"), m_direction, &deleteLocal)
        || id.isEmpty()) {
        return;
    }
    TransferOperations::Remove({id}, m_direction, deleteLocal);
    // The list is reloaded in place, without scrolling to the top. Such a reload keeps the
    // selection, so it is cleared separately.
    Refresh(false);
    ClearSelection();
}

void CTransferListView::OnViewDetail()
{
    const auto *line = qobject_cast<QStatusLabel *>(sender());
    if (line)
        OpenDetailLink(line->GetData().toString(), line->GetLinkText());
}

// The link's wording selects the action, so these texts must equal what the status line shows. A
// reworded link would fall through to the detail window.
void CTransferListView::OpenDetailLink(const QString &id, const QString &link)
{
    if (link == QStringLiteral("扩容")) {
        OpenUrl(CUpgrateVipDlg::SpaceCardPage(), QString());
    } else if (link == QStringLiteral("立即升级")) {
        OpenUrl(ServiceHosts::Url(ServiceHosts::kVip), QString());
    } else if (link == QStringLiteral("申诉")) {
        OpenAppeal(id);
    } else if (!id.isEmpty()) {
        TranfersDetailWnd window(nullptr);
        window.SetTitle(QStringLiteral("传输详情"));
        window.SetTask(id, m_direction);
        // Blocks until the window is closed, which is why the window can live on the stack.
        window.exec();
    }
}

void CTransferListView::OpenAppeal(const QString &id)
{
    TransferFileInfo task;
    DataCenter::GetInstance()->GetTaskInfo(m_direction == TRANSFER_UPLOAD, id, &task);
    if (task.type != 1 || task.failed.isEmpty())
        return;
    // A message "text@@@abc" splits into two parts and "abc" goes into the appeal address. Without
    // the separator there is one part and no page opens.
    const QStringList parts = task.failed.first().message.split(QStringLiteral("@@@"));
    if (parts.size() < 2)
        return;
    // The time is appended with "&", so the address must already carry a query at this point.
    QString page = CTransferDetailView::AppealUrl(m_direction, parts.at(1));
    if (m_direction == TRANSFER_UPLOAD)
        page += QStringLiteral("&time=%1").arg(QDateTime::currentSecsSinceEpoch());
    OpenUrl(page, QString());
}
