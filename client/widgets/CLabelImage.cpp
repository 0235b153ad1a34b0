#include "CLabelImage.h"

#include <QPainter>
#include <QPainterPath>

CLabelImage::CLabelImage(QWidget *parent)
    : ImageButton(parent)
{}

void CLabelImage::paintEvent(QPaintEvent *)
{
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.setClipPath(circle);
    painter.drawPixmap(rect(), picture);
}
