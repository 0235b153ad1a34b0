/*
 * Describes the widget's current state in a style option and has its style draw PE_Widget.
 */
#include "StyledBackground.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

void PaintStyledBackground(QWidget *widget, QPainter &painter)
{
    QStyleOption option;
    option.initFrom(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}
