// Gallery entries of the toolbar, navigator, shortcut bar, filter popup and label chips.
#include "Gallery.h"
#include "client/widgets/CFileLable.h"
#include "client/widgets/CFileOptionWidget.h"
#include "client/widgets/CShortcutBar.h"
#include "client/widgets/CShortcutItemSimpleUI.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/NavigatorWidget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {
// The texts are Chinese and so read as UTF-8, while the icon names are plain Latin-1. currentIcon
// stays empty for items that have no separate icon for the current state.
ToolItemInfo Tool(int command, const char *text, const char *icon, const char *currentIcon = "")
{
    ToolItemInfo item;
    item.command = command;
    item.text = QString::fromUtf8(text);
    item.icon = QString::fromLatin1(icon);
    item.currentIcon = QString::fromLatin1(currentIcon);
    return item;
}

// The pointer resting at a point of a painted widget; it must be painted
// (shown) first so that it knows where its items lie.
void PointAt(QWidget *widget, const QPoint &at)
{
    widget->window()->show();
    widget->grab();
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the move at once, so the hover is in place when the function returns. No
    // button is held, so it does not look like a drag.
    QApplication::sendEvent(widget, &move);
}

CToolBar *CommandBar(QWidget *parent, int starred)
{
    auto *bar = new CToolBar(parent);
    bar->AddItem(Tool(1, "下载", "Download_blue"));
    bar->AddItem(Tool(2, "分享", "Navigator_Share_select"));
    bar->AddItem(Tool(3, "删除", "Navigator_Delete_select"));
    bar->AddItem(Tool(4, "重命名", "Rename_blue"));
    bar->AddItem(Tool(5, "星标", "Star_blue"));
    bar->AddItem(Tool(17, "标签", "Label_sel"));
    bar->AddItem(Tool(8, "更多", "gengduo_blue"));
    bar->SetStarState(starred);
    bar->SetHasSelection(true);
    // The total width is read after the last AddItem, so the bar is as wide as its whole set of
    // items.
    bar->resize(bar->GetTotalWidth(), 26);
    return bar;
}

QWidget *CommandBars()
{
    QWidget *panel = Gallery::Panel(560, 130);
    CToolBar *plain = CommandBar(panel, 0);
    plain->move(16, 16);
    CToolBar *starred = CommandBar(panel, 1);
    starred->move(16, 54);
    // Narrowed: the items that do not fit are left out.
    CToolBar *narrow = CommandBar(panel, 0);
    narrow->resize(narrow->GetTotalWidth() - 60, 26);
    narrow->move(16, 92);
    // This comes last because PointAt shows the panel, and a child added to a visible parent stays
    // hidden until it is shown itself. The y of 13 is the middle of the 26 pixel high bar.
    PointAt(starred, QPoint(starred->GetTotalWidth() - 30, 13));
    return panel;
}

QWidget *ViewModeBar()
{
    QWidget *panel = Gallery::Panel(150, 60);
    auto *bar = new CToolBar(panel);
    bar->AddItem(Tool(1, "", "View_list", "View_list_select"));
    bar->AddItem(Tool(2, "", "View_thumbnail", "View_thumbnail_select"));
    bar->AddItem(Tool(3, "", "View_subfield", "View_subfield_select"));
    bar->SetHasSelection(true);
    bar->setFixedSize(bar->GetTotalWidth(), 26);
    bar->SetCurrentItem(1);
    bar->move(16, 17);
    // 34 * 2 + 17 = 85 is the middle of the third item, with items 34 pixels wide.
    PointAt(bar, QPoint(34 * 2 + 17, 13));
    return panel;
}

QWidget *MainNavigator()
{
    QWidget *panel = Gallery::Panel(175, 190);
    panel->setStyleSheet(QStringLiteral("#galleryPanel{background:#ffffff;}"));
    auto *nav = new NavigatorWidget(panel);
    // The navigator reaches down to 12 + 255 = 267, past the panel's height of 190, so the panel
    // cuts off its lower part.
    nav->setGeometry(10, 12, 155, 255);
    // Each row holds the text, the normal icon and the selected icon, in the order the loop reads
    // them.
    const char *const entries[][3] = {
        {"文件首页", "Navigator_Document", "Navigator_Document_select"},
        {"星标文件", "Star", "Star_blue"},
        {"最近浏览", "Recently", "Recently_select"},
        {"近期传输", "Navigator_Transmission", "Navigator_Transmission_select"},
        {"分享记录", "Navigator_Share", "Navigator_Share_select"},
    };
    QList<NaviatorItem *> items;
    for (const auto &entry : entries) {
        auto *item = new NaviatorItem(nav);
        item->setText(QString::fromUtf8(entry[0]));
        item->SetIcon(QString::fromLatin1(entry[1]));
        item->SetSelectedIcon(QString::fromLatin1(entry[2]));
        nav->AddItem(item);
        items.append(item);
    }
    nav->Relayout();
    // Index 3 is the fourth entry, 近期传输. It is hovered once Relayout has put the items in place.
    Gallery::Hover(items[3]);
    return panel;
}

NaviatorItem *LabelRow(QWidget *parent, const char *name, const char *icon, int y)
{
    auto *row = new NaviatorItem(parent);
    row->setText(QString::fromUtf8(name));
    row->SetIcon(QString::fromLatin1(icon));
    row->SetLabelMode(true);
    row->SetMargins(10, 10);
    row->setFixedWidth(NaviatorItem::GetItemWidth());
    row->move(10, y);
    return row;
}

