#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class FileSystemUI;

// The main window's periodic checks. The 5-second one clears the finished
// threads, purges the request limiter, applies the hidden logging switch,
// announces a new network error, reports an abnormal account and loads the
// items the visible files page shows; the slower one passes on a forced
// logout the service reported. An owner apart from the window, so that the
// checks run in a test without one.
class PeriodicChecks : public QObject
{
    Q_OBJECT
public:
    // The files page, or null while there is none.
    using FilesPage = std::function<FileSystemUI *()>;

    PeriodicChecks(int mainCheckMs, int logoutCheckMs, FilesPage files, QObject *parent);

    void MainCheck();
    void LogoutCheck();
    // The next network error is announced again.
    void ResetNetError();

signals:
    void notice(QString msg, int type);
    void userabnormal();
    void logout(uint8_t passive, QString msg);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void ApplyLogSwitch();
    void CheckNetError();

    FilesPage m_files;
    int m_mainCheckTimer = 0;
    int m_logoutCheckTimer = 0;
    int m_lastNetError = 0;
};
