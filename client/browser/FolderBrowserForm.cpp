// FolderBrowser: the widget tree of the browser and its buttons.
#include "FolderBrowser.h"
#include "client/browser/CFileView.h"
#include "client/browser/FolderBrowserLook.h"
#include "client/browser/FolderSource.h"
#include "client/widgets/CNavigate.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CShortcutBar.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/FormChild.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpacerItem>

namespace {
// The layout takes ownership of the spacer, so nothing here keeps or frees it. Each spacer also
// takes up an index in the layout, which matters wherever stretch is set by index.
void AddFixedSpacer(QHBoxLayout *layout, int width)
{
    layout->addItem(new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

// Four image names come from one stem, and the second and third are the same: "top_left" gives
// "top_left", "top_left_blue", "top_left_blue" and "top_left_grey". All of these images have to
// exist for a stem passed here.
void ThreeLookButton(CLabelButton *button, const QString &name)
{
    button->SetBackgroundImages(name,
                                name + QStringLiteral("_blue"),
                                name + QStringLiteral("_blue"),
                                name + QStringLiteral("_grey"));
}
} // namespace

// Creates only the plain tree. BuildButtons fills in m_checkBox and m_filterButton, and
// BuildModeTool fills in m_modeTool, so both need this to have run first. No layout is installed
// on the browser itself: its direct children get absolute starting rectangles.
void FolderBrowser::BuildForm()
{
    setObjectName(QStringLiteral("FileSystemUI"));
    resize(847, 663);
    setWindowTitle(QStringLiteral("Form"));
    // A style sheet without a selector also reaches the descendants, so a child that wants a
    // background, colour or border of its own has to set it, as the line and the header do.
    setStyleSheet(QStringLiteral("background-color: transparent;\ncolor:#6e6e6e;\nborder:none;"));
    m_line = MakeFormChild<QFrame>(this, "line", QRect(0, 56, 847, 1));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    m_line->setStyleSheet(QStringLiteral("border:1px solid #f2f4f8;"));
    BuildHeader();
    BuildNavigator();
    BuildTopRow();
}

// Lays out the header as one row whose items are addressed by index further down: 0 spacer, 1
// check box, 2 spacer, 3 icon, 4 to 7 the titles, 8 spacer. It asks the source whether it can
// sort, so m_source must be set before.
void FolderBrowser::BuildHeader()
{
    m_header = MakeFormChild<QWidget>(this, "widget_fileheader", QRect(0, 105, 846, 30));
    // Has Qt paint the background and borders that the style sheet gives this widget.
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(QStringLiteral("background-color: #f5f5f5;\nborder-top:1px solid "
                                           "#f5f5f5;\nborder-bottom:1px solid #f5f5f5;"));
    auto *layout = new QHBoxLayout(m_header);
    layout->setObjectName(QStringLiteral("horizontalLayout_header"));
    layout->setContentsMargins(0, 0, 0, 0);
    AddFixedSpacer(layout, 15);
    m_checkBox = new CheckButton(m_header);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setStyleSheet(QStringLiteral("background:transparent;"));
    m_checkBox->setFixedSize(14, 14);
    layout->addWidget(m_checkBox);
    AddFixedSpacer(layout, 10);
    m_headerIcon = new QLabel(m_header);
    m_headerIcon->setObjectName(QStringLiteral("labelIcon"));
    m_headerIcon->setScaledContents(true);
    m_headerIcon->setFixedSize(22, 22);
    layout->addWidget(m_headerIcon);
    // The two arrays run in parallel, and their index is the column number GetTitle takes.
    // GetTitle does not check it, so only 0 to 3 are valid. Column 0, the name, is also the title
    // that carries the hidden-mode mark.
    static const char *const names[] = {"labelName", "labelSize", "labelType", "labelModifyTime"};
    static const char *const titles[] = {"名称", "大小", "类型", "修改时间"};
    for (int i = 0; i < 4; ++i) {
        m_titles[i] = new OrderTitleItem(m_header);
        m_titles[i]->setObjectName(QString::fromLatin1(names[i]));
        m_titles[i]->setStyleSheet(
            i == 1 ? QStringLiteral("background: transparent; \nborder:none;")
                   : QStringLiteral("background: transparent;    \nborder:none;"));
        // Column 1, the size, is aligned right; the others are centred. Column 0 is centred here
        // too, but is set to the left after the loop.
        m_titles[i]->setAlignment(i == 1 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        // The titles are not Latin-1, so they are decoded as UTF-8, while the ASCII object names
        // can go through fromLatin1.
        m_titles[i]->SetTitle(QString::fromUtf8(titles[i]));
        // Where the source cannot sort, folders are listed as it gives them.
        m_titles[i]->SetPlain(!m_source->CanSort());
        layout->addWidget(m_titles[i]);
    }
    m_titles[0]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // Indexes 5, 6 and 7 are the size, type and time titles, which get equal stretch; the name
    // title at index 4 gets none. Adding or removing an item before them shifts these numbers.
    layout->setStretch(5, 1);
    layout->setStretch(6, 1);
    layout->setStretch(7, 1);
    connect(m_checkBox, &CheckButton::clicked, this, &FolderBrowser::on_checkBox_clicked);
}

// The path bar is a child of the navigator, so its rectangle is relative to it: its 0, 0 lies at
// 90, 66 in the browser. The back, forward and refresh buttons are not in here; BuildButtons makes
// them children of the browser.
void FolderBrowser::BuildNavigator()
{
    m_navigator = MakeFormChild<QWidget>(this, "widgetNavigator", QRect(90, 66, 752, 30));
    m_pathBar = MakeFormChild<CPathNavigator>(m_navigator, "widgetPath", QRect(0, 0, 431, 30));
}

// Left to right: filter button, view-mode tool, an elastic gap, shortcut bar. The tool and the
// filter button are only created here; BuildModeTool and BuildButtons give them their content.
void FolderBrowser::BuildTopRow()
{
    m_topRow = MakeFormChild<QWidget>(this, "layoutWidget", QRect(0, 15, 845, 26));
    auto *layout = new QHBoxLayout(m_topRow);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(10);
    // Keeps the layout from forcing its minimum size on the row. The items ask for at least 15 +
    // 65 + 150 + 300 + 20 = 550 pixels before spacing, and the row can still be made narrower than
    // that.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    AddFixedSpacer(layout, 15);
    m_filterButton = new CLabelButton(m_topRow);
    m_filterButton->setObjectName(QStringLiteral("labelFilter"));
    m_filterButton->setMinimumWidth(65);
    m_filterButton->setMaximumWidth(70);
    layout->addWidget(m_filterButton);
    m_modeTool = new CToolBar(m_topRow);
    m_modeTool->setObjectName(QStringLiteral("widgetTool"));
    // A provisional width: BuildModeTool replaces it with the total width of the items once they
    // are added.
    m_modeTool->setFixedWidth(150);
    layout->addWidget(m_modeTool);
    // Takes up spare width between the tool and the shortcut bar, which pushes the shortcut bar to
    // the right end.
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_shortcutBar = new CShortcutBar(m_topRow);
    m_shortcutBar->setObjectName(QStringLiteral("widgetShortcut"));
    m_shortcutBar->setMinimumWidth(300);
    layout->addWidget(m_shortcutBar);
    AddFixedSpacer(layout, 20);
}

// Creates the three navigator buttons, then sets up the check box and filter button made by
// BuildHeader and BuildTopRow, which must exist by now.
void FolderBrowser::BuildButtons()
{
    m_backButton = new CLabelButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    ThreeLookButton(m_backButton, QStringLiteral("top_left"));
    m_forwardButton = new CLabelButton(this);
    m_forwardButton->setObjectName(QStringLiteral("forwardButton"));
    ThreeLookButton(m_forwardButton, QStringLiteral("top_right"));
    m_refreshButton = new CLabelButton(this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    ThreeLookButton(m_refreshButton, QStringLiteral("top_refresh"));
    // Nothing has been visited yet, so there is no step to take in either direction. Moves that
    // change the history call UpdateHistoryButtons afterwards.
    m_backButton->SetEnabled(false);
    m_forwardButton->SetEnabled(false);
    m_checkBox->SetChecked(false);

    m_filterButton->SetText(QStringLiteral("筛选"));
    m_filterButton->SetIcons(QStringLiteral("shaixuan"),
                             QStringLiteral("shaixuan_blue"),
                             QStringLiteral("shaixuan_blue"));
    m_filterButton->SetColors(
        Qt::white, Qt::white, Qt::white, QColor(0x55, 0x55, 0x55), QColor(0x27, 0x77, 0xF8));
    m_filterButton->SetBorderColors(FolderBrowserLook::kBorderNormal,
                                    FolderBrowserLook::kBorderHover);
    // One slot serves all four buttons, and it takes no argument that names the one clicked.
    for (CLabelButton *button : {m_backButton, m_forwardButton, m_refreshButton, m_filterButton})
        connect(button, &CLabelButton::clicked, this, &FolderBrowser::OnBtnClick);
}

// Counterpart of SetExitLook on the same button. Does nothing while there is no button, so callers
// need not check.
void FolderBrowser::SetNewFolderLook()
{
    if (!m_newFolderButton)
        return;
    // The empty text is more than looks: ReloadFolder takes any text on this button as the sign
    // that a search has to be left first.
    m_newFolderButton->SetText(QString());
    m_newFolderButton->SetColors(Qt::white, Qt::white, Qt::white, Qt::white, Qt::white);
    m_newFolderButton->SetIconHidden(false);
    m_newFolderButton->SetBackgroundImages(QStringLiteral("newfolder"),
                                           QStringLiteral("newfolder_blue"),
                                           QStringLiteral("newfolder_blue"),
                                           QStringLiteral("newfolder_grey"));
    m_newFolderButton->setFixedSize(14, 14);
}

// Turns the new-folder button into the wider text button that leaves a search: 60 by 24 pixels
// instead of 14 by 14, so the navigator row has to be laid out again after a switch.
void FolderBrowser::SetExitLook(const QString &text)
{
    if (!m_newFolderButton)
        return;
    m_newFolderButton->SetIconHidden(true);
    m_newFolderButton->SetColors(
        QColor(94, 103, 112), QColor(72, 83, 92), QColor(72, 83, 92), Qt::white, Qt::white);
    m_newFolderButton->setFixedSize(60, 24);
    // An empty text keeps what the button already shows, so a caller can renew the look without
    // knowing the wording.
    if (!text.isEmpty())
        m_newFolderButton->SetText(text);
}

// The item commands are the view mode constants themselves, so the id the tool reports to
// OnModeToolSelected is a view mode and needs no mapping.
void FolderBrowser::BuildModeTool()
{
    static const struct
    {
        int command;
        const char *icon;
    } modes[] = {{kListMode, "View_list"},
                 {kThumbnailMode, "View_thumbnail"},
                 {kColumnMode, "View_subfield"}};
    for (const auto &mode : modes) {
        ToolItemInfo item;
        item.command = mode.command;
        item.icon = QString::fromLatin1(mode.icon);
        // The selected icon is named after the plain one: "View_list" gives "View_list_select".
        item.currentIcon = item.icon + QStringLiteral("_select");
        m_modeTool->AddItem(item);
    }
    m_modeTool->SetHasSelection(true);
    // Has to follow the loop, since the total width depends on the items added.
    m_modeTool->setFixedWidth(m_modeTool->GetTotalWidth());
    connect(m_modeTool, &CToolBar::selected, this, &FolderBrowser::OnModeToolSelected);
}

// Creates the list view on the browser's own source and routes its signals here. When the view
// reports an opened folder, OnOpenDir only records the move in the history; it does not position
// the view.
void FolderBrowser::BuildListView()
{
    m_listView = new CFileView(this, 40, 40, m_source);
    m_listView->SetExtensionFilter(m_options.extensions);
    m_listView->SetFoldersOnly(m_options.foldersOnly);
    connect(m_listView, &CFileView::selectChange, this, &FolderBrowser::OnSelectChange);
    // notifyMessage is overloaded, so the address needs qOverload to pick the version with text
    // and type.
    connect(m_listView,
            qOverload<QString, int>(&CFileView::notifyMessage),
            this,
            &FolderBrowser::OnNotifyMessage);
    connect(m_listView, &CFileView::updatePath, this, &FolderBrowser::OnUpdatePath);
    connect(m_listView, &CFileView::opendir, this, &FolderBrowser::OnOpenDir);
    connect(m_listView, &CFileView::newFolderFinished, this, &FolderBrowser::OnNewFolderFinished);
    connect(m_listView, &CFileView::orderChanged, this, &FolderBrowser::onOrderChanged);
    connect(m_listView, &CListView::shortcutActived, this, &FolderBrowser::OnShortcutActived);
}

// Starts hidden. ExitSearch puts the same text back after a search, so the two strings have to
// stay alike.
void FolderBrowser::BuildEmptyPrompt()
{
    m_emptyPrompt = new CPromptNothing(this);
    m_emptyPrompt->setObjectName(QStringLiteral("emptyPrompt"));
    m_emptyPrompt->hide();
    m_emptyPrompt->SetText(QStringLiteral("暂无文件"));
}
