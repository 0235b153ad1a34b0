#pragma once

#include <QList>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/types.h>

typedef struct _XDisplay Display;

// A real window manager (openbox) on the test display for the life of the
// object, and what it did, read back from the X server: the active window,
// the stacking order, the window states. The manager ends with the object,
// and with the test process should that die first.
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Starts openbox and waits until it manages the screen; false when there
    // is no display, no openbox, or another manager runs.
    bool Start(QString *error);
    // Ends it and waits until the screen is unmanaged again.
    void Stop();

    // The manager's active window; 0 when none.
    WId ActiveWindow() const;
    // The managed windows, bottom first.
    QList<WId> Stacking() const;
    // The last of the windows in the stacking order; 0 when none is managed.
    WId TopMost(const QList<WId> &windows) const;
    // The _NET_WM_STATE names of a window ("_NET_WM_STATE_MAXIMIZED_VERT", ...).
    QStringList States(WId window) const;
    bool Viewable(WId window) const;
    // The area that windows may cover, as the manager announces it.
    QRect WorkArea() const;
    // Where the window's own area lies on the screen, as the server has it.
    QRect ScreenGeometry(WId window) const;

private:
    bool Managed() const;
    QList<unsigned long> RootWindows(const char *property) const;

    Display *m_display = nullptr;
    pid_t m_pid = 0;
    QTemporaryDir m_home;
};