// The rows lie 32 pixels apart, at 10, 42, 74 and 106. The last two carry the same long name, one
// hovered and one not, so the two looks can be compared.
QWidget *LabelRows()
{
    QWidget *panel = Gallery::Panel(140, 150);
    panel->setStyleSheet(QStringLiteral("#galleryPanel{background:#ffffff;}"));
    LabelRow(panel, "工作", "label_orange", 10);
    LabelRow(panel, "个人", "label_blue", 42);
    NaviatorItem *hovered = LabelRow(panel, "二〇二四年度项目资料", "label_green", 74);
    LabelRow(panel, "二〇二四年度项目资料", "label_purple", 106);
    Gallery::Hover(hovered);
    return panel;
}

QWidget *ShortcutBarWithMore()
{
    QWidget *panel = Gallery::Panel(440, 112);
    auto *bar = new CShortcutBar(panel);
    QList<ShortcutBarItem> items;
    const char *const names[] = {"我的文档",
                                 "照片备份",
                                 "工作资料",
                                 "电影",
                                 "音乐收藏",
                                 "二〇二四年度项目资料与会议记录以及相关的合同扫描件",
                                 "课程",
                                 "游戏"};
    // The ids run from f0 to f7 in the order of the names, so f5 is the very long name that the
    // popup loop below singles out.
    int id = 0;
    for (const char *name : names)
        items.append({QString::fromUtf8(name), QStringLiteral("f%1").arg(id++)});
    bar->SetShortcuts(items);
    bar->setGeometry(16, 12, 408, 28);
    // Besides hovering near the right end, this paints the bar, which settles what fits.
    // GetMoreItems reads that result below, so the order matters.
    PointAt(bar, QPoint(408 - 30, 14));

    // The popup lists what the bar left out, flowing left to right.
    auto *popup = new QWidget(panel);
    popup->setObjectName(QStringLiteral("customMenu"));
    popup->setStyleSheet(
        QStringLiteral("#customMenu{background:#ffffff; border:1px solid #cccccc;}"));
    popup->setAttribute(Qt::WA_StyledBackground);
    popup->setGeometry(16, 46, 408, 50);
    int x = 10;
    int y = 10;
    QList<CShortcutItemSimpleUI *> rows;
    for (const ShortcutBarItem &item : bar->GetMoreItems()) {
        auto *row = new CShortcutItemSimpleUI(
            popup, item.name, item.fileId, item.fileId == QLatin1String("f5"));
        const int width = row->GetItemWidth();
        // An item wraps when it would leave less than 10 pixels free at the right. With widths of
        // 120, three fit at x = 10, 135 and 260 (260 + 120 + 10 = 390), while a fourth at 385
        // would need 515 of the 408 and starts a new line.
        if (x + width + 10 > popup->width()) {
            x = 10;
            y += CShortcutItemSimpleUI::GetItemHeight() + 5;
        }
        row->setGeometry(x, y, width, CShortcutItemSimpleUI::GetItemHeight());
        x += width + 5;
        rows.append(row);
    }
    // Made after the panel was shown for the pointer.
    popup->show();
    // last() needs a non-empty list, and there are no rows if the bar had room for every shortcut.
    if (!rows.isEmpty())
        Gallery::Hover(rows.last());
    return panel;
}

QWidget *FilterPopup()
{
    QWidget *panel = Gallery::Panel(300, 153);
    auto *frame = new QWidget(panel);
    frame->setObjectName(QStringLiteral("customMenu"));
    frame->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setGeometry(10, 10, 280, 133);
    auto *options = new CFileOptionWidget;
    options->setParent(frame);
    // The offset of one pixel leaves the frame's border uncovered.
    options->move(1, 1);
    Gallery::Hover(options->findChild<QWidget *>(QStringLiteral("picture")));
    return panel;
}

QWidget *LabelChips()
{
    QWidget *panel = Gallery::Panel(400, 250);
    const char *const names[] = {"红色", "橙色", "黄色", "绿色", "蓝色", "紫色", "灰色", "无色"};
    // Without the cross on the first two lines, with it on the next two.
    for (int i = 0; i < 16; ++i) {
        // The types run from 1 to 8 and then repeat: i = 9 gives type 2 with the name at index 1,
        // placed at x = 12 + 94 = 106 and y = 12 + 2 * 40 = 92.
        const int type = i % 8 + 1;
        auto *chip = new CFileLable(panel);
        chip->SetName(QString::fromUtf8(names[type - 1]));
        chip->SetType(type);
        chip->SetFlags(i >= 8, false);
        chip->setGeometry(12 + (i % 4) * 94, 12 + (i / 4) * 40, chip->GetWidth(), 30);
    }
    int x = 12;
    for (const char *name : {"工作", "个人"}) {
        auto *chip = new CFileLable(panel);
        chip->SetName(QString::fromUtf8(name));
        chip->SetFlags(true, true);
        // The line starts at y = 184, below the fourth line of chips at 132. Widths depend on the
        // text, so x moves on by each chip's own width instead of a fixed step.
        chip->setGeometry(x, 12 + 4 * 40 + 12, chip->GetWidth(), 30);
        x += chip->GetWidth() + 10;
    }
    return panel;
}
} // namespace

VYN_GALLERY("toolbar_commands", CommandBars);
VYN_GALLERY("toolbar_viewmode", ViewModeBar);
VYN_GALLERY("navigator_main", MainNavigator);
VYN_GALLERY("navigator_labelrows", LabelRows);
VYN_GALLERY("shortcutbar_more", ShortcutBarWithMore);
VYN_GALLERY("filter_popup", FilterPopup);
VYN_GALLERY("label_chips", LabelChips);
