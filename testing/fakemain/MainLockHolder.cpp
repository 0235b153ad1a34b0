/*
 * Keeps the lock in a helper process steered through its pipes: the path goes in as an argument,
 * "locked" comes back on its output, and closing its input ends it. Hold and the destructor both
 * call Release first, so one instance has at most one child.
 */
#include "MainLockHolder.h"

#include "common/AppIds.h"
#include "common/CompanionPrograms.h"
#include "common/LockFiles.h"

#include <QProcess>

namespace {
constexpr int kStartMs = 30000;
} // namespace

MainLockHolder::MainLockHolder() = default;

MainLockHolder::~MainLockHolder()
{
    Release();
}

QString MainLockHolder::MainLockPath()
{
    return LockFilePath(QLatin1String(kMainProgramName), AppIds::kMain);
}

bool MainLockHolder::Hold(qint64 announcedPid, const QString &lockPath)
{
    Release();
    m_child = new QProcess;
    QStringList args{QStringLiteral("--hold-lock"), lockPath};
    if (announcedPid != 0)
        args << QStringLiteral("--pid") << QString::number(announcedPid);
    m_child->start(QStringLiteral(VYN_FAKEMAIN_PROGRAM), args);
    // The child says "locked" once it holds the lock, or ends when it cannot.
    while (m_child->waitForReadyRead(kStartMs)) {
        // Output without a full line yet is left in the buffer and the loop waits again.
        if (m_child->canReadLine())
            return m_child->readLine().startsWith("locked");
    }
    return false;
}

void MainLockHolder::Release()
{
    if (!m_child)
        return;
    // End of input tells the child to let go.
    m_child->closeWriteChannel();
    if (!m_child->waitForFinished(kStartMs))
        m_child->kill();
    // Collects a child that was just killed; one that already finished returns at once.
    m_child->waitForFinished(kStartMs);
    delete m_child;
    m_child = nullptr;
}

qint64 MainLockHolder::ChildPid() const
{
    return m_child ? m_child->processId() : 0;
}
