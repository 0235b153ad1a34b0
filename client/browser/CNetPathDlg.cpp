#include "CNetPathDlg.h"

#include "client/browser/CFileView.h"
#include "client/browser/CloudFolderSource.h"
#include "client/browser/FolderPickerPage.h"
#include "client/browser/NetPathForm.h"
#include "client/core/SettingManager.h"
#include "common/widgets/CLabelButton.h"

#include <QKeyEvent>

CNetPathDlg::CNetPathDlg(QWidget *parent, bool local, QStringList list)
    : CBaseDialog(parent)
    , m_outerRequest(NetPathForm::CurrentRequest())
    , m_local(local)
{
    NetPathForm::SetupUi(this);
    setWindowTitle(QStringLiteral("Vyn文件"));
    resize(800, 700);
    setMinimumSize(550, 350);
    m_page = NetPathForm::CreatePage(this, local, list);
    // Closed through the page's close button, Escape or the system.
    HideTitleButtons(true, true, true);
    m_page->GetBrowser()->SetSelectMode(local ? 2 : 1);
    connect(m_page->GetOkButton(), &CLabelButton::clicked, this, &CNetPathDlg::OnBtnClick);
}

CNetPathDlg::~CNetPathDlg()
{
    // The files page behind the dialog goes on from where it was.
    CloudFolderSource::StoreRequest(m_outerRequest);
}

void CNetPathDlg::OnBtnClick()
{
    m_selected = NetPathForm::SelectedIds(m_page);
    if (m_selected.isEmpty() && !m_local) {
        const FileListRequest request = NetPathForm::CurrentRequest();
        // A pseudo folder (search results) means the folder searched in.
        const QString id = request.cid.contains(QLatin1Char('_')) ? request.scopeId : request.cid;
        if (!id.isEmpty())
            m_selected.append(id);
    }
    if (m_selected.isEmpty()) {
        CFileView *view = m_page->GetCurrentView();
        if (view && !view->GetDirId().isEmpty())
            m_selected.append(view->GetDirId());
    }
    if (m_selected.isEmpty())
        return;
    if (!m_local)
        SettingManager::GetInstance()->SetLastSelectedCid(m_selected.first());
    accept();
}

void CNetPathDlg::keyPressEvent(QKeyEvent *event)
{
    switch (NetPathForm::HandleKey(m_page, event)) {
    case NetPathForm::Confirm:
        // A key uploads only what is ticked: the folder shown may well be
        // the whole home folder.
        if (m_local && NetPathForm::SelectedIds(m_page).isEmpty())
            break;
        OnBtnClick();
        CBaseDialog::keyPressEvent(event);
        break;
    case NetPathForm::Handled:
        break;
    case NetPathForm::Unhandled:
        CBaseDialog::keyPressEvent(event);
        break;
    }
}

void CNetPathDlg::resizeEvent(QResizeEvent *event)
{
    CBaseDialog::resizeEvent(event);
    if (m_page)
        m_page->UpdateLayout();
}
