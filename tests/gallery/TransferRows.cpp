// The rows of the transfer lists, one per phase and error variant; the task
// list pages holding them, their menus and the finished-transfer notice.
#include "Gallery.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transferui/CTransferItem.h"
#include "client/transferui/CTransferListView.h"
#include "client/transferui/CTransferNotification.h"
#include "client/transferui/FileTransferUI.h"
#include "client/transferui/TransferUI.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include <memory>

namespace {
// Being a qint64, it keeps the size products in 64 bits; in int, 2048 of these would already
// overflow.
constexpr qint64 kMiB = 1048576;

// Type 0 makes a folder row and type 1 a file row. Among the samples, status 1 is running and 2
// stopped, while finished is 16 for a download but 8 for an upload.
struct RowSample
{
    const char *name;
    int type;
    int status;
    qint64 size;
    qint64 loaded;
    float speed;
    int error;
    int pending;        // pending elements
    qint64 blockLoaded; // of the single pending element's one block
    int failedCode;     // errorcode of a failed element, -1 for none
    const char *message;
};

TransferElementInfo SampleElement(const QString &taskId, int i, qint64 size)
{
    TransferElementInfo element;
    element.type = 1;
    element.name = QStringLiteral("第%1集.mp4").arg(i + 1);
    // The index is part of the id, so elements of one task need different values of i. The name
    // counts from one: i = 0 gives 第1集.mp4 with an id ending in -e0.
    element.fileid = QStringLiteral("%1-e%2").arg(taskId).arg(i);
    element.pick = element.fileid;
    element.filesize = size;
    element.downloadurl = element.callbackbody = QStringLiteral("ready");
    return element;
}

// Turns a sample into a stored task and returns its id, gallery-row-<direction>-<index>. The id
// depends on nothing else, so storing a sample again uses the same id, and the menu entry can name
// its rows directly.
QString StoreSample(int direction, int index, const RowSample &sample)
{
    DataCenter *center = DataCenter::GetInstance();
    const bool upload = direction == TRANSFER_UPLOAD;
    if (!center->IsTransferLoaded(upload)) {
        center->InitTransferData();
        center->LoadTransfer(false);
        center->LoadTransfer(true);
    }
    TransferFileInfo task;
    task.taskid = QStringLiteral("gallery-row-%1-%2").arg(direction).arg(index);
    task.type = sample.type;
    task.name = QString::fromUtf8(sample.name);
    task.status = sample.status;
    task.filesize = sample.size;
    task.loaded = sample.loaded;
    task.speed = sample.speed;
    task.error = sample.error;
    task.checkprogress = 100;
    task.subfiles = sample.type == 0 ? 24 : 0;
    for (int i = 0; i < sample.pending; ++i)
        task.pending.append(SampleElement(task.taskid, i, sample.size));
    // A folder gets nine finished elements, numbered from 100 to 108 so that their ids stay clear
    // of the pending ones, counted from 0, and of the failed one at 50.
    for (int i = 0; sample.type == 0 && i < 9; ++i)
        task.finished.append(SampleElement(task.taskid, 100 + i, 1));
    // -1 means no failed element, while 0 is a real case: it adds a failure with code 0 that
    // counts as a network error. Only 414 counts as a violation.
    if (sample.failedCode >= 0) {
        TransferElementInfo failed = SampleElement(task.taskid, 50, sample.size);
        failed.errorcode = sample.failedCode;
        failed.error = sample.failedCode == 414 ? TRANSFER_ERROR_VIOLATION : TRANSFER_ERROR_NETWORK;
        failed.message = QString::fromUtf8(sample.message);
        task.failed.append(failed);
    }
    center->SaveTaskInfo(upload, task.taskid, task);
    // A block is stored only for a single pending element. With three pending, as in the first
    // download sample, blockLoaded is not used.
    if (sample.pending == 1) {
        TransferBlockInfo block;
        block.taskid = task.taskid;
        block.blockid = task.pending.first().fileid + QStringLiteral("-b");
        block.pick = block.fileid = task.pending.first().fileid;
        block.loaded = sample.blockLoaded;
        center->ResetElementBlocks(upload, task.taskid, task.pending.first(), {block});
    }
    return task.taskid;
}

const char *const kAppeal = "文件含违规内容！@@@want_appeal_ids=1201";

// The positions matter to other code: the menu entry refers to samples 0, 1, 6 and 7 by index, and
// Rows selects index 1. A sample inserted in between would shift them, so new ones belong at the
// end.
QList<RowSample> DownloadSamples()
{
    return {{"项目资料", 0, 1, 820 * kMiB, 300 * kMiB, 3.4f, 0, 3, 0, -1, ""},
            {"年度总结.pptx", 1, 1, 48 * kMiB, 12 * kMiB, 0.5f, 0, 1, 12 * kMiB, -1, ""},
            {"宣传片.mov", 1, 1, 700 * kMiB, 700 * kMiB, 0, 0, 1, 700 * kMiB, -1, ""},
            {"合同扫描件.pdf", 1, 0, 3 * kMiB, 0, 0, 0, 0, 0, -1, ""},
            {"新建文件夹", 0, 1, 0, 0, 0, 0, 0, 0, -1, ""},
            {"旅行照片", 0, 2, 96 * kMiB, 40 * kMiB, 0, 0, 0, 0, 414, ""},
            {"航拍素材.mp4", 1, 2, 1200 * kMiB, 335 * kMiB, 0, 0, 0, 0, 0, "网络异常，请重试"},
            {"家庭相册", 0, 16, 512 * kMiB, 512 * kMiB, 0, 0, 0, 0, -1, ""}};
}

// The menu entry uses index 4, the finished upload, so that sample has to keep its place.
QList<RowSample> UploadSamples()
{
    return {{"会议纪要.docx", 1, 1, 2 * kMiB, 1 * kMiB, 0.0005f, 0, 1, kMiB, -1, ""},
            {"海边日落.jpg", 1, 2, 4 * kMiB, 0, 0, 0, 0, 0, 414, kAppeal},
            {"备份", 0, 2, 30 * kMiB, 3 * kMiB, 0, TRANSFER_ERROR_NO_SPACE, 0, 0, -1, ""},
            {"课程录像", 0, 2, 300 * kMiB, 20 * kMiB, 0, 0, 0, 0, 414, ""},
            {"报表.xlsx", 1, 8, 512 * 1024, 512 * 1024, 0, 0, 0, 0, -1, ""}};
}

QWidget *Rows(int direction, const QList<RowSample> &samples)
{
    // Each row is 64 pixels high, and the extra 4 are the layout's margins of 2 above and below:
    // eight samples give 516.
    QWidget *panel = Gallery::Panel(1100, 64 * samples.size() + 4);
    // Created before the list so that the rows go while their list still exists.
    auto *owner = new QObject(panel);
    auto *list = new QListWidget(panel);
    list->setFrameShape(QFrame::NoFrame);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 2, 0, 2);
    box->addWidget(list);
    // The layout sizes the list only once it is activated, so the list gets its size by hand
    // before the rows are made.
    list->resize(1100, 64 * samples.size());
    for (int i = 0; i < samples.size(); ++i) {
        auto *row = new CTransferItem(list, 1100, 64, direction);
        row->setParent(owner);
        // The task is stored before SetItem, so the row can find it under the node's id.
        const QString id = StoreSample(direction, i, samples.at(i));
        CFileNode file;
        CDirNode folder;
        // The reference picks one of the two locals by type, and both end with this pass of the
        // loop. The node carries only id, type and name; the other values are in the stored task.
        CNode &node = samples.at(i).type == 0 ? static_cast<CNode &>(folder) : file;
        node.SetId(id);
        node.SetType(samples.at(i).type);
        node.SetName(QString::fromUtf8(samples.at(i).name));
        row->SetItem(&node, direction);
        if (i == 1)
            row->SetSelected(true);
    }
    return panel;
}

