/*
 * Provides the parts of a window for picking files or folders: its frame, the page with a local or
 * a cloud source behind it, the selected ids and the handling of keys. For the cloud, CreatePage()
 * first restores the last selected folder and stores it as the current request. HandleKey() tells
 * the window whether a key was dealt with, should confirm the choice, or is left to others.
 */
#include "NetPathForm.h"

#include "client/api/Requester.h"
#include "client/browser/CFileView.h"
#include "client/browser/CloudFolderSource.h"
#include "client/browser/FolderPickerPage.h"
#include "client/browser/LocalFolderSource.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CListItem.h"
#include "client/widgets/ShortcutManager.h"
#include "common/Logger.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void NetPathForm::SetupUi(QWidget *window)
{
    // The style sheet below selects by this object name, so a window that already has another name
    // does not get the background and border.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("CNetPathWnd"));
    window->resize(705, 539);
    window->setStyleSheet(QStringLiteral(
        "#CNetPathWnd\n{\nbackground-color: rgb(255, 255, 255);\nborder:1px solid #666666;\n}"));
    window->setWindowTitle(QStringLiteral("Form"));
}

FileListRequest NetPathForm::CurrentRequest()
{
    return CloudFolderSource::StoredRequest();
}

// Always returns a usable id: "0" stands in for an empty setting and is not looked up. A negative
// result for another id also resets the setting, so the next start does not ask for that folder
// again.
QString NetPathForm::RestoreLastFolder()
{
    SettingManager *settings = SettingManager::GetInstance();
    QString cid = settings->GetLastSelectedCid();
    if (cid.isEmpty())
        cid = QStringLiteral("0");
    if (cid != QLatin1String("0")) {
        CDirNode folder;
        folder.SetId(cid);
        QString error;
        if (Requester::GetInstance()->GetDetailInfor(&folder, &error) < 0) {
            Logger::GetInstance()->Write(
                LOG_INFO, "last selected folder %s is gone", qPrintable(cid));
            settings->SetLastSelectedCid(QStringLiteral("0"));
            cid = QStringLiteral("0");
        }
    }
    return cid;
}

FolderPickerPage *
NetPathForm::CreatePage(QWidget *window, bool local, const QStringList &extensions)
{
    std::unique_ptr<FolderSource> source;
    if (local) {
        source = std::make_unique<LocalFolderSource>();
    } else {
        FileListRequest request;
        request.cid = RestoreLastFolder();
        // Stored before the source and the page are made, so that a read of the stored request
        // during their construction already gives the restored folder.
        CloudFolderSource::StoreRequest(request);
        source = std::make_unique<CloudFolderSource>();
    }
    auto *page = new FolderPickerPage(window, std::move(source), !local, extensions);
    // The local case is tested first, so extensions affect the caption only for the cloud, where
    // an empty list means that a folder is wanted.
    page->SetCaption(local                  ? QStringLiteral("选择文件或文件夹:")
                     : extensions.isEmpty() ? QStringLiteral("选择目标文件夹:")
                                            : QStringLiteral("选择字幕文件:"));
    // One pixel is left free on each side for the window's border: a window of 705 by 539 gets a
    // page of 703 by 537.
    page->setGeometry(1, 1, window->width() - 2, window->height() - 2);
    return page;
}

QStringList NetPathForm::SelectedIds(FolderPickerPage *page)
{
    QStringList ids;
    if (CFileView *view = page->GetCurrentView())
        view->GetSelectedItems(&ids);
    return ids;
}

// The order decides which use of a key wins: the find bar, then a marked match or confirmation,
// then the shortcuts. Return and Enter therefore never reach the shortcuts, while Escape does when
// no find bar was closed.
NetPathForm::KeyAction NetPathForm::HandleKey(FolderPickerPage *page, QKeyEvent *event)
{
    // The find bar is nearer than the picker: Escape closes it first.
    if (event->key() == Qt::Key_Escape && page->GetBrowser()->CloseFindBar())
        return Handled;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return TickMarkedMatch(page) ? Handled : Confirm;
    // The keypad flag says where a key sits, not what was held with it.
    const int modifiers = int(event->modifiers() & ~Qt::KeypadModifier);
    const int id = ShortcutManager::GetInstance()->GetShortcutId(modifiers, event->key());
    if (id == 0)
        return Unhandled;
    page->GetBrowser()->OnShortcutActived(event, id);
    return Handled;
}

// A find marks its match without ticking it: Return ticks it first, so that
// the next Return confirms the match and not the folder shown.
bool NetPathForm::TickMarkedMatch(FolderPickerPage *page)
{
    // Without a current view there is no match to tick, and Return confirms straight away.
    CFileView *view = page->GetCurrentView();
    const QString match = view ? view->MarkedMatchId() : QString();
    if (match.isEmpty())
        return false;
    view->SetItemSelected(match, true);
    return true;
}
