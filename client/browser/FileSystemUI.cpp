// FileSystemUI: construction, view modes, layout, the empty prompt and the
// navigator row.
#include "FileSystemUI.h"

#include "client/browser/CColumWidget.h"
#include "client/browser/CFileView.h"
#include "client/core/DataCenter.h"
#include "client/core/MainWindowServices.h"
#include "client/widgets/CNavigate.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CShortcutBar.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/MyMenu.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimerEvent>

FileSystemUI::FileSystemUI(QWidget *parent, int ownerMode, bool localMode, QStringList extensions)
    : QWidget(parent)
    , m_ownerMode(ownerMode)
    , m_localMode(localMode)
    , m_extensions(extensions)
{
    BuildForm();
    BuildEmptyPrompt();
    m_history = new CNavigate(this);
    if (m_ownerMode == kMainPage)
        LoadUserSetting();
    if (!m_localMode) {
        m_newFolderButton = new CLabelButton(m_navigator);
        m_newFolderButton->setObjectName(QStringLiteral("newFolderButton"));
        SetNewFolderLook();
        connect(m_newFolderButton, &CLabelButton::clicked, this, &FileSystemUI::OnBtnClick);
    }
    m_header->show();
    m_toast = new CTipWindow(this);
    m_toast->hide();
    if (m_ownerMode == kMainPage) {
        m_progressTip = new CTipDialog(parent ? parent : this);
        m_progressTip->hide();
        m_commandBar = new CToolBar(m_navigator);
        m_commandBar->setObjectName(QStringLiteral("commandBar"));
        m_commandBar->SetHasSelection(false);
        BuildCommandBar();
        connect(
            m_progressTip, &CTipDialog::closed, this, &FileSystemUI::OnNotifyTipCloseBtnClicked);
    }
    connect(m_shortcutBar, &CShortcutBar::selected, this, &FileSystemUI::OnShortcutSelected);
    if (m_ownerMode == kMainPage)
        LoadShortcuts(true, false);
    BuildButtons();
    BuildModeTool();
    BuildListView();
    m_columnView = new CColumWidget(this, m_ownerMode, m_localMode);
    m_columnView->setObjectName(QStringLiteral("columnView"));
    m_columnView->SetExtensions(m_extensions);
    connect(m_columnView, &CColumWidget::shortcutActived, this, &FileSystemUI::OnShortcutActived);
    m_columnView->hide();
    ChangeView(kListMode);
    connect(m_pathBar, &CPathNavigator::pathClicked, this, &FileSystemUI::OnPathClicked);
}

FileSystemUI::~FileSystemUI()
{
    // The tip lives with the page's parent; it goes with the page.
    delete m_progressTip;
}

FileListRequest FileSystemUI::ModelRequest() const
{
    FileListRequest request;
    if (!m_localMode)
        DataCenter::GetInstance()->GetFileListRequest(&request);
    return request;
}

void FileSystemUI::StoreRequest(const FileListRequest &request)
{
    DataCenter::GetInstance()->SetFileListRequest(request.cid,
                                                  request.page,
                                                  request.scopeId,
                                                  request.key,
                                                  request.filterType,
                                                  request.viewMode);
}

FileListRequest FileSystemUI::StoreFolderRequest(const QString &id)
{
    FileListRequest request;
    request.cid = id;
    request.viewMode = m_viewMode;
    StoreRequest(request);
    return request;
}

