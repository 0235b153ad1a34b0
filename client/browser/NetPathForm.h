#pragma once

#include "client/records/FileListRequest.h"

#include <QStringList>

class FolderPickerPage;
class QKeyEvent;
class QWidget;

// What the two cloud pickers share: their form, the folder browser they embed
// (opened on the folder chosen last), reading the chosen rows and the keys.
class NetPathForm
{
public:
    enum KeyAction { Confirm, Handled, Unhandled };

    // Names, sizes and styles the window; its white face and grey border
    // come from the style sheet the object name selects.
    static void SetupUi(QWidget *window);
    // Builds the embedded page; outside local mode it opens on the folder
    // chosen last, or on the root when that folder is gone.
    static FolderPickerPage *CreatePage(QWidget *window, bool local, const QStringList &extensions);
    // The ids of the page's selected rows, in selection order.
    static QStringList SelectedIds(FolderPickerPage *page);
    // Return and Enter tick the match a find marked, else confirm; Escape
    // closes a find bar that shows; a shortcut goes to the page.
    static KeyAction HandleKey(FolderPickerPage *page, QKeyEvent *event);
    static FileListRequest CurrentRequest();

private:
    static QString RestoreLastFolder();
    static bool TickMarkedMatch(FolderPickerPage *page);
};
