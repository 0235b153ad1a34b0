/*
 * Builds picture files in memory: a still is painted and encoded by Qt, the animation is joined
 * from fixed byte strings.
 */
#include "TestPictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace TestPictures {

QByteArray Still(QSize size, const char *format, int padTo)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), gradient);
    // Painting ends before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // An encoded size of 700 with padTo 1000 gets 300 zero bytes; a picture already that large is
    // left as it is.
    if (padTo > bytes.size())
        bytes.append(QByteArray(padTo - bytes.size(), '\0'));
    return bytes;
}

QByteArray AnimatedGif()
{
    // Two 2x2 frames, red then blue, looping, 100 ms each. The pixel codes
    // alternate with clear codes, so the code width stays at three bits.
    const QByteArray header("GIF89a\x02\x00\x02\x00\xF1\x00\x00", 13);
    // Lengths are given because the strings hold zero bytes, which would otherwise end them early.
    const QByteArray palette("\xFF\x00\x00\x00\x00\xFF\x00\x00\x00\x00\x00\x00", 12);
    const QByteArray loop("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const QByteArray frameHead("\x21\xF9\x04\x00\x0A\x00\x00\x00"
                               "\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x04",
                               20);
    const QByteArray red("\x04\x41\x10\x05\x00", 5);
    const QByteArray blue("\x0C\xC3\x30\x05\x00", 5);
    return header + palette + loop + frameHead + red + frameHead + blue + QByteArray(";");
}

} // namespace TestPictures
