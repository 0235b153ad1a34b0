// NewLinkTaskDialog: uploading a torrent file and opening its description.
#include "LinkTaskUI.h"
#include "NewLinkTaskDialog.h"
#include "client/api/OfflineRequests.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/CTipDialog.h"
#include "common/Logger.h"

#include <QFileDialog>
#include <QStandardPaths>

// Everything runs inside the click: the busy notice goes up before AddBtTask and is told to hide
// after it whatever the result. A failure that left no message gets the general text.
void NewLinkTaskDialog::on_add_bt_task_clicked()
{
    QFileDialog picker(this);
    picker.setFileMode(QFileDialog::ExistingFile);
    picker.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    picker.setNameFilters(
        {QStringLiteral("BT files (*.torrent)"), QStringLiteral("Any files (*)")});
    // constFirst() below needs a non-empty list, so an accepted picker without a file ends here
    // like a cancelled one.
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return;
    ShowBusy(QStringLiteral("正在解析文件..."));
    QString error;
    const bool added = AddBtTask(picker.selectedFiles().constFirst(), error);
    m_busy->HideLater(false);
    if (!added)
        ShowTip(error.isEmpty() ? QStringLiteral("BT任务添加失败！") : error, 2);
}

// Each step needs the output of the one before: the cid makes the target, SampleInitUpload fills
// info for that target, NormalUpload sends with info and fills torrent, and OpenTorrent takes
// torrent. The first failure ends the chain with error as that step left it.
bool NewLinkTaskDialog::AddBtTask(QString torrentPath, QString &error)
{
    QString cid;
    if (!GetTorrentCid(cid, error))
        return false;
    // A cid of "5" gives the target "U_1_5"; both upload steps must be given the same one.
    const QString target = QStringLiteral("U_1_") + cid;
    UploadFormInfo info;
    if (!SampleInitUpload(torrentPath, target, &info, error))
        return false;
    CFileNode torrent;
    if (!NormalUpload(torrentPath, target, &info, &torrent, error))
        return false;
    // The caller hides the notice only after OpenTorrent has returned, so it is also hidden here,
    // before the description opens.
    if (m_busy)
        m_busy->HideLater(false);
    // torrent lives in this stack frame, so its address is good only until this method returns. A
    // negative result is a failure and 1 marks an added task; 0 also ends in true, but leaves the
    // flag and the quota alone.
    const int opened = LinkTaskUI::OpenTorrent(this, &torrent, &error, m_saveId, m_saveName);
    if (opened < 0)
        return false;
    if (opened == 1) {
        m_btTaskAdded = true;
        // The dialog stays open: its quota shows the task just taken from it.
        if (!UpdateQuota())
            Logger::GetInstance()->Write(LOG_INFO, "NewLinkTaskDialog get quota failed!");
    }
    return true;
}

bool NewLinkTaskDialog::GetTorrentCid(QString &cid, QString &error)
{
    return OfflineRequests::FetchTorrentCid(cid, error);
}

bool NewLinkTaskDialog::ParseTorrentCid(QByteArray reply, QString &cid, QString &error)
{
    return OfflineRequests::ParseTorrentCid(reply, cid, error);
}

bool NewLinkTaskDialog::SampleInitUpload(QString path,
                                         QString target,
                                         UploadFormInfo *info,
                                         QString &error)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return OfflineRequests::SampleInitUpload(login.userId, path, target, info, error);
}

bool NewLinkTaskDialog::ParseSampleInitUpload(QByteArray reply,
                                              UploadFormInfo *info,
                                              QString &error)
{
    return OfflineRequests::ParseSampleInitUpload(reply, info, error);
}

bool NewLinkTaskDialog::NormalUpload(
    QString path, QString target, UploadFormInfo *info, CFileNode *node, QString &error)
{
    // The login is read afresh for each request; this one needs its cookies, where
    // SampleInitUpload needs the user id.
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return OfflineRequests::NormalUpload(path, target, *info, login.cookies, node, error);
}

bool NewLinkTaskDialog::ParseNormalUpload(QByteArray reply, CFileNode *node, QString &error)
{
    return OfflineRequests::ParseNormalUpload(reply, node, error);
}
