// Build-time tool: writes a picture as a Windows icon file: <in.png> <out.ico>.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: MakeIcon <in.png> <out.ico>\n");
        return 2;
    }
    const QImage image(args.at(1));
    if (image.isNull() || !image.save(args.at(2), "ICO")) {
        std::fprintf(stderr, "MakeIcon: cannot convert %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
