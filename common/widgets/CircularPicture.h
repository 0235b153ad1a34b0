#pragma once

class QPixmap;
class QWidget;

// Paints the picture over the whole widget, clipped to the widget's inscribed
// ellipse (round user and album pictures). Nothing for a null picture.
void PaintCircularPicture(QWidget *widget, const QPixmap &picture);
