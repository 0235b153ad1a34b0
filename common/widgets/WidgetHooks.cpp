#include "WidgetHooks.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace {
WidgetHooks::ImageSource &Source()
{
    static WidgetHooks::ImageSource source;
    return source;
}

WidgetHooks::UrlOpener &Opener()
{
    static WidgetHooks::UrlOpener opener;
    return opener;
}

WidgetHooks::ImageWatcher &Watcher()
{
    static WidgetHooks::ImageWatcher watcher;
    return watcher;
}

QString SharedImagePath(const QString &name)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (ratio < 1.5)
        return QStringLiteral(":img/x1/") + name + QStringLiteral(".png");
    if (ratio < 2.5)
        return QStringLiteral(":img/x2/") + name + QStringLiteral("@2x.png");
    return QStringLiteral(":img/x3/") + name + QStringLiteral("@3x.png");
}
} // namespace

void WidgetHooks::SetImageSource(ImageSource source)
{
    Source() = std::move(source);
}

void WidgetHooks::SetUrlOpener(UrlOpener opener)
{
    Opener() = std::move(opener);
}

void WidgetHooks::SetImageWatcherForTest(ImageWatcher watcher)
{
    Watcher() = std::move(watcher);
}

QPixmap WidgetHooks::Image(const QString &name)
{
    const QPixmap image = Source() ? Source()(name) : ResourceImage(name);
    if (Watcher())
        Watcher()(name, image);
    return image;
}

QPixmap WidgetHooks::ResourceImage(const QString &name)
{
    const QPixmap own(QStringLiteral(":img/") + name + QStringLiteral(".png"));
    if (!own.isNull())
        return own;
    return QPixmap(SharedImagePath(name));
}

bool WidgetHooks::OpenUrl(const QString &url, const QString &extra)
{
    if (Opener())
        return Opener()(url, extra);
    const QUrl parsed(url, QUrl::TolerantMode);
    return parsed.isValid() && QDesktopServices::openUrl(parsed);
}
