// Gallery entries of the folder view: its three layouts on a Chinese sample
// folder from the folder model, with a selection, and with the find bar open.
#include "Gallery.h"
#include "client/browser/CFileView.h"
#include "client/browser/CloudFolderSource.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/widgets/CFindWnd.h"

#include <QLineEdit>

namespace {
const QString kSampleFolder = QStringLiteral("gallery-folder");

struct Sample
{
    const char *id;
    const char *name;
    qint64 size;
    const char *time;
};

// The sample folder goes into the folder model, which the view reads as it
// would read a page the file-system thread loaded.
void PutSampleFolder()
{
    DataCenter *center = DataCenter::GetInstance();
    center->InitLabelColors();
    if (center->IsDirPageLoaded(kSampleFolder, 0))
        return;
    const QList<Sample> samples{
        {"d1", "工作资料", 0, "1717000000"},
        {"d2", "手机相册", 0, "1716000000"},
        {"f1", "旅行照片.jpg", 2457600, "1718000000"},
        {"f2", "会议记录.docx", 48128, "1719000000"},
        {"f3", "年度预算.xlsx", 102400, "1719200000"},
        {"f4", "产品介绍.mp4", 73400320, "1719400000"},
        {"f5", "合同扫描件.pdf", 1048576, "1719600000"},
    };
    CDirNode folder;
    folder.SetId(kSampleFolder);
    folder.SetName(QStringLiteral("我的文件"));
    for (const Sample &sample : samples) {
        const bool isFolder = sample.id[0] == 'd';
        std::unique_ptr<CNode> node(isFolder ? static_cast<CNode *>(new CDirNode)
                                             : static_cast<CNode *>(new CFileNode));
        node->SetId(QString::fromLatin1(sample.id));
        node->SetName(QString::fromUtf8(sample.name));
        node->SetType(isFolder ? 0 : 1);
        node->SetSize(sample.size);
        node->SetUpdateTime(QString::fromLatin1(sample.time));
        node->SetParentId(kSampleFolder);
        if (QByteArray(sample.id) == "f2")
            node->SetIsMark(1);
        if (QByteArray(sample.id) == "f1")
            node->SetLabels({{"3", QStringLiteral("旅行"), QStringLiteral("#FFC032"), 0}});
        folder.AddChild(node.get());
    }
    folder.SetPageSize(100);
    folder.SetTotalCount(samples.size());
    folder.SetPage(0);
    folder.SetRequestPage(0);
    center->SetDirNode(folder);
}

QWidget *FolderView(int layout, const QSize &size, const QStringList &selected, bool find)
{
    PutSampleFolder();
    QWidget *panel = Gallery::Panel(size.width(), size.height());
    const int side = layout == 2 ? 36 : 40;
    // The cloud source keeps nothing of its own: one serves every entry.
    static CloudFolderSource source;
    auto *view = new CFileView(panel, side, side, &source);
    if (layout == 1)
        view->SetViewMode(1, 130, 120);
    else
        view->SetViewMode(layout, side, side);
    view->setGeometry(panel->rect());
    view->UpdateLayout();
    view->SetActive(layout == 2);
    view->show();
    view->SetNavPosition(kSampleFolder, 0, false, QString(), QString(), 0);
    if (layout == 2)
        view->SetOpenedId(QStringLiteral("d1"));
    view->Refill(false);
    for (const QString &id : selected)
        view->SetItemSelected(id, true);
    // The panel is not shown yet, and a hidden list reports no selection.
    view->UpdateSelectionText();
    if (find) {
        // A user finds in a list that shows: a first show lays the rows out
        // again, which takes a find's mark away.
        panel->show();
        view->ShowFindWnd();
        view->GetFindWnd()->findChild<QLineEdit *>()->setText(QStringLiteral("资料"));
        view->OnFind(QStringLiteral("资料"), 1);
    }
    return panel;
}
} // namespace

VYN_GALLERY("fileview_detail", [] {
    return FolderView(0, QSize(720, 360), {"d1", "f1", "f2"}, false);
});
VYN_GALLERY("fileview_thumbnails", [] { return FolderView(1, QSize(600, 340), {"f1"}, false); });
VYN_GALLERY("fileview_compact", [] { return FolderView(2, QSize(250, 320), {"f2"}, false); });
VYN_GALLERY("fileview_find", [] { return FolderView(0, QSize(720, 360), {}, true); });
VYN_GALLERY("fileview_compact_find", [] { return FolderView(2, QSize(250, 320), {}, true); });
