#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

// The shared widgets name their images and open their links through these
// hooks, so each program decides where images come from and how pages open:
// the main client from its state holder, a companion from its own resources.
namespace WidgetHooks {
using ImageSource = std::function<QPixmap(const QString &name)>;
using UrlOpener = std::function<bool(const QString &url, const QString &extra)>;

// An empty function restores the default.
void SetImageSource(ImageSource source);
void SetUrlOpener(UrlOpener opener);

// Default: the resource ":img/<name>.png".
QPixmap Image(const QString &name);
// Default: the system browser; extra is dropped.
bool OpenUrl(const QString &url, const QString &extra);
} // namespace WidgetHooks
