#pragma once

#include <QColor>
#include <QLabel>
#include <QPoint>

namespace player {

// The subtitle label over the video, in the user's colour and size; the user
// drags it within the picture.
class CLyricWnd : public QLabel
{
    Q_OBJECT
public:
    explicit CLyricWnd(QWidget *parent);

    void SetColor(const QColor &color);
    void SetSize(int pixels);
    // Where a drag may place the label inside its parent.
    QRect DragBounds() const;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ApplyStyle(int backgroundAlpha);

    QColor m_color;
    int m_size = 25;
    bool m_dragging = false;
    QPoint m_startPos;
    QPoint m_startMouse;
};

} // namespace player
