/*
 * Fixes the application font and replaces named images with coloured squares.
 */
#include "WidgetFixture.h"

#include "common/widgets/WidgetHooks.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFont>
#include <QPixmap>

void WidgetFixture::UseFixedFont()
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(9);
    QApplication::setFont(font);
}

QColor WidgetFixture::ColorOf(const QString &imageName)
{
    // The first three digest bytes become red, green and blue, so a name keeps its colour between
    // runs. Unsigned casts keep bytes above 127 from turning negative.
    const QByteArray digest = QCryptographicHash::hash(imageName.toUtf8(), QCryptographicHash::Md5);
    return QColor(quint8(digest[0]), quint8(digest[1]), quint8(digest[2]));
}

void WidgetFixture::UseColorImages()
{
    WidgetHooks::SetImageSource([](const QString &name) {
        QPixmap pixmap(16, 16);
        pixmap.fill(ColorOf(name));
        return pixmap;
    });
}
