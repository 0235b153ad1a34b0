/*
 * Connects the shared widgets to the client through two callbacks; when the lookup leaves the
 * pointer null, the widget gets an empty pixmap.
 */
#include "WidgetSetup.h"

#include "DesktopLinks.h"
#include "client/core/DataCenter.h"
#include "common/widgets/WidgetHooks.h"

void InstallWidgetHooks()
{
    WidgetHooks::SetImageSource([](const QString &name) {
        QPixmap *pixmap = nullptr;
        DataCenter::GetInstance()->GetPixmap(name, &pixmap, false);
        return pixmap ? *pixmap : QPixmap();
    });
    WidgetHooks::SetUrlOpener(
        [](const QString &url, const QString &extra) { return OpenUrl(url, extra); });
}
