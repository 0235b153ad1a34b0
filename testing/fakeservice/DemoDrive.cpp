/*
 * Fills one user's drive with folders, media, labels, shares, received files, offline tasks,
 * archives and recycled items. The helpers work through a DriveBuilder, which ties them to one
 * state, one user and one current time. AddDemoDrive sets the order: a folder is made before its
 * contents, and a file before the shares, video records or tasks that name its id. Media made at
 * build time may be missing; the tracks, pictures and clips concerned are then left out and the
 * rest of the drive is still built.
 */
#include "DemoDrive.h"

#include "FakeArchive.h"
#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "FakeTorrentFile.h"

#include <QDateTime>
#include <QFile>

namespace {
// The photo folder's total, made and drawn pictures together: with all five made ones present, 245
// are drawn.
constexpr int kPictures = 250;
constexpr qint64 kDay = 86400;

// A file held in memory under its name in the drive, ready to be added.
struct DemoFile
{
    QString name;
    QByteArray content;
};

// The name shown in the drive is UTF-8 and may be Chinese; the file name on disk is plain Latin.
// Both point to string literals, so nothing here owns them.
struct MadeFile
{
    const char *name;
    const char *file;
};

// Files made at build time into the folder, under their names in the drive;
// those missing are left out.
QList<DemoFile> ReadMade(const QString &folder, std::initializer_list<MadeFile> files)
{
    QList<DemoFile> made;
    for (const MadeFile &entry : files) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(entry.file));
        if (file.open(QIODevice::ReadOnly))
            made.append({QString::fromUtf8(entry.name), file.readAll()});
    }
    return made;
}

// The music folder's tracks, made by the ffmpeg program.
QList<DemoFile> DemoTracks()
{
    return ReadMade(QStringLiteral(VYN_DEMO_TUNE_DIR),
                    {{"晨光.mp3", "a.mp3"}, {"海风.flac", "b.flac"}, {"星河.mp3", "c.mp3"}});
}

// The photo folder's own pictures: sizes on both sides of 1 MiB, an
// animation and a panorama over 8192 pixels.
QList<DemoFile> DemoPictures()
{
    return ReadMade(QStringLiteral(VYN_DEMO_PICTURE_DIR),
                    {{"西湖.jpg", "a.jpg"},
                     {"外滩夜景.png", "b.png"},
                     {"黄山云海.jpg", "c.jpg"},
                     {"烟花.gif", "d.gif"},
                     {"长城全景.png", "e.png"}});
}

// Gives empty bytes when the clip cannot be opened, which AddVideos takes as not made.
QByteArray DemoClip(const char *file)
{
    // The slash is joined to the macro by the compiler, so the macro has to expand to a string
    // literal.
    QFile clip(QStringLiteral(VYN_DEMO_CLIP_DIR "/") + QLatin1String(file));
    return clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
}

// The subtitle of the first clip: a line every few seconds.
QByteArray DemoSubtitle()
{
    const char *lines[] = {"海风吹过沙滩", "浪花一朵接一朵", "远处有一艘小船", "太阳慢慢落下"};
    QByteArray srt;
    for (int i = 0; i < 4; ++i) {
        // Each cue starts 5 seconds after the last and stays for 3.5: the first runs from 1.0 to
        // 4.5 seconds, the fourth from 16.0 to 19.5. The minutes are fixed at 00, so the pattern
        // holds for at most twelve lines, the last of which would end at 59.5. The blank line
        // closes a cue.
        srt += QByteArray::number(i + 1) + "\n"
               + QString::asprintf("00:00:%02d,000 --> 00:00:%02d,500\n", 1 + i * 5, 4 + i * 5)
                     .toLatin1()
               + QByteArray(lines[i]) + "\n\n";
    }
    return srt;
}

// Adds entries for one user to the state it was given. It keeps a reference to that state, so it
// must not outlive the Edit callback it is made in. The current time is read once, which keeps all
// ages in the demo consistent with each other.
class DriveBuilder
{
public:
    DriveBuilder(FakeState &state, qint64 userId)
        : m_state(state)
        , m_userId(userId)
        , m_now(QDateTime::currentSecsSinceEpoch())
    {}

