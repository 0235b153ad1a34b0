// The offline-task list with every status, the torrent window, the quota
// pop-up and the failed-link dialog.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FailedLink.h"
#include "client/records/FileListRequest.h"
#include "client/records/QuotaInfo.h"
#include "client/transferui/CLinkTaskListView.h"
#include "client/transferui/LinkTaskErrorDialog.h"
#include "client/transferui/LinkTaskUI.h"
#include "client/transferui/NewLinkTaskDialog.h"
#include "client/transferui/QuotaDetailWidget.h"
#include "client/transferui/TorrentDetailWnd.h"
#include "client/widgets/CTipDialog.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "testing/support/FakeApi.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Builds the offline-task list, the page around it, the new-task dialog, the torrent window, the
// quota pop-up and the failed-link dialog from sample data kept here. The builders with tasks
// begin with SignInWithTasks(), which fills the fake account, signs in and caches the listing in
// DataCenter, and they sign out once their widgets are set up. The torrent, quota and failed-link
// samples are static because the widgets receive pointers to them and live on after the builder
// returns.
struct SampleTask
{
    // Identifies the task later on: the builders select rows "a6" and "a7" by it, so renaming one
    // here means changing it there.
    const char *hash;
    const char *name;
    qint64 size;
    int status;
    // On a scale of 0 to 100, fractions allowed, as in 42.5.
    double percent;
    // Non-zero in exactly those samples whose status is -1.
    int err;
    int canAppeal;
    // Decides whether the task gets a delPath in SampleTasks().
    bool folder;
    const char *url;
};

// The account's tasks in every state, newest last as the service keeps them.
QList<FakeOfflineTask> SampleTasks()
{
    const SampleTask samples[] = {
        {"a1", "被拦截的资源.avi", 734003200, -996, 0, 0, 1, false, ""},
        {"a2", "失效链接.rar", 1048576, -1, 12, 10001, 0, false, "http://files.example/old.rar"},
        {"a3", "超大镜像.img", 53687091200, -1, 0, 10013, 0, false, "http://files.example/big.img"},
        {"a4", "合集", 2147483648, -1, 64, 10017, 1, true, "magnet:?xt=urn:btih:a4"},
        {"a5", "违规视频.mp4", 209715200, -1, 30, 10016, 1, false, "http://files.example/v.mp4"},
        {"a6",
         "开源镜像-桌面版-64位-完整安装介质-带离线软件包.iso",
         4294967296,
         2,
         100,
         0,
         0,
         false,
         "http://mirror.example/image.iso"},
        {"a7", "公开课合集", 3221225472, 1, 42.5, 0, 0, true, "magnet:?xt=urn:btih:a7"},
        {"a8", "纪录片.mkv", 1572864000, 0, 0, 0, 0, false, "http://files.example/doc.mkv"}};
    QList<FakeOfflineTask> tasks;
    for (const SampleTask &sample : samples) {
        FakeOfflineTask task;
        task.infoHash = QString::fromLatin1(sample.hash);
        task.name = QString::fromUtf8(sample.name);
        task.size = sample.size;
        task.status = sample.status;
        task.percentDone = sample.percent;
        task.err = sample.err;
        task.canAppeal = sample.canAppeal;
        task.url = QString::fromLatin1(sample.url);
        // A folder task gets its name with a slash, as in "合集/"; for a single file the path stays
        // null.
        task.delPath = sample.folder ? task.name + QLatin1Char('/') : QString();
        // Only a task with status 2 has a resulting file to point to; in this table that is a6.
        task.fileId = sample.status == 2 ? 9001 : 0;
        tasks.append(task);
    }
    return tasks;
}

