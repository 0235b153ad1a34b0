// FileSystemUI: the files page's own controls, its progress tip, and its
// side of the browser's layout, navigator row and moves.
#include "FileSystemUI.h"

#include "client/api/Requester.h"
#include "client/browser/CColumWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FolderBrowserLook.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/core/PageRefresher.h"
#include "client/core/WindowNotices.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/MyMenu.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/widgets/CLabelButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTimerEvent>

FileSystemUI::FileSystemUI(QWidget *parent)
    : FolderBrowser(parent, kMainPage, false, QStringList())
{
    BuildTopRowButtons();
    m_emptyPrompt->SetSubText(
        QStringLiteral("拖动文件到此窗口或点击\"<font color=#2777F8>+上传</font>\"快速上传"));
    LoadUserSetting();
    m_progressTip = new CTipDialog(parent ? parent : this);
    m_progressTip->hide();
    connect(m_progressTip, &CTipDialog::closed, this, &FileSystemUI::OnNotifyTipCloseBtnClicked);
    m_commandBar = new CToolBar(m_navigator);
    m_commandBar->setObjectName(QStringLiteral("commandBar"));
    m_commandBar->SetHasSelection(false);
    BuildCommandBar();
    LoadShortcuts(true, false);
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    for (CFileView *view : m_columnView->GetColumns() + QList<CFileView *>{m_listView}) {
        connect(view,
                &QWidget::customContextMenuRequested,
                this,
                &FileSystemUI::OnCustomContextMenuRequested);
    }
    ShowFirstView();
}

FileSystemUI::~FileSystemUI()
{
    // The tip lives with the page's parent; it goes with the page.
    delete m_progressTip;
}

// The more and upload buttons open the top row, before the filter button.
void FileSystemUI::BuildTopRowButtons()
{
    m_moreButton = new CLabelButton(m_topRow);
    m_moreButton->setObjectName(QStringLiteral("labelMore"));
    m_moreButton->setFixedWidth(30);
    m_moreButton->SetIconOnly(
        QStringLiteral("more_grey"), QStringLiteral("more_blue"), QStringLiteral("more_blue"));
    m_moreButton->SetIconSize(16);
    m_moreButton->SetBorderColors(FolderBrowserLook::kBorderNormal,
                                  FolderBrowserLook::kBorderHover);
    m_uploadButton = new CLabelButton(m_topRow);
    m_uploadButton->setObjectName(QStringLiteral("uploadLabel"));
    m_uploadButton->setMinimumSize(74, 26);
    m_uploadButton->setMaximumSize(80, 26);
    m_uploadButton->SetBackgroundImages(QStringLiteral("Upload_white"),
                                        QStringLiteral("Upload_white"),
                                        QStringLiteral("Upload_white"));
    m_uploadButton->SetIcons(
        QStringLiteral("Down_white"), QStringLiteral("Down_white"), QStringLiteral("Down_white"));
    m_uploadButton->SetColors(FolderBrowserLook::kUploadNormal,
                              FolderBrowserLook::kUploadHover,
                              FolderBrowserLook::kUploadHover,
                              Qt::white,
                              Qt::white);
    m_uploadButton->SetText(QStringLiteral("上传"));
    if (auto *layout = qobject_cast<QHBoxLayout *>(m_topRow->layout())) {
        layout->insertWidget(1, m_moreButton);
        layout->insertWidget(2, m_uploadButton);
    }
    for (CLabelButton *button : {m_moreButton, m_uploadButton})
        connect(button, &CLabelButton::clicked, this, &FileSystemUI::OnBtnClick);
    BuildUploadMenu();
}

QRect FileSystemUI::PageGeometry(const QSize &host) const
{
    return QRect(235, 62, host.width() - 235, host.height() - 64);
}

QRect FileSystemUI::ListArea() const
{
    return QRect(1, 135, width() - 6, height() - 140);
}

QRect FileSystemUI::TopRowGeometry() const
{
    return QRect(0, 15, width() - 2, 26);
}

void FileSystemUI::LayoutOwnControls()
{
    m_uploadMenu->setGeometry(55, 40, 85, m_uploadMenu->GetMenuHeight());
}

