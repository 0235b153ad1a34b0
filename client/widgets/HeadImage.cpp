/*
 * Tries the user's cached file first and loads the built-in picture only if the pixmap is still
 * null.
 */
#include "HeadImage.h"

#include "client/core/VipLevel.h"

#include <QFileInfo>

QPixmap GetHeadImage(const QString &userId, bool *cached)
{
    QPixmap face;
    const QString path = GetHeadImagePath(userId);
    if (!userId.isEmpty() && QFileInfo(path).isFile())
        face.load(path);
    // Set before the fallback, which would fill the pixmap too.
    if (cached)
        *cached = !face.isNull();
    if (face.isNull())
        face.load(QStringLiteral(":/img/head.png"));
    return face;
}
