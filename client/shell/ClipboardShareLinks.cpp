/*
 * Notes clipboard changes while the application is inactive and acts on them when it becomes
 * active again. The connection to the clipboard exists only during that time, and m_changed
 * carries the result over to the return. HandleClipboard can also be called directly, since it
 * does not look at that flag.
 */
#include "ClipboardShareLinks.h"

#include "client/core/DataCenter.h"
#include "client/records/LogoutInfo.h"
#include "client/transferui/TransferUI.h"
#include "common/Logger.h"
#include "common/widgets/MyMessageBox.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

// The page is asked for at each check, not stored, because it may not exist yet.
ClipboardShareLinks::ClipboardShareLinks(QWidget *window, std::function<TransferUI *()> transfers)
    : QObject(window)
    , m_window(window)
    , m_transfers(std::move(transfers))
{}

void ClipboardShareLinks::OnApplicationActive(Qt::ApplicationState state)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (state != Qt::ApplicationActive) {
        m_changed = false;
        // The application can pass through several inactive states in a row; the unique connection
        // keeps the slot from being attached twice.
        connect(clipboard,
                &QClipboard::dataChanged,
                this,
                &ClipboardShareLinks::OnClipDataChanged,
                Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
        return;
    }
    // From here on, copying inside the program goes unnoticed.
    disconnect(clipboard, &QClipboard::dataChanged, this, &ClipboardShareLinks::OnClipDataChanged);
    if (m_changed) {
        // Cleared before the check, whose box runs an event loop in which the application state
        // can change again.
        m_changed = false;
        HandleClipboard();
    }
}

void ClipboardShareLinks::OnClipDataChanged()
{
    m_changed = true;
}

void ClipboardShareLinks::HandleClipboard()
{
    LogoutInfo logout;
    DataCenter::GetInstance()->GetLogoutInfo(&logout);
    if (logout.logout) {
        Logger::GetInstance()->Write(LOG_DEBUG, "HandleClipboard user is logout");
        return;
    }
    // The text may be a password: the log only says whether it is a link.
    const QString text = QGuiApplication::clipboard()->text();
    TransferUI *transfers = m_transfers();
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
    MyMessageBox box(m_window, QStringLiteral("信息提示"), message);
    box.setObjectName(QStringLiteral("shareLinkBox"));
    box.HideCancelButton();
    box.exec();
}
