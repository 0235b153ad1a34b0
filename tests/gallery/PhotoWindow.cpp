// Gallery entries of the photo viewer: a picture with its panel, the loading
// animation, a refused picture with its red toast, and the remove box.
#include "Gallery.h"
#include "common/CompanionRecords.h"
#include "photo/MainWindow.h"
#include "photo/MyMessageBox.h"
#include "photo/PhotoDataCenter.h"
#include "testing/support/TestPictures.h"

#include <QFile>

namespace {
const char *const kNames[] = {"西湖日落.jpg", "外滩夜景.png", "黄山云海.jpg", "故宫雪景.jpg"};

// A window that took a list of hashless pictures: its fetcher never fetches,
// so what it shows is what the entry puts into the cache.
photo::MainWindow *Window()
{
    PhotoListInfo record;
    record.userId = QStringLiteral("gallery");
    record.folderId = QStringLiteral("album");
    record.firstChunk = 1;
    int id = 0;
    for (const char *name : kNames)
        record.entries.append(
            {QStringLiteral("g%1").arg(id++), QString::fromUtf8(name), {}, {}, 1000});
    record.first = record.entries.first();
    auto *window = new photo::MainWindow;
    window->resize(1024, 700);
    window->show();
    window->onReadyRead(record.Encode());
    return window;
}

void Cache(photo::MainWindow *window, const QString &id, const QByteArray &bytes)
{
    QFile file(window->OriginDir() + id);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QWidget *PictureWindow()
{
    photo::MainWindow *window = Window();
    Cache(window, QStringLiteral("g0"), TestPictures::Still(QSize(1600, 1000), "JPEG"));
    window->OnSetImage(QStringLiteral("g0"), QString::fromUtf8(kNames[0]), 1);
    return window;
}

QWidget *LoadingWindow()
{
    return Window();
}

QWidget *RefusedWindow()
{
    photo::MainWindow *window = Window();
    window->OnForbiddenImage(
        QStringLiteral("g0"),
        2003,
        QStringLiteral("该图片涉嫌违规，暂不支持预览@@@2003@@@g0@@@5F1A2B@@@ap1@@@lb1"));
    Cache(window, QStringLiteral("g0"), QByteArray());
    window->OnSetImage(QStringLiteral("g0"), QString::fromUtf8(kNames[0]), 1);
    return window;
}

QWidget *RemoveBox()
{
    auto *box = new photo::MyMessageBox(QStringLiteral("信息提示"),
                                        QStringLiteral("确认要删除选中的文件到回收站？"));
    box->SetDetailText(QStringLiteral("删除的文件可在15天内从回收站还原，回收站不占云空间哦。"));
    return box;
}
} // namespace

VYN_GALLERY("photo_window", PictureWindow, Gallery::Program::Photo);
VYN_GALLERY("photo_loading", LoadingWindow, Gallery::Program::Photo);
VYN_GALLERY("photo_refused", RefusedWindow, Gallery::Program::Photo);
VYN_GALLERY("photo_remove_box", RemoveBox, Gallery::Program::Photo);
