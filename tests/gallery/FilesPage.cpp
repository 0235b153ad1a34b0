// Gallery entries of the files page: its three view modes on a Chinese sample
// folder, a search, a filter, an empty folder and the shortcut popup; and the
// label panel with the star entry, the two default labels and more labels
// than fit.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/browser/CColumWidget.h"
#include "client/browser/CFileLabelWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/LabelInfo.h"
#include "client/records/ShortcutInfo.h"
#include "client/widgets/CShortcutBar.h"

#include <QCoreApplication>
#include <QMenu>

#include <memory>

namespace {
// These ids contain no underscore, and PutFolder relies on that to give the folders a path entry
// of their own.
const QString kSampleId = QStringLiteral("gallery-page");
const QString kEmptyId = QStringLiteral("gallery-empty");

struct Sample
{
    const char *id;
    const char *name;
    // A size of 0 marks a folder; PutFolder has no other sign to tell folders from files.
    qint64 size;
};

// Samples picks from this table by position, so reordering it changes what the search and filter
// entries show.
const Sample kSamples[] = {
    {"p1", "工作资料", 0},
    {"p2", "手机相册", 0},
    {"p3", "旅行照片.jpg", 2457600},
    {"p4", "会议记录.docx", 48128},
    {"p5", "年度预算.xlsx", 102400},
    {"p6", "产品介绍.mp4", 73400320},
    {"p7", "合同扫描件.pdf", 1048576},
    {"p8", "家庭合影.png", 3145728},
};

// A folder put into the folder model whole, as the file-system thread would.
void PutFolder(const QString &id,
               const QString &name,
               const QList<Sample> &samples,
               const QString &key = QString(),
               int filter = 0)
{
    CDirNode folder;
    folder.SetId(id);
    folder.SetName(name);
    folder.AddPath(QStringLiteral("0"), QStringLiteral("根目录"));
    // An ordinary folder gets the root and itself as its path. The root would otherwise be listed
    // twice, and ids with an underscore, such as 000_Vyn for search results, stay at the root
    // alone.
    if (!id.contains(QLatin1Char('_')) && id != QStringLiteral("0"))
        folder.AddPath(id, name);
    folder.SetSearchKey(key);
    folder.SetFilterType(filter);
    int time = 1718000000;
    for (const Sample &sample : samples) {
        const bool isFolder = sample.size == 0;
        // The casts give both branches the common base type that the conditional needs. The node
        // is freed at the end of the pass, so AddChild must not keep the pointer it is given.
        std::unique_ptr<CNode> node(isFolder ? static_cast<CNode *>(new CDirNode)
                                             : static_cast<CNode *>(new CFileNode));
        node->SetId(QString::fromLatin1(sample.id));
        node->SetName(QString::fromUtf8(sample.name));
        node->SetType(isFolder ? 0 : 1);
        node->SetSize(sample.size);
        // The time is advanced before use, so the first child gets 1718086400 and the following
        // ones are a day, 86400 seconds, apart.
        node->SetUpdateTime(QString::number(time += 86400));
        node->SetParentId(id);
        folder.AddChild(node.get());
    }
    // With a page size of 100 and at most eight samples, page 0 holds the whole folder and the
    // total matches the children added.
    folder.SetPageSize(100);
    folder.SetTotalCount(samples.size());
    folder.SetPage(0);
    folder.SetRequestPage(0);
    // An earlier entry may have stored a folder under this id, so it is removed before the new one
    // goes in.
    DataCenter::GetInstance()->RemoveDirNode(id);
    DataCenter::GetInstance()->SetDirNode(folder);
}

QList<Sample> Samples(std::initializer_list<int> indexes)
{
    QList<Sample> list;
    for (int index : indexes)
        list.append(kSamples[index]);
    return list;
}

void PutSamples()
{
    DataCenter::GetInstance()->InitLabelColors();
    // The root lists the sample folder next to two others. Its id is spelled out here and must
    // equal kSampleId; its size of 0 makes it a folder.
    PutFolder(QStringLiteral("0"),
              QStringLiteral("根目录"),
              Samples({0, 1}) << Sample{"gallery-page", "我的文件", 0});
    PutFolder(kSampleId, QStringLiteral("我的文件"), Samples({0, 1, 2, 3, 4, 5, 6, 7}));
    PutFolder(kEmptyId, QStringLiteral("空文件夹"), {});
}

// Shortcut folders, more than the bar shows. The gallery's service has no one
// signed in: the page falls back on the stored list.
void PutShortcuts()
{
    const char *const names[] = {"工作资料",
                                 "手机相册",
                                 "旅行",
                                 "合同",
                                 "财务报表",
                                 "学习笔记",
                                 "电子书",
                                 "家庭视频",
                                 "项目归档",
                                 "设计稿",
                                 "音乐收藏"};
    QList<ShortcutInfo> shortcuts;
    // The eleven shortcuts get the ids 500 to 510.
    int id = 500;
    for (const char *name : names)
        shortcuts.append({QString::fromUtf8(name), QString::number(id++), 0});
    DataCenter::GetInstance()->SetShortcuts(shortcuts);
}

// The page on its own panel, laid out as the main window lays it out.
FileSystemUI *Page(const FileListRequest &request, int mode, QWidget **panelOut)
{
    GalleryService::Api();
    PutShortcuts();
    PutSamples();
    // The request is stored before the page is constructed, along with the folders and shortcuts,
    // so that the page finds them all when it loads.
    DataCenter::GetInstance()->SetFileListRequest(
        request.cid, 0, request.scopeId, request.key, request.filterType, mode);
    const QSize size(1000, 560);
    // The extra 235 by 64 pixels are there for the layout only: the panel starts at 1235 by 624
    // and is cut to 1000 by 560 once the page has moved to its corner.
    QWidget *panel = Gallery::Panel(size.width() + 235, size.height() + 64);
    // The main window's page area is white.
    panel->setStyleSheet(QStringLiteral("#galleryPanel{background:white;}"));
    auto *page = new FileSystemUI(panel);
    page->UpdateLayout();
    page->ChangeView(mode);
    // The list and the path are filled by direct calls from the stored folder. The second
    // UpdateLayout then places the page with its final view and content.
    page->GetBrowser()->GetListView()->FillData();
    page->GetBrowser()->OnUpdatePath();
    page->UpdateLayout();
    // The picture shows the page alone.
    page->move(0, 0);
    panel->resize(size);
    *panelOut = panel;
    return page;
}

QWidget *PageIn(const QString &cid, int mode, const QString &key = QString(), int filter = 0)
{
    FileListRequest request;
    request.cid = cid;
    // The scope is the root when there is a key or a filter, and stays unset for plain browsing.
    request.scopeId = key.isEmpty() && filter == 0 ? QString() : QStringLiteral("0");
    request.key = key;
    request.filterType = filter;
    QWidget *panel = nullptr;
    FileSystemUI *page = Page(request, mode, &panel);
    // The columns are laid out again here because Page resizes the panel after its own last
    // layout.
    if (mode == FileSystemUI::kColumnMode)
        page->GetBrowser()->GetColumnView()->Relayout(false);
    return panel;
}
} // namespace

