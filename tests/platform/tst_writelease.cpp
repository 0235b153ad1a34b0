#include "platform/WriteLease.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 60000;
const char kForeignVariable[] = "VYN_TEST_FOREIGN_FILE";

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Another program that opens the file: its exit code (3: refused at once).
int Poke(const QStringList &args)
{
    QProcess poke;
    poke.start(QStringLiteral(VYN_FILE_POKE), args);
    if (!poke.waitForFinished(kWaitMs) || poke.exitStatus() != QProcess::NormalExit)
        return -1;
    return poke.exitCode();
}

// Whether the kernel lists a lease on that inode, held or being broken.
bool LeaseListed(ino_t inode)
{
    const QByteArray mark = ':' + QByteArray::number(quint64(inode)) + ' ';
    for (const QByteArray &line : TestFiles::Read(QStringLiteral("/proc/locks")).split('\n')) {
        if (line.contains("LEASE") && line.contains(mark))
            return true;
    }
    return false;
}

ino_t Inode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}
} // namespace

// A write lease is the proof that nobody else changed a file while it was
// held: it must be refused while anyone else has the file open, broken by
// any other open, and then given up at once, so that the other program is
// not held up (the kernel would wait for its break time, 45 s by default).
class TestWriteLease : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString Path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    // Runs the row again as the ordinary user, who has no CAP_LEASE and may
    // lease only her own files.
    static bool RunAsOrdinaryUser(const QString &foreign = QString())
    {
        QProcessEnvironment extra;
        if (!foreign.isEmpty())
            extra.insert(QString::fromLatin1(kForeignVariable), foreign);
        return OrdinaryUser::RunRow(extra);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(OrdinaryUser::TempPath()
                                                + QStringLiteral("/vyn-lease-XXXXXX"));
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        WriteLease::SetUnavailableForTest(false);
        m_dir.reset();
    }

    void takenOnlyWhenNobodyElseHasTheFile_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("ordinary");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nobody else") << QString() << false << true;
        QTest::newRow("nobody else, as the ordinary user") << QString() << true << true;
        QTest::newRow("another program holds it open") << "held" << false << false;
        QTest::newRow("another program holds it open, as the ordinary user")
            << "held" << true << false;
        QTest::newRow("a second open in this program") << "here" << false << false;
        QTest::newRow("someone else's file, as the ordinary user") << "foreign" << true << false;
        QTest::newRow("no leases on the file system") << "unavailable" << false << false;
    }

    void takenOnlyWhenNobodyElseHasTheFile()
    {
        QFETCH(QString, other);
        QFETCH(bool, ordinary);
        QFETCH(bool, taken);
        QString file = Path("leased.bin");
        if (ordinary && !OrdinaryUser::IsChild()) {
            if (!OrdinaryUser::Available())
                QSKIP("Only root can run the row as an ordinary user.");
            if (other == "foreign") {
                // Root's file, which the ordinary user may write but not lease.
                QVERIFY(WriteFile(file, "root's"));
                QVERIFY(QFile::setPermissions(file,
                                              QFile::ReadOwner | QFile::WriteOwner
                                                  | QFile::ReadOther | QFile::WriteOther));
            }
            QVERIFY(OrdinaryUser::Give(m_dir->path()));
            if (other == "foreign")
                QCOMPARE(::chown(QFile::encodeName(file).constData(), 0, 0), 0);
            QVERIFY(RunAsOrdinaryUser(other == "foreign" ? file : QString()));
            return;
        }
        if (other == "foreign")
            file = qEnvironmentVariable(kForeignVariable);
        else
            QVERIFY(WriteFile(file, "bytes"));
        QProcess holder;
        if (other == "held") {
            holder.start(QStringLiteral(VYN_FILE_POKE), {QStringLiteral("hold"), file});
            QVERIFY(holder.waitForReadyRead(kWaitMs));
        }
        const auto endHolder = qScopeGuard([&] {
            holder.closeWriteChannel();
            holder.waitForFinished(kWaitMs);
        });
        QFile here(file);
        if (other == "here")
            QVERIFY(here.open(QIODevice::ReadOnly));
        WriteLease::SetUnavailableForTest(other == "unavailable");
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        WriteLease lease;
        QString why;
        QCOMPARE(lease.Take(fd, &why), taken);
        QVERIFY2(taken || !why.isEmpty(), "a refusal says why");
        // The lease is the open file's, not the descriptor's.
        ::close(fd);
        QCOMPARE(lease.Unbroken(), taken);
        QCOMPARE(LeaseListed(Inode(file)), taken);
        lease.Release();
        QVERIFY(!LeaseListed(Inode(file)));
    }

    // How the lease ends. A break must be seen, and the lease gone from the
    // kernel long before its break time.
    void brokenByAnyOtherOpen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("ordinary");
        QTest::addColumn<bool>("unbroken");
        QTest::newRow("nothing") << QString() << false << true;
        QTest::newRow("renamed") << "rename" << false << true;
        QTest::newRow("written by another program") << "write" << false << false;
        QTest::newRow("written by another program, as the ordinary user")
            << "write" << true << false;
        QTest::newRow("written through another program's mapping") << "map" << false << false;
        QTest::newRow("another program's open that may not wait") << "nonblock" << false << false;
        QTest::newRow("opened again in this program") << "here" << false << false;
    }

    void brokenByAnyOtherOpen()
    {
        QFETCH(QString, change);
        QFETCH(bool, ordinary);
        QFETCH(bool, unbroken);
        if (ordinary && !OrdinaryUser::IsChild()) {
            if (!OrdinaryUser::Available())
                QSKIP("Only root can run the row as an ordinary user.");
            QVERIFY(OrdinaryUser::Give(m_dir->path()));
            QVERIFY(RunAsOrdinaryUser());
            return;
        }
        QString file = Path("leased.bin");
        QVERIFY(WriteFile(file, "bytes"));
        const ino_t inode = Inode(file);
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        WriteLease lease;
        QString why;
        QVERIFY2(lease.Take(fd, &why), qPrintable(why));
        ::close(fd);
        if (change == "rename") {
            QVERIFY(QFile::rename(file, Path("renamed.bin")));
            file = Path("renamed.bin");
        } else if (change == "write" || change == "map") {
            QCOMPARE(Poke({change, file, QStringLiteral("1")}), 0);
            QCOMPARE(TestFiles::Read(file),
                     QByteArray("b\x86"
                                "tes"));
        } else if (change == "nonblock") {
            QCOMPARE(Poke({QStringLiteral("--nonblock"), QStringLiteral("write"), file, "1"}), 3);
        } else if (change == "here") {
            QFile again(file);
            QVERIFY(again.open(QIODevice::ReadOnly));
        }
        QCOMPARE(lease.Unbroken(), unbroken);
        if (unbroken) {
            QVERIFY(LeaseListed(inode));
        } else {
            QTRY_VERIFY(!LeaseListed(inode));
            QVERIFY(!lease.Unbroken());
            // Nothing holds the next opener.
            QCOMPARE(Poke({QStringLiteral("--nonblock"), QStringLiteral("write"), file, "0"}), 0);
        }
    }

    // Leases of several files at once, as several merges hold them: the
    // break of one is told to that one only.
    void oneBreakLeavesTheOthers()
    {
        std::vector<WriteLease> leases(3);
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            files << m_dir->filePath(QStringLiteral("f%1.bin").arg(i));
            QVERIFY(WriteFile(files.last(), "bytes"));
            const int fd = ::open(QFile::encodeName(files.last()).constData(), O_RDWR | O_CLOEXEC);
            QString why;
            QVERIFY2(leases[size_t(i)].Take(fd, &why), qPrintable(why));
            ::close(fd);
        }
        QCOMPARE(Poke({QStringLiteral("write"), files.at(1), QStringLiteral("0")}), 0);
        QVERIFY(leases[0].Unbroken());
        QVERIFY(!leases[1].Unbroken());
        QVERIFY(leases[2].Unbroken());
        QTRY_VERIFY(!LeaseListed(Inode(files.at(1))));
        QVERIFY(LeaseListed(Inode(files.at(0))) && LeaseListed(Inode(files.at(2))));
    }
};

VYN_TEST_MAIN(TestWriteLease)
#include "tst_writelease.moc"
