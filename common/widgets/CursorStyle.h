#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

// Which edge or corner of a window the pointer is on, for resizing by the
// 3-pixel border of a frameless window.
class CursorStyle : public QObject
{
    Q_OBJECT
public:
    enum Region {
        None = 0,
        Left,
        Right,
        Top,
        Bottom,
        TopLeft,
        BottomLeft,
        TopRight,
        BottomRight,
    };

    explicit CursorStyle(QObject *parent = nullptr);

    void HitTest(QPoint global, QRect geometry);
    int GetRegion() const { return m_region; }

private:
    int m_region = None;
};
