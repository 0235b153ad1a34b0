#pragma once

#include <QLabel>

namespace music {
// A picture label that paints its picture clipped to a circle.
class CLabelImage : public QLabel
{
    Q_OBJECT
public:
    explicit CLabelImage(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
} // namespace music
