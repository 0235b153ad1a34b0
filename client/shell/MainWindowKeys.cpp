// The main window's keyboard shortcuts: each id of the shortcut table acts on
// the page that is visible, or on the window itself.
#include "MainWindow.h"
#include "MainWindowKeyTable.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/share/RecycleUI.h"
#include "client/share/ShareUI.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/ShortcutManager.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {
using KeyAction = MainWindowKeyTable::Action;
using KeyPage = MainWindowKeyTable::Page;

// logout's passive values.
constexpr uint8_t kSignOutAndRestart = 1;
constexpr uint8_t kExitProgram = 2;

// The view modes run 1 to 3 and wrap around.
int PreviousViewMode(int mode)
{
    return mode - 1 < FileSystemUI::kListMode ? FileSystemUI::kColumnMode : mode - 1;
}

int NextViewMode(int mode)
{
    return mode + 1 > FileSystemUI::kColumnMode ? FileSystemUI::kListMode : mode + 1;
}
} // namespace

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The modifiers held now, as the table is matched everywhere.
        const int id = ShortcutManager::GetInstance()->GetShortcutId(
            int(QGuiApplication::keyboardModifiers()), key);
        if (id != 0) {
            emit shortcutactive(id);
        } else if (key == Qt::Key_Escape && windowState().testFlag(Qt::WindowFullScreen)) {
            setWindowState(Qt::WindowNoState);
            show();
        }
    }
    return BaseMainWindow::eventFilter(watched, event);
}

void MainWindow::ActivateShortcut(int id, QVariant value)
{
    emit shortcutactive(id);
    if (id != MainWindowKeyTable::kFilesId || value.isNull())
        return;
    if (FileSystemUI *files = FilesPageWidget())
        files->OpenDirById(files->GetViewMode(), value.toString());
}

void MainWindow::OnShortcutActived(int id)
{
    const MainWindowKeyTable::Entry entry = MainWindowKeyTable::Lookup(id, VisibleKeyPage());
    RunKey(entry.action, entry.extend);
}

// The page the keys act on, when it is the window's own page of that kind.
MainWindowKeyTable::Page MainWindow::VisibleKeyPage() const
{
    switch (FirstVisiblePage()) {
    case FilesPage:
        return FilesPageWidget() ? KeyPage::Files : KeyPage::None;
    case SharePage:
        return SharePageWidget() ? KeyPage::Share : KeyPage::None;
    case RecyclePage:
        return RecyclePageWidget() ? KeyPage::Recycle : KeyPage::None;
    case TransferPage:
        return Transfers() ? KeyPage::Transfer : KeyPage::None;
    default:
        return KeyPage::None;
    }
}

RecycleUI *MainWindow::RecyclePageWidget() const
{
    return qobject_cast<RecycleUI *>(m_pages[RecyclePage]);
}

ShareUI *MainWindow::SharePageWidget() const
{
    return qobject_cast<ShareUI *>(m_pages[SharePage]);
}

void MainWindow::RunKey(MainWindowKeyTable::Action action, bool extend)
{
    switch (action) {
    case KeyAction::ShowFiles:
        m_navigator->SelectIndex(HomeEntry);
        break;
    case KeyAction::ShowTransfers:
        m_navigator->SelectIndex(TransferEntry);
        break;
    case KeyAction::ShowShares:
        m_navigator->SelectIndex(ShareEntry);
        break;
    case KeyAction::ShowRecycle:
        m_navigator->SelectIndex(HomeEntry);
        ShowRecyclePage();
        break;
    case KeyAction::ShowUploads:
        ShowTransferTab(&TransferUI::ShowUploadPage);
        break;
    case KeyAction::ShowDownloads:
        ShowTransferTab(&TransferUI::ShowDownloadPage);
        break;
    case KeyAction::ShowReceived:
        ShowTransferTab(&TransferUI::ShowReceivePage);
        break;
    case KeyAction::ShowLinkTasks:
        ShowTransferTab(&TransferUI::ShowLinkTaskPage);
        break;
    default:
        RunWindowKey(action, extend);
        break;
    }
}

void MainWindow::RunWindowKey(MainWindowKeyTable::Action action, bool extend)
{
    switch (action) {
    case KeyAction::Settings:
        onsettingclicked();
        break;
    case KeyAction::Find:
        ShowFindBar();
        break;
    case KeyAction::SignOut:
        emit logout(kSignOutAndRestart, QString());
        break;
    case KeyAction::Exit:
        emit logout(kExitProgram, QString());
        break;
    case KeyAction::StepUp:
        StepUp(extend);
        break;
    case KeyAction::StepDown:
        StepDown(extend);
        break;
    case KeyAction::StepLeft:
        StepLeft(extend);
        break;
    case KeyAction::StepRight:
        StepRight(extend);
        break;
    default:
        RunFilesKey(action);
        break;
    }
}

