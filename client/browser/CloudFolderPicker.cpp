/*
 * Shows the folder picker dialog and waits for it, unless a replacement function is set, which
 * then answers instead.
 */
#include "CloudFolderPicker.h"

#include "CNetPathDlg.h"

namespace {
// Built on first use and empty until SetPickerForTest fills it.
CloudFolderPicker::Picker &Replaced()
{
    static CloudFolderPicker::Picker picker;
    return picker;
}
} // namespace

void CloudFolderPicker::SetPickerForTest(Picker picker)
{
    Replaced() = std::move(picker);
}

QStringList CloudFolderPicker::Pick(QWidget *parent)
{
    if (Replaced())
        return Replaced()(parent);
    CNetPathDlg picker(parent, false, QStringList());
    return picker.exec() == QDialog::Accepted ? picker.GetSelectedPath() : QStringList();
}