    // AddFolder takes no extra fields, so they are set on the entry afterwards. The assignment
    // replaces the entry's whole field map rather than adding to it.
    qint64 Folder(const QString &name, qint64 parent = 0, const QVariantMap &fields = {})
    {
        const qint64 id = FakeRouteHelpers::AddFolder(m_state, m_userId, parent, name);
        m_state.Entry(id)->fields = fields;
        return id;
    }

    // The root folder of that name another part of the demo made, else a new one.
    qint64 RootFolder(const QString &name)
    {
        // Parent 0 is the root. The first folder with the name wins and keeps its fields; a file
        // of the same name does not count.
        for (const FakeEntry *entry : m_state.ChildEntries(m_userId, 0)) {
            if (entry->folder && entry->name == name)
                return entry->id;
        }
        return Folder(name);
    }

    // Returns the new entry's id, which callers need for shares, video records and tasks.
    qint64 File(const QString &name,
                const QByteArray &content,
                qint64 parent,
                const QVariantMap &fields = {})
    {
        FakeEntry entry;
        entry.userId = m_userId;
        entry.parentId = parent;
        entry.name = name;
        entry.content = content;
        entry.fields = fields;
        return m_state.AddEntry(entry);
    }

    // Unix seconds, days ago, as the lists' time fields take them.
    qint64 DaysAgo(double days) const { return m_now - qint64(days * kDay); }

    FakeUserRecord &Record() { return m_state.Record(m_userId); }

    // Takes the next free id from the user's record and moves the counter on, so labels added this
    // way do not share an id. The label is dated 30 days back.
    qint64 AddLabel(const QString &name, const QString &color)
    {
        FakeUserRecord &record = Record();
        const qint64 id = record.nextLabelId++;
        record.labels.append({id, name, color, false, DaysAgo(30)});
        return id;
    }

    // Gives 0 when there is no such label. "个人" and "工作" are looked up but not added here, so they
    // have to be in the user's record already; otherwise the files would be tagged with label id
    // 0.
    qint64 LabelId(const QString &name)
    {
        for (const FakeLabel &label : Record().labels) {
            if (label.name == name)
                return label.id;
        }
        return 0;
    }

    // Moves a new entry straight into the recycle bin, deleted days ago.
    void Recycle(const QString &name, bool folder, qint64 from, double daysAgo)
    {
        // The entry is first added in its old folder and only then moved to the bin, so the move
        // starts from a real place in the drive. A file's content is its name 40 times over, which
        // gives it a size: "旧报告.docx" is 14 bytes in UTF-8 and so makes 560.
        FakeEntry entry;
        entry.userId = m_userId;
        entry.parentId = from;
        entry.folder = folder;
        entry.name = name;
        entry.content = folder ? QByteArray() : name.toUtf8().repeated(40);
        FakeRouteHelpers::MoveToBin(m_state, m_state.AddEntry(entry), DaysAgo(daysAgo));
    }

private:
    FakeState &m_state;
    qint64 m_userId;
    qint64 m_now;
};

// Wraps label ids in the field map that File takes. The result is a plain map, so further fields
// can be inserted into it.
QVariantMap Labels(std::initializer_list<qint64> ids)
{
    QVariantList list;
    for (qint64 id : ids)
        list.append(id);
    return {{QStringLiteral("labels"), list}};
}