VYN_GALLERY("files_page_list", [] { return PageIn(kSampleId, 1); });
VYN_GALLERY("files_page_thumbnails", [] { return PageIn(kSampleId, 2); });
VYN_GALLERY("files_page_columns", [] { return PageIn(kSampleId, 3); });
VYN_GALLERY("files_page_search", [] {
    // The result is stored under its own id, which PutSamples does not touch, so it survives the
    // setup in PageIn. Nothing is matched against the key: 年度预算.xlsx appears although its name
    // lacks 会议.
    PutFolder(QStringLiteral("000_Vyn"), QString(), Samples({3, 4}), QStringLiteral("会议"));
    return PageIn(QStringLiteral("000_Vyn"), 1, QStringLiteral("会议"));
});
VYN_GALLERY("files_page_filter", [] {
    // Samples 2 and 7 are the two pictures. The filter type 2 goes both into the folder and into
    // the request, and the two must agree.
    PutFolder(QStringLiteral("555_Vyn"), QString(), Samples({2, 7}), QString(), 2);
    return PageIn(QStringLiteral("555_Vyn"), 2, QString(), 2);
});
VYN_GALLERY("files_page_empty", [] { return PageIn(kEmptyId, 1); });
VYN_GALLERY("files_page_shortcut_popup", [] {
    QWidget *panel = nullptr;
    FileListRequest request;
    request.cid = kSampleId;
    FileSystemUI *page = Page(request, 1, &panel);
    panel->show();
    // The top row lays out once shown; the bar then knows which tabs fit.
    QCoreApplication::processEvents();
    // repaint paints at once, whereas update would wait for the event loop, and the menu built
    // next depends on that result.
    page->GetBrowser()->findChild<CShortcutBar *>(QStringLiteral("widgetShortcut"))->repaint();
    // The menu is detached with its own window flags passed along, because setParent without flags
    // would reset them and it would stop being a popup.
    QMenu *menu = page->GetBrowser()->BuildShortcutMenu();
    // The popup alone; its page stays for the gallery's run.
    menu->setParent(nullptr, menu->windowFlags());
    panel->hide();
    return static_cast<QWidget *>(menu);
});

VYN_GALLERY("label_panel", [] {
    GalleryService::Api();
    DataCenter::GetInstance()->InitLabelColors();
    QWidget *panel = Gallery::Panel(157, 330);
    auto *labels = new CFileLabelWidget(panel);
    labels->setGeometry(1, 0, 155, 330);
    // A plain QWidget subclass does not draw a style sheet background unless this attribute is
    // set.
    labels->setAttribute(Qt::WA_StyledBackground);
    labels->setStyleSheet(QStringLiteral("CFileLabelWidget{background:white;}"));
    QList<LabelInfo> list{{"0", QStringLiteral("星标文件"), QString(), 0},
                          {"1", QStringLiteral("工作"), QStringLiteral("#2670FC"), 1},
                          {"2", QStringLiteral("个人"), QStringLiteral("#FF4B30"), 1}};
    // There are six colours for eight names, so they wrap around: 设计 at index 6 takes the first
    // colour again and 归档 the second. The ids run from 10 to 17, clear of the 0 to 2 used above.
    const char *const colors[] = {"#F78C26", "#FFC032", "#43BA80", "#8B69FE", "#CCCCCC", "#123456"};
    const char *const names[]
        = {"旅行", "家庭", "发票", "学习资料", "待整理", "收藏", "设计", "归档"};
    int i = 0;
    for (const char *name : names) {
        list.append({QString::number(10 + i),
                     QString::fromUtf8(name),
                     QString::fromLatin1(colors[i % 6]),
                     0});
        ++i;
    }
    labels->SetLabels(list);
    // The layout runs after the labels are set, since it has to fit more of them than the panel
    // has room for.
    labels->UpdateLayout();
    return panel;
});
