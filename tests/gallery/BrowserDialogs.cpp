// Gallery entries of the file browser's dialogs: the properties of a file and
// of a folder holding videos.
#include "Gallery.h"
#include "client/browser/CFileInforWidget.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"

namespace {
// A fixed base instead of the current time, so the entries look the same on every run.
constexpr int kCreated = 1700000000;

// The node is loaded before UpdateInfo fills in the dialog. The dialog has no parent, so it is the
// caller's to delete.
QWidget *Properties(CNode *node)
{
    auto *dialog = new CFileInforWidget(nullptr);
    dialog->LoadNode(node);
    dialog->UpdateInfo();
    return dialog;
}

QWidget *FileProperties()
{
    // Static because the dialog is given a pointer to the node and outlives this function.
    static CFileNode file;
    file.SetId(QStringLiteral("6001"));
    file.SetType(1);
    file.SetName(QStringLiteral("二〇二四年度财务报告（最终版）.pdf"));
    file.SetFileExt(QStringLiteral("pdf"));
    file.SetUpdateTime(QString::number(kCreated + 86400));
    file.SetSha1(QStringLiteral("3C7D0A5E9B1F42C68E0D7A1B5F3E9C2D4A6B8E10"));
    file.SetPropertyInfo(QStringLiteral("2.35MB"), 0, 0, kCreated + 7200, kCreated, 0);
    return Properties(&file);
}

QWidget *FolderProperties()
{
    static CDirNode folder;
    folder.SetId(QStringLiteral("6002"));
    folder.SetType(0);
    folder.SetName(QStringLiteral("旅行视频"));
    folder.SetUpdateTime(QString::number(kCreated + 3600));
    // Sets the three values that the file entry leaves at 0, and leaves at 0 the time the file
    // entry sets, so the two entries show different details.
    folder.SetPropertyInfo(QStringLiteral("1.20GB"), 2, 14, 0, kCreated, 5405);
    return Properties(&folder);
}
} // namespace

VYN_GALLERY("fileinfor_file", FileProperties);
VYN_GALLERY("fileinfor_folder", FolderProperties);
