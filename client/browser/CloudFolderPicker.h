#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// The cloud folder picker as the dialogs that save into the drive reach it:
// the drive folders the user picks, the target first; empty when cancelled.
// The picker dialog is installed at start-up; until then nothing is picked.
namespace CloudFolderPicker {
using Picker = std::function<QStringList(QWidget *parent)>;
void Install(Picker picker);
QStringList Pick(QWidget *parent);
} // namespace CloudFolderPicker
