// Gallery entries of the settings window (both pages), the upload-filter
// editor, the about dialog and the upgrade dialog in its states.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/core/SettingManager.h"
#include "client/shell/AboutDlg.h"
#include "client/shell/EditUploadFilterDlg.h"
#include "client/shell/SettingDialog.h"
#include "client/shell/UpgradeDlg.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/ShortcutManager.h"
#include "common/ServiceHosts.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/FakeApi.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {
const char *const kReleaseNotes = "本次更新：\n"
                                  "1. 传输列表支持暂停后续传，断网恢复后自动继续\n"
                                  "2. 设置中可查看并清理下载缓存文件\n"
                                  "3. 上传过滤支持自定义文件类型\n"
                                  "4. 修复已知问题，提升稳定性";

// Page 0 is the general page and page 1 the shortcuts. The values go into the shared
// SettingManager before the dialog is built, and they stay there for the gallery entries that
// follow.
SettingDialog *Settings(int page)
{
    GalleryService::Api();
    // Init runs only while the manager holds no shortcuts; one that already has some is left as it
    // is.
    if (ShortcutManager::GetInstance()->GetCount() == 0)
        ShortcutManager::GetInstance()->Init(nullptr);
    SettingManager *settings = SettingManager::GetInstance();
    settings->SetDownloadSpeed(2048 * 1024);
    settings->SetDownloadTasks(3);
    settings->SetUploadFilter({QStringLiteral(".DS_Store"),
                               QStringLiteral("Thumbs.db"),
                               QStringLiteral("Desktop.ini"),
                               QStringLiteral(".tmp")});
    auto *window = new SettingDialog(nullptr);
    // The object names used here must match those inside the dialog, because findChild returns
    // null for an unknown name.
    window->findChild<NavigatorWidget *>(QStringLiteral("navigator"))->SetCurrentIndex(page);
    if (page == 1) {
        // As the navigator's page switch leaves it, without its signal.
        window->findChild<QWidget *>(QStringLiteral("scrollArea"))->hide();
        window->findChild<QWidget *>(QStringLiteral("shortcutFrame"))->show();
    }
    return window;
}

// The update host offers this version; the installer never answers, so
// that the download states stay as the entry leaves them.
void Offer(int type)
{
    FakeApi &api = GalleryService::Api();
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.10.2"));
    FakeUpgradeOffer offer;
    offer.version = QStringLiteral("2.1.0.8");
    offer.type = type;
    offer.description = QString::fromUtf8(kReleaseNotes);
    api.Upgrade().SetOffer(offer);
    // Faults outlast the entry that sets them. Clearing first drops, for example, the status 500
    // left by upgrade_check_failed, which would otherwise spoil the version check here too.
    api.Service().ClearFaults();
    api.Service().SetFault(QStringLiteral("GET"),
                           QString::fromLatin1(ServiceHosts::kUpdate),
                           "/client/*",
                           FakeFault::Hanging());
}

// The state picks the last step after a common start: 5 leaves the download at the reported
// progress, 6 presses confirm again to pause it, 7 ends it with an error and 8 ends it
// successfully.
UpgradeDlg *Downloading(int state)
{
    Offer(0);
    auto *dialog = new UpgradeDlg(nullptr, UpgradeDlg::SettingsMode);
    // The click starts the download, but the hanging fault leaves its request unanswered, so the
    // progress reported by hand is what shows: 37 of 92 MiB, about 40%.
    dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    dialog->onDownloadProgress(37 * 1024 * 1024, 92 * 1024 * 1024);
    if (state == 6)
        dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    else if (state == 7)
        dialog->onDownloadFinished(false, QStringLiteral("Connection closed"));
    else if (state == 8)
        dialog->onDownloadFinished(true, QString());
    return dialog;
}
} // namespace

VYN_GALLERY("settings_general", [] { return Settings(0); });
VYN_GALLERY("settings_shortcuts", [] { return Settings(1); });

VYN_GALLERY("upload_filter_editor", [] {
    SettingManager::GetInstance()->SetUploadFilter({QStringLiteral(".DS_Store"),
                                                    QStringLiteral("Thumbs.db"),
                                                    QStringLiteral("Desktop.ini"),
                                                    QStringLiteral("临时文件.bak")});
    return new EditUploadFilterDlg(nullptr);
});

VYN_GALLERY("about_dialog", [] {
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.10.2"));
    return new AboutDlg(nullptr);
});

VYN_GALLERY("upgrade_check_failed", [] {
    Offer(0);
    // This has to follow Offer, which clears the faults; set earlier, it would be lost.
    GalleryService::Api().Service().SetFault(QStringLiteral("GET"),
                                             QString::fromLatin1(ServiceHosts::kUpdate),
                                             "/1/pc/1.0/api/getVer",
                                             FakeFault::WithStatus(500));
    return new UpgradeDlg(nullptr, UpgradeDlg::SettingsMode);
});

VYN_GALLERY("upgrade_up_to_date", [] {
    Offer(0);
    // A default-constructed offer replaces the one made by Offer, which is still called for the
    // application version and the reset of the faults.
    GalleryService::Api().Upgrade().SetOffer(FakeUpgradeOffer());
    return new UpgradeDlg(nullptr, UpgradeDlg::SettingsMode);
});

VYN_GALLERY("upgrade_offer", [] {
    Offer(0);
    return new UpgradeDlg(nullptr, UpgradeDlg::StartupMode);
});

VYN_GALLERY("upgrade_downloading", [] { return Downloading(5); });
VYN_GALLERY("upgrade_paused", [] { return Downloading(6); });
VYN_GALLERY("upgrade_download_failed", [] { return Downloading(7); });
VYN_GALLERY("upgrade_downloaded", [] { return Downloading(8); });

VYN_GALLERY("upgrade_forced", [] {
    // Type 2 makes the upgrade a forced one. No button is pressed here: the progress goes straight
    // to the dialog, 12 of 92 MiB or about 13%.
    Offer(2);
    auto *dialog = new UpgradeDlg(nullptr, UpgradeDlg::StartupMode);
    dialog->onDownloadProgress(12 * 1024 * 1024, 92 * 1024 * 1024);
    return dialog;
});

// What a forced upgrade says where the desktop cannot show the installer.
VYN_GALLERY("upgrade_installer_notice", [] {
    // Folder and file name are joined without a separator, so the default download path has to end
    // in one.
    return UpgradeDlg::MakeInstallerNotice(nullptr,
                                           SettingManager::GetInstance()->GetDefaultDownloadPath()
                                               + QStringLiteral("Vyn-setup.exe"));
});
