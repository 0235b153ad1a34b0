#include "WidgetHooks.h"

#include <QDesktopServices>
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
} // namespace

void WidgetHooks::SetImageSource(ImageSource source)
{
    Source() = std::move(source);
}

void WidgetHooks::SetUrlOpener(UrlOpener opener)
{
    Opener() = std::move(opener);
}

QPixmap WidgetHooks::Image(const QString &name)
{
    if (Source())
        return Source()(name);
    return QPixmap(QStringLiteral(":img/") + name + QStringLiteral(".png"));
}

bool WidgetHooks::OpenUrl(const QString &url, const QString &extra)
{
    if (Opener())
        return Opener()(url, extra);
    const QUrl parsed(url, QUrl::TolerantMode);
    return parsed.isValid() && QDesktopServices::openUrl(parsed);
}
