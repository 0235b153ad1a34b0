/*
 * Paints the label's pixmap through PaintCircularPicture instead of the base class's drawing.
 */
#include "CLabelImage.h"

#include "common/widgets/CircularPicture.h"

CLabelImage::CLabelImage(QWidget *parent)
    : ImageButton(parent)
{}

void CLabelImage::paintEvent(QPaintEvent *)
{
    PaintCircularPicture(this, pixmap(Qt::ReturnByValue));
}
