/*
 * Lets the user pick a subtitle file in an embedded folder browser and reports it by a signal, in
 * a window that is hidden rather than closed. The browser works on a page request shared with the
 * page behind it, so the window swaps that request: showing puts the outer one aside, and a real
 * hide keeps its own and gives the outer one back. m_holdsRequest tells whose request is in place,
 * so neither swap runs twice in a row.
 */
#include "CNetPathWnd.h"

#include "client/browser/CFileView.h"
#include "client/browser/CloudFolderSource.h"
#include "client/browser/FolderPickerPage.h"
#include "client/browser/NetPathForm.h"
#include "common/widgets/CLabelButton.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>

CNetPathWnd::CNetPathWnd(QWidget *parent, bool local, QStringList list)
{
    // A window of its own that goes with its owner.
    setParent(parent, windowFlags() | Qt::Window);
    NetPathForm::SetupUi(this);
    setWindowTitle(QStringLiteral("Vyn文件"));
    setWindowIcon(QIcon(QStringLiteral(":/img/icns/win/app.ico")));
    resize(800, 700);
    setMinimumSize(550, 350);
    m_outerRequest = NetPathForm::CurrentRequest();
    // The page created next already uses the shared request, so the first show must not save it
    // again as the outer one.
    m_holdsRequest = true;
    m_page = NetPathForm::CreatePage(this, local, list);
    HideTitleButtons(true, true, true);
    m_page->GetBrowser()->SetSelectMode(local ? 2 : 1);
    connect(m_page->GetOkButton(), &CLabelButton::clicked, this, &CNetPathWnd::OnBtnClick);
}

void CNetPathWnd::OnBtnClick()
{
    m_selected = NetPathForm::SelectedIds(m_page);
    CFileView *view = m_page->GetCurrentView();
    QString key;
    if (view && !m_selected.isEmpty() && view->GetSubtitleKey(m_selected.first(), &key)) {
        emit selSubtitles(m_selected.first(), view->GetDirId(), m_pid, key);
        hide();
        return;
    }
    m_page->GetBrowser()->OnNotifyMessage(QStringLiteral("请选择一个字幕文件"), 1);
}

void CNetPathWnd::OnCloseClicked()
{
    hide();
}

void CNetPathWnd::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window and its place in the folders for the next show.
    event->ignore();
    hide();
}

void CNetPathWnd::showEvent(QShowEvent *event)
{
    CBaseWnd::showEvent(event);
    if (m_holdsRequest)
        return;
    m_outerRequest = NetPathForm::CurrentRequest();
    CloudFolderSource::StoreRequest(m_ownRequest);
    m_holdsRequest = true;
}

void CNetPathWnd::hideEvent(QHideEvent *event)
{
    CBaseWnd::hideEvent(event);
    // Minimising hides too; only a real hide hands the request back.
    if (!m_holdsRequest || !isHidden())
        return;
    // Has to be read before the outer request overwrites it.
    m_ownRequest = NetPathForm::CurrentRequest();
    CloudFolderSource::StoreRequest(m_outerRequest);
    m_holdsRequest = false;
}

void CNetPathWnd::keyPressEvent(QKeyEvent *event)
{
    switch (NetPathForm::HandleKey(m_page, event)) {
    case NetPathForm::Confirm:
        OnBtnClick();
        CBaseWnd::keyPressEvent(event);
        break;
    case NetPathForm::Handled:
        break;
    case NetPathForm::Unhandled:
        CBaseWnd::keyPressEvent(event);
        break;
    }
}

void CNetPathWnd::resizeEvent(QResizeEvent *event)
{
    CBaseWnd::resizeEvent(event);
    if (m_page)
        m_page->UpdateLayout();
}
