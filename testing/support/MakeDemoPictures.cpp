// Writes the demo drive's own pictures into the given folder: a JPEG, a PNG
// of exactly 1 MiB (shown whole), a JPEG just over 1 MiB (shown as its
// thumbnail first), an animated GIF and a PNG over 8192 pixels wide.
#include "TestPictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vyn_make_demo_pictures <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    const struct
    {
        const char *file;
        QByteArray bytes;
    } pictures[] = {
        {"a.jpg", TestPictures::Still(QSize(1600, 1000), "JPEG")},
        {"b.png", TestPictures::Still(QSize(1200, 800), "PNG", 1048576)},
        {"c.jpg", TestPictures::Still(QSize(2400, 1600), "JPEG", 1048577 + 4096)},
        {"d.gif", TestPictures::AnimatedGif()},
        {"e.png", TestPictures::Still(QSize(10000, 3000), "PNG")},
    };
    for (const auto &picture : pictures) {
        QFile file(out.filePath(QString::fromLatin1(picture.file)));
        if (!file.open(QIODevice::WriteOnly) || file.write(picture.bytes) != picture.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
