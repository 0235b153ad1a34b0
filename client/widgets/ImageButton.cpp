/*
 * Accepts each mouse release, so it does not travel on to the parent, and emits clicked.
 */
#include "ImageButton.h"

#include <QMouseEvent>

ImageButton::ImageButton(QWidget *parent)
    : QLabel(parent)
{}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit clicked();
}
