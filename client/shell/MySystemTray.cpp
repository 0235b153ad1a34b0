#include "MySystemTray.h"

#include "MainWindow.h"
#include "client/core/DataCenter.h"
#include "platform/widgets/BringToFront.h"
#include "platform/widgets/ExposeWaiter.h"

#include <QMenu>

namespace {
// Opens the settings window (the keyboard shortcut table's id).
constexpr int kSettingsShortcut = 9;

QIcon Image(const QString &name)
{
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(name, &pixmap, false);
    return pixmap ? QIcon(*pixmap) : QIcon();
}
} // namespace

MySystemTray::MySystemTray(QWidget *parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(this))
{
    m_icon->setIcon(QIcon(QStringLiteral(":/img/icns/win/app.ico")));
    m_icon->setToolTip(QStringLiteral("Vyn"));
    BuildMenu();
    m_icon->show();
    connect(m_icon, &QSystemTrayIcon::activated, this, &MySystemTray::OnActivated);
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &MySystemTray::OnMessageClicked);
    if (auto *main = qobject_cast<MainWindow *>(parent))
        connect(this, &MySystemTray::check, main, &MainWindow::OnCheckView);
}

MySystemTray::~MySystemTray()
{
    // The menu has no parent, as a context menu must not close with a widget.
    delete m_menu;
}

void MySystemTray::BuildMenu()
{
    m_menu = new QMenu;
    QAction *setting = m_menu->addAction(Image(QStringLiteral("Setting")), QStringLiteral("设置"));
    setting->setParent(this);
    connect(setting, &QAction::triggered, this, &MySystemTray::OnOpenSetting);
    QAction *exit = m_menu->addAction(Image(QStringLiteral("Tuichu")), QStringLiteral("退出"));
    exit->setParent(this);
    connect(exit, &QAction::triggered, this, &MySystemTray::OnLogout);
    m_icon->setContextMenu(m_menu);
}

void MySystemTray::Hide()
{
    m_icon->setVisible(false);
}

void MySystemTray::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        RestoreMainWindow(0);
}

void MySystemTray::OnOpenMainWnd()
{
    RestoreMainWindow(0);
}

void MySystemTray::OnOpenSetting()
{
    RestoreMainWindow(kSettingsShortcut);
}

void MySystemTray::OnLogout()
{
    if (MainWindow *main = GetMainWindow())
        emit main->logout(2, QString());
}

void MySystemTray::OnMessageClicked()
{
    emit check(m_messageType);
}

void MySystemTray::RestoreMainWindow(int shortcutId)
{
    MainWindow *main = GetMainWindow();
    if (!main)
        return;
    if (shortcutId != kSettingsShortcut) {
        BringToFront(main, main->FormerState());
        main->ActivateShortcut(shortcutId);
        return;
    }
    // Only the settings window asks for the focus, and only once the window
    // manager has put the main window back: a window it maps later comes
    // over the settings window or takes the focus from it.
    ShowInFormerState(main, main->FormerState());
    main->raise();
    delete m_settingsWaiter;
    m_settingsWaiter
        = ExposeWaiter::Run(main, [main] { main->ActivateShortcut(kSettingsShortcut); });
}
