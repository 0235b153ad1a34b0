// The main window's ways to the settings window: the left bar, the tray's
// entry (id 9) and Alt+H (id 38).
#include "MainWindow.h"
#include "SettingDialog.h"
#include "client/widgets/ShortcutManager.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
constexpr int kTraySettings = 9;
constexpr int kSettingsKey = 38;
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

void MainWindow::OnShortcutActived(int id)
{
    if (id == kTraySettings || id == kSettingsKey)
        onsettingclicked();
    else
        DispatchTransferShortcut(id);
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
