#include "CloudFolderPicker.h"

namespace {
CloudFolderPicker::Picker &Installed()
{
    static CloudFolderPicker::Picker picker;
    return picker;
}
} // namespace

void CloudFolderPicker::Install(Picker picker)
{
    Installed() = std::move(picker);
}

QStringList CloudFolderPicker::Pick(QWidget *parent)
{
    return Installed() ? Installed()(parent) : QStringList();
}
