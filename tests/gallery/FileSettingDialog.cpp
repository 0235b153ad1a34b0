// Gallery entries of the shortcut-folder settings: cards at rest with one
// under the pointer, and a card in the middle of a drag.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/core/DataCenter.h"
#include "client/records/ShortcutInfo.h"
#include "client/shell/FileSettingWnd.h"
#include "client/widgets/CShortcutItemUI.h"

#include <QApplication>
#include <QMouseEvent>

namespace {
// The gallery's service has no one signed in: the dialog shows the stored list.
FileSettingWnd *Dialog()
{
    GalleryService::Api();
    const char *const names[] = {"工作资料",
                                 "手机相册",
                                 "旅行照片（2024年夏天·云南大理与丽江）",
                                 "合同",
                                 "财务报表",
                                 "学习笔记",
                                 "电子书",
                                 "家庭视频"};
    QList<ShortcutInfo> shortcuts;
    int id = 700;
    double sort = 8;
    for (const char *name : names)
        shortcuts.append({QString::fromUtf8(name), QString::number(id++), sort--});
    DataCenter::GetInstance()->SetShortcuts(shortcuts);
    auto *dialog = new FileSettingWnd(nullptr);
    dialog->ReloadList(false);
    dialog->show();
    QApplication::processEvents();
    return dialog;
}

void Mouse(QWidget *card, QEvent::Type type, QPoint at)
{
    QMouseEvent event(
        type, at, card->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &event);
}
} // namespace

VYN_GALLERY("file_setting_dialog", [] {
    FileSettingWnd *dialog = Dialog();
    Gallery::Hover(dialog->Cards()[2]);
    return dialog;
});

// "电子书" on its way to the second slot: the copy follows the pointer and the
// placeholder has moved ahead of it.
VYN_GALLERY("file_setting_dialog_dragging", [] {
    FileSettingWnd *dialog = Dialog();
    CShortcutItemUI *card = dialog->Cards()[6];
    const QPoint grip(40, 25);
    Mouse(card, QEvent::MouseButtonPress, grip);
    Mouse(card, QEvent::MouseMove, grip + QPoint(3, 2));
    const QPoint onto = dialog->Cards()[1]->pos() - card->pos() + QPoint(18, 9);
    Mouse(card, QEvent::MouseMove, grip + onto);
    return dialog;
});
