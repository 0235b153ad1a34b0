#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// The one way a cloud folder is picked: the drive folders the user picks in
// the folder picker, the target first; empty when cancelled.
namespace CloudFolderPicker {
QStringList Pick(QWidget *parent);
// Replaces the picker dialog; an empty function restores it.
using Picker = std::function<QStringList(QWidget *parent)>;
void SetPickerForTest(Picker picker);
} // namespace CloudFolderPicker
