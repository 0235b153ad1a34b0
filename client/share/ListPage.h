#pragma once

#include <QString>

class CLabelButton;
class CPromptNothing;
class CheckButton;
class QWidget;

// What the list pages of sharing and the recycle bin do alike: their bordered
// buttons, the empty state, and the list keys passed on to the main window.
class ListPage
{
public:
    // A white, grey-bordered button that turns blue under the mouse.
    static CLabelButton *BorderedButton(QWidget *page, const char *name, const QString &text);
    // The prompt stands in for an empty list, whose select-all box is off.
    static void ShowEmpty(CPromptNothing *prompt, CheckButton *selectAll, bool isempty);
    // A list key reaches the main window's dispatcher while the page shows.
    static void ForwardShortcut(const QWidget *page, int id);
};