// Signs the gallery's account in with the sample tasks and caches their
// listing, as the file-system thread would.
void SignInWithTasks()
{
    FakeService &service = GalleryService::Api().Service();
    const FakeSession session = service.Edit([](FakeState &state) {
        state.Record(FakeApi::kUserId).offlineTasks = SampleTasks();
        state.Record(FakeApi::kUserId).offlineQuotaTotal = 3000;
        // 3000 - 2992 = 8 used, one for each sample task; adding a sample means lowering this
        // number to match.
        state.Record(FakeApi::kUserId).offlineQuota = 2992;
        return state.SignIn(FakeApi::kUserId);
    });
    DataCenter *center = DataCenter::GetInstance();
    // The listing below is requested as this user, so the client needs the session's cookie before
    // LoadLinkTaskPage() runs.
    center->SetLoginInfo({{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
                         QString::number(FakeApi::kUserId),
                         0);
    FileListRequest request;
    request.cid = QString::fromLatin1(LinkTaskFolderId);
    CDirNode page;
    page.SetId(request.cid);
    CFileSystemThread::LoadLinkTaskPage(request, &page);
    // Removes the listing an earlier entry may have cached, so that the fresh one takes its place.
    center->RemoveDirNode(request.cid);
    center->SetDirNode(page);
}

// The list as the offline-task page shows it, under the page's header.
QWidget *TaskList()
{
    SignInWithTasks();
    FileListRequest request;
    request.cid = QString::fromLatin1(LinkTaskFolderId);

    QWidget *panel = Gallery::Panel(1000, 600);
    panel->setStyleSheet(QStringLiteral("#galleryPanel{background:#ffffff;}"));
    auto *header = new QWidget(panel);
    header->setGeometry(0, 0, 995, 30);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("background-color:#f5f5f5;color:#555555;"));
    auto *columns = new QHBoxLayout(header);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(5);
    // Indents the first title by 78 pixels, written as single widths with the 5-pixel gaps between
    // them, to bring it over the names in the list. A change to the row layout has to be repeated
    // here.
    columns->addSpacing(17 + 5 + 14 + 5 + 10 + 5 + 22);
    // A column has either a stretch or a fixed width: name and size share, 3 to 2, what the fixed
    // 350 and 125 leave over.
    const struct
    {
        const char *text;
        int stretch;
        int width;
    } titles[] = {{"名称", 3, 0}, {"大小", 2, 0}, {"状态", 0, 350}, {"操作", 0, 125}};
    for (const auto &title : titles) {
        auto *label = new QLabel(QString::fromUtf8(title.text), header);
        if (title.width > 0)
            label->setFixedWidth(title.width);
        // The stretch also selects the alignment: the name column, with 3, is set to the left and
        // the others are centred.
        if (title.stretch != 1)
            label->setAlignment(title.stretch == 3 ? Qt::AlignLeft | Qt::AlignVCenter
                                                   : Qt::AlignCenter);
        columns->addWidget(label, title.stretch);
    }
    columns->addSpacing(20);
    auto *list = new CLinkTaskListView(panel, 64, 64);
    // Starts right below the 30-pixel header and has its width of 995, so the columns line up; 30
    // + 570 fills the panel's height.
    list->setGeometry(0, 30, 995, 570);
    list->UpdateLayout();
    list->SetNavPosition(request.cid, 0, true, true);
    list->SetItemSelected(QStringLiteral("a6"), true);
    // Signs out only after the list has been laid out and its row selected, so the next entry
    // begins without a login.
    FakeApi::SignOutClient();
    return panel;
}

CDirNode *SampleTorrent()
{
    static CDirNode torrent;
    // The torrent is filled on the first call only; without this check another call would add the
    // six files a second time.
    if (!torrent.GetChildren().isEmpty())
        return &torrent;
    torrent.SetName(QStringLiteral("开源软件合集-2024年度完整版-含全部安装包与说明文档"));
    torrent.SetPickCode(QStringLiteral("9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a291807"));
    torrent.SetParentId(QStringLiteral("5001"));
    torrent.SetParentName(
        QStringLiteral("我的资料/软件/开发工具/各种版本的安装包与它们的说明文档/按年份整理"));
    const struct
    {
        int index;
        const char *path;
        qint64 size;
        int wanted;
    } files[]
        = {{0, "开源软件合集/说明.txt", 1024, 1},
           {2,
            "开源软件合集/安装包/编辑器-跨平台版本-含插件与主题-适合大多数开发者日常使用.tar.gz",
            68157440,
            1},
           {3, "开源软件合集/安装包/浏览器.tar.gz", 131072000, 1},
           {4, "开源软件合集/截图/界面.png", 16384, 0},
           {6, "开源软件合集/截图/设置.png", 20480, 0},
           {7, "开源软件合集/文档/用户手册.pdf", 5242880, 1}};
    for (const auto &sample : files) {
        CFileNode file;
        file.SetType(1);
        // The id is the file's index in the torrent, not its row: 1 and 5 are left out, so the two
        // drift apart from the second file on.
        file.SetId(QString::number(sample.index));
        file.SetName(QString::fromUtf8(sample.path));
        file.SetSize(sample.size);
        // The node's private field carries the wanted flag here; four of the six files have it
        // set.
        file.SetPrivate(sample.wanted);
        torrent.AddChild(&file);
    }
    torrent.SetTotalCount(torrent.GetChildren().size());
    return &torrent;
}

// The pop-up's menu frame around the content.
QWidget *QuotaPopup(int packages)
{
    static QuotaInfo quota;
    // The static object keeps its contents between calls, so it is reset; otherwise the packages
    // of an earlier entry would still be in the list when new ones are appended.
    quota = QuotaInfo();
    // Without packages the totals are 3 and 1; with three they are 303 and 241.
    quota.count = 3 + 100 * packages;
    quota.surplus = 1 + 80 * packages;
    const char *names[] = {"基础配额", "VIP月度配额", "加油包"};
    // There are three names, so packages must not exceed 3. The remaining amounts fall from 80 to
    // 60 to 40.
    for (int i = 0; i < packages; ++i)
        quota.packages.append({100, 80 - i * 20, QString::fromUtf8(names[i])});
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("customMenu"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The #customMenu selector keeps the border and background to the frame itself, away from the
    // widgets inside it.
    frame->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}"));
    auto *box = new QVBoxLayout(frame);
    // Leaves one pixel free on each side, so the content does not cover the frame's border.
    box->setContentsMargins(1, 1, 1, 1);
    box->addWidget(new QuotaDetailWidget(frame, &quota));
    return frame;
}

QWidget *FailedLinks()
{
    // Three kinds of link with reasons of different length, so that both short and long texts
    // appear in the dialog.
    static const QList<FailedLink> links{
        {QStringLiteral("http://files.example/downloads/archive-2019.tar.gz"),
         QStringLiteral("链接已失效")},
        {QStringLiteral("ed2k://|file|某个名字非常长的资源文件-第一季-全集-高清版本.mkv|"
                        "1572864000|0123456789ABCDEF0123456789ABCDEF|/"),
         QStringLiteral("任务已存在，请勿重复添加该链接，可在云下载列表中查看")},
        {QStringLiteral("magnet:?xt=urn:btih:00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff"),
         QStringLiteral("超出任务大小限制")}};
    return new LinkTaskErrorDialog(nullptr, &links);
}
} // namespace

