// Gallery entries of the list view, the name label and the tip overlay.
#include "Gallery.h"
#include "client/widgets/CEdit.h"
#include "client/widgets/CListItem.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/CTipDialog.h"
#include "testing/widgets/SampleEntries.h"
#include "testing/widgets/SampleListItem.h"
#include "testing/widgets/SampleListView.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {
const QStringList &Names()
{
    // RenameInList passes docx as the suffix of entry e3, so the name behind that id has to keep
    // this ending.
    static const QStringList names{
        QStringLiteral("工作资料/"),
        QStringLiteral("旅行照片 2023/"),
        QStringLiteral("Projects/"),
        QStringLiteral("年度总结报告（终稿）.docx"),
        QStringLiteral("预算.xlsx"),
        QStringLiteral("产品发布会演示文稿第三版最终确认修订.ppt"),
        QStringLiteral("readme.txt"),
        QStringLiteral("源代码备份.rar"),
        QStringLiteral("main.cpp"),
        QStringLiteral("会议纪要.txt"),
        QStringLiteral("quarterly-figures-2024.xlsx"),
        QStringLiteral("合同扫描件.pdf"),
        QStringLiteral("音乐/"),
        QStringLiteral("notes.txt"),
        QStringLiteral("设计稿.psd"),
    };
    return names;
}

// Sample entries live as long as the gallery: views do not own their entries.
const SampleEntries &Entries()
{
    static const SampleEntries entries(Names());
    return entries;
}

// Size, layout, then data: the rows are filled into a view that already has its final size. The
// parent owns the view.
SampleListView *ListView(QWidget *parent, int mode, const QSize &size)
{
    auto *view = new SampleListView(parent, mode);
    view->setObjectName(QStringLiteral("sampleList"));
    view->setStyleSheet(QStringLiteral("#sampleList{background:#ffffff;}"));
    view->setAttribute(Qt::WA_StyledBackground);
    view->resize(size);
    view->UpdateLayout();
    view->SetData(Entries().List(), true, false);
    return view;
}

QWidget *ListPage(int mode, const QSize &size)
{
    QWidget *panel = Gallery::Panel(size.width(), size.height());
    SampleListView *view = ListView(panel, mode, size);
    // Selection goes by id, so it follows SetData, which brings the entries in.
    for (const char *id : {"e3", "e4"})
        view->SetItemSelected(QString::fromLatin1(id), true);
    // Called by hand because the panel is still hidden at this point.
    view->UpdateSelectionText();
    return panel;
}

QWidget *RenameInList()
{
    QWidget *panel = Gallery::Panel(520, 260);
    SampleListView *view = ListView(panel, 0, panel->size());
    view->SetItemSelected(QStringLiteral("e3"), true);
    // The editor takes the width of the name as laid out.
    panel->show();
    // Showing posts layout work; running the events gives the name its width before the editor
    // opens.
    QApplication::processEvents();
    // The cast relies on SampleListView making its rows as SampleListItem and on e3 being in the
    // list.
    auto *row = static_cast<SampleListItem *>(view->GetItemById(QStringLiteral("e3")));
    row->GetName()->StartRename(QStringLiteral("docx"));
    return panel;
}

CTextLabel *Name(QWidget *parent, const QString &text, int width, int height = 24)
{
    auto *label = new CTextLabel(parent);
    // The width is final before the text arrives, so the label can fit the text to it at once.
    label->setFixedSize(width, height);
    label->SetFullText(text);
    return label;
}

QWidget *NameLabels()
{
    // The six labels take 4 x 24 + 2 x 40 = 176 of 300 pixels in height, which leaves 124 for
    // margins and spacing.
    QWidget *panel = Gallery::Panel(300, 300);
    panel->setStyleSheet(panel->styleSheet() + QStringLiteral("CTextLabel{background:#ffffff;}"));
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(Name(panel, QStringLiteral("旅行照片.zip"), 270));
    CTextLabel *marked = Name(panel, QStringLiteral("年度总结报告（终稿）.docx"), 270);
    // The second argument is 0 for these icons and 1 for the hidden icon of the centred cell
    // below, so both values are pictured.
    marked->SetStarIcon(true, 0);
    marked->SetHiddenIcon(true, 0);
    marked->SetLockIcon(true, 0);
    layout->addWidget(marked);
    CTextLabel *colored
        = Name(panel, QStringLiteral("产品发布会演示文稿第三版最终确认修订.ppt"), 270);
    // Five colours on a long name make both compete for the 270 pixels.
    colored->SetLabelColors({QStringLiteral("#FF4B30"),
                             QStringLiteral("#43BA80"),
                             QStringLiteral("#2670FC"),
                             QStringLiteral("#8B69FE"),
                             QStringLiteral("#CCCCCC")});
    layout->addWidget(colored);
    CTextLabel *violating = Name(panel, QStringLiteral("合同扫描件.pdf"), 270, 40);
    violating->SetAuditState(1);
    layout->addWidget(violating);
    CTextLabel *reviewing = Name(panel, QStringLiteral("宣传视频.mp4"), 270, 40);
    reviewing->SetAuditState(2);
    layout->addWidget(reviewing);
    CTextLabel *cell = Name(panel, QStringLiteral("私密相册"), 120);
    cell->setAlignment(Qt::AlignCenter);
    cell->SetHiddenIcon(true, 1);
    cell->SetLabelColors({QStringLiteral("#FFC032"), QStringLiteral("#F78C26")});
    layout->addWidget(cell, 0, Qt::AlignHCenter);
    return panel;
}

QWidget *TipOverlay(const QString &text, int kind, bool closable)
{
    QWidget *panel = Gallery::Panel(520, 260);
    // Created before the tip, so the tip, as the later sibling, is stacked above the list.
    ListView(panel, 0, panel->size());
    auto *tip = new CTipDialog(panel);
    tip->ShowTip(text, kind, closable);
    return panel;
}
} // namespace

// The first argument is the view's mode, passed on to SampleListView; the registered name becomes
// the picture's file name.
VYN_GALLERY("listview_list", [] { return ListPage(0, QSize(520, 300)); });
VYN_GALLERY("listview_grid", [] { return ListPage(1, QSize(540, 300)); });
VYN_GALLERY("listview_framed", [] { return ListPage(2, QSize(520, 300)); });
VYN_GALLERY("listview_rename", RenameInList);
VYN_GALLERY("textlabel", NameLabels);
VYN_GALLERY("tipoverlay_loading", [] { return TipOverlay(QStringLiteral("正在加载…"), 0, false); });
VYN_GALLERY("tipoverlay_info", [] { return TipOverlay(QStringLiteral("已是最新版本"), 1, false); });
// Kind 2 appears here and in the appeal entry with different texts; those two and the notice are
// the closable ones.
VYN_GALLERY("tipoverlay_error",
            [] { return TipOverlay(QStringLiteral("解压失败，请稍后重试"), 2, true); });
VYN_GALLERY("tipoverlay_success", [] { return TipOverlay(QStringLiteral("解压完成"), 3, false); });
VYN_GALLERY("tipoverlay_notice",
            [] { return TipOverlay(QStringLiteral("开通会员可解压更大的文件"), 4, true); });
VYN_GALLERY("tipoverlay_appeal",
            [] { return TipOverlay(QStringLiteral("压缩包内含违规内容，无法解压"), 2, true); });
