/*
 * Clips a painter on the widget to an ellipse and stretches the picture over its rectangle, so it
 * belongs inside the widget's paint event.
 */
#include "CircularPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

void PaintCircularPicture(QWidget *widget, const QPixmap &picture)
{
    if (picture.isNull())
        return;
    QPainter painter(widget);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(widget->rect()));
    painter.setClipPath(circle);
    painter.drawPixmap(widget->rect(), picture);
}
