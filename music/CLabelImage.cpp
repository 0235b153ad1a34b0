/*
 * Hands the label's pixmap to the shared circle painter, a null one without picture.
 */
#include "CLabelImage.h"

#include "common/widgets/CircularPicture.h"

namespace music {
CLabelImage::CLabelImage(QWidget *parent)
    : QLabel(parent)
{}

void CLabelImage::paintEvent(QPaintEvent *)
{
    PaintCircularPicture(this, pixmap(Qt::ReturnByValue));
}
} // namespace music
