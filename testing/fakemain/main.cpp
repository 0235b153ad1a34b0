// vyn-fakemain: the main client's side of a companion's channel, for tests and demos.
//
//   vyn-fakemain --hold-lock PATH [--pid N]
//       takes the lock file, prints "locked", and lets go at the end of its input;
//       with --pid the file names N as its holder.
//   vyn-fakemain --program player|music|photo|doc|support [options]
//       connects to that program and sends a list of --entries generated files
//       (a chunk of up to 1,000 per read-completed), a document record (--url)
//       or a JSON document (--json); --exit ends the program afterwards. Every
//       reply is printed as "reply <command> <task count> <text A> <text B>",
//       every document as "document <json>". Ends when the program disconnects.
//   vyn-fakemain --demo music|player [--user ID] [--cookie TEXT | --cookie-file PATH]
//       plays the demo drive's folder "音乐" (or "视频") as the main client does
//       when one of its files is opened: lists the folder through the service
//       (the demo fake as the proxy), starts VynMusic (or VynPlayer) beside it
//       when it does not run and sends the list with the first file to play. It
//       holds the main client's lock while it runs when that is free; the player
//       ends soon after it.
//   vyn-fakemain --demo photo [--user ID] [--cookie TEXT | --cookie-file PATH]
//       the same for the demo drive's folder "照片" and VynPhoto, opening "西湖.jpg".
//   vyn-fakemain --demo support [--user ID] [--cookie TEXT | --cookie-file PATH] [--main-pid N]
//                [--log-level N]
//       plays the signed-in main client for the message client: sends the
//       settings document (with that log level, 0 by default: no log) and
//       prints the reports. It holds the main client's
//       lock when it is free; a running main client (--main-pid, or the lock's
//       holder) is named instead. Once it ends, the message client lives as
//       long as the lock's holder does.

#include "DemoFolder.h"
#include "FakeMain.h"
#include "MainLockHolder.h"
#include "common/AppIds.h"
#include "common/CompanionStartup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {
const QMap<QString, CompanionProgram> kPrograms{
    {QStringLiteral("player"), CompanionProgram::Player},
    {QStringLiteral("music"), CompanionProgram::Music},
    {QStringLiteral("photo"), CompanionProgram::Photo},
    {QStringLiteral("doc"), CompanionProgram::DocViewer},
    {QStringLiteral("support"), CompanionProgram::Support},
};

struct Options
{
    CompanionProgram program = CompanionProgram::Player;
    QString user;
    QString cookie;
    QString folder;
    QString play;
    QString url;
    QString json;
    int entries = 0;
    int chunk = 0;
    bool exit = false;
    // The demo's list of a real folder.
    PlayerListInfo demoHeader;
    QList<PlayerFileInfo> demoEntries;
    PhotoListInfo photoHeader;
    QList<PhotoFileInfo> photoEntries;
};

void Print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int HoldLock(const QString &path, qint64 announcedPid)
{
    QLockFile lock(path);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(10000)) {
        Print(QStringLiteral("busy"));
        return 1;
    }
    if (announcedPid != 0) {
        // The holder's pid is the file's first line; the kernel lock stays with this process.
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        QByteArray content = file.readAll();
        content = QByteArray::number(announcedPid) + content.mid(content.indexOf('\n'));
        file.resize(0);
        file.write(content);
        file.close();
    }
    Print(QStringLiteral("locked"));
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    input.readAll();
    return 0;
}