void AddPhotos(DriveBuilder &drive, qint64 photos, const QList<DemoFile> &made)
{
    const qint64 travel = drive.AddLabel(QStringLiteral("旅行"), QStringLiteral("#43BA80"));
    const qint64 personal = drive.LabelId(QStringLiteral("个人"));
    // The made pictures first, then drawn ones up to the folder's count.
    for (const DemoFile &picture : made)
        drive.File(picture.name, picture.content, photos);
    // The more made pictures there are, the fewer are drawn, so the count stays the same.
    for (int i = 1; i <= kPictures - made.size(); ++i) {
        // 50 is also a multiple of 25, so it is tested first; the other order would give it one
        // label. With 245 drawn pictures, eight others (25, 75, 100 and so on to 225) carry the
        // travel label alone.
        QVariantMap fields;
        // One picture carries two labels, so its row shows two dots.
        if (i == 50)
            fields = Labels({travel, personal});
        else if (i % 25 == 0)
            fields = Labels({travel});
        // Comes after the labels because those assignments replace the whole map. Picture 100 thus
        // keeps its label and gains this field as well.
        if (i == 1 || i == 100)
            fields.insert(QStringLiteral("ism"), QStringLiteral("1"));
        // The number is padded to four digits, so picture 50 is IMG_20240050.jpg and sorting by
        // name follows the numbers.
        drive.File(QStringLiteral("IMG_2024%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                   FakeDriveItems::Picture(i),
                   photos,
                   fields);
    }
}

// Nests three folders, 2024, 项目A and 设计稿, so the demo has a path several levels deep.
void AddWork(DriveBuilder &drive, qint64 work, qint64 workLabel)
{
    const qint64 year = drive.Folder(QStringLiteral("2024"), work);
    const qint64 project = drive.Folder(QStringLiteral("项目A"), year);
    const qint64 designs = drive.Folder(QStringLiteral("设计稿"), project);
    drive.File(QStringLiteral("需求说明.txt"), "需求说明\n第一版\n", project, Labels({workLabel}));
    // Filler bytes: the entry has the name and size of a spreadsheet but cannot be opened as one.
    // The same goes for the .docx below.
    drive.File(QStringLiteral("进度表.xlsx"), QByteArray(4096, 'x'), project);
    drive.File(QStringLiteral("首页.png"), FakeDriveItems::Picture(7), designs);
    drive.File(QStringLiteral("详情页.png"), FakeDriveItems::Picture(8), designs);
    drive.File(QStringLiteral("会议纪要.docx"), QByteArray(2048, 'd'), year, Labels({workLabel}));
}

// The listings give a clip's length, as the service does.
QVariantMap PlayLength(const FakeVideo &video)
{
    // Read from the video itself, so the listing and the player's record give the same length.
    return {{QStringLiteral("play_long"), video.duration}};
}

// The video folder's two clips: the first in two definitions with two audio
// tracks and a subtitle, the second in one; those not made are left out.
void AddVideos(DriveBuilder &drive, qint64 videos)
{
    const QByteArray sea = DemoClip("sea_360.mp4");
    const QByteArray seaHigh = DemoClip("sea_720.mp4");
    // Both definitions are needed; if either is missing, the whole clip is left out, subtitle
    // included.
    if (!sea.isEmpty() && !seaHigh.isEmpty()) {
        FakeVideo video;
        video.definitions
            = {{1, QStringLiteral("标清"), sea}, {2, QStringLiteral("高清"), seaHigh}};
        video.audioTracks = QStringList{QStringLiteral("国语"), QStringLiteral("英语")};
        FakeSubtitleFile subtitle;
        subtitle.sid = QStringLiteral("s1");
        subtitle.language = QStringLiteral("chs");
        subtitle.title = QStringLiteral("简体中文");
        subtitle.content = DemoSubtitle();
        subtitle.fileId = QStringLiteral("9001");
        video.subtitles = {subtitle};
        // Has to match the sid of a subtitle in the list, so it is copied from the one just added.
        video.autoloadSid = subtitle.sid;
        video.duration = VYN_DEMO_CLIP_SECONDS;
        // The file comes first because the video record is stored under its id. The file's own
        // content is the lower definition.
        const qint64 id = drive.File(QStringLiteral("海边.mp4"), sea, videos, PlayLength(video));
        drive.Record().player.videos.insert(id, video);
    }
    const QByteArray city = DemoClip("city_360.mp4");
    if (!city.isEmpty()) {
        FakeVideo video;
        // Has one definition and sets neither audio tracks nor subtitles, so the player also meets
        // a video without them.
        video.definitions = {{1, QStringLiteral("标清"), city}};
        video.duration = VYN_DEMO_CLIP_SECONDS;
        const qint64 id = drive.File(QStringLiteral("城市.mp4"), city, videos, PlayLength(video));
        drive.Record().player.videos.insert(id, video);
    }
}

// Adds three shares: one with no expiry set, one still running, and one past its time. The photo
// folder and the report must exist by now, since the shares name their ids.
void AddShares(DriveBuilder &drive, qint64 photos, qint64 report)
{
    FakeUserRecord &record = drive.Record();
    FakeShare album;
    album.fileIds = {photos};
    album.receiveCode = QStringLiteral("8x4k");
    album.createTime = drive.DaysAgo(2);
    album.receiveCount = 12;
    record.shares.insert(QStringLiteral("sw1a2b3c4d5"), album);
    FakeShare document;
    document.fileIds = {report};
    document.receiveCode = QStringLiteral("q7m2");
    document.createTime = drive.DaysAgo(5);
    // A negative age lies ahead: two days from now, which is seven days after the creation five
    // days ago and agrees with the duration below.
    document.expireTime = drive.DaysAgo(-2);
    document.duration = QStringLiteral("7");
    document.autoRenewal = true;
    record.shares.insert(QStringLiteral("sd4e5f6g7h8"), document);
    FakeShare expired;
    expired.fileIds = {photos, report};
    expired.receiveCode = QStringLiteral("z9y8");
    expired.createTime = drive.DaysAgo(40);
    // 40 - 33 = 7 days after the creation, as the duration says, and already in the past.
    expired.expireTime = drive.DaysAgo(33);
    expired.duration = QStringLiteral("7");
    expired.state = 3;
    record.shares.insert(QStringLiteral("sx7h8i9j0k1"), expired);
}

void AddReceived(DriveBuilder &drive)
{
    const qint64 inbox = drive.Folder(QStringLiteral("收到的资料"));
    const qint64 slides = drive.File(QStringLiteral("分享会.pptx"), QByteArray(8192, 'p'), inbox);
    const qint64 photo = drive.File(QStringLiteral("合影.jpg"), FakeDriveItems::Picture(42), inbox);
    const qint64 notes = drive.Folder(QStringLiteral("学习笔记"), inbox);
    drive.File(QStringLiteral("第一章.txt"), "第一章\n", notes);
    // The history rows name entries by id, so the files and the folder are added before them. The
    // rows run from newest to oldest: one, three and ten days ago.
    QList<FakeHistoryEntry> &history = drive.Record().receiveHistory;
    history.append({501, 1, QStringLiteral("sr1"), slides, drive.DaysAgo(1), 1});
    history.append({502, 1, QStringLiteral("sr2"), photo, drive.DaysAgo(3), 1});
    history.append({503, 7, QStringLiteral("sr3"), notes, drive.DaysAgo(10), 3});
}

// Fills in what the waiting and the failed tasks have in common. The hash also ends the link, so
// tasks with different hashes get different links.
FakeOfflineTask DemoTask(DriveBuilder &drive,
                         const char *hash,
                         const QString &name,
                         qint64 size,
                         int status,
                         double daysAgo)
{
    FakeOfflineTask task;
    task.infoHash = QString::fromLatin1(hash);
    task.name = name;
    task.size = size;
    task.status = status;
    task.addTime = drive.DaysAgo(daysAgo);
    task.url = QStringLiteral("http://files.example/") + task.infoHash;
    return task;
}

// One waiting task and one task for each way a task fails.
void AddEndedOfflineTasks(DriveBuilder &drive, qint64 downloads)
{
    QList<FakeOfflineTask> &tasks = drive.Record().offlineTasks;
    // 0.01 days is about 14 minutes ago.
    FakeOfflineTask waiting = DemoTask(
        drive, "0c4d2e8f6a1b3c5d7e9f0a2b4c6d8e0f", QStringLiteral("纪录片.mkv"), 262144, 0, 0.01);
    waiting.savePathId = downloads;
    tasks.append(waiting);
    const struct
    {
        const char *hash;
        const char *name;
        int status;
        int err;
        int canAppeal;
    } failures[] = {{"1a2b3c4d5e6f70819203a4b5c6d7e8f9", "违规视频.mp4", -1, 10016, 1},
                    {"2b3c4d5e6f708192a3b4c5d6e7f80910", "合集.zip", -1, 10017, 0},
                    {"3c4d5e6f708192a3b4c5d6e7f8091a2b", "超大镜像.img", -1, 10013, 0},
                    {"4d5e6f708192a3b4c5d6e7f8091a2b3c", "失效链接.rar", -1, 10001, 0},
                    {"5e6f708192a3b4c5d6e7f8091a2b3c4d", "被拦截的资源.avi", -996, 0, 1}};
    // Each failure is half a day older than the one before, from 1 day for the first to 3 days for
    // the fifth.
    double daysAgo = 1;
    for (const auto &failure : failures) {
        FakeOfflineTask task = DemoTask(
            drive, failure.hash, QString::fromUtf8(failure.name), 1 << 20, failure.status, daysAgo);
        // Tasks with status -1 stop at 30 percent; the blocked one, with -996, never started.
        task.percentDone = failure.status == -1 ? 30 : 0;
        task.err = failure.err;
        task.canAppeal = failure.canAppeal;
        task.savePathId = downloads;
        // Prepending turns the table around, so its last row ends up first in the list. The line
        // after the loop relies on this to clear the blocked task's link: a row added below that
        // one, or an append here, would make it clear another task's link.
        tasks.prepend(task);
        daysAgo += 0.5;
    }
    // The blocked one came from a torrent file: it has no link to copy.
    tasks.first().url.clear();
}

// The entries for the .torrent file, with paths relative to the torrent's name. AddDemoTorrent
// lists the same five with that name as the leading folder, except for the pad entry, so a change
// to a path or size belongs in both lists.
QList<FakeOfflineFile> DemoTorrentFiles()
{
    return {{QStringLiteral("说明.txt"), 1024, 1},
            {QStringLiteral("_____padding_file_0_"), 512, 0},
            {QStringLiteral("安装包/编辑器.tar.gz"), 65536, 1},
            {QStringLiteral("安装包/浏览器.tar.gz"), 131072, 1},
            {QStringLiteral("截图/界面.png"), 16384, 0}};
}

// A torrent the offline-task host can describe, with a pad entry.
void AddDemoTorrent(FakeState &state)
{
    FakeTorrent torrent;
    torrent.infoHash = QStringLiteral("9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a291807");
    torrent.name = QStringLiteral("开源软件合集");
    torrent.files = {{QStringLiteral("开源软件合集/说明.txt"), 1024, 1},
                     {QStringLiteral("_____padding_file_0_"), 512, 0},
                     {QStringLiteral("开源软件合集/安装包/编辑器.tar.gz"), 65536, 1},
                     {QStringLiteral("开源软件合集/安装包/浏览器.tar.gz"), 131072, 1},
                     {QStringLiteral("开源软件合集/截图/界面.png"), 16384, 0}};
    state.AddTorrent(torrent);
}

// Adds a finished and a running task, then has AddEndedOfflineTasks put the failed ones in front
// of them and the waiting one behind.
void AddOfflineTasks(DriveBuilder &drive, qint64 downloads)
{
    FakeUserRecord &record = drive.Record();
    // The finished task points to a real file through its id, so the file is added first. Its
    // 65536 bytes are also the size the task gives.
    const qint64 image
        = drive.File(QStringLiteral("开源镜像.iso"), QByteArray(65536, 'i'), downloads);
    FakeOfflineTask done;
    done.infoHash = QStringLiteral("6f1ed002ab5595859014ebf0951522d9");
    done.name = QStringLiteral("开源镜像.iso");
    done.size = 65536;
    done.addTime = drive.DaysAgo(4);
    done.url = QStringLiteral("http://mirror.example/image.iso");
    done.percentDone = 100;
    done.move = 1;
    done.status = 2;
    done.savePathId = downloads;
    done.fileId = image;
    record.offlineTasks.append(done);
    FakeOfflineTask running;
    running.infoHash = QStringLiteral("b3a1c9d47e2f6a8b0c5d3e1f9a7b5c3d");
    running.name = QStringLiteral("公开课合集");
    // 3 GiB does not fit in a 32-bit int, so the value is widened before the shift.
    running.size = qint64(3) << 30;
    // A tenth of a day, or 2 hours and 24 minutes ago.
    running.addTime = drive.DaysAgo(0.1);
    running.url = QStringLiteral("magnet:?xt=urn:btih:b3a1c9d47e2f6a8b0c5d3e1f9a7b5c3d");
    running.rateDownload = 1536000;
    running.percentDone = 42.5;
    running.status = 1;
    running.delPath = QStringLiteral("公开课合集/");
    running.savePathId = downloads;
    running.files = {{QStringLiteral("第一讲.mp4"), 40960, 1},
                     {QStringLiteral("第二讲.mp4"), 40960, 1},
                     {QStringLiteral("讲义/课程大纲.pdf"), 8192, 1}};
    record.offlineTasks.append(running);
    AddEndedOfflineTasks(drive, downloads);
    record.offlineQuota = 2992;
}
} // namespace

