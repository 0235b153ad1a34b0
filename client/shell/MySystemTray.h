#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class ExposeWaiter;
class QMenu;

// The main client's icon in the system tray: a click brings the main window
// back, its menu opens the settings or exits the program.
class MySystemTray : public QObject
{
    Q_OBJECT
public:
    explicit MySystemTray(QWidget *parent);
    ~MySystemTray() override;

    void Hide();
    bool IsShown() const { return m_icon->isVisible(); }
    // Invalid where the tray does not tell.
    QRect IconGeometry() const { return m_icon->geometry(); }
    QMenu *Menu() const { return m_menu; }

signals:
    void check(int type);

public slots:
    void OnOpenMainWnd();
    void OnOpenSetting();
    void OnLogout();
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void OnMessageClicked();

private:
    void BuildMenu();
    void RestoreMainWindow(int shortcutId);

    QSystemTrayIcon *m_icon;
    QMenu *m_menu = nullptr;
    // The settings window waiting for the main window to be back.
    QPointer<ExposeWaiter> m_settingsWaiter;
    // A message click reports the upload list; the program shows no messages.
    int m_messageType = 0;
};
