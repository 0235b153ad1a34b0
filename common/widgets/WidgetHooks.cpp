/*
 * Keeps one replaceable function each for finding images, opening links and watching image
 * requests, shared by the whole process. Image and OpenUrl use the function that was set and fall
 * back to the built-in behaviour when it is empty. ScaledImage goes through Image, so a custom
 * source receives the name with the suffix already added.
 */
#include "WidgetHooks.h"

#include "common/ImageScale.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace {
// A static inside a function is built on first use, so a hook can be set even while other globals
// are still being initialised.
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

int PrimaryScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the ratio is taken as 1.0.
    return ImageScale::Of(screen ? screen->devicePixelRatio() : 1.0);
}

QString SharedImagePath(const QString &name)
{
    const int scale = PrimaryScale();
    return QStringLiteral(":img/x%1/").arg(scale) + name + ImageScale::Suffix(scale)
           + QStringLiteral(".png");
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
    // The watcher runs after the lookup and also sees null pictures, which makes missing names
    // noticeable.
    if (Watcher())
        Watcher()(name, image);
    return image;
}

QPixmap WidgetHooks::ScaledImage(const QString &name)
{
    return Image(name + ImageScale::Suffix(PrimaryScale()));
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
    // An address that does not parse returns false without reaching the desktop.
    return parsed.isValid() && QDesktopServices::openUrl(parsed);
}
