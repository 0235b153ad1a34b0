#pragma once

#include <QByteArray>
#include <QSize>

// Pictures made at run time for the photo viewer's tests and demo.
namespace TestPictures {
// A gradient of the given size in the format ("PNG", "JPEG"), padded with
// trailing bytes the decoders skip up to padTo bytes when padTo is larger.
QByteArray Still(QSize size, const char *format, int padTo = 0);
// A small animated GIF of a few frames.
QByteArray AnimatedGif();
} // namespace TestPictures
