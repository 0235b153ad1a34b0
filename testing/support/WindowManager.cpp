/*
 * Runs openbox as a child process on the test display and reads back, over an X connection of its
 * own, what it did. Start opens that connection and must come before the queries, which use it.
 * Managed tells Start and Stop, by the owner of the screen's manager selection, when the child has
 * taken over and when it is gone. Queries on window properties go through ReadList, where a
 * missing property gives an empty list.
 */
#include "WindowManager.h"

#include <QStandardPaths>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 10000;

// A property of 32-bit items (XIDs, atoms, cardinals); empty when missing.
QList<unsigned long> ReadList(Display *display, Window window, const char *name, Atom type)
{
    QList<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display,
                           window,
                           property,
                           0,
                           1024,
                           False,
                           type,
                           &actualType,
                           &format,
                           &count,
                           &after,
                           &data)
            == Success
        && data && format == 32) {
        // Xlib hands out 32-bit items as longs, 8 bytes each on 64-bit Linux, so they are read
        // through that type. The call above fetches up to 1024 items.
        const auto *values = reinterpret_cast<unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            items.append(values[i]);
    }
    if (data)
        XFree(data);
    return items;
}
} // namespace

WindowManager::WindowManager() = default;

WindowManager::~WindowManager()
{
    // The wait in Stop asks the server over m_display, so the connection closes after it.
    Stop();
    if (m_display)
        XCloseDisplay(m_display);
}

bool WindowManager::Start(QString *error)
{
    m_display = XOpenDisplay(nullptr);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (!m_display || program.isEmpty() || !m_home.isValid()) {
        *error = QStringLiteral("no display or no openbox");
        return false;
    }
    // Checked before the fork: with another manager's selection in place, the wait below would
    // succeed at once.
    if (Managed()) {
        *error = QStringLiteral("another window manager runs on the display");
        return false;
    }
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls are allowed.
    const QByteArray path = program.toLocal8Bit();
    const QByteArray config = "XDG_CONFIG_HOME=" + m_home.path().toLocal8Bit() + "/config";
    const QByteArray cache = "XDG_CACHE_HOME=" + m_home.path().toLocal8Bit() + "/cache";
    const QByteArray home = "HOME=" + m_home.path().toLocal8Bit();
    const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
    char *const argv[]
        = {const_cast<char *>(path.constData()), const_cast<char *>("--sm-disable"), nullptr};
    // The whole environment of the child: with these four variables the user's own openbox
    // settings stay out of the test.
    char *const envp[] = {const_cast<char *>(display.constData()),
                          const_cast<char *>(home.constData()),
                          const_cast<char *>(config.constData()),
                          const_cast<char *>(cache.constData()),
                          nullptr};
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // A crashed test must not leave its manager on the shared display.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, and then no signal would come; the
        // changed parent id shows it.
        if (getppid() != parent)
            _exit(1);
        execve(argv[0], argv, envp);
        // Reached when execve fails. _exit leaves out the exit handlers and buffers copied from
        // the test.
        _exit(127);
    }
    if (m_pid < 0 || !QTest::qWaitFor([this] { return Managed(); }, kWaitMs)) {
        *error = QStringLiteral("openbox did not take the screen");
        Stop();
        return false;
    }
    return true;
}

void WindowManager::Stop()
{
    // Guards more than a repeated call: kill with 0 or -1 would signal the test's process group or
    // every process it may reach.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
    // The server drops the manager's selection once it sees the connection
    // go; the next test on the display must find it unmanaged.
    if (!QTest::qWaitFor([this] { return !Managed(); }, kWaitMs))
        qWarning("the window manager's selection outlived it");
}

bool WindowManager::Managed() const
{
    // Screen 0 is managed by the owner of WM_S0.
    const QByteArray selection = "WM_S" + QByteArray::number(DefaultScreen(m_display));
    return XGetSelectionOwner(m_display, XInternAtom(m_display, selection.constData(), False))
           != None;
}

QList<unsigned long> WindowManager::RootWindows(const char *property) const
{
    return ReadList(m_display, DefaultRootWindow(m_display), property, XA_WINDOW);
}

WId WindowManager::ActiveWindow() const
{
    const QList<unsigned long> active = RootWindows("_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : WId(active.first());
}

QList<WId> WindowManager::Stacking() const
{
    QList<WId> windows;
    for (unsigned long window : RootWindows("_NET_CLIENT_LIST_STACKING"))
        windows.append(WId(window));
    return windows;
}

WId WindowManager::TopMost(const QList<WId> &windows) const
{
    const QList<WId> stacking = Stacking();
    // From the top down: with a stacking of 10, 20, 30 and the windows 10 and 20, the answer is
    // 20.
    for (int i = stacking.size() - 1; i >= 0; --i) {
        if (windows.contains(stacking.at(i)))
            return stacking.at(i);
    }
    return 0;
}

QStringList WindowManager::States(WId window) const
{
    QStringList names;
    for (unsigned long atom : ReadList(m_display, Window(window), "_NET_WM_STATE", XA_ATOM)) {
        if (char *name = XGetAtomName(m_display, Atom(atom))) {
            names.append(QString::fromLatin1(name));
            XFree(name);
        }
    }
    return names;
}

bool WindowManager::Viewable(WId window) const
{
    XWindowAttributes attributes;
    // IsViewable asks that the ancestors be mapped too, so a window inside an unmapped frame is
    // not viewable.
    return XGetWindowAttributes(m_display, Window(window), &attributes)
           && attributes.map_state == IsViewable;
}

QRect WindowManager::WorkArea() const
{
    const QList<unsigned long> area
        = ReadList(m_display, DefaultRootWindow(m_display), "_NET_WORKAREA", XA_CARDINAL);
    // The property holds four numbers for each desktop; the first four, those of the first
    // desktop, are used.
    if (area.size() < 4)
        return QRect();
    return QRect(int(area.at(0)), int(area.at(1)), int(area.at(2)), int(area.at(3)));
}

QRect WindowManager::ScreenGeometry(WId window) const
{
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(m_display, Window(window), &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    Window child = 0;
    // XGetGeometry gives a position relative to the parent, which may be the manager's frame.
    // Translating the window's own corner replaces it: at 1,20 in a borderless frame at 100,50 it
    // lies at 101,70.
    if (!XTranslateCoordinates(m_display, Window(window), root, 0, 0, &x, &y, &child))
        return QRect();
    return QRect(x, y, int(width), int(height));
}
