// FileSystemUI: the files page's own controls, its progress tip, and its
// side of the browser's layout, navigator row and moves.
#include "FileSystemUI.h"

#include "client/browser/CColumWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FilesPageOperations.h"
#include "client/browser/FolderBrowserLook.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/core/PageRefresher.h"
#include "client/core/WindowNotices.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/MyMenu.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/widgets/CLabelButton.h"

#include <QHBoxLayout>
#include <QMenu>

// Builds the page around a folder browser and keeps the page's own parts in step with what the
// browser reports. The constructor makes the browser over m_source, adds the operations, buttons,
// tip and command bar, and only then connects the browser's signals and shows the first view. From
// there control comes back through those signals: a new selection changes the command bar and the
// width reserved for it, and a shown path selects an item in the main window. The main window is
// reached through static instances that may be null, so each is tested before use.
FolderBrowser::Options FileSystemUI::PageOptions()
{
    FolderBrowser::Options options;
    options.emptyPrompt = true;
    options.hiddenMode = true;
    // The main window's key dispatch runs the page's keys.
    options.ownerTakesKeys = true;
    return options;
}

FileSystemUI::FileSystemUI(QWidget *parent)
    : QWidget(parent)
{
    // The browser comes first because later steps reach into it: its top row takes the buttons and
    // its navigator becomes the command bar's parent. The operations work on the same m_source.
    m_browser = new FolderBrowser(this, &m_source, PageOptions());
    m_operations = new FilesPageOperations(&m_source, this);
    BuildTopRowButtons();
    m_browser->GetEmptyPrompt()->SetSubText(
        QStringLiteral("拖动文件到此窗口或点击\"<font color=#2777F8>+上传</font>\"快速上传"));
    LoadUserSetting();
    m_progressTip = new CTipDialog(parent ? parent : this);
    m_progressTip->hide();
    connect(m_progressTip, &CTipDialog::closed, this, &FileSystemUI::OnNotifyTipCloseBtnClicked);
    // As a child of the navigator the bar is positioned in the navigator's coordinates, which
    // PlaceCommandBar relies on.
    m_commandBar = new CToolBar(m_browser->GetNavigator());
    m_commandBar->setObjectName(QStringLiteral("commandBar"));
    m_commandBar->SetHasSelection(false);
    BuildCommandBar();
    LoadShortcuts(true, false);
    CFileView *listView = m_browser->GetListView();
    listView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each view sends its own menu request, so the columns are connected along with the list view.
    // Only the columns present now are covered; one made later would need the same connection.
    for (CFileView *view :
         m_browser->GetColumnView()->GetColumns() + QList<CFileView *>{listView}) {
        connect(view,
                &QWidget::customContextMenuRequested,
                this,
                &FileSystemUI::OnCustomContextMenuRequested);
    }
    // Connected before the first view is shown, so that whatever the browser signals while opening
    // it already reaches the page.
    ConnectBrowser();
    m_browser->ShowFirstView();
}

// Qt deletes child widgets in the base class destructor, which runs after members such as m_source
// are gone. A browser left to Qt would therefore outlive the source whose address it was given.
FileSystemUI::~FileSystemUI()
{
    // The tip lives with the page's parent; it goes with the page.
    delete m_progressTip;
    // The browser's views ask the source to the last.
    delete m_browser;
}

// Meant to run once, from the constructor. A second call would connect every signal again and run
// each slot twice.
void FileSystemUI::ConnectBrowser()
{
    FolderBrowser *b = m_browser;
    connect(b, &FolderBrowser::commandSelectionGone, this, &FileSystemUI::ClearCommandSelection);
    connect(b, &FolderBrowser::selectionChanged, this, &FileSystemUI::OnSelectionChanged);
    connect(b, &FolderBrowser::pathShown, this, &FileSystemUI::OnPathShown);
    connect(b, &FolderBrowser::navigatorLaidOut, this, &FileSystemUI::PlaceCommandBar);
    connect(b, &FolderBrowser::progressShown, this, &FileSystemUI::ShowProgressTip);
    connect(b, &FolderBrowser::progressHidden, this, &FileSystemUI::HideTip);
    connect(b, &FolderBrowser::searchWanted, this, &FileSystemUI::FocusSearch);
    connect(b, &FolderBrowser::labelsStale, this, &FileSystemUI::ReloadLabels);
    connect(b, &FolderBrowser::shortcutTaken, this, &FileSystemUI::shortcutactive);
    connect(b, &FolderBrowser::menuCommand, this, &FileSystemUI::OnToolSelected);
    FilesPageOperations *o = m_operations;
    // This wait is shown without a way to close it. The export's tip is closable, because closing
    // it leads to StopExport.
    connect(o, &FilesPageOperations::waiting, this, [this](const QString &text) {
        ShowProgressTip(text, 0, false);
    });
    connect(
        o, &FilesPageOperations::shortcutsChanged, this, [this] { LoadShortcuts(true, false); });
    connect(o, &FilesPageOperations::exportEnded, this, &FileSystemUI::OnExportEnded);
}

