#pragma once

#include "ImageButton.h"

// A clickable picture clipped to its inscribed ellipse (user pictures).
class CLabelImage : public ImageButton
{
    Q_OBJECT
public:
    explicit CLabelImage(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