bool FileSystemUI::OnOwnerButton(QObject *button)
{
    if (button == m_uploadButton) {
        Upload(QStringList(), QString(), false);
        return true;
    }
    if (button == m_moreButton) {
        QMenu *menu = BuildMoreMenu();
        if (menu)
            ShowMenu(menu, m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height() + 5)));
        return true;
    }
    return false;
}

void FileSystemUI::LoadVisibleItems()
{
    if (CFileView *view = GetCurrentView())
        view->FillItems();
}

void FileSystemUI::HideTip()
{
    m_progressTip->HideLater(false);
}

void FileSystemUI::ShowProgressTip(QString text, int kind, bool closable)
{
    if (WindowNotices *window = WindowNotices::Instance())
        window->ResetNetError();
    m_progressTip->ShowTip(text, kind, closable);
}

void FileSystemUI::OnNotifyTipCloseBtnClicked()
{
    ExitSearch();
    StopExportPoll();
}

void FileSystemUI::BeforeNavigatorLayout()
{
    const FileListRequest request = ModelRequest();
    // The starred list has no folder to make one in.
    m_newFolderButton->setVisible(
        !(request.cid == QLatin1String(FilterFolderId) && request.filterType == StarredFilterType));
}

int FileSystemUI::OwnerNavigatorWidth() const
{
    return m_commandBar->HasSelection() ? m_commandBar->GetTotalWidth() + 10 : 0;
}

void FileSystemUI::AfterNavigatorLayout()
{
    if (!m_commandBar->HasSelection())
        return;
    const int total = m_commandBar->GetTotalWidth();
    m_commandBar->setGeometry(m_navigator->width() - total,
                              m_commandBar->y(),
                              total,
                              m_commandBar->height() > 0 ? m_commandBar->height() : 30);
    m_commandBar->show();
    m_commandBar->raise();
}

void FileSystemUI::OnOwnerSelectChange(CFileView *view, int selectNum)
{
    const bool restricted = view && view->IsSelectedAllBlocked();
    for (int command : {1, 2, 4, 5, 17})
        m_commandBar->SetItemHidden(command, restricted);
    if (selectNum > 0 && view)
        m_commandBar->SetStarState(view->IsSelectedAllMarked() ? 1 : 0);
    m_commandBar->SetHasSelection(selectNum > 0);
    UpdateNavigatorBar();
}

void FileSystemUI::ClearCommandSelection()
{
    if (m_commandBar)
        m_commandBar->SetHasSelection(false);
}

void FileSystemUI::OnPathShown(const FileListRequest &request, bool pseudo)
{
    PageNavigator *window = PageNavigator::Instance();
    if (!window)
        return;
    if (isVisible()) {
        const bool starred = request.cid == QLatin1String(FilterFolderId)
                             && request.filterType == StarredFilterType;
        starred ? window->SelectStarItem() : window->SelectHomeItem();
    }
    if (!pseudo)
        window->ClearSearchText();
}

void FileSystemUI::FocusSearch()
{
    if (PageNavigator *window = PageNavigator::Instance())
        window->FocusSearchEdit();
}

void FileSystemUI::ReloadLabels()
{
    if (PageRefresher *window = PageRefresher::Instance())
        window->ReloadLabelList();
}

void FileSystemUI::LoadUserSetting()
{
    QString validType;
    int show = 0;
    if (Requester::GetInstance()->GetUserSetting(&validType, &show) > 0) {
        DataCenter::GetInstance()->SetHiddenState(validType, show);
        m_titles[0]->SetHideMode(show != 0);
        LoadShortcuts(true, true);
    }
}

void FileSystemUI::OnFilesSaved(QString folderId)
{
    CFileView *view = GetCurrentView();
    if (view && view->GetDirId() == folderId)
        ReloadFolder(QString(), true);
    ReloadLabels();
    OnNotifyMessage(QStringLiteral("转存成功"), 3);
}

// The main window's key dispatch runs the page's keys.
bool FileSystemUI::TakeShortcut(int id)
{
    emit shortcutactive(id);
    return true;
}

void FileSystemUI::RunMenuCommand(int command)
{
    OnToolSelected(command);
}

void FileSystemUI::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_exportTimer && m_exportTimer != 0) {
        PollExport();
        return;
    }
    FolderBrowser::timerEvent(event);
}
