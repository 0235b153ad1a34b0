// What reaches the main window from other programs: files and folders dropped
// on it. (A share link copied in another program: ClipboardShareLinks.)
#include "MainWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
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
