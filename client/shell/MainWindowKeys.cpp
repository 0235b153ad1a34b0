// The main window's keyboard shortcuts: each id of the shortcut table acts on
// the window itself or is a key of the list page that is visible.
#include "MainWindow.h"
#include "MainWindowKeyTable.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/browser/FolderBrowser.h"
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
// Both numbers must agree with kSignOut and kExit in MainWindowExit.cpp, since onlogout branches
// on them: 1 leads to a restart, 2 closes the window for good.
constexpr uint8_t kExitProgram = 2;
} // namespace

// The window filters its own events, so eventFilter sees the key presses that reach the window
// itself. StrongFocus lets it take the focus by click as well as by Tab.
void MainWindow::InitKeys()
{
    ShortcutManager::GetInstance()->Init(this);
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
    setAcceptDrops(true);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The modifiers held now, as the table is matched everywhere.
        const int id = ShortcutManager::GetInstance()->GetShortcutId(
            int(QGuiApplication::keyboardModifiers()), key);
        // Id 0 means that no shortcut matches. A matched press is not consumed: after the signal
        // it still goes to the base class below.
        if (id != 0) {
            emit shortcutactive(id);
        } else if (key == Qt::Key_Escape && CloseFindBar()) {
            // The find bar is nearer than the full screen.
            return true;
        } else if (key == Qt::Key_Escape && windowState().testFlag(Qt::WindowFullScreen)) {
            // Reached only when there was no find bar to close, so with both open the first Escape
            // closes the bar and the second leaves the full screen.
            setWindowState(Qt::WindowNoState);
            show();
        }
    }
    return BaseMainWindow::eventFilter(watched, event);
}

// Sends the id out as a key press would. Only the files id with a non-null value goes on, to open
// the folder whose id the value holds in the browser's present view mode.
void MainWindow::ActivateShortcut(int id, QVariant value)
{
    emit shortcutactive(id);
    if (id != MainWindowKeyTable::kFilesId || value.isNull())
        return;
    if (FileSystemUI *files = FilesPageWidget())
        files->OpenDirById(files->GetBrowser()->GetViewMode(), value.toString());
}

// The visible page is found first, as its kind picks the row and its KeyTarget receives the key.
// On the share page id 18 becomes RunKey(Key::Copy, false) there, while id 2 runs the window's own
// action and needs no target.
void MainWindow::OnShortcutActived(int id)
{
    KeyTarget *target = nullptr;
    const MainWindowKeyTable::Entry entry = MainWindowKeyTable::Lookup(id, VisibleKeyPage(&target));
    if (entry.action != KeyAction::None)
        RunWindowKey(entry.action);
    else if (entry.key != KeyTarget::Key::None && target)
        target->RunKey(entry.key, entry.extend);
}

// The first visible of the list pages, when it takes keys.
MainWindowKeyTable::Page MainWindow::VisibleKeyPage(KeyTarget **target) const
{
    // Indexed by the window's page number, so the entries must keep the order of that enum. It
    // differs from the search order of the loop below.
    static constexpr KeyPage kKeyPages[PageCount]
        = {KeyPage::Files, KeyPage::Transfer, KeyPage::Share, KeyPage::Recycle};
    for (Page page : {FilesPage, SharePage, RecyclePage, TransferPage}) {
        // The first visible page ends the search even if it takes no keys. The result is then None
        // with a null target: window actions still work, and step keys find their row but are not
        // run.
        if (IsPageVisible(page)) {
            *target = dynamic_cast<KeyTarget *>(m_pages[page]);
            return *target ? kKeyPages[page] : KeyPage::None;
        }
    }
    return KeyPage::None;
}

// Page changes go through the navigator's entries, so the left bar and the page shown change
// together.
void MainWindow::RunWindowKey(MainWindowKeyTable::Action action)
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
        // There is no entry of its own for the recycle page here: HomeEntry is selected first, and
        // ShowRecyclePage acts last.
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
    case KeyAction::None:
        break;
    }
}

// show is the TransferUI member that brings up the wanted tab. It runs after the transfer entry is
// selected, and is skipped when there is no transfer page.
void MainWindow::ShowTransferTab(void (TransferUI::*show)())
{
    m_navigator->SelectIndex(TransferEntry);
    if (TransferUI *transfers = Transfers())
        (transfers->*show)();
}

// The result decides in eventFilter whether Escape is used up; false, also without a files page,
// lets the full screen have it.
bool MainWindow::CloseFindBar()
{
    FileSystemUI *files = FilesPageWidget();
    return files && files->GetBrowser()->CloseFindBar();
}

// Whichever page shows, as the find bar belongs to the files page.
void MainWindow::ShowFindBar()
{
    if (FileSystemUI *files = FilesPageWidget()) {
        if (CFileView *view = files->GetCurrentView())
            view->ShowFindWnd();
    }
}
