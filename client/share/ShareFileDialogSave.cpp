// ShareFileDialog: saving the selection into the drive, and the layout.
#include "ListHeaderRow.h"
#include "ShareFileDialog.h"
#include "ShareFileView.h"
#include "client/api/ReceiveRequests.h"
#include "client/browser/CloudFolderPicker.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/CLabelImage.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CTipDialog.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"

#include <QLabel>

// Takes the selected ids, asks for a target folder, posts once and accepts the dialog on success.
// A failure shows its message and leaves the dialog open with the selection intact.
void ShareFileDialog::SaveSelected()
{
    const QStringList ids = m_view->GetSelectedIds();
    if (ids.isEmpty()) {
        OnNotifyMessage(QStringLiteral("请选择文件(夹)"), 1);
        return;
    }
    const QStringList chosen = CloudFolderPicker::Pick(this);
    // No choice, or an empty first entry, ends the save without a message.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString target = chosen.first();
    m_wait->ShowTip(QStringLiteral("文件正在转存中，请稍后..."), 0, false);
    QString error;
    const bool saved = PostReceive(target, ids, &error);
    // Hidden before the result is looked at, so the waiting tip goes away on failure too.
    m_wait->HideLater(false);
    if (!saved) {
        OnNotifyMessage(error, 2);
        return;
    }
    // The target has just gained entries, so the node held for it is dropped before the opener is
    // told of the save.
    DataCenter::GetInstance()->RemoveDirNode(target);
    targetCid = target;
    accept();
}

// Sent once: a save the service may have carried out must not be sent again
// on its own; the user may press "转存" again.
bool ShareFileDialog::PostReceive(const QString &target, const QStringList &ids, QString *error)
{
    Infor trace(LOG_DEBUG, "ShareFileDialog::PostReceive");
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return ReceiveRequests::PostReceive(login.userId, share_code, receive_code, target, ids, error);
}

void ShareFileDialog::LayoutTitleBar()
{
    CBaseDialog::LayoutTitleBar();
    const int w = width();
    const int h = height();
    m_face->setGeometry(15, 45, 40, 40);
    m_title->setGeometry(65, 44, 300, 20);
    m_pathBar->setGeometry(8, 90, w - 16, 30);
    m_header->setGeometry(1, 130, w - 2, 33);
    // The name column gets a third of what is left after 110 pixels: at width 740 that is (738 -
    // 110) / 3 = 209. The lower bound keeps a very narrow width from going negative.
    m_header->GetName()->setFixedWidth(qMax(0, (w - 2 - 110) / 3));
    m_view->setGeometry(0, 163, w - 2, h - 166);
    m_view->UpdateLayout();
    m_prompt->setGeometry(m_view->geometry());
    int x = w - 70;
    m_refresh->setGeometry(x, 50, 60, 24);
    for (CLabelButton *button : {m_save, m_appeal, m_report}) {
        // Asks isHidden and not isVisible, which is false for every child until the dialog itself
        // is shown. Visible buttons run leftwards from refresh without gaps: at width 740 refresh
        // is at 670, save at 605 and report at 540 when appeal is hidden.
        if (button->isHidden())
            continue;
        x -= 65;
        button->setGeometry(x, 50, 60, 24);
    }
    const int stateLeft = 65;
    // The state text ends 65 pixels before the leftmost button; with that button at 540 it is 540
    // - 65 - 65 = 410 wide.
    m_state->setGeometry(stateLeft, 64, qMax(0, x - 65 - stateLeft), 20);
    m_toast->setGeometry(w - 332, h - 35, 330, 35);
    m_toast->UpdatePosition();
    m_toast->raise();
}
