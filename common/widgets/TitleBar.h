#pragma once

#include <QPoint>
#include <QString>

class CLabelButton;
class QFrame;
class QLabel;
class QMouseEvent;
class QObject;
class QWidget;

// The drawn title bar that the frameless bases share: an optional title with a
// separator line, close, maximise and minimise buttons laid out from the right,
// dragging by the band along the top, and the grey one-pixel frame.
class TitleBar
{
public:
    // The buttons (and, withTitle, the title label and separator) become
    // children of window; maximise and minimise start hidden unless showAll.
    TitleBar(QWidget *window, bool withTitle, bool showAll);

    CLabelButton *CloseButton() const { return m_close; }
    CLabelButton *MaximizeButton() const { return m_max; }
    CLabelButton *MinimizeButton() const { return m_min; }

    void SetTitle(const QString &text);
    void SetBackgroundImage(const QString &name) { m_backgroundImage = name; }
    void SetCloseButtonStyle(bool popup, bool white);
    void HideButtons(bool min, bool max, bool close);

    // The title label and separator, then the buttons.
    void LayoutTitle();
    void LayoutButtons();

    // Maximise and minimise clicks; false for any other sender (the close
    // button is left to the window, whose close action differs).
    bool HandleWindowButton(QObject *sender);

    void Press(QMouseEvent *event);
    void Move(QMouseEvent *event);
    void Release(QMouseEvent *event);

    // Paints the window: the style's background (so style sheets apply), then
    // the background image or a white fill, and the grey frame.
    void Paint();

private:
    void ToggleMaximized();

    QWidget *m_window;
    CLabelButton *m_close;
    CLabelButton *m_max;
    CLabelButton *m_min;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_windowPos;
    QLabel *m_title = nullptr;
    QString m_titleText;
    QFrame *m_separator = nullptr;
    QString m_backgroundImage;
};
