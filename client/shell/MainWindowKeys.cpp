// The main window's keyboard shortcuts: each id of the shortcut table acts on
// the page that is visible, or on the window itself.
#include "MainWindow.h"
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
// Ids of the shortcut table.
enum ShortcutId {
    kFilesKey = 1,
    kTransferKey = 2,
    kShareKey = 3,
    kRecycleKey = 4,
    kUploadKey = 5,
    kDownloadKey = 6,
    kReceiveKey = 7,
    kLinkTaskKey = 8,
    kTraySettings = 9,
    kRefreshKey = 10,
    kViewLeftKey = 11,
    kViewRightKey = 12,
    kRenameKey = 13,
    kFindKey = 14,
    kSignOutKey = 15,
    kExitKey = 16,
    kSelectAllKey = 17,
    kCopyKey = 18,
    kPasteKey = 19,
    kCutKey = 20,
    kDeleteKey = 21,
    kOpenKey = 22,
    kParentKey = 23,
    kUpKey = 24,
    kLeftKey = 25,
    kDownKey = 26,
    kRightKey = 27,
    kShiftLeftKey = 28,
    kShiftRightKey = 29,
    kShiftUpKey = 30,
    kShiftDownKey = 31,
    kShareFileKey = 34,
    kMoveKey = 35,
    kStarKey = 36,
    kPropertyKey = 37,
    kSettingsKey = 38,
};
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
    if (id != kFilesKey || value.isNull())
        return;
    if (FileSystemUI *files = FilesPageWidget())
        files->OpenDirById(files->GetViewMode(), value.toString());
}

void MainWindow::OnShortcutActived(int id)
{
    if (RunPageKey(id) || RunWindowKey(id))
        return;
    switch (FirstVisiblePage()) {
    case FilesPage:
        if (FileSystemUI *files = FilesPageWidget())
            RunFilesKey(files, id);
        break;
    case RecyclePage:
        if (auto *recycle = qobject_cast<RecycleUI *>(m_pages[RecyclePage]))
            RunRecycleKey(recycle, id);
        break;
    case TransferPage:
        if (TransferUI *transfers = Transfers())
            RunTransferKey(transfers, id);
        break;
    case SharePage:
        if (auto *shares = qobject_cast<ShareUI *>(m_pages[SharePage]))
            RunShareKey(shares, id);
        break;
    default:
        break;
    }
}

bool MainWindow::RunPageKey(int id)
{
    switch (id) {
    case kFilesKey:
        m_navigator->SelectIndex(HomeEntry);
        return true;
    case kTransferKey:
        m_navigator->SelectIndex(TransferEntry);
        return true;
    case kShareKey:
        m_navigator->SelectIndex(ShareEntry);
        return true;
    case kRecycleKey:
        m_navigator->SelectIndex(HomeEntry);
        ShowRecyclePage();
        return true;
    case kUploadKey:
    case kDownloadKey:
    case kReceiveKey:
    case kLinkTaskKey:
        break;
    default:
        return false;
    }
    m_navigator->SelectIndex(TransferEntry);
    if (TransferUI *transfers = Transfers()) {
        if (id == kUploadKey)
            transfers->ShowUploadPage();
        else if (id == kDownloadKey)
            transfers->ShowDownloadPage();
        else if (id == kReceiveKey)
            transfers->ShowReceivePage();
        else
            transfers->ShowLinkTaskPage();
    }
    return true;
}

bool MainWindow::RunWindowKey(int id)
{
    switch (id) {
    case kTraySettings:
    case kSettingsKey:
        onsettingclicked();
        return true;
    case kFindKey:
        // Whichever page shows, as the find bar belongs to the files page.
        if (FileSystemUI *files = FilesPageWidget()) {
            if (CFileView *view = files->GetCurrentView())
                view->ShowFindWnd();
        }
        return true;
    case kSignOutKey:
        emit logout(kSignOutAndRestart, QString());
        return true;
    case kExitKey:
        emit logout(kExitProgram, QString());
        return true;
    case kUpKey:
    case kShiftUpKey:
        StepUp(id == kShiftUpKey);
        return true;
    case kDownKey:
    case kShiftDownKey:
        StepDown(id == kShiftDownKey);
        return true;
    case kLeftKey:
    case kShiftLeftKey:
        StepLeft(id == kShiftLeftKey);
        return true;
    case kRightKey:
    case kShiftRightKey:
        StepRight(id == kShiftRightKey);
        return true;
    default:
        return false;
    }
}

void MainWindow::RunFilesKey(FileSystemUI *files, int id)
{
    switch (id) {
    case kRefreshKey:
        files->RefreshView(true);
        break;
    case kViewLeftKey:
        files->ChangeView(PreviousViewMode(files->GetViewMode()));
        break;
    case kViewRightKey:
        files->ChangeView(NextViewMode(files->GetViewMode()));
        break;
    case kRenameKey:
        if (CFileView *view = files->GetCurrentView())
            view->RenameSelected();
        break;
    case kSelectAllKey:
        files->SelectAll();
        break;
    case kParentKey:
        files->GoParentDir();
        break;
    default:
        RunFilesCommandKey(files, id);
        break;
    }
}

void MainWindow::RunFilesCommandKey(FileSystemUI *files, int id)
{
    switch (id) {
    case kCopyKey:
        files->CopySelected();
        break;
    case kPasteKey:
        files->PasteFiles();
        break;
    case kCutKey:
        files->CutSelected();
        break;
    case kDeleteKey:
        files->DeleteSelected();
        break;
    case kOpenKey:
        files->OpenSelected();
        break;
    case kShareFileKey:
        files->ShareSelected();
        break;
    case kMoveKey:
        files->MoveTo();
        break;
    case kStarKey:
        files->StarSelected();
        break;
    case kPropertyKey:
        files->ShowProperty();
        break;
    default:
        break;
    }
}

void MainWindow::RunRecycleKey(RecycleUI *recycle, int id)
{
    switch (id) {
    case kRefreshKey:
        recycle->Refresh();
        break;
    case kSelectAllKey:
        recycle->SelectAll();
        break;
    case kDeleteKey:
        recycle->DeleteForever();
        break;
    case kOpenKey:
        recycle->OpenSelected();
        break;
    default:
        break;
    }
}

void MainWindow::RunShareKey(ShareUI *shares, int id)
{
    switch (id) {
    case kRefreshKey:
        shares->Refresh();
        break;
    case kSelectAllKey:
        shares->SelectAll();
        break;
    case kCopyKey:
        shares->CopySelectedLink();
        break;
    case kDeleteKey:
        shares->CancelSelectedShare();
        break;
    case kOpenKey:
        shares->OpenSelected();
        break;
    default:
        break;
    }
}

void MainWindow::RunTransferKey(TransferUI *transfers, int id)
{
    switch (id) {
    case kRefreshKey:
        transfers->Refresh();
        break;
    case kSelectAllKey:
        transfers->SelectAll();
        break;
    case kCopyKey:
        transfers->CopyLink();
        break;
    case kDeleteKey:
        transfers->DeleteSelected();
        break;
    case kOpenKey:
        transfers->OpenSelected();
        break;
    default:
        break;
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
        if (auto *recycle = qobject_cast<RecycleUI *>(m_pages[RecyclePage]))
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