// The samples in the live store, for the task list pages.
void StoreSamples(int direction, const QList<RowSample> &samples)
{
    for (int i = 0; i < samples.size(); ++i)
        StoreSample(direction, i, samples.at(i));
}
} // namespace

VYN_GALLERY("transferrows_download", [] { return Rows(TRANSFER_DOWNLOAD, DownloadSamples()); });
VYN_GALLERY("transferrows_upload", [] { return Rows(TRANSFER_UPLOAD, UploadSamples()); });

namespace {
QWidget *TransferPage(int direction, bool withTasks)
{
    // A tick once an hour keeps the lists from refreshing on their own while the picture is taken.
    // It is set before the page and its lists are created.
    CTransferListView::SetTickPeriodForTest(3600 * 1000);
    if (withTasks) {
        StoreSamples(TRANSFER_DOWNLOAD, DownloadSamples());
        StoreSamples(TRANSFER_UPLOAD, UploadSamples());
    }
    auto *page = new TransferUI(nullptr);
    page->resize(1100, 700);
    // Only the download page needs a switch; for uploads the page is left as it was constructed.
    if (direction == TRANSFER_DOWNLOAD)
        page->ShowDownloadPage();
    page->show();
    // The counts match the samples with status 1: one upload, and four downloads at indexes 0, 1,
    // 2 and 4.
    page->SetUploadBadgeCount(withTasks ? 1 : 0);
    page->SetDownloadBadgeCount(withTasks ? 4 : 0);
    FileTransferUI *tasks
        = direction == TRANSFER_DOWNLOAD ? page->DownloadPage() : page->UploadPage();
    // Reset comes before the ids are read below, so that the list holds the tasks stored above.
    tasks->Reset(true, true);
    tasks->SetTotalSpeed(withTasks ? 3.9f : 0);
    if (withTasks) {
        // Two rows selected: the tool row speaks of the selection.
        QStringList ids;
        tasks->GetList()->GetItemIds(&ids);
        // value() gives an empty string for a missing index where at() would assert, so a short
        // list does not stop the entry here.
        tasks->GetList()->SetItemSelected(ids.value(1), true);
        tasks->GetList()->SetItemSelected(ids.value(2), true);
        tasks->GetList()->SyncSelection();
        // Called by hand with the count of the two rows selected above, which the tool row needs.
        tasks->OnSelectChange(false, 2);
    }
    return page;
}

// Pictures of the menus, laid side by side.
QWidget *Menus(const QList<QPair<int, QStringList>> &selections)
{
    QWidget *panel = Gallery::Panel(170 * selections.size() + 10, 140);
    int x = 10;
    for (const auto &selection : selections) {
        // The page lives for one pass only. The menu is declared after it and so is destroyed
        // first, while the page it was built from still exists.
        FileTransferUI page(nullptr, selection.first);
        page.resize(1000, 600);
        page.Reset(true, true);
        for (const QString &id : selection.second)
            page.GetList()->SetItemSelected(id, true);
        std::unique_ptr<QMenu> menu(page.BuildMenu());
        // Shown first so that the menu has its final size when it is grabbed. The label keeps the
        // pixmap, so the picture outlasts the menu.
        menu->show();
        auto *picture = new QLabel(panel);
        picture->setPixmap(menu->grab());
        picture->setGeometry(x, 10, menu->width(), menu->height());
        // The step is fixed, as is the panel's width: five menus give 170 * 5 + 10 = 860. A menu
        // wider than 170 would run into its neighbour.
        x += 170;
    }
    return panel;
}
} // namespace

