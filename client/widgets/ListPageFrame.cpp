/*
 * Builds and places the common parts of a list page and keeps them consistent. A page first calls
 * the Make and Set methods for the parts it has, then LayoutFrame whenever it must place them.
 * Selection changes run both ways: ShowSelection carries the list's state to the box and tool bar,
 * SelectAllFromCheckBox carries the box's state to the list. The form and the tool bar are
 * optional; layout needs the header, list, prompt and toast to exist.
 */
#include "ListPageFrame.h"

#include "CListView.h"
#include "CPromptNothing.h"
#include "CToolBar.h"
#include "client/core/PageNavigator.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"

#include <QFrame>
#include <QHBoxLayout>

ListPageFrame::ListPageFrame(QWidget *parent)
    : QWidget(parent)
{}

// The colours go in as three backgrounds, then two text colours; the blue serves both the text and
// the border. The page owns the button as its parent.
CLabelButton *ListPageFrame::BorderedButton(QWidget *page, const char *name, const QString &text)
{
    const QColor grey(0x55, 0x55, 0x55);
    const QColor blue(0x27, 0x77, 0xf8);
    auto *button = new CLabelButton(page);
    button->setObjectName(QString::fromLatin1(name));
    button->SetText(text);
    button->SetColors(Qt::white, QColor(0xf0, 0xf6, 0xff), QColor(0xe1, 0xec, 0xff), grey, blue);
    button->SetBorderColors(QColor(0xdd, 0xdd, 0xdd), blue);
    button->SetRadius(4);
    button->setAlignment(Qt::AlignCenter);
    return button;
}

void ListPageFrame::MakeForm(const char *objectName, const QString &ruleColour)
{
    m_form = new QWidget(this);
    m_form->setObjectName(QString::fromLatin1(objectName));
    m_form->setStyleSheet(
        QStringLiteral("background-color: transparent;\ncolor:#555555;\nborder:none;"));
    m_rule = new QFrame(m_form);
    m_rule->setObjectName(QStringLiteral("line"));
    m_rule->setFrameShape(QFrame::HLine);
    m_rule->setStyleSheet(QStringLiteral("border:1px solid %1;").arg(ruleColour));
}

QHBoxLayout *ListPageFrame::MakeHeader(QWidget *header, int leading, int leadingHeight)
{
    header->setObjectName(QStringLiteral("widget_fileheader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    // The fixed width keeps the box at the same distance from the left edge however wide the
    // header grows.
    row->addSpacerItem(
        new QSpacerItem(leading, leadingHeight, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto *checkBox = new CheckButton(header);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setFixedSize(14, 14);
    row->addWidget(checkBox);
    // Registers the pair just as a page with its own header does, so the later methods need not
    // tell them apart.
    SetHeader(header, checkBox);
    return row;
}

void ListPageFrame::SetHeader(QWidget *header, CheckButton *checkBox)
{
    m_header = header;
    m_checkBox = checkBox;
    m_checkBox->SetChecked(false);
}

CToolBar *ListPageFrame::MakeToolBar(const QList<ToolItemInfo> &items)
{
    m_toolBar = new CToolBar(this);
    for (const ToolItemInfo &item : items)
        m_toolBar->AddItem(item);
    // A new bar starts as if nothing were selected, in line with the unchecked box.
    m_toolBar->SetHasSelection(false);
    return m_toolBar;
}

ToolItemInfo ListPageFrame::Tool(int command, const QString &text, const char *icon)
{
    ToolItemInfo item;
    item.command = command;
    item.text = text;
    item.icon = QString::fromLatin1(icon);
    return item;
}

void ListPageFrame::SetList(CListView *list)
{
    m_list = list;
}

// Stays hidden until ShowEmpty finds the list empty.
void ListPageFrame::MakePrompt(const QString &text)
{
    m_prompt = new CPromptNothing(this);
    m_prompt->SetText(text);
    m_prompt->hide();
}

void ListPageFrame::MakeToast()
{
    m_toast = new CTipWindow(this);
    m_toast->hide();
}

void ListPageFrame::ShowSelection(bool allSelected, int selectNum)
{
    m_checkBox->SetChecked(allSelected);
    if (m_toolBar)
        m_toolBar->SetHasSelection(selectNum > 0);
}

// Needs the header and the list to be set; only the tool bar may be absent.
void ListPageFrame::ResetSelection()
{
    m_checkBox->SetChecked(false);
    m_list->ClearSelection();
    if (m_toolBar)
        m_toolBar->SetHasSelection(false);
}

void ListPageFrame::ShowEmpty(bool isempty)
{
    m_prompt->setVisible(isempty);
    m_checkBox->setEnabled(!isempty);
    // The box is only ever cleared here; when rows come back it is enabled but stays unchecked
    // until a selection reports otherwise.
    if (isempty)
        m_checkBox->SetChecked(false);
}

void ListPageFrame::SelectAllFromCheckBox()
{
    m_list->SelectAll(m_checkBox->IsChecked(), true);
}

void ListPageFrame::ShowToast(const QString &message, int kind)
{
    m_toast->SetText(message, kind);
    m_toast->ShowTip();
}

void ListPageFrame::ForwardShortcut(int id)
{
    // A hidden page drops the key, so that it does not act for the page now showing.
    if (!isVisible())
        return;
    if (PageNavigator *window = PageNavigator::Instance())
        window->ActivateShortcut(id);
}

// With the default placement and a page 600 high, the header spans 49 to 79 and the list gets 600
// - 79 - 16 = 505 pixels.
void ListPageFrame::LayoutFrame(const Placement &placement)
{
    const int w = width();
    const int h = height();
    if (m_form) {
        m_form->setGeometry(0, 0, w, h);
        m_rule->setGeometry(0, 56, w - 1, 1);
    }
    m_header->setGeometry(0, placement.headerTop, w - placement.headerInset, 30);
    const int listTop = placement.headerTop + 30;
    m_list->setGeometry(0, listTop, w - 5, h - listTop - placement.bottom);
    m_list->UpdateLayout();
    m_toast->UpdatePosition();
    // The prompt copies the list's rectangle, so the list must be placed before it.
    m_prompt->setGeometry(m_list->geometry());
    m_prompt->UpdateLayout();
    m_prompt->raise();
    // Raised last, so the toast lies above the prompt where they overlap.
    m_toast->raise();
}
