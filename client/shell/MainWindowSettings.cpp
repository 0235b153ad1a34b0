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
    // A window manager that guards against focus stealing refuses to
    // activate a window that stays mapped behind the active one, but gives a
    // newly mapped window the front and the focus: the open window is shown
    // anew.
    if (m_settingDialog->isVisible() && !m_settingDialog->isActiveWindow())
        m_settingDialog->hide();
    m_settingDialog->showNormal();
    // In front and active also when the main window came back in the same
    // pass (the tray's entry).
    m_settingDialog->raise();
    m_settingDialog->activateWindow();
}

void MainWindow::onfileSettingclicked()
{
    FileSettingWnd dialog(this);
    // The bar shows the list the dialog has just fetched.
    connect(&dialog, &FileSettingWnd::shortcutsChanged, this, [this] { ReloadShortcuts(false); });
    dialog.ReloadList(false);
    dialog.exec();
}
