/*
 * Asks the desktop's file manager to select an item and falls back to opening the containing
 * folder. Reveal tries ShowItems first and uses the URL opener only when that call brings no
 * proper reply.
 */
#include "FileRevealer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {
constexpr int kCallTimeoutMs = 3000;
} // namespace

bool FileRevealer::Reveal(const QString &path)
{
    // Folder paths of the client end in "/"; without it the parent is the containing folder.
    const QFileInfo info(QDir::cleanPath(path));
    if (ShowItems(info.absoluteFilePath()))
        return true;
    // For "/a/b/" the cleaned path is "/a/b" and absolutePath gives "/a"; with the slash kept it
    // would give "/a/b" itself.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool FileRevealer::ShowItems(const QString &absolutePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                         QStringLiteral("/org/freedesktop/FileManager1"),
                                         QStringLiteral("org.freedesktop.FileManager1"),
                                         QStringLiteral("ShowItems"));
    // The interface takes a list of URIs, not plain paths, and a start-up id, left empty here.
    call << QStringList{QUrl::fromLocalFile(absolutePath).toString()} << QString();
    // Blocks the caller for up to three seconds; an error or a time-out comes back as another
    // message type and so gives false.
    return bus.call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
