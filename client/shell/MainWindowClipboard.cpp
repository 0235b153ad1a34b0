// What reaches the main window from other programs: files and folders dropped
// on it, and a share link copied while the program was in the background.
#include "MainWindow.h"
#include "client/core/DataCenter.h"
#include "client/transferui/TransferUI.h"
#include "common/Logger.h"
#include "common/widgets/MyMessageBox.h"

#include <QClipboard>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.scheme() != QLatin1String("file") || url.path(QUrl::FullyDecoded).isEmpty())
            continue;
        QString path = url.toLocalFile();
        // The upload tells folders from files by the trailing slash.
        if (QFileInfo(path).isDir() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        paths.append(path);
    }
    emit selectedPath(paths, QString(), false);
}

void MainWindow::OnApplicationActive(Qt::ApplicationState state)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (state != Qt::ApplicationActive) {
        m_clipboardChanged = false;
        connect(clipboard,
                &QClipboard::dataChanged,
                this,
                &MainWindow::OnClipDataChanged,
                Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
        return;
    }
    disconnect(clipboard, &QClipboard::dataChanged, this, &MainWindow::OnClipDataChanged);
    if (m_clipboardChanged) {
        m_clipboardChanged = false;
        HandleClipboard();
    }
}

void MainWindow::OnClipDataChanged()
{
    m_clipboardChanged = true;
}

void MainWindow::HandleClipboard()
{
    LogoutInfo logout;
    DataCenter::GetInstance()->GetLogoutInfo(&logout);
    if (logout.logout) {
        Logger::GetInstance()->Write(LOG_DEBUG, "HandleClipboard user is logout");
        return;
    }
    // The text may be a password: the log only says whether it is a link.
    const QString text = QGuiApplication::clipboard()->text();
    TransferUI *transfers = Transfers();
    if (!transfers || !transfers->IsShareLink(text)) {
        qDebug() << "clipboard text is not share url";
        return;
    }
    qDebug() << "clipboard text is share url";
    // Not reported by the page: the one announcement is the box below, and
    // the user's own share links are passed over.
    const QString message = transfers->OpenShareLink(text, false);
    if (message.isEmpty())
        return;
    MyMessageBox box(this, QStringLiteral("信息提示"), message);
    box.setObjectName(QStringLiteral("shareLinkBox"));
    box.HideCancelButton();
    box.exec();
}
