#pragma once

#include <QRect>

// Implemented by a widget that hosts draggable label chips: the rectangle,
// in its own coordinates, that a dragged chip stays inside. Right and bottom
// are inclusive edges.
class LabelDragArea
{
public:
    virtual ~LabelDragArea() = default;
    virtual QRect GetDragArea() const = 0;
};
