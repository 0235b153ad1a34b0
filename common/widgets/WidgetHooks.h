#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

// The shared widgets name their images and open their links through these
// hooks, so each program decides where images come from and how pages open:
// the main client from its state holder, a companion from its resources.
namespace WidgetHooks {
using ImageSource = std::function<QPixmap(const QString &name)>;
using UrlOpener = std::function<bool(const QString &url, const QString &extra)>;
using ImageWatcher = std::function<void(const QString &name, const QPixmap &image)>;

// An empty function restores the default.
void SetImageSource(ImageSource source);
void SetUrlOpener(UrlOpener opener);

// Default: ResourceImage.
QPixmap Image(const QString &name);
// Image of the name followed by the primary screen's scale suffix ("",
// "@2x" or "@3x"): for a program's own pictures drawn once per scale.
QPixmap ScaledImage(const QString &name);
// Default: the system browser; extra is dropped.
bool OpenUrl(const QString &url, const QString &extra);

// The rule of every program without a source of its own: the program's own
// picture ":img/<name>.png" first, else the one every program compiles in at
// the primary screen's scale (":img/x1/<name>.png", ":img/x2/<name>@2x.png",
// ":img/x3/<name>@3x.png"). Null when neither exists.
QPixmap ResourceImage(const QString &name);

// Sees every name asked of Image and the picture it gave; empty to stop.
void SetImageWatcherForTest(ImageWatcher watcher);
} // namespace WidgetHooks
