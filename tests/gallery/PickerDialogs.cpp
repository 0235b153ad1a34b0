// Gallery entries of the pickers: the folder dialog on a Chinese folder tree
// with one folder selected, the subtitle window listing two subtitles and a
// folder, and the upload picker on a local folder of folders and files.
#include "Gallery.h"
#include "GalleryService.h"
#include "SampleFolder.h"
#include "client/browser/CFileView.h"
#include "client/browser/CNetPathDlg.h"
#include "client/browser/CNetPathWnd.h"
#include "client/browser/FolderPickerPage.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Shows what the model holds at once, instead of on the view's next poll.
void Fill(FolderPickerPage *page)
{
    // FillData comes first, so that the path and the layout are worked out with the rows already
    // in the list.
    page->GetBrowser()->GetListView()->FillData();
    page->GetBrowser()->OnUpdatePath();
    page->UpdateLayout();
}

// The remembered cid and the sample listing share the id "0", and both are set before the dialog
// is built, so the page has its folder when Fill asks for the rows.
QWidget *FolderDialog()
{
    GalleryService::Api();
    SettingManager::GetInstance()->SetLastSelectedCid(QStringLiteral("0"));
    SampleFolder::Put(QStringLiteral("0"),
                      QStringLiteral("根目录"),
                      {{"f1", "工作资料", 0},
                       {"f2", "手机相册", 0},
                       {"f3", "家庭照片", 0},
                       {"f4", "学习笔记", 0},
                       {"f5", "影视收藏", 0},
                       {"f6", "项目归档", 0},
                       {"x1", "会议记录.docx", 48128}});
    auto *dialog = new CNetPathDlg(nullptr, false, QStringList());
    Fill(dialog->GetPage());
    // Rows are selected by id, not by position, and only after Fill, since f3 (家庭照片) has to be in
    // the list first.
    dialog->GetPage()->GetBrowser()->GetListView()->SetItemSelected(QStringLiteral("f3"), true);
    return dialog;
}

QWidget *SubtitleWindow()
{
    GalleryService::Api();
    SettingManager::GetInstance()->SetLastSelectedCid(QStringLiteral("0"));
    SampleFolder::Put(QStringLiteral("0"),
                      QStringLiteral("根目录"),
                      {{"s1", "第一季", 0},
                       {"s2", "电影.srt", 40960},
                       {"s3", "Movie.ASS", 52224},
                       {"s4", "notes.txt", 1024}});
    // Of the four rows, notes.txt has none of these suffixes. Movie.ASS is in capitals while the
    // filter has .ass, so it is listed only as long as the comparison ignores case.
    auto *window = new CNetPathWnd(nullptr, false, {".srt", ".ass", ".saa"});
    Fill(window->GetPage());
    window->GetPage()->GetBrowser()->GetListView()->SetItemSelected(QStringLiteral("s2"), true);
    return window;
}

QWidget *UploadDialog()
{
    // Static, because the returned dialog goes on reading this folder; a local QTemporaryDir would
    // delete it on return.
    static QTemporaryDir disk;
    const QDir root(disk.path());
    for (const char *folder : {"工作资料", "手机相册", "项目归档"})
        root.mkpath(QString::fromUtf8(folder));
    // A fixed time keeps the date column the same in each run.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7));
    const struct
    {
        const char *name;
        qint64 size;
    } files[] = {{"会议记录.docx", 48128}, {"年度报告.pdf", 2359296}, {"海边.mp4", 73400320}};
    for (const auto &file : files) {
        QFile out(root.filePath(QString::fromUtf8(file.name)));
        if (out.open(QIODevice::WriteOnly)) {
            // Sets the length without writing content: 73400320 gives a file of 70 MB.
            out.resize(file.size);
            // The time is set last, while the file is still open, because setFileTime needs an
            // open file and a later resize would change the time again.
            out.setFileTime(when, QFileDevice::FileModificationTime);
        }
    }
    DataCenter::GetInstance()->SetLocalRootPath(disk.path() + QLatin1Char('/'));
    auto *dialog = new CNetPathDlg(nullptr, true, QStringList());
    Fill(dialog->GetPage());
    return dialog;
}
} // namespace

VYN_GALLERY("netpath_folder_dialog", FolderDialog);
VYN_GALLERY("netpath_upload_dialog", UploadDialog);
VYN_GALLERY("netpath_subtitle_window", SubtitleWindow);
