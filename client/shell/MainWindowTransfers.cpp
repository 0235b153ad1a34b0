// The main window's transfer page: creating it and the notice, and the notice
// of finished transfers.
#include "MainWindow.h"
#include "client/transferui/CTransferNotification.h"
#include "client/transferui/TransferUI.h"

#include <QGuiApplication>
#include <QScreen>

void MainWindow::InitTransfers()
{
    SetPage(TransferPage, new TransferUI(this));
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

void MainWindow::ShowTransferNotification(int uploads, int downloads)
{
    const QString text = BuildTransferNotifyText(uploads, downloads);
    if (!text.isEmpty() && m_notification)
        m_notification->ShowMessage(text);
}
