// Gallery entries of the files page's commands: the right-click menu over a
// file, the toolbar's more menu over folders (one a shortcut folder), the
// more and label menus, and the share confirmation.
#include "Gallery.h"
#include "GalleryService.h"
#include "SampleFolder.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/records/ShortcutInfo.h"
#include "common/widgets/MyMessageBox.h"

#include <QMenu>

namespace {
const QString kFolderId = QStringLiteral("gallery-menus");

// The page stays hidden for the gallery's run; only its menu is pictured.
FileSystemUI *PageWithSelection(const QStringList &ids)
{
    GalleryService::Api();
    SampleFolder::Put(kFolderId,
                      QStringLiteral("项目资料"),
                      {{"m1", "设计稿", 0}, {"m2", "会议纪要", 0}, {"m3", "需求说明.docx", 48128}});
    DataCenter::GetInstance()->SetFileListRequest(kFolderId, 0, QString(), QString(), 0, 1);
    QWidget *panel = Gallery::Panel(1235, 624);
    auto *page = new FileSystemUI(panel);
    page->UpdateLayout();
    // After the page's own look at the shortcut folders.
    DataCenter::GetInstance()->SetShortcuts({{QStringLiteral("设计稿"), QStringLiteral("m1"), 1}});
    page->GetBrowser()->GetListView()->FillData();
    for (const QString &id : ids)
        page->GetBrowser()->GetListView()->SetItemSelected(id, true);
    return page;
}

QWidget *Alone(QMenu *menu)
{
    menu->setParent(nullptr, menu->windowFlags());
    return menu;
}
} // namespace

VYN_GALLERY("files_context_menu_file", [] {
    return Alone(PageWithSelection({QStringLiteral("m3")})->BuildContextMenu(false));
});
VYN_GALLERY("files_context_menu_toolbar_folders", [] {
    return Alone(
        PageWithSelection({QStringLiteral("m1"), QStringLiteral("m2")})->BuildContextMenu(true));
});
VYN_GALLERY("files_more_menu", [] { return Alone(PageWithSelection({})->BuildMoreMenu()); });
VYN_GALLERY("files_label_menu", [] { return Alone(PageWithSelection({})->BuildLabelMenu()); });
VYN_GALLERY("files_share_confirm", [] {
    MyMessageBox *box = PageWithSelection({QStringLiteral("m3")})
                            ->BuildShareConfirm(QStringLiteral("文件正在审核中，暂不能分享"));
    box->setParent(nullptr, box->windowFlags());
    return static_cast<QWidget *>(box);
});
