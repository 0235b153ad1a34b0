#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <sys/types.h>

// An X server (Xvfb) of the test's own, with a screen of a given size, for a
// test that needs a size the shared test display does not have. Start it
// before the application: it points DISPLAY at itself. The server ends with
// the object, and with the test process should that die first.
class PrivateScreen
{
public:
    PrivateScreen() = default;
    ~PrivateScreen();
    PrivateScreen(const PrivateScreen &) = delete;
    PrivateScreen &operator=(const PrivateScreen &) = delete;

    // False with a reason when there is no Xvfb or it does not come up.
    bool Start(QSize size, QString *error);
    void Stop();

private:
    pid_t m_pid = 0;
    QByteArray m_oldDisplay;
};