// The whole page with a selection, optionally with its clear menu open.
QWidget *Page(bool withMenu)
{
    SignInWithTasks();
    QWidget *panel = Gallery::Panel(1000, 600);
    auto *page = new LinkTaskUI(panel);
    page->setGeometry(0, 0, 1000, 600);
    page->UpdateLayout();
    const QString tasks = QString::fromLatin1(LinkTaskFolderId);
    page->GetList()->SetNavPosition(tasks, 0, true, true);
    page->GetList()->SetItemSelected(QStringLiteral("a6"), true);
    page->GetList()->SetItemSelected(QStringLiteral("a7"), true);
    // The list tells of a selection only once shown; the page hears it here.
    page->OnSelectChange(false, 2);
    // Lays the page out again after the selection, before the clear button's position is read for
    // the menu.
    page->UpdateLayout();
    if (withMenu) {
        QMenu *menu = page->BuildClearMenu();
        // Turns the pop-up into an ordinary child of the panel, so that it is drawn inside the
        // panel's picture. Changing the parent hides a widget, hence the show() below.
        menu->setParent(panel, Qt::Widget);
        CLabelButton *clear = page->GetClearButton();
        // Puts the menu's top left corner at the button's lower left one. mapTo() requires the
        // panel to be an ancestor of the button.
        menu->move(clear->mapTo(panel, QPoint(0, clear->height())));
        menu->show();
    }
    FakeApi::SignOutClient();
    return panel;
}

// The new-task dialog with the account's quota, a saved folder of a long
// name and some links; busy shows the overlay of a request under way.
QWidget *NewTask(bool busy)
{
    SignInWithTasks();
    // Created in the fake service first, because its id is what gets saved as the target folder
    // below.
    const qint64 folder = GalleryService::Api().AddFolder(
        QStringLiteral("各种版本的安装包与它们的说明文档按年份整理的开发工具合集2024年度完整版"));
    QSettings saved(SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/linktask"),
                    QSettings::IniFormat);
    saved.setValue(QStringLiteral("linktask_path_id"), QString::number(folder));
    // Writes the value to disk now instead of when the object is destroyed, so the file is
    // complete before the dialog is constructed.
    saved.sync();
    auto *dialog = new NewLinkTaskDialog(nullptr);
    // One link per line, each of another kind: https, magnet and ed2k.
    dialog->GetEdit()->setPlainText(
        QStringLiteral("https://mirror.example/releases/开源镜像-桌面版-64位.iso\n"
                       "magnet:?xt=urn:btih:9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a291807&dn=资料\n"
                       "ed2k://|file|纪录片.mkv|1572864000|0123456789ABCDEF0123456789ABCDEF|/"));
    if (busy) {
        auto *overlay = new CTipDialog(dialog);
        // Takes the dialog's size at this moment to cover it entirely; a later resize would not
        // carry over to the overlay.
        overlay->setGeometry(dialog->rect());
        overlay->ShowTip(QStringLiteral("正在添加任务..."), 0, false);
    }
    // Removes the saved folder so that it does not reach other entries. After sync() the settings
    // object has no pending changes, so its destructor does not write the file back.
    QFile::remove(SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/linktask"));
    FakeApi::SignOutClient();
    return dialog;
}

VYN_GALLERY("linktasklist_statuses", TaskList);
VYN_GALLERY("linktaskui_page", [] { return Page(false); });
VYN_GALLERY("linktaskui_clearmenu", [] { return Page(true); });
VYN_GALLERY("newlinktask", [] { return NewTask(false); });
VYN_GALLERY("newlinktask_busy", [] { return NewTask(true); });
VYN_GALLERY("torrentdetail", [] { return new TorrentDetailWnd(nullptr, SampleTorrent()); });
VYN_GALLERY("quotadetail_none", [] { return QuotaPopup(0); });
VYN_GALLERY("quotadetail_three", [] { return QuotaPopup(3); });
VYN_GALLERY("linktaskerror_three", FailedLinks);