QString Sha1Of(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QList<PlayerFileInfo> PlayerEntries(const Options &options)
{
    QList<PlayerFileInfo> entries;
    for (int i = 0; i < options.entries; ++i) {
        const QString id = QStringLiteral("f%1").arg(i);
        entries.append({QStringLiteral("文件%1.mp4").arg(i, 4, 10, QLatin1Char('0')),
                        id,
                        QStringLiteral("pc%1").arg(i),
                        Sha1Of(id),
                        options.folder});
    }
    return entries;
}

QList<PhotoFileInfo> PhotoEntries(const Options &options)
{
    QList<PhotoFileInfo> entries;
    for (int i = 0; i < options.entries; ++i) {
        const QString id = QStringLiteral("f%1").arg(i);
        entries.append({id,
                        QStringLiteral("照片%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                        Sha1Of(id),
                        QStringLiteral("pc%1").arg(i),
                        1024 * (i + 1)});
    }
    return entries;
}

// Sends what the options ask for; true when nothing waits for replies.
bool SendWork(FakeMain &fake, const Options &options)
{
    switch (options.program) {
    case CompanionProgram::Music:
    case CompanionProgram::Player: {
        if (!options.demoEntries.isEmpty()) {
            fake.SendPlayerList(options.demoHeader, options.demoEntries);
            return false;
        }
        PlayerListInfo header;
        header.userId = options.user;
        header.cookie = options.cookie;
        header.folderId = options.folder;
        header.fileId = options.play;
        header.firstChunk = 1;
        fake.SendPlayerList(header, PlayerEntries(options));
        return false;
    }
    case CompanionProgram::Photo: {
        if (!options.photoEntries.isEmpty()) {
            fake.SendPhotoList(options.photoHeader, options.photoEntries);
            return false;
        }
        PhotoListInfo header;
        header.userId = options.user;
        header.cookie = options.cookie;
        header.folderId = options.folder;
        header.firstChunk = 1;
        const QList<PhotoFileInfo> entries = PhotoEntries(options);
        header.first = entries.value(0);
        fake.SendPhotoList(header, entries);
        return false;
    }
    case CompanionProgram::DocViewer: {
        DocViewerInfo record;
        record.userId = options.user;
        record.cookie = options.cookie;
        record.fileId = options.play;
        record.url = options.url;
        fake.SendDocument(record);
        return true;
    }
    case CompanionProgram::Support:
        if (!options.json.isEmpty())
            fake.SendJson(QJsonDocument::fromJson(options.json.toUtf8()).object());
        return true;
    }
    return true;
}

// The settings document the main client sends, naming the holder of its lock.
QString SupportSettings(const Options &options, const QString &lockFile, qint64 pid, int logLevel)
{
    const QJsonObject settings{{"user_id", options.user},
                               {"cookie", options.cookie},
                               {"setting", 0},
                               {"user_agent", "vyn-fakemain"},
                               {"pid", double(pid)},
                               {"lockfile", lockFile},
                               {"loglevel", logLevel}};
    return QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
}

bool ReadCookieFile(const QString &path, QString *cookie)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Print(QStringLiteral("cannot read ") + path);
        return false;
    }
    *cookie = QString::fromUtf8(file.readAll().trimmed());
    return true;
}

int RunProgram(QCoreApplication &app, const Options &options)
{
    FakeMain fake(options.program);
    if (options.chunk > 0)
        fake.SetChunking({options.chunk});
    int readCompleted = 0;
    auto finish = [&] {
        if (options.exit)
            fake.SendExit(options.user);
    };
    QObject::connect(&fake, &FakeMain::connected, [&] {
        if (SendWork(fake, options))
            finish();
    });
    QObject::connect(&fake, &FakeMain::replyReceived, [&](const SubAppInfo &reply) {
        Print(QStringLiteral("reply %1 %2 %3 %4")
                  .arg(reply.command)
                  .arg(reply.taskCount)
                  .arg(reply.textA, reply.textB));
        if (reply.command != CMD_READ_COMPLETED)
            return;
        // The list is done once its last chunk is answered.
        if (++readCompleted == fake.ListRecordsSent() && fake.ListFinished())
            finish();
    });
    QObject::connect(&fake, &FakeMain::documentReceived, [](const QJsonObject &document) {
        Print(QStringLiteral("document ")
              + QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
    });
    QObject::connect(&fake, &FakeMain::disconnected, &app, [&app] { app.exit(0); });
    fake.Connect();
    return app.exec();
}

// The message client watches the lock named here once the channel closes.
int RunSupportDemo(QCoreApplication &app, Options options, qint64 mainPid, int logLevel)
{
    const QString mainLockPath = MainLockHolder::MainLockPath();
    QLockFile mainLock(mainLockPath);
    if (mainPid == 0) {
        if (mainLock.tryLock(100))
            mainPid = QCoreApplication::applicationPid();
        else if (!mainLock.getLockInfo(&mainPid, nullptr, nullptr))
            mainPid = 0;
    }
    options.json = SupportSettings(options, mainLockPath, mainPid, logLevel);
    return RunProgram(app, options);
}
} // namespace

// Lists the demo folder for the options' program; false once it printed why not.
bool LoadDemoFolder(Options &options, const QString &folderName)
{
    QString error;
    bool loaded = false;
    int count = 0;
    QString folderId;
    if (options.program == CompanionProgram::Photo) {
        loaded = DemoFolder::LoadPhotos(folderName,
                                        QStringLiteral("西湖.jpg"),
                                        options.user,
                                        options.cookie,
                                        &options.photoHeader,
                                        &options.photoEntries,
                                        &error);
        count = options.photoEntries.size();
        folderId = options.photoHeader.folderId;
    } else {
        loaded = DemoFolder::Load(folderName,
                                  options.user,
                                  options.cookie,
                                  &options.demoHeader,
                                  &options.demoEntries,
                                  &error);
        count = options.demoEntries.size();
        folderId = options.demoHeader.folderId;
    }
    Print(loaded ? QStringLiteral("files %1 folder %2").arg(count).arg(folderId) : error);
    return loaded;
}

