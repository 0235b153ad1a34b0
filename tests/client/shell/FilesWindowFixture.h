#pragma once

#include "client/core/DataCenter.h"
#include "client/shell/MainLock.h"
#include "client/shell/MainWindow.h"
#include "testing/support/FilesPageFixture.h"

#include <QLockFile>
#include <QTemporaryDir>

#include <memory>

// What the main-window tests that drive the files page share: the window's
// process hooks made harmless, and per test the main lock held, the drive's
// root as the position and the file-system thread running.
namespace FilesWindowFixture {
// A fixed screen; the process neither ends nor starts another.
inline void QuietWindowHooks()
{
    MainWindowEnvironment &env = MainWindow::Environment();
    env.availableGeometry = [] {
        return QRect(0, 0, 1920, 1040);
    };
    env.terminate = [] {
    };
    env.startDetached = [](const QString &, const QStringList &, const QString &) {
        return true;
    };
}

class Session
{
public:
    bool IsValid() const { return m_lockDir.isValid(); }

    // False when the lock could not be taken.
    bool Start()
    {
        MainWindow::ResetProcessStateForTest();
        m_lock = std::make_unique<QLockFile>(m_lockDir.filePath(QStringLiteral("lockfile")));
        if (!m_lock->tryLock(0))
            return false;
        MainLock::Hold(m_lock.get());
        DataCenter::GetInstance()->ClearDirNodes();
        DataCenter::GetInstance()->SetFileListRequest(
            QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        m_worker = std::make_unique<FilesPageFixture::Worker>();
        return true;
    }

    // After the test's window is gone.
    void Stop()
    {
        m_worker.reset();
        MainLock::Hold(nullptr);
        m_lock.reset();
    }

private:
    QTemporaryDir m_lockDir;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<FilesPageFixture::Worker> m_worker;
};
} // namespace FilesWindowFixture