// A zip, a password zip (its password is in the README) and an archive of a
// type the service cannot open, to preview and extract.
void AddArchives(DriveBuilder &drive, qint64 folder)
{
    // Both zips are written from this one list, so they differ only in the password.
    const QList<FakeArchive::Entry> entries{
        {QStringLiteral("设计稿/首页.png"), false, FakeDriveItems::Picture(11)},
        {QStringLiteral("设计稿/详情页.png"), false, FakeDriveItems::Picture(12)},
        {QStringLiteral("会议纪要.txt"), false, "周一例会\n进度正常\n"},
        {QStringLiteral("预算.xlsx"), false, QByteArray(3000, 'b')}};
    drive.File(QStringLiteral("项目资料.zip"),
               FakeArchive::Write(entries, FakeArchive::Format::Zip),
               folder);
    drive.File(QStringLiteral("加密资料.zip"),
               FakeArchive::Write(entries, FakeArchive::Format::Zip, QStringLiteral("vyn2024")),
               folder);
    drive.File(
        QStringLiteral("旧格式.rar"), QByteArray("Rar!\x1a\x07\x00 old").repeated(20), folder);
}

QByteArray DemoTorrentFile()
{
    return FakeTorrentFile::Write(QStringLiteral("开源软件合集"), DemoTorrentFiles());
}

