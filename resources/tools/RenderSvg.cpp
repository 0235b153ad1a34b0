// Build-time tool: renders each SVG source at scales 1, 2 and 3 into
// <out>/x1/<name>.png, <out>/x2/<name>@2x.png and <out>/x3/<name>@3x.png.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {
// Returns false when the PNG cannot be written. The caller parses the SVG once and passes the same
// renderer for each scale.
bool Render(QSvgRenderer &renderer, int scale, const QString &path)
{
    // The size counts pixels: a default size of 16 × 16 at scale 3 gives 48 × 48. render() without
    // bounds fits the drawing to the whole image, so the painter needs no scaling.
    QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialized pixels, which would show wherever the drawing covers nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.save(path, "PNG");
}

bool RenderAll(const QString &outDir, const QString &svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    // Drops only the last suffix, so "a.b.svg" becomes "a.b".
    const QString name = QFileInfo(svg).completeBaseName();
    for (int scale = 1; scale <= 3; ++scale) {
        const QString dir = outDir + QStringLiteral("/x%1/").arg(scale);
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
        if (!QDir().mkpath(dir) || !Render(renderer, scale, dir + name + suffix + ".png"))
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: RenderSvg <out dir> <svg>...\n");
        return 2;
    }
    // The first failure ends the run; PNGs written before it stay.
    for (const QString &svg : args.mid(2)) {
        if (!RenderAll(args.at(1), svg)) {
            std::fprintf(stderr, "RenderSvg: cannot render %s\n", qPrintable(svg));
            return 1;
        }
    }
    return 0;
}
