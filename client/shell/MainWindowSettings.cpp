// The main window's ways to the settings window: the left bar, the tray's
// entry (id 9) and Alt+H (id 38); Ctrl+4 (id 4) to the recycle bin and the
// list keys of the recycle-bin page; the shortcut-folder settings.
#include "FileSettingWnd.h"
#include "MainWindow.h"
#include "SettingDialog.h"
#include "client/share/RecycleUI.h"
#include "client/widgets/ShortcutManager.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
constexpr int kTraySettings = 9;
constexpr int kSettingsKey = 38;
constexpr int kRecycleKey = 4;

// The list keys of the recycle-bin page.
void DispatchToRecyclePage(RecycleUI *page, int id)
{
    switch (id) {
    case 10:
        page->Refresh();
        break;
    case 17:
        page->SelectAll();
        break;
    case 21:
        page->DeleteForever();
        break;
    case 22:
        page->OpenSelected();
        break;
    case 24:
    case 30:
        page->SelectPrevious(id == 30);
        break;
    case 26:
    case 31:
        page->SelectNext(id == 31);
        break;
    default:
        break;
    }
}
} // namespace

void MainWindow::onsettingclicked()
{
    if (!m_settingDialog) {
        m_settingDialog = new SettingDialog(this);
        m_settingDialog->MoveToScreenCenter();
    }
    m_settingDialog->Refresh();
    if (m_settingDialog->isVisible())
        m_settingDialog->raise();
    m_settingDialog->showNormal();
}

void MainWindow::onfileSettingclicked()
{
    FileSettingWnd dialog(this);
    dialog.ReloadList(false);
    dialog.exec();
}

void MainWindow::OnShortcutActived(int id)
{
    if (id == kTraySettings || id == kSettingsKey) {
        onsettingclicked();
    } else if (id == kRecycleKey) {
        ShowRecyclePage();
    } else if (DispatchTransferShortcut(id)) {
        return;
    } else if (IsPageVisible(RecyclePage)) {
        if (auto *recycle = qobject_cast<RecycleUI *>(m_pages[RecyclePage]))
            DispatchToRecyclePage(recycle, id);
    }
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const int id
        = ShortcutManager::GetInstance()->GetShortcutId(int(event->modifiers()), event->key());
    if (id == 0) {
        BaseMainWindow::keyPressEvent(event);
        return;
    }
    emit shortcutactive(id);
}
