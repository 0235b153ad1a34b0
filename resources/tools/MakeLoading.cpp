// Build-time tool: draws the loading animation of the tip overlay and writes it
// as a looping GIF. Frames are drawn on the overlay bar's own colour, so the
// picture needs no transparency and its edges stay smooth.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdio>
#include <gif_lib.h>
#include <vector>

namespace {
const int kSide = 32;
const int kFrames = 12;
const int kDelayCs = 8;
const QColor kBar(0x48, 0x53, 0x5C);

QImage Frame(int step)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(kBar);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(3.5, 3.5, kSide - 7, kSide - 7);
    QColor faint = Qt::white;
    faint.setAlphaF(0.35);
    painter.setPen(QPen(faint, 5));
    painter.drawEllipse(ring);
    // A quarter arc runs round the faint ring; Qt counts angles in 1/16 degree.
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, (90 - step * 360 / kFrames) * 16, -90 * 16);
    return image;
}

// Palette entry k is the bar colour mixed with k/255 white: frames hold nothing else.
ColorMapObject *Palette()
{
    ColorMapObject *map = GifMakeMapObject(256, nullptr);
    for (int k = 0; k < 256; ++k) {
        map->Colors[k].Red = GifByteType(kBar.red() + (255 - kBar.red()) * k / 255);
        map->Colors[k].Green = GifByteType(kBar.green() + (255 - kBar.green()) * k / 255);
        map->Colors[k].Blue = GifByteType(kBar.blue() + (255 - kBar.blue()) * k / 255);
    }
    return map;
}

bool PutLoop(GifFileType *gif)
{
    static const unsigned char loop[3] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
           && EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK
           && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK
           && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool PutFrame(GifFileType *gif, const QImage &image)
{
    GraphicsControlBlock control = {DISPOSE_DO_NOT, false, kDelayCs, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK
        || EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr) != GIF_OK) {
        return false;
    }
    std::vector<GifPixelType> line(kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int green = qGreen(image.pixel(x, y));
            line[x]
                = GifPixelType(qBound(0, (green - kBar.green()) * 255 / (255 - kBar.green()), 255));
        }
        if (EGifPutLine(gif, line.data(), kSide) != GIF_OK)
            return false;
    }
    return true;
}

bool Write(const char *path)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path, false, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    ColorMapObject *palette = Palette();
    bool ok = EGifPutScreenDesc(gif, kSide, kSide, 8, 0, palette) == GIF_OK && PutLoop(gif);
    for (int step = 0; ok && step < kFrames; ++step)
        ok = PutFrame(gif, Frame(step));
    GifFreeMapObject(palette);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeLoading <out.gif>\n");
        return 2;
    }
    if (!Write(argv[1])) {
        std::fprintf(stderr, "MakeLoading: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
