// The transfer detail window and the confirm-download dialog.
#include "Gallery.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"
#include "client/transferui/CTransferDetailView.h"
#include "client/transferui/ConfirmDownloadDialog.h"
#include "client/transferui/TranfersDetailWnd.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const QString kBlocked = QStringLiteral("文件含违规内容！");

// The message is a QString, unlike the other texts, because some samples join kBlocked with a
// suffix at run time.
struct Sample
{
    const char *name;
    const char *path;
    qint64 size;
    qint64 loaded;
    QString message;
};

// Stores a task of that direction with the sample failures, once per name.
QString SampleTask(int direction, const QString &taskId, const QList<Sample> &samples)
{
    DataCenter *center = DataCenter::GetInstance();
    // The first call sets up the store and loads both directions, whichever was asked for; once
    // loaded, later calls skip this. Direction 0 means download and anything else upload.
    if (!center->IsTransferLoaded(direction != 0)) {
        center->InitTransferData();
        center->LoadTransfer(false);
        center->LoadTransfer(true);
    }
    TransferFileInfo task;
    task.taskid = taskId;
    task.name = QStringLiteral("旅行照片");
    task.status = 2;
    for (int i = 0; i < samples.size(); ++i) {
        TransferElementInfo element;
        element.type = 1;
        element.localname = QString::fromUtf8(samples.at(i).name);
        element.path = QString::fromUtf8(samples.at(i).path);
        element.filesize = samples.at(i).size;
        element.message = samples.at(i).message;
        // Ids come from the task id and the index, such as gallery-up-0. The same text serves as
        // pick, and the block below copies both so that it belongs to this element.
        element.fileid = QStringLiteral("%1-%2").arg(taskId).arg(i);
        element.pick = element.fileid;
        task.failed.append(element);
    }
    // The task is saved before its blocks, because ResetElementBlocks refers to a task and an
    // element by their ids.
    center->SaveTaskInfo(direction != 0, taskId, task);
    for (int i = 0; i < samples.size(); ++i) {
        TransferBlockInfo block;
        block.taskid = taskId;
        block.blockid = task.failed.at(i).fileid + QStringLiteral("-b");
        block.pick = task.failed.at(i).pick;
        block.fileid = task.failed.at(i).fileid;
        // The bytes done are kept in the block, not in the element: the sample with 8192 of 20480
        // bytes gets one block of 8192, which is 40%.
        block.loaded = samples.at(i).loaded;
        center->ResetElementBlocks(direction != 0, taskId, task.failed.at(i), {block});
    }
    return taskId;
}

// Mixes messages that carry a part after @@@ with plain ones, so the list has both kinds to show.
QWidget *UploadDetail()
{
    const QString id
        = SampleTask(1,
                     QStringLiteral("gallery-up"),
                     {{"海边日落.jpg",
                       "/home/lin/图片/2024夏天",
                       4718592,
                       0,
                       kBlocked + QStringLiteral("@@@want_appeal_ids=1201")},
                      {"行程安排.xlsx", "/home/lin/文档", 20480, 8192, QStringLiteral("网络异常")},
                      {"航拍素材.mp4",
                       "/home/lin/视频/无人机",
                       1288490188,
                       335544320,
                       QStringLiteral("文件读取失败")},
                      {"合影.png",
                       "/home/lin/图片/2024夏天",
                       2097152,
                       0,
                       kBlocked + QStringLiteral("@@@want_appeal_ids=1202")}});
    auto *window = new TranfersDetailWnd;
    window->SetTitle(QStringLiteral("传输详情"));
    window->SetTask(id, 1);
    QStringList ids;
    // The ids are read after SetTask has given the list its task. first() needs at least one row,
    // which the four samples provide.
    window->GetList()->GetItemIds(&ids);
    window->GetList()->SetItemSelected(ids.first(), true);
    return window;
}

QWidget *DownloadDetail()
{
    // The direction 0 given here must agree with the one passed to SetTask below, since tasks are
    // stored by direction.
    const QString id = SampleTask(0,
                                  QStringLiteral("gallery-down"),
                                  {{"会议纪要.docx",
                                    "/home/lin/下载/项目资料/",
                                    65536,
                                    32768,
                                    QStringLiteral("磁盘空间不足")},
                                   {"宣传片.mov",
                                    "/home/lin/下载/项目资料/",
                                    734003200,
                                    0,
                                    kBlocked + QStringLiteral("@@@&source_key=a1b2c3")}});
    auto *window = new TranfersDetailWnd;
    window->SetTitle(QStringLiteral("传输详情"));
    window->SetTask(id, 0);
    return window;
}

// mkpath creates missing parents and also succeeds when the folder exists, so repeated runs hand
// the dialog the same existing path.
QString DownloadFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                           + QStringLiteral("/Vyndownload");
    QDir().mkpath(folder);
    return folder;
}
} // namespace

VYN_GALLERY("transferdetail_upload", UploadDetail);
VYN_GALLERY("transferdetail_download", DownloadDetail);
VYN_GALLERY("confirmdownload_one", [] {
    return new ConfirmDownloadDialog(
        nullptr, QStringLiteral("年度总结.pptx"), DownloadFolder(), true);
});
VYN_GALLERY("confirmdownload_several", [] {
    // The two arg calls fill %1 and %2 in turn, giving 年度总结.pptx等5个任务. The last argument is false
    // for several tasks and true in the entries for a single file.
    return new ConfirmDownloadDialog(
        nullptr,
        QStringLiteral("%1等%2个任务").arg(QStringLiteral("年度总结.pptx")).arg(5),
        DownloadFolder(),
        false);
});
VYN_GALLERY("confirmdownload_unwritable", [] {
    // Ordinary folders cannot be created under /proc, whoever runs the gallery, so the path stays
    // unwritable. DownloadFolder is not used, as it would supply a usable one.
    return new ConfirmDownloadDialog(
        nullptr, QStringLiteral("年度总结.pptx"), QStringLiteral("/proc/无权限目录"), true);
});
