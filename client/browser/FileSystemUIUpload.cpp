// FileSystemUI: every upload the user starts, worked out by UploadIntake and
// handed to the transfer engine through FilesPageOperations, the upload
// button's drop-down, and the subtitle picker the video player asks for.
#include "FileSystemUI.h"
#include "client/api/CompanionSender.h"
#include "client/browser/CFileView.h"
#include "client/browser/CNetPathWnd.h"
#include "client/browser/FilesPageOperations.h"
#include "client/browser/UploadIntake.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/core/WindowNotices.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/MyMenu.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/WindowCentring.h"

namespace {
// Builds a fresh intake on each call and hands it CUtility::IsUploadFiltered as the test on names,
// so the filter rule is wired in at one place.
UploadIntake Intake()
{
    return UploadIntake([](const QString &name) { return CUtility::IsUploadFiltered(name); });
}
} // namespace

void FileSystemUI::BuildUploadMenu()
{
    m_uploadMenu = new MyMenu(this, m_uploadButton);
    m_uploadMenu->setObjectName(QStringLiteral("uploadMenu"));
    m_uploadMenu->AddItem(QStringLiteral("云下载"), 51, QStringLiteral("Cloudlink"));
    m_uploadMenu->hide();
    connect(m_uploadMenu, &MyMenu::triggered, this, &FileSystemUI::OnToolSelected);
}

void FileSystemUI::OnSelectedFiles(QStringList paths, QString id, bool fromShellBackup)
{
    Upload(paths, id, fromShellBackup);
}

void FileSystemUI::OnSelectedFiles(QStringList paths, QString id)
{
    Upload(paths, id, false);
}

// Both OnSelectedFiles overloads end up here. An empty path list means nothing is chosen yet, so
// the picker runs first, and an empty answer from it ends the call without a notice.
void FileSystemUI::Upload(QStringList paths, QString targetId, bool fromShellBackup)
{
    Infor trace(LOG_DEBUG, "FileSystemUI::Upload");
    if (paths.isEmpty()) {
        paths = PickFolder(true);
        if (paths.isEmpty())
            return;
    }
    const UploadIntake intake = Intake();
    // Checked against the current task count before a plan is made, so a refused batch sends
    // nothing to the transfer engine.
    const UploadIntake::Notice limit
        = intake.CheckLimits(paths.size(), DataCenter::GetInstance()->GetTaskCount(true));
    if (!limit.IsEmpty()) {
        ShowNotice(limit);
        return;
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "selected : %d", int(paths.size()));
    CFileView *view = GetCurrentView();
    if (!view)
        return;
    const QString target
        = UploadIntake::Target(m_source, view->GetDirId(), m_source.Position().scopeId, targetId);
    const UploadIntake::Plan plan = intake.Take(paths, target, targetId, fromShellBackup);
    // Comes before the test of plan.stop: the records a plan holds are still uploaded when it also
    // carries a stop notice. Returning first would drop them.
    m_operations->HandOver(plan);
    if (!plan.stop.IsEmpty()) {
        ShowNotice(plan.stop);
        return;
    }
    // Read once, so the closing notice and the choice to show the upload page rest on the same
    // answer.
    const bool loaded = DataCenter::GetInstance()->IsTransferLoaded(true);
    ShowNotice(UploadIntake::Closing(plan, loaded, fromShellBackup, targetId));
    // The shell extension's upload shows the upload page.
    if (UploadIntake::ShowsUploadPage(plan, loaded, fromShellBackup))
        if (PageNavigator *window = PageNavigator::Instance())
            window->ActivateShortcut(5);
}

// An empty notice is ignored, so Upload can pass on what Closing returns without testing it.
void FileSystemUI::ShowNotice(const UploadIntake::Notice &notice)
{
    if (notice.IsEmpty())
        return;
    if (notice.onPage)
        OnNotifyMessage(notice.text, notice.kind);
    else
        NotifyMainWindow(notice.text, notice.kind);
}

void FileSystemUI::NotifyMainWindow(const QString &msg, int type)
{
    if (WindowNotices *window = WindowNotices::Instance())
        window->ShowNotifyMessage(msg, type);
}

void FileSystemUI::SelectSubtitles(QString videoId)
{
    m_subtitleVideoId = videoId;
    // The picker is built on the first request and kept. Connecting here, not on each call, keeps
    // one choice from running OnSelSubtitles several times.
    if (!m_subtitlePicker) {
        const QStringList extensions{
            QStringLiteral(".srt"), QStringLiteral(".ass"), QStringLiteral(".saa")};
        m_subtitlePicker = new CNetPathWnd(this, false, extensions);
        connect(m_subtitlePicker, &CNetPathWnd::selSubtitles, this, &FileSystemUI::OnSelSubtitles);
    }
    // Set on each request, since the kept picker would otherwise go on working for the previous
    // video.
    m_subtitlePicker->SetPid(videoId);
    // Opened over the main window, or, while that is hidden (the player
    // asked), in the middle of the screen the user works on.
    if (m_subtitlePicker->isHidden()) {
        // A picker that is already open keeps its place and is just brought forward below.
        WindowCentring::CentreIn(m_subtitlePicker,
                                 WindowCentring::Area(window(), WindowCentring::PointerScreen()));
    }
    m_subtitlePicker->show();
    m_subtitlePicker->activateWindow();
    m_subtitlePicker->raise();
}

// The companion is told after CopyFiles returns true; on failure, or with no CompanionSender
// instance, nothing is sent.
void FileSystemUI::OnSelSubtitles(QString id, QString srcdir, QString pid, QString sid)
{
    if (CopyFiles(srcdir, {id}, {pid}))
        if (CompanionSender *window = CompanionSender::Instance())
            window->SendUploadSuccess(sid);
}
