#pragma once

#include "CursorStyle.h"

#include <QObject>

#include <functional>

class QMouseEvent;
class QHoverEvent;
class QWidget;

// Gives a frameless top-level window dragging by a wide band along its top,
// resizing by its 3-pixel edges with the matching cursors, and maximising by
// a double-click in the band. It only watches: events still reach the window.
// Each program chooses its band and what the double-click runs.
class WindowStyle : public QObject
{
    Q_OBJECT
public:
    explicit WindowStyle(QObject *parent = nullptr);

    void Attach(QWidget *target);
    // The band is (x + left, y + top, width - rightInset, height) of the
    // window's geometry; (120, 3, 400, 50) unless set.
    void SetDragBand(int left, int top, int rightInset, int height);
    // Runs on a double-click in the band instead of the plain maximise toggle.
    void SetToggle(std::function<void()> toggle);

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
    // Leaves room for a logo on the left and the title buttons on the right.
    struct DragBand
    {
        int left;
        int top;
        int rightInset;
        int height;
    } m_band{120, 3, 400, 50};
    std::function<void()> m_toggle;
    bool m_pressed = false;
    bool m_pressOnTarget = false;
    bool m_pressInBand = false;
    CursorStyle m_cursorStyle;
};
