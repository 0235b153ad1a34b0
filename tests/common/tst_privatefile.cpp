#include "common/PrivateFile.h"
#include "testing/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Whether another process finds a lock on the file. Asked from a child:
// any descriptor of the file this process closed would itself drop the
// process's locks.
bool LockedForOthers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        ::_exit(locked ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}
} // namespace

class TestPrivateFile : public QObject
{
    Q_OBJECT

private slots:
    // A file this process holds locked (as SQLite holds a store open on
    // other threads) keeps the lock when it is made owner-only: closing any
    // descriptor of it would drop every lock the process holds on it, and
    // another program would then take the store for unused.
    void restrictKeepsTheLocksHeld()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("download.db"));
        const int fd
            = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(fd, F_SETLK, &lock), 0);
        QVERIFY(LockedForOthers(path));

        QVERIFY(PrivateFile::Restrict(path));
        QVERIFY(LockedForOthers(path));
        QCOMPARE(QFileInfo(path).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser);
        ::close(fd);
    }
};

VYN_TEST_MAIN(TestPrivateFile)
#include "tst_privatefile.moc"
