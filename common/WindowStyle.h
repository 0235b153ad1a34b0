#pragma once

#include "CursorStyle.h"

#include <QObject>

class QMouseEvent;
class QHoverEvent;
class QWidget;

// Gives a frameless top-level window dragging by a wide band along its top,
// resizing by its 3-pixel edges with the matching cursors, and maximising by
// a double-click in the band. It only watches: events still reach the window.
class WindowStyle : public QObject
{
    Q_OBJECT
public:
    explicit WindowStyle(QObject *parent = nullptr);

    void Attach(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect Band() const;
    bool IsMaximizedOrFull() const;
    void OnPress(QMouseEvent *event);
    void OnRelease(QMouseEvent *event);
    void OnDoubleClick(QMouseEvent *event);
    void OnMove(QMouseEvent *event);
    void OnHover(QHoverEvent *event);
    void Resize(QPoint global);

    int m_dragX = 0;
    int m_dragY = 0;
    QWidget *m_target = nullptr;
    QWidget *m_window = nullptr;
    bool m_pressed = false;
    bool m_pressOnTarget = false;
    bool m_pressInBand = false;
    CursorStyle m_cursorStyle;
};