VYN_GALLERY("transferpage_download", [] { return TransferPage(TRANSFER_DOWNLOAD, true); });
VYN_GALLERY("transferpage_upload", [] { return TransferPage(TRANSFER_UPLOAD, true); });
VYN_GALLERY("transfermenus", [] {
    // The samples are stored first because the selections below name their task ids.
    StoreSamples(TRANSFER_DOWNLOAD, DownloadSamples());
    StoreSamples(TRANSFER_UPLOAD, UploadSamples());
    // Several rows; a running, a stopped and a finished download; a finished upload.
    return Menus({{TRANSFER_DOWNLOAD, {"gallery-row-0-0", "gallery-row-0-1"}},
                  {TRANSFER_DOWNLOAD, {"gallery-row-0-1"}},
                  {TRANSFER_DOWNLOAD, {"gallery-row-0-6"}},
                  {TRANSFER_DOWNLOAD, {"gallery-row-0-7"}},
                  {TRANSFER_UPLOAD, {"gallery-row-1-4"}}});
});
VYN_GALLERY("transferpage_empty", [] {
    DataCenter *center = DataCenter::GetInstance();
    QList<TransferFileInfo> tasks;
    // Earlier entries may have left downloads in the shared store, so whatever is there is removed
    // first. The page is then empty in whatever order the entries run.
    center->GetAllTasks(false, &tasks);
    QStringList ids;
    for (const TransferFileInfo &task : tasks)
        ids.append(task.taskid);
    center->RemoveTasksFromDB(false, ids, false);
    return TransferPage(TRANSFER_DOWNLOAD, false);
});
VYN_GALLERY("transfer_notice", [] {
    auto *notice = new CTransferNotification(nullptr);
    notice->ShowMessage(QStringLiteral("3个文件上传成功!\n12个文件下载成功!"));
    // Moved after ShowMessage, so this position replaces one set while showing.
    notice->move(0, 0);
    return notice;
});
