// Gallery entries of the video player's two file dialogs (打开本地文件 and
// 上传本地字幕) over a folder of samples, a name typed in.
#include "Gallery.h"
#include "player/controls/PlayerFileDialog.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

namespace {
QString SampleFolder()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        QDir(folder.path()).mkdir(QStringLiteral("字幕"));
        for (const char *name : {"海边 第01集.mp4",
                                 "海边 第02集.MKV",
                                 "城市夜景.mov",
                                 "海边 第01集.srt",
                                 "海边 第01集.ASS",
                                 "说明.txt"}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write("sample");
        }
        return folder.path();
    }();
    return path;
}

QWidget *FileDialog(const QString &filter, const QString &typed)
{
    auto *dialog = new player::PlayerFileDialog(nullptr, SampleFolder(), filter);
    dialog->resize(760, 460);
    // The folder is read on a thread of the model: the picture waits for it.
    if (auto *model = dialog->findChild<QFileSystemModel *>()) {
        QEventLoop loop;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    dialog->selectFile(typed);
    return dialog;
}
} // namespace

VYN_GALLERY(
    "player_open_local_file",
    [] {
        return FileDialog(player::PlayerFileDialog::VideoFilter(),
                          QString::fromUtf8("海边 第02集.MKV"));
    },
    Gallery::Program::Player);
VYN_GALLERY(
    "player_upload_subtitle",
    [] {
        return FileDialog(player::PlayerFileDialog::SubtitleFilter(),
                          QString::fromUtf8("海边 第01集.srt"));
    },
    Gallery::Program::Player);
