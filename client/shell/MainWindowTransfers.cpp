// The main window's transfer page: creating it and the notice, and the notice
// of finished transfers.
#include "MainWindow.h"
#include "MySystemTray.h"
#include "client/share/ReceiveUI.h"
#include "client/transferui/CTransferNotification.h"
#include "client/transferui/LinkTaskUI.h"
#include "client/transferui/TransferUI.h"

#include <QGuiApplication>
#include <QScreen>

void MainWindow::InitTransfers()
{
    auto *transfers = new TransferUI(this);
    transfers->SetReceiveUI(new ReceiveUI(transfers));
    SetPage(TransferPage, transfers);
    transfers->SetLinkTaskUI(new LinkTaskUI(transfers));
    m_notification = new CTransferNotification(this);
    const MainWindowEnvironment &env = Environment();
    // A geometry given by the environment goes before the real screen. With neither, the notice is
    // not placed.
    if (env.availableGeometry) {
        m_notification->PlaceOnScreen(env.availableGeometry());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        m_notification->PlaceOnScreen(screen->availableGeometry());
    }
    // Asked for at the time of use, so a tray made later is found; without one the rectangle is
    // null.
    m_notification->SetTrayIconGeometry(
        [this] { return m_tray ? m_tray->IconGeometry() : QRect(); });
    connect(m_notification, &CTransferNotification::check, this, &MainWindow::OnCheckView);
}

// Null when the page is not set or is of another type, so callers test the result before use.
TransferUI *MainWindow::Transfers() const
{
    return qobject_cast<TransferUI *>(m_pages[TransferPage]);
}

// False also when the transfer page or its link task page is missing, not only when the dialog
// call returns false.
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
    // A hidden page is left as it is and does no work here.
    if (page && page->isVisible())
        page->UpdateView();
}

// An empty text from BuildTransferNotifyText means that these counts give nothing to tell, and no
// notice appears.
void MainWindow::ShowTransferNotification(int uploads, int downloads)
{
    const QString text = BuildTransferNotifyText(uploads, downloads);
    if (!text.isEmpty() && m_notification)
        m_notification->ShowMessage(text);
}
