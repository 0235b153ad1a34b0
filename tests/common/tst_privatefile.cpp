// Putting a file of ours right: owner-only afterwards, and the locks this
// process holds on it kept (SQLite holds its store's that way; closing any
// other descriptor of the file would drop them all). What is not ours, or not
// a file, is left as it is.
#include "common/PrivateFile.h"
#include "testing/support/ProcessLocks.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Owner and group that the "foreign" rows hand an entry to. Those rows run only as root, so the
// value must not be root's own id, or the entry would still count as ours.
constexpr uid_t kNobody = 65534;

// Uses lstat, so for a link this gives the mode of the link itself and not of its target. A
// missing path gives mode_t(-1), which no real result can equal because those are masked to 07777.
mode_t ModeOf(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                      : mode_t(-1);
}
} // namespace

// Each row builds its own temporary folder, so no files or modes carry over between rows. QVERIFY
// and QCOMPARE return from the function they stand in, which is why the checks sit in the slots
// themselves.
class TestPrivateFile : public QObject
{
    Q_OBJECT

private slots:
    // Restrict, and RestrictPresent for the journal files SQLite makes beside a store.
    void restrictKeepsTheLocks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("present");
        QTest::newRow("already owner-only") << 0600 << false;
        QTest::newRow("readable by others") << 0644 << false;
        // With mode 0 even the owner, unless root, can't open the file anew, so the call can't
        // depend on opening it for reading first.
        QTest::newRow("unreadable by its owner") << 0 << false;
        QTest::newRow("a journal readable by others") << 0644 << true;
        QTest::newRow("a journal unreadable by its owner") << 0 << true;
    }

    void restrictKeepsTheLocks()
    {
        QFETCH(int, mode);
        QFETCH(bool, present);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("store.db"));
        const QByteArray name = QFile::encodeName(path);
        // Opened before the row's mode is set: permissions are checked at open, so this descriptor
        // goes on working after fchmod takes the mode down to 0.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        // A shared lock on byte 128 alone. F_RDLCK needs a descriptor open for reading, which
        // O_RDWR gives.
        lock.l_start = 128;
        lock.l_len = 1;
        QCOMPARE(::fcntl(fd, F_SETLK, &lock), 0);
        QCOMPARE(::fchmod(fd, mode_t(mode)), 0);
        // Checked before the call too, so that the same answer afterwards means the lock was kept.
        // The descriptor stays open until after the second check, since closing it would itself
        // drop the lock.
        QCOMPARE(ProcessLocks::Held({path}), QStringList({"store.db"}));
        QVERIFY(present ? PrivateFile::RestrictPresent(path) : PrivateFile::Restrict(path));
        QCOMPARE(ModeOf(path), mode_t(0600));
        QCOMPARE(ProcessLocks::Held({path}), QStringList({"store.db"}));
        ::close(fd);
    }

    void restrictLeavesWhatIsNotOurFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("present");
        // Both calls run against the same three kinds, giving six rows; the prefix keeps their
        // names apart.
        for (const bool present : {false, true}) {
            const char *call = present ? "RestrictPresent: " : "Restrict: ";
            QTest::newRow(QByteArray(call).append("a link to our file").constData())
                << QStringLiteral("link") << present;
            QTest::newRow(QByteArray(call).append("a folder").constData())
                << QStringLiteral("folder") << present;
            QTest::newRow(QByteArray(call).append("another user's file").constData())
                << QStringLiteral("foreign") << present;
        }
    }

    void restrictLeavesWhatIsNotOurFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, present);
        if (kind == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("only root gives a file to another user");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("target"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Set outright because the umask shapes the mode at creation. A wrongly applied
        // restriction would show as 0600 instead of 0644.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        QString path = target;
        if (kind == QLatin1String("link")) {
            // From here path and target differ: the check on path sees the link, and the one on
            // target catches a chmod that followed it.
            path = dir.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("folder")) {
            path = dir.filePath(QStringLiteral("folder"));
            QVERIFY(QDir().mkdir(path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        } else {
            // Root may change the mode of any user's file, so a refusal here has to come from
            // looking at the owner, not from a chmod that failed.
            QVERIFY(::chown(QFile::encodeName(target).constData(), kNobody, kNobody) == 0);
        }
        const mode_t before = ModeOf(path);
        QVERIFY(present ? !PrivateFile::RestrictPresent(path) : !PrivateFile::Restrict(path));
        QCOMPARE(ModeOf(path), before);
        QCOMPARE(ModeOf(target), mode_t(0644));
    }

    // What stands at a folder's place: made or closed when it is ours, left
    // as it is otherwise, and the caller told which.
    void makeFolderTellsWhetherItIsOurs_data()
    {
        // "made" is the expected return value and "ours" the expected flag. They differ for a link
        // to a folder and for another user's folder: a folder is there, so the call returns true,
        // but the flag is false.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("ours");
        QTest::newRow("nothing there, nor its parent") << "none" << true << true;
        QTest::newRow("our folder open to others") << "open" << true << true;
        QTest::newRow("a link to a folder") << "link" << true << false;
        QTest::newRow("another user's folder") << "foreign" << true << false;
        QTest::newRow("a file") << "file" << false << false;
    }

    void makeFolderTellsWhetherItIsOurs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, made);
        QFETCH(bool, ours);
        if (kind == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("only root gives a folder to another user");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkdir(target));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0755) == 0);
        QString path = dir.filePath(QStringLiteral("place"));
        if (kind == QLatin1String("none")) {
            // Neither level exists yet, so the call has to make both, and the last check expects
            // 0700 on the parent as well.
            path = dir.filePath(QStringLiteral("parent/place"));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkdir(path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
            if (kind == QLatin1String("foreign"))
                QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
        }
        const mode_t before = ModeOf(path);
        // Starts as the opposite of the expected answer, so the comparison passes only if
        // MakeFolder writes the flag. In the "file" row it starts true and must come back false,
        // even though the call itself returns false.
        bool own = !ours;
        QCOMPARE(PrivateFile::MakeFolder(path, &own), made);
        QCOMPARE(own, ours);
        // An open folder of ours goes from 0755 to 0700, while a foreign one stays at 0755. In the
        // "none" row the earlier mode is mode_t(-1), but it isn't used because that row expects
        // 0700.
        QCOMPARE(ModeOf(path), ours ? mode_t(0700) : before);
        QCOMPARE(ModeOf(target), mode_t(0755));
        if (kind == QLatin1String("none"))
            QCOMPARE(ModeOf(dir.filePath(QStringLiteral("parent"))), mode_t(0700));
    }

    // A journal file is SQLite's to make: where none stands, none is made.
    void restrictPresentMakesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString missing = dir.filePath(QStringLiteral("download.db-journal"));
        QVERIFY(!PrivateFile::RestrictPresent(missing));
        QVERIFY(!QFile::exists(missing));
    }
};

VYN_TEST_MAIN(TestPrivateFile)
#include "tst_privatefile.moc"