// A page's action comes only while that page shows, so its widget exists.
void MainWindow::RunFilesKey(MainWindowKeyTable::Action action)
{
    FileSystemUI *files = FilesPageWidget();
    switch (action) {
    case KeyAction::FilesRefresh:
        files->RefreshView(true);
        break;
    case KeyAction::FilesViewLeft:
        files->ChangeView(PreviousViewMode(files->GetViewMode()));
        break;
    case KeyAction::FilesViewRight:
        files->ChangeView(NextViewMode(files->GetViewMode()));
        break;
    case KeyAction::FilesRename:
        if (CFileView *view = files->GetCurrentView())
            view->RenameSelected();
        break;
    case KeyAction::FilesSelectAll:
        files->SelectAll();
        break;
    case KeyAction::FilesParent:
        files->GoParentDir();
        break;
    case KeyAction::FilesCopy:
        files->CopySelected();
        break;
    case KeyAction::FilesPaste:
        files->PasteFiles();
        break;
    case KeyAction::FilesCut:
        files->CutSelected();
        break;
    default:
        RunFilesCommandKey(files, action);
        break;
    }
}

void MainWindow::RunFilesCommandKey(FileSystemUI *files, MainWindowKeyTable::Action action)
{
    switch (action) {
    case KeyAction::FilesDelete:
        files->DeleteSelected();
        break;
    case KeyAction::FilesOpen:
        files->OpenSelected();
        break;
    case KeyAction::FilesShare:
        files->ShareSelected();
        break;
    case KeyAction::FilesMove:
        files->MoveTo();
        break;
    case KeyAction::FilesStar:
        files->StarSelected();
        break;
    case KeyAction::FilesProperty:
        files->ShowProperty();
        break;
    default:
        RunListKey(action);
        break;
    }
}

void MainWindow::RunListKey(MainWindowKeyTable::Action action)
{
    switch (action) {
    case KeyAction::RecycleRefresh:
        RecyclePageWidget()->Refresh();
        break;
    case KeyAction::RecycleSelectAll:
        RecyclePageWidget()->SelectAll();
        break;
    case KeyAction::RecycleDelete:
        RecyclePageWidget()->DeleteForever();
        break;
    case KeyAction::RecycleOpen:
        RecyclePageWidget()->OpenSelected();
        break;
    case KeyAction::ShareRefresh:
        SharePageWidget()->Refresh();
        break;
    case KeyAction::ShareSelectAll:
        SharePageWidget()->SelectAll();
        break;
    case KeyAction::ShareCopyLink:
        SharePageWidget()->CopySelectedLink();
        break;
    case KeyAction::ShareCancel:
        SharePageWidget()->CancelSelectedShare();
        break;
    case KeyAction::ShareOpen:
        SharePageWidget()->OpenSelected();
        break;
    default:
        RunTransferKey(action);
        break;
    }
}

void MainWindow::RunTransferKey(MainWindowKeyTable::Action action)
{
    switch (action) {
    case KeyAction::TransferRefresh:
        Transfers()->Refresh();
        break;
    case KeyAction::TransferSelectAll:
        Transfers()->SelectAll();
        break;
    case KeyAction::TransferCopyLink:
        Transfers()->CopyLink();
        break;
    case KeyAction::TransferDelete:
        Transfers()->DeleteSelected();
        break;
    case KeyAction::TransferOpen:
        Transfers()->OpenSelected();
        break;
    default:
        break;
    }
}

void MainWindow::ShowTransferTab(void (TransferUI::*show)())
{
    m_navigator->SelectIndex(TransferEntry);
    if (TransferUI *transfers = Transfers())
        (transfers->*show)();
}

// Whichever page shows, as the find bar belongs to the files page.
void MainWindow::ShowFindBar()
{
    if (FileSystemUI *files = FilesPageWidget()) {
        if (CFileView *view = files->GetCurrentView())
            view->ShowFindWnd();
    }
}

MainWindow::Page MainWindow::FirstVisiblePage() const
{
    for (Page page : {FilesPage, SharePage, RecyclePage, TransferPage}) {
        if (IsPageVisible(page))
            return page;
    }
    return PageCount;
}

void MainWindow::StepDown(bool extend)
{
    Step(extend, true, true);
}

void MainWindow::StepUp(bool extend)
{
    Step(extend, false, true);
}

void MainWindow::StepLeft(bool extend)
{
    Step(extend, false, false);
}

void MainWindow::StepRight(bool extend)
{
    Step(extend, true, false);
}

// The lists other than the files page have one direction: left and up go to
// the previous row, right and down to the next.
void MainWindow::Step(bool extend, bool forward, bool vertical)
{
    switch (FirstVisiblePage()) {
    case FilesPage:
        if (FileSystemUI *files = FilesPageWidget()) {
            if (vertical)
                forward ? files->StepDown(extend) : files->StepUp(extend);
            else
                forward ? files->StepRight(extend) : files->StepLeft(extend);
        }
        break;
    case RecyclePage:
        if (RecycleUI *recycle = RecyclePageWidget())
            forward ? recycle->SelectNext(extend) : recycle->SelectPrevious(extend);
        break;
    case TransferPage:
        if (TransferUI *transfers = Transfers())
            forward ? transfers->SelectNext(extend) : transfers->SelectPrevious(extend);
        break;
    default:
        break;
    }
}
