// Build-time tool: draws a loading wheel and writes it as a looping GIF: white
// on the tip overlay's bar, or with "light" blue on a white page (the review
// prompt of a share). Frames are drawn on the background they are shown on,
// so the picture needs no transparency and its edges stay smooth.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdio>
#include <gif_lib.h>
#include <vector>

namespace {
int s_side = 32;
const int kFrames = 12;
const int kDelayCs = 8;
QColor s_back(0x48, 0x53, 0x5C);
QColor s_ink(Qt::white);

QImage Frame(int step)
{
    QImage image(s_side, s_side, QImage::Format_RGB32);
    image.fill(s_back);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = s_side / 6.4;
    const QRectF ring(pen * 0.7, pen * 0.7, s_side - pen * 1.4, s_side - pen * 1.4);
    QColor faint = s_ink;
    faint.setAlphaF(0.35);
    painter.setPen(QPen(faint, pen));
    painter.drawEllipse(ring);
    // A quarter arc runs round the faint ring; Qt counts angles in 1/16 degree.
    painter.setPen(QPen(s_ink, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, (90 - step * 360 / kFrames) * 16, -90 * 16);
    return image;
}

int Mix(int back, int ink, int k)
{
    return back + (ink - back) * k / 255;
}

// Palette entry k is the background mixed with k/255 ink: frames hold nothing else.
ColorMapObject *Palette()
{
    ColorMapObject *map = GifMakeMapObject(256, nullptr);
    for (int k = 0; k < 256; ++k) {
        map->Colors[k].Red = GifByteType(Mix(s_back.red(), s_ink.red(), k));
        map->Colors[k].Green = GifByteType(Mix(s_back.green(), s_ink.green(), k));
        map->Colors[k].Blue = GifByteType(Mix(s_back.blue(), s_ink.blue(), k));
    }
    return map;
}

// How much ink a pixel holds, read on the green channel, which differs most in both.
int InkOf(QRgb pixel)
{
    const int span = s_ink.green() - s_back.green();
    return qBound(0, (qGreen(pixel) - s_back.green()) * 255 / span, 255);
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
        || EGifPutImageDesc(gif, 0, 0, s_side, s_side, false, nullptr) != GIF_OK) {
        return false;
    }
    std::vector<GifPixelType> line(s_side);
    for (int y = 0; y < s_side; ++y) {
        for (int x = 0; x < s_side; ++x) {
            line[x] = GifPixelType(InkOf(image.pixel(x, y)));
        }
        if (EGifPutLine(gif, line.data(), s_side) != GIF_OK)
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
    bool ok = EGifPutScreenDesc(gif, s_side, s_side, 8, 0, palette) == GIF_OK && PutLoop(gif);
    for (int step = 0; ok && step < kFrames; ++step)
        ok = PutFrame(gif, Frame(step));
    GifFreeMapObject(palette);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2 && !(argc == 3 && qstrcmp(argv[2], "light") == 0)) {
        std::fprintf(stderr, "usage: MakeLoading <out.gif> [light]\n");
        return 2;
    }
    if (argc == 3) {
        s_back = Qt::white;
        s_ink = QColor(0x27, 0x77, 0xf8);
        s_side = 96;
    }
    if (!Write(argv[1])) {
        std::fprintf(stderr, "MakeLoading: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