void AddDemoDrive(FakeService &service, qint64 userId)
{
    // The lambda captures both lists by reference. That holds because Edit returns the lambda's
    // result and so has run it before the lists go away.
    const QList<DemoFile> tracks = DemoTracks();
    const QList<DemoFile> pictures = DemoPictures();
    service.Edit([userId, &tracks, &pictures](FakeState &state) {
        DriveBuilder drive(state, userId);
        // The ids of the folders are kept because the later steps add to them, share them or name
        // them as the place a download is saved.
        const qint64 downloads = drive.Folder(QStringLiteral("云下载"));
        const qint64 photos = drive.Folder(QStringLiteral("照片"));
        AddVideos(drive, drive.Folder(QStringLiteral("视频")));
        const qint64 music = drive.Folder(QStringLiteral("音乐"));
        for (const DemoFile &track : tracks)
            drive.File(track.name, track.content, music, {{"play_long", VYN_DEMO_TUNE_SECONDS}});
        // Looked up rather than made, since AddDemoAccounts has already put a folder of this name
        // in the main account's root.
        const qint64 documents = drive.RootFolder(QStringLiteral("文档"));
        const qint64 workLabel = drive.LabelId(QStringLiteral("工作"));
        const qint64 work = drive.Folder(QStringLiteral("工作"), 0, {{"ism", "1"}});
        AddPhotos(drive, photos, pictures);
        AddWork(drive, work, workLabel);
        // The id is kept for AddShares, which puts this report into two of its shares.
        const qint64 report = drive.File(QStringLiteral("年度报告.txt"),
                                         "年度报告\n收入与支出\n",
                                         documents,
                                         Labels({workLabel}));
        drive.File(QStringLiteral("使用说明.txt"), "欢迎使用 Vyn。\n", 0, {{"ism", "1"}});
        // The field is set on the folder and again on the file inside it, so the file carries the
        // mark itself rather than relying on its folder.
        const qint64 hidden = drive.Folder(QStringLiteral("私密"), 0, {{"isp", 1}});
        drive.File(QStringLiteral("日记.txt"), "今天天气很好。\n", hidden, {{"isp", 1}});
        drive.File(QStringLiteral("密码提示.txt"), "不要写在这里\n", 0, {{"isp", 1}});
        // From here on the steps use ids made above, so they have to stay below the folders, the
        // photos and the report.
        AddShares(drive, photos, report);
        AddReceived(drive);
        AddArchives(drive, documents);
        AddOfflineTasks(drive, downloads);
        AddDemoTorrent(state);
        drive.File(QStringLiteral("开源软件合集.torrent"), DemoTorrentFile(), downloads);
        // The three recycled items were deleted 2, 6 and 12 days ago, and the middle one is a
        // folder from the root.
        drive.Recycle(QStringLiteral("旧报告.docx"), false, documents, 2);
        drive.Recycle(QStringLiteral("临时"), true, 0, 6);
        drive.Recycle(QStringLiteral("截图.png"), false, photos, 12);
        // Shows the hidden items, as the demo's SMS codes do: the same six digits.
        drive.Record().securityKey = QStringLiteral("123456");
        return 0;
    });
}
