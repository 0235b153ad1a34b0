/*
 * Sets the application-wide font, registering the fallback family before the font is applied.
 */
#include "AppFont.h"

#include <QApplication>
#include <QFont>

void SetApplicationFont()
{
    const QString family = QStringLiteral("微软雅黑");
    QFont::insertSubstitution(family, QStringLiteral("WenQuanYi Micro Hei"));
    QFont font(family);
    font.setPointSize(10);
    QApplication::setFont(font);
}
