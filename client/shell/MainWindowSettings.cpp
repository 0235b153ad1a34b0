// The main window's settings windows: the settings window, reached from the
// left bar, the tray's entry and Alt+H, and the shortcut-folder settings.
#include "FileSettingWnd.h"
#include "MainWindow.h"
#include "SettingDialog.h"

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
    // The bar shows the list the dialog has just fetched.
    connect(&dialog, &FileSettingWnd::shortcutsChanged, this, [this] { ReloadShortcuts(false); });
    dialog.ReloadList(false);
    dialog.exec();
}
