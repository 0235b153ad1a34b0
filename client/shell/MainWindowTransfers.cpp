// The main window's transfer page: creating it and the notice, the notice of
// finished transfers and the page's shortcuts.
#include "MainWindow.h"
#include "client/share/ReceiveUI.h"
#include "client/transferui/CTransferNotification.h"
#include "client/transferui/LinkTaskUI.h"
#include "client/transferui/TransferUI.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Shortcut ids of the keyboard table.
enum ShortcutId {
    kTransferWindow = 2,
    kUploadWindow = 5,
    kDownloadWindow = 6,
    kReceiveWindow = 7,
    kLinkTaskWindow = 8,
    kRefresh = 10,
    kSelectAll = 17,
    kCopy = 18,
    kDelete = 21,
    kOpen = 22,
    kUp = 24,
    kDown = 26,
    kShiftUp = 30,
    kShiftDown = 31,
};
} // namespace

void MainWindow::InitTransfers()
{
    auto *transfers = new TransferUI(this);
    transfers->SetReceiveUI(new ReceiveUI(transfers));
    SetPage(TransferPage, transfers);
    transfers->SetLinkTaskUI(new LinkTaskUI(transfers));
    m_notification = new CTransferNotification(this);
    const MainWindowEnvironment &env = Environment();
    if (env.availableGeometry) {
        m_notification->PlaceOnScreen(env.availableGeometry());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        m_notification->PlaceOnScreen(screen->availableGeometry());
    }
    connect(m_notification, &CTransferNotification::check, this, &MainWindow::OnCheckView);
}

TransferUI *MainWindow::Transfers() const
{
    return qobject_cast<TransferUI *>(m_pages[TransferPage]);
}

bool MainWindow::NewLinkTask()
{
    TransferUI *transfers = Transfers();
    auto *page = transfers ? qobject_cast<LinkTaskUI *>(transfers->LinkTaskPage()) : nullptr;
    return page && page->ShowNewLinkTaskDialog();
}

void MainWindow::RefreshLinkTaskPage()
{
    TransferUI *transfers = Transfers();
    auto *page = transfers ? qobject_cast<LinkTaskUI *>(transfers->LinkTaskPage()) : nullptr;
    if (page && page->isVisible())
        page->UpdateView();
}

void MainWindow::ShowTransferNotification(int uploads, int downloads)
{
    const QString text = BuildTransferNotifyText(uploads, downloads);
    if (!text.isEmpty() && m_notification)
        m_notification->ShowMessage(text);
}

bool MainWindow::DispatchTransferShortcut(int id)
{
    TransferUI *transfers = Transfers();
    if (!transfers)
        return false;
    switch (id) {
    case kTransferWindow:
    case kUploadWindow:
    case kDownloadWindow:
    case kReceiveWindow:
    case kLinkTaskWindow:
        OnCheckView(-1);
        ontransferclicked();
        if (id == kUploadWindow)
            transfers->ShowUploadPage();
        else if (id == kDownloadWindow)
            transfers->ShowDownloadPage();
        else if (id == kReceiveWindow)
            transfers->ShowReceivePage();
        else if (id == kLinkTaskWindow)
            transfers->ShowLinkTaskPage();
        return true;
    default:
        break;
    }
    if (!transfers->isVisible())
        return false;
    switch (id) {
    case kDelete:
        transfers->DeleteSelected();
        break;
    case kOpen:
        transfers->OpenSelected();
        break;
    case kRefresh:
        transfers->Refresh();
        break;
    case kSelectAll:
        transfers->SelectAll();
        break;
    case kCopy:
        transfers->CopyLink();
        break;
    case kUp:
    case kShiftUp:
        transfers->SelectPrevious(id == kShiftUp);
        break;
    case kDown:
    case kShiftDown:
        transfers->SelectNext(id == kShiftDown);
        break;
    default:
        return false;
    }
    return true;
}