// Lists the demo folder, starts its program when it does not run, and sends the list.
int RunFolderDemo(QCoreApplication &app, Options options, const QString &folderName)
{
    UseSystemProxy();
    if (!LoadDemoFolder(options, folderName))
        return 1;
    QLockFile mainLock(MainLockHolder::MainLockPath());
    mainLock.tryLock(100);
    const CompanionInfo &info = CompanionInfoOf(options.program);
    const QString name = QLatin1String(info.name);
    if (!IsAppRunning(name, QString::fromLatin1(info.appId))) {
        const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        if (!QProcess::startDetached(program, {})) {
            Print(QStringLiteral("cannot start ") + program);
            return 1;
        }
    }
    return RunProgram(app, options);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption holdLock(QStringLiteral("hold-lock"), {}, QStringLiteral("path"));
    const QCommandLineOption pid(QStringLiteral("pid"), {}, QStringLiteral("pid"));
    const QCommandLineOption program(QStringLiteral("program"), {}, QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"), {}, QStringLiteral("id"), "10001");
    const QCommandLineOption cookie(QStringLiteral("cookie"),
                                    {},
                                    QStringLiteral("text"),
                                    QStringLiteral("UID=10001; CID=fakemain"));
    const QCommandLineOption folder(QStringLiteral("folder"), {}, QStringLiteral("id"), "0");
    const QCommandLineOption play(QStringLiteral("play"), {}, QStringLiteral("id"));
    const QCommandLineOption entries(QStringLiteral("entries"), {}, QStringLiteral("count"), "0");
    const QCommandLineOption chunk(QStringLiteral("chunk"), {}, QStringLiteral("bytes"), "0");
    const QCommandLineOption url(QStringLiteral("url"), {}, QStringLiteral("address"));
    const QCommandLineOption json(QStringLiteral("json"), {}, QStringLiteral("text"));
    const QCommandLineOption exit(QStringLiteral("exit"));
    const QCommandLineOption demo(QStringLiteral("demo"), {}, QStringLiteral("program"));
    const QCommandLineOption cookieFile(QStringLiteral("cookie-file"), {}, QStringLiteral("path"));
    const QCommandLineOption mainPid(QStringLiteral("main-pid"), {}, QStringLiteral("pid"));
    const QCommandLineOption logLevel(
        QStringLiteral("log-level"), {}, QStringLiteral("level"), "0");
    parser.addOptions({holdLock,
                       pid,
                       program,
                       user,
                       cookie,
                       folder,
                       play,
                       entries,
                       chunk,
                       url,
                       json,
                       exit,
                       demo,
                       cookieFile,
                       mainPid,
                       logLevel});
    parser.process(app);

    if (parser.isSet(holdLock))
        return HoldLock(parser.value(holdLock), parser.value(pid).toLongLong());
    if (parser.isSet(demo)) {
        const QString which = parser.value(demo);
        if (which != QLatin1String("support") && which != QLatin1String("music")
            && which != QLatin1String("player") && which != QLatin1String("photo")) {
            Print(QStringLiteral("--demo knows only: support music player photo"));
            return 2;
        }
        Options options;
        options.user = parser.value(user);
        options.cookie = parser.value(cookie);
        if (parser.isSet(cookieFile) && !ReadCookieFile(parser.value(cookieFile), &options.cookie))
            return 2;
        if (which == QLatin1String("music")) {
            options.program = CompanionProgram::Music;
            return RunFolderDemo(app, options, QStringLiteral("音乐"));
        }
        if (which == QLatin1String("player")) {
            options.program = CompanionProgram::Player;
            return RunFolderDemo(app, options, QStringLiteral("视频"));
        }
        if (which == QLatin1String("photo")) {
            options.program = CompanionProgram::Photo;
            return RunFolderDemo(app, options, QStringLiteral("照片"));
        }
        options.program = CompanionProgram::Support;
        return RunSupportDemo(
            app, options, parser.value(mainPid).toLongLong(), parser.value(logLevel).toInt());
    }
    if (!kPrograms.contains(parser.value(program))) {
        Print(QStringLiteral("--program must be one of: ") + kPrograms.keys().join(' '));
        return 2;
    }
    Options options;
    options.program = kPrograms.value(parser.value(program));
    options.user = parser.value(user);
    options.cookie = parser.value(cookie);
    options.folder = parser.value(folder);
    options.play = parser.value(play);
    options.url = parser.value(url);
    options.json = parser.value(json);
    options.entries = parser.value(entries).toInt();
    options.chunk = parser.value(chunk).toInt();
    options.exit = parser.isSet(exit);
    return RunProgram(app, options);
}
