#pragma once

#include "ToolItemInfo.h"

#include <QList>
#include <QWidget>

class CLabelButton;
class CListView;
class CPromptNothing;
class CTipWindow;
class CToolBar;
class CheckButton;
class QFrame;
class QHBoxLayout;

// What the list pages (received shares, recycle bin, my shares, the transfer
// and link-task lists) have alike: the transparent form under a title row, the
// tool row's command bar, the column header with its select-all box, the
// list with its empty prompt, and the page's toast, with their placement. The
// page builds its own tools, captions and rows, in the order it stacks them.
class ListPageFrame : public QWidget
{
    Q_OBJECT
public:
    explicit ListPageFrame(QWidget *parent);

    CheckButton *GetCheckBox() const { return m_checkBox; }
    CPromptNothing *GetPrompt() const { return m_prompt; }
    CToolBar *GetToolBar() const { return m_toolBar; }
    CTipWindow *GetToast() const { return m_toast; }

    // A white, grey-bordered button that turns blue under the mouse.
    static CLabelButton *BorderedButton(QWidget *page, const char *name, const QString &text);

protected:
    // Where the header lies (its top, and how much narrower than the page it
    // is) and the room left under the list.
    struct Placement
    {
        int headerTop = 49;
        int headerInset = 0;
        int bottom = 16;
    };

    // The form behind a page with a title row, and the rule under that row.
    void MakeForm(const char *objectName, const QString &ruleColour);
    QWidget *GetForm() const { return m_form; }
    // A header row whose select-all box follows `leading` pixels of space;
    // the page adds its captions to the returned row.
    QHBoxLayout *MakeHeader(QWidget *header, int leading, int leadingHeight);
    // A header that brings its own select-all box.
    void SetHeader(QWidget *header, CheckButton *checkBox);
    CToolBar *MakeToolBar(const QList<ToolItemInfo> &items);
    static ToolItemInfo Tool(int command, const QString &text, const char *icon);
    void SetList(CListView *list);
    void MakePrompt(const QString &text);
    void MakeToast();

    // The box follows the list's selection, the tool bar whether any is selected.
    void ShowSelection(bool allSelected, int selectNum);
    // No row selected, the box and the tool bar off.
    void ResetSelection();
    // The prompt stands in for an empty list, whose select-all box is off.
    void ShowEmpty(bool isempty);
    void SelectAllFromCheckBox();
    void ShowToast(const QString &message, int kind);
    // A list key reaches the main window's dispatcher while the page shows.
    void ForwardShortcut(int id);
    // Places the form, header, list, prompt and toast; the page its tools.
    void LayoutFrame(const Placement &placement);

private:
    QWidget *m_form = nullptr;
    QFrame *m_rule = nullptr;
    QWidget *m_header = nullptr;
    CheckButton *m_checkBox = nullptr;
    CToolBar *m_toolBar = nullptr;
    CListView *m_list = nullptr;
    CPromptNothing *m_prompt = nullptr;
    CTipWindow *m_toast = nullptr;
};