void FileSystemUI::ChangeView(int mode)
{
    m_viewMode = mode;
    if (mode == m_appliedViewMode)
        return;
    m_checkBox->SetChecked(false);
    if (m_ownerMode != kMainPage && !m_localMode && m_newFolderButton)
        m_newFolderButton->SetEnabled(true);
    if (m_commandBar)
        m_commandBar->SetHasSelection(false);
    FileListRequest request = ModelRequest();
    if (m_localMode)
        request.cid = DataCenter::GetInstance()->GetLocalRootPath();
    request.viewMode = mode;
    m_history->Set(request);
    m_appliedViewMode = mode;
    static const char *const sizeTitles[] = {"大小", "类型", "修改时间"};
    if (mode == kListMode || mode == kThumbnailMode) {
        const bool list = mode == kListMode;
        m_listView->show();
        m_listView->SetViewMode(list ? 0 : 1, list ? 40 : 130, list ? 40 : 120);
        m_columnView->Reset();
        ShowListPosition(request);
        m_modeTool->SetCurrentItem(mode);
        for (int i = 1; i < 4; ++i)
            m_titles[i]->SetTitle(list ? QString::fromUtf8(sizeTitles[i - 1]) : QString());
    } else {
        ExitSearch();
        bool keepHidden = false;
        if (m_emptyPrompt->isVisible()) {
            if (IsAtRoot())
                keepHidden = true;
            else
                m_emptyPrompt->hide();
        }
        m_listView->hide();
        m_columnView->OpenPath(
            m_localMode ? DataCenter::GetInstance()->GetLocalRootPath() : request.cid, true);
        if (!keepHidden)
            m_columnView->show();
        m_modeTool->SetCurrentItem(mode);
        for (int i = 1; i < 4; ++i)
            m_titles[i]->SetTitle(QString());
    }
    UpdateHistoryButtons();
}

void FileSystemUI::ShowListPosition(const FileListRequest &request)
{
    QString folder = request.cid;
    int page = request.page;
    if (m_localMode) {
        QList<QPair<QString, QString>> chain;
        DataCenter::GetInstance()->LoadLocalDir(&chain);
        folder = chain.isEmpty() ? QStringLiteral("root/") : chain.last().first;
        page = 0;
    }
    if (!m_listView->SetNavPosition(
            folder, page, true, request.scopeId, request.key, request.filterType)) {
        m_emptyPrompt->show();
    }
}

void FileSystemUI::OnModeToolSelected(int id)
{
    ChangeView(id);
}

CFileView *FileSystemUI::GetCurrentView()
{
    if (m_listView->isVisibleTo(this))
        return m_listView;
    if (m_columnView->isVisibleTo(this)
        || (m_viewMode != kListMode && m_viewMode != kThumbnailMode))
        return m_columnView->GetCurrentView();
    return m_listView;
}

void FileSystemUI::UpdateLayout()
{
    QWidget *host = parentWidget();
    const bool main = m_ownerMode == kMainPage;
    if (host) {
        if (main)
            setGeometry(235, 62, host->width() - 235, host->height() - 64);
        else
            setGeometry(2, 2, host->width() - 4, host->height() - 4);
    }
    const int w = width();
    const int h = height();
    if (!main) {
        m_caption->setGeometry(10, 17, 120, 22);
        m_closeButton->setGeometry(w - 34, 17, 22, 22);
        m_okButton->setGeometry(w - 60, 72, 50, 22);
    }
    if (m_uploadMenu)
        m_uploadMenu->setGeometry(55, 40, 85, m_uploadMenu->GetMenuHeight());
    m_line->setGeometry(0, 56, w - 1, 1);
    m_backButton->setGeometry(11, 73, 16, 16);
    m_forwardButton->setGeometry(37, 73, 16, 16);
    m_refreshButton->setGeometry(63, 73, 16, 16);
    m_navigator->setGeometry(90, 66, w - 95, 30);
    m_header->setGeometry(0, 105, w - 1, 30);
    const QRect listArea = main ? QRect(1, 135, w - 6, h - 140) : QRect(0, 135, w - 5, h - 140);
    m_listView->setGeometry(listArea);
    m_listView->UpdateLayout();
    m_columnView->setGeometry(listArea);
    m_columnView->Relayout(false);
    m_topRow->setGeometry(main ? QRect(0, 15, w - 2, 26) : QRect(500, 15, 200, 26));
    m_toast->UpdatePosition();
    if (!main) {
        m_moreButton->hide();
        m_uploadButton->hide();
        m_filterButton->hide();
        m_titles[0]->SetHideMode(false);
    }
    m_titles[0]->setFixedWidth((w - 110) / 3);
    UpdateNavigatorBar();
    m_emptyPrompt->setGeometry(m_listView->geometry());
    m_shortcutBar->setFixedSize(w - 400, m_shortcutBar->height());
}

void FileSystemUI::SetSelectMode(int mode)
{
    m_selectMode = mode;
    m_listView->SetSelectionMode(mode);
    m_columnView->SetSelectionMode(mode);
    if (mode == 1)
        m_checkBox->hide();
}

