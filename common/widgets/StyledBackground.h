#pragma once

class QPainter;
class QWidget;

// Draws the background a style sheet gives a widget; plain QWidget
// subclasses do not draw it on their own.
void PaintStyledBackground(QWidget *widget, QPainter &painter);