// The more and upload buttons open the top row, before the filter button.
void FileSystemUI::BuildTopRowButtons()
{
    QWidget *topRow = m_browser->GetTopRow();
    m_moreButton = new CLabelButton(topRow);
    m_moreButton->setObjectName(QStringLiteral("labelMore"));
    m_moreButton->setFixedWidth(30);
    m_moreButton->SetIconOnly(
        QStringLiteral("more_grey"), QStringLiteral("more_blue"), QStringLiteral("more_blue"));
    m_moreButton->SetIconSize(16);
    m_moreButton->SetBorderColors(FolderBrowserLook::kBorderNormal,
                                  FolderBrowserLook::kBorderHover);
    m_uploadButton = new CLabelButton(topRow);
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
    // Inserting at 1 and then 2 leaves the item at index 0 in front and moves the former item 1 to
    // index 3. With a layout of another type the cast gives null and neither button is inserted.
    if (auto *layout = qobject_cast<QHBoxLayout *>(topRow->layout())) {
        layout->insertWidget(1, m_moreButton);
        layout->insertWidget(2, m_uploadButton);
    }
    connect(m_uploadButton, &CLabelButton::clicked, this, &FileSystemUI::OnUploadClicked);
    connect(m_moreButton, &CLabelButton::clicked, this, &FileSystemUI::OnMoreClicked);
    BuildUploadMenu();
}

// The page places itself in its parent, and does so before the browser's layout runs, so that the
// new size is already in place. A parent of 1000 by 700 gives a page of 765 by 636 at (235, 62),
// which leaves 2 pixels free at the bottom.
void FileSystemUI::UpdateLayout()
{
    if (QWidget *host = parentWidget())
        setGeometry(235, 62, host->width() - 235, host->height() - 64);
    m_browser->UpdateLayout();
    m_uploadMenu->setGeometry(55, 40, 85, m_uploadMenu->GetMenuHeight());
}

void FileSystemUI::OnUploadClicked()
{
    Upload(QStringList(), QString(), false);
}

void FileSystemUI::OnMoreClicked()
{
    QMenu *menu = BuildMoreMenu();
    if (menu)
        ShowMenu(menu, m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height() + 5)));
}

// The number was stored in the action by AddEntry. The command runs first, including any dialog it
// opens, and hiding the menu afterwards ends its exec in ShowMenu if that is still running.
void FileSystemUI::OnMenuTriggered(QAction *action)
{
    if (!action)
        return;
    OnToolSelected(action->data().toInt());
    if (auto *menu = qobject_cast<QMenu *>(sender()))
        menu->hide();
}

// Takes over the menu: exec blocks until it closes and then it is deleted, so a caller must not
// touch the pointer again. Null is accepted because the builders return it when no menu applies.
void FileSystemUI::ShowMenu(QMenu *menu, QPoint at)
{
    if (!menu)
        return;
    menu->exec(at);
    delete menu;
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

// The tip is shared by searches and exports and does not say which one it was showing, so closing
// it ends both.
void FileSystemUI::OnNotifyTipCloseBtnClicked()
{
    ExitSearch();
    m_operations->StopExport();
}

// With a selection the path bar gives up the command bar's width and a gap of 10, so a bar of 300
// reserves 310. Without one it gives up nothing.
void FileSystemUI::UpdateNavigatorReserve()
{
    m_browser->SetNavigatorReserve(m_commandBar->HasSelection() ? m_commandBar->GetTotalWidth() + 10
                                                                : 0);
}

void FileSystemUI::UpdateNavigatorBar()
{
    // The reserve has to be set first, or the browser would update the bar with the width left
    // from the previous selection.
    UpdateNavigatorReserve();
    m_browser->UpdateNavigatorBar();
}

void FileSystemUI::PlaceCommandBar()
{
    if (!m_commandBar->HasSelection())
        return;
    const int total = m_commandBar->GetTotalWidth();
    // Aligns the bar with the navigator's right edge: a navigator of 800 and a bar of 300 put it
    // at x 500. A bar that has no height yet gets 30.
    m_commandBar->setGeometry(m_browser->GetNavigator()->width() - total,
                              m_commandBar->y(),
                              total,
                              m_commandBar->height() > 0 ? m_commandBar->height() : 30);
    m_commandBar->show();
    m_commandBar->raise();
}

void FileSystemUI::OnSelectionChanged(CFileView *view, int selectNum)
{
    const bool restricted = view && view->IsSelectedAllBlocked();
    // When all selected items are blocked, download, share, rename, star and label are hidden,
    // while delete and more stay. The same loop brings the five back for any other selection.
    for (int command : {1, 2, 4, 5, 17})
        m_commandBar->SetItemHidden(command, restricted);
    if (selectNum > 0 && view)
        m_commandBar->SetStarState(view->IsSelectedAllMarked() ? 1 : 0);
    // The items and the selection state are settled before UpdateNavigatorBar, which asks the bar
    // for both its state and its width.
    m_commandBar->SetHasSelection(selectNum > 0);
    UpdateNavigatorBar();
}

void FileSystemUI::ClearCommandSelection()
{
    if (!m_commandBar)
        return;
    m_commandBar->SetHasSelection(false);
    // Only the reserve is renewed here; unlike after a selection change, the navigator bar is not
    // updated.
    UpdateNavigatorReserve();
}

void FileSystemUI::OnPathShown(const FileListRequest &request, bool pseudo)
{
    PageNavigator *window = PageNavigator::Instance();
    if (!window)
        return;
    // A hidden page must not move the main window's selection away from the page in view. The star
    // item needs both the filter folder's id and the starred filter type; every other path selects
    // home.
    if (isVisible()) {
        const bool starred = request.cid == QLatin1String(FilterFolderId)
                             && request.filterType == StarredFilterType;
        starred ? window->SelectStarItem() : window->SelectHomeItem();
    }
    // Pseudo paths leave the search text standing; an ordinary folder clears it.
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

void FileSystemUI::OnFilesSaved(QString folderId)
{
    CFileView *view = GetCurrentView();
    // The list is reloaded only if the current view shows the folder that was saved into. The
    // labels and the toast follow in either case.
    if (view && view->GetDirId() == folderId)
        ReloadFolder(QString(), true);
    ReloadLabels();
    OnNotifyMessage(QStringLiteral("转存成功"), 3);
}