void FileSystemUI::LoadVisibleItems()
{
    if (m_ownerMode != kMainPage || m_localMode)
        return;
    if (CFileView *view = GetCurrentView())
        view->FillItems();
}

void FileSystemUI::HideTip()
{
    if (m_progressTip)
        m_progressTip->HideLater(false);
}

void FileSystemUI::ShowProgressTip(QString text, int kind, bool closable)
{
    if (MainWindowServices *window = MainServices())
        window->ResetNetError();
    if (m_progressTip)
        m_progressTip->ShowTip(text, kind, closable);
}

void FileSystemUI::OnEmpty(int mode, bool isempty)
{
    // The views count their modes from 0: list, thumbnails, columns.
    if (mode + 1 != m_viewMode)
        return;
    bool hide = !isempty;
    if (m_ownerMode != kMainPage || m_localMode)
        hide = true;
    if (m_viewMode == kColumnMode && !hide) {
        if (IsAtRoot())
            m_columnView->hide();
        else
            hide = true;
    }
    m_emptyPrompt->setVisible(!hide);
    if (!hide)
        m_emptyPrompt->raise();
    m_checkBox->setEnabled(hide);
    if (!hide) {
        m_checkBox->SetChecked(false);
        SetEmptyPromptText(ModelRequest().cid);
    }
}

void FileSystemUI::SetEmptyPromptText(const QString &cid)
{
    if (cid == QLatin1String(SearchFolderId)) {
        m_emptyPrompt->SetText(QStringLiteral("没有找到与搜索条件匹配的文件"));
        m_emptyPrompt->SetSubTextHidden(true);
    } else if (cid == QLatin1String(FilterFolderId)) {
        m_emptyPrompt->SetText(QStringLiteral("暂无文件"));
        m_emptyPrompt->SetSubTextHidden(true);
    }
}

void FileSystemUI::OnUpdatePath()
{
    const FileListRequest request = ModelRequest();
    const bool promptShown = m_emptyPrompt->isVisible();
    if (m_newFolderButton) {
        if (request.cid == QLatin1String(SearchFolderId)) {
            SetExitLook(QStringLiteral("退出搜索"));
            m_refreshButton->SetEnabled(false);
            if (promptShown)
                SetEmptyPromptText(request.cid);
        } else if (request.cid == QLatin1String(FilterFolderId)) {
            // The starred list keeps whatever text the button had: it hides the button.
            SetExitLook(request.filterType == StarredFilterType ? QString()
                                                                : QStringLiteral("退出筛选"));
            m_refreshButton->SetEnabled(false);
            if (promptShown)
                SetEmptyPromptText(request.cid);
        } else {
            SetNewFolderLook();
            m_refreshButton->SetEnabled(true);
            if (promptShown) {
                m_emptyPrompt->SetText(QStringLiteral("暂无文件"));
                m_emptyPrompt->SetSubTextHidden(false);
            }
        }
    }
    if (m_progressTip)
        m_progressTip->HideLater(false);
    UpdateNavigatorBar();
}

void FileSystemUI::UpdateNavigatorBar()
{
    const FileListRequest request = ModelRequest();
    if (m_ownerMode == kMainPage && !m_localMode && m_newFolderButton) {
        m_newFolderButton->setVisible(!(request.cid == QLatin1String(FilterFolderId)
                                        && request.filterType == StarredFilterType));
    }
    const bool selection = m_commandBar && m_commandBar->HasSelection();
    const int reserved = (m_newFolderButton ? m_newFolderButton->width() + 10 : 0)
                         + (selection ? m_commandBar->GetTotalWidth() + 10 : 0);
    int pathWidth = m_navigator->width() - reserved;
    if (m_ownerMode != kMainPage)
        pathWidth -= 80;
    m_pathBar->setFixedWidth(qMax(0, pathWidth));
    UpdatePathBar();
    m_pathBar->raise();
    if (m_newFolderButton) {
        int used = 0;
        for (QWidget *button : m_pathBar->GetButtons()) {
            if (!button->isHidden())
                used = qMax(used, button->geometry().right() + 1);
        }
        m_newFolderButton->move(used + 10,
                                (m_navigator->height() - m_newFolderButton->height()) / 2);
        m_newFolderButton->raise();
    }
    if (selection) {
        const int total = m_commandBar->GetTotalWidth();
        m_commandBar->setGeometry(m_navigator->width() - total,
                                  m_commandBar->y(),
                                  total,
                                  m_commandBar->height() > 0 ? m_commandBar->height() : 30);
        m_commandBar->show();
        m_commandBar->raise();
    }
    UpdateHistoryButtons();
}

void FileSystemUI::UpdateHistoryButtons()
{
    m_backButton->SetEnabled(m_history->CanBack());
    m_forwardButton->SetEnabled(m_history->CanForward());
}

void FileSystemUI::OnNewFolderFinished()
{
    if (m_newFolderButton)
        m_newFolderButton->SetEnabled(true);
}

void FileSystemUI::OnNotifyMessage(QString msg, int type)
{
    if (!m_toast)
        return;
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

void FileSystemUI::OnNotifyTipCloseBtnClicked()
{
    ExitSearch();
    if (m_exportTimer != 0)
        killTimer(m_exportTimer);
    m_exportTimer = 0;
    m_exportPolls = 0;
}

void FileSystemUI::OnSelectChange(bool allSelected, int selectNum)
{
    m_checkBox->SetChecked(allSelected);
    if (m_ownerMode == kMainPage && m_commandBar) {
        auto *view = qobject_cast<CFileView *>(sender());
        const bool restricted = view && view->IsSelectedAllBlocked();
        for (int command : {1, 2, 4, 5, 17})
            m_commandBar->SetItemHidden(command, restricted);
        if (selectNum > 0 && view)
            m_commandBar->SetStarState(view->IsSelectedAllMarked() ? 1 : 0);
        m_commandBar->SetHasSelection(selectNum > 0);
        UpdateNavigatorBar();
    }
}

void FileSystemUI::OnBtnClick()
{
    QObject *button = sender();
    if (button == m_closeButton) {
        // The subtitle picker (given extensions) is kept for its next request.
        if (QWidget *window = parentWidget()) {
            if (m_extensions.isEmpty())
                window->close();
            else
                window->hide();
        }
    } else if (button == m_backButton) {
        GoBack();
    } else if (button == m_forwardButton) {
        GoForward();
    } else if (button == m_refreshButton) {
        RefreshView(true);
        if (m_ownerMode != kMainPage && m_newFolderButton)
            m_newFolderButton->SetEnabled(true);
    } else if (button == m_uploadButton) {
        Upload(QStringList(), QString(), false);
    } else if (button == m_newFolderButton) {
        if (!m_newFolderButton->text().isEmpty()) {
            ExitSearch();
        } else if (CFileView *view = NewFolderView()) {
            m_newFolderButton->SetEnabled(false);
            Logger::GetInstance()->Write(LOG_DEBUG, "create new folder start");
            view->NewFolder();
        }
    } else if (button == m_moreButton) {
        QMenu *menu = BuildMoreMenu();
        if (menu)
            ShowMenu(menu, m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height() + 5)));
    } else if (button == m_filterButton) {
        if (CFileView *view = GetCurrentView())
            view->SelectAll(false, true);
        ShowFilterMenu();
        m_filterButton->ResetState();
    }
}

bool FileSystemUI::ParseStateReply(QByteArray reply, QString *error)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject()) {
        if (error->isEmpty())
            *error = QStringLiteral("解析接收接口失败！");
        return false;
    }
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("state")).toBool())
        return true;
    *error = object.value(QStringLiteral("error")).toVariant().toString();
    return false;
}

MainWindowServices *FileSystemUI::MainServices() const
{
    return m_ownerMode == kMainPage ? MainWindowServices::Instance() : nullptr;
}

void FileSystemUI::ReloadMainLabels()
{
    if (MainWindowServices *window = MainServices())
        window->ReloadLabelList();
}

// The list view when it shows, else the column the commands act on.
CFileView *FileSystemUI::NewFolderView()
{
    if (m_listView->isVisibleTo(this))
        return m_listView;
    return m_columnView->GetCurrentView();
}

void FileSystemUI::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_exportTimer && m_exportTimer != 0) {
        PollExport();
        return;
    }
    if (event->timerId() == m_shortcutTimer && m_shortcutTimer != 0) {
        killTimer(m_shortcutTimer);
        m_shortcutTimer = 0;
        LoadShortcuts(true, false);
    }
}
