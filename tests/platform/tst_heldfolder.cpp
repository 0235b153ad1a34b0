// Folders reached from a root by descriptor: a link below the root, put
// there before or after the folder was reached, is never followed, and a
// refusal names the part that stood in the way.
#include "platform/HeldFolder.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kOurs = QByteArrayLiteral("the download's bytes");
const QByteArray kTheirs = QByteArrayLiteral("someone else's file");

// QDir::System is needed to list dangling links and pipes, which QDir otherwise leaves out, so a
// stray one would go unnoticed.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}
} // namespace

using TestFiles::Read;

// Each test works in two temporary folders: m_root, where the code under test may act, and
// m_outside, which the planted links point into. Most checks come in pairs: the call gave the
// expected answer, and what lies outside is as it was.
class TestHeldFolder : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_outside;

    QString In(const QString &name) const { return m_root->path() + QLatin1Char('/') + name; }
    QString Out(const QString &name) const { return m_outside->path() + QLatin1Char('/') + name; }

private slots:
    // Runs before every data row, so each starts from fresh folders holding a/b inside, and a file
    // and a folder with one file outside. The tests compare those outside files with kTheirs to
    // see that no link was followed.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_outside = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid() && m_outside->isValid());
        QVERIFY(QDir().mkpath(In("a/b")));
        QVERIFY(QDir().mkdir(Out("folder")));
        QVERIFY(TestFiles::Write(Out("folder/file"), kTheirs));
        QVERIFY(TestFiles::Write(Out("file"), kTheirs));
    }

    // The switch is static and would outlast the test that set it, so it is put back after every
    // row, failed ones included.
    void cleanup() { HeldFolder::SetNoReplaceUnsupportedForTest(false); }

    // A link anywhere below the root, at a folder on the way or at the
    // folder itself, refuses the walk and is named; the root may be a link.
    void reachRefusesLinksBelowTheRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("make");
        QTest::addColumn<bool>("reached");
        // The bare name of the link expected in the refusal, without the folders above it: for
        // a/linked it is "linked". It is empty both when the walk succeeds and when something
        // other than a link stops it.
        QTest::addColumn<QString>("blamed");
        QTest::newRow("plain folders") << "a/b" << false << true << "";
        QTest::newRow("the root") << "" << false << true << "";
        QTest::newRow("made below plain folders") << "a/b/c/d" << true << true << "";
        QTest::newRow("a link on the way") << "linked/x" << false << false << "linked";
        QTest::newRow("a link on the way, made") << "linked/x" << true << false << "linked";
        QTest::newRow("a link at the folder") << "a/linked" << true << false << "linked";
        QTest::newRow("a dangling link, made") << "dangling/x" << true << false << "dangling";
        QTest::newRow("a file on the way") << "a/file/x" << true << false << "";
        QTest::newRow("missing, not made") << "a/missing" << false << false << "";
        // From a, the first step up is the root and the second is above it, so x would lie
        // outside. This is refused without blaming a link.
        QTest::newRow("up out of the root") << "a/../../x" << true << false << "";
    }

    void reachRefusesLinksBelowTheRoot()
    {
        QFETCH(QString, path);
        QFETCH(bool, make);
        QFETCH(bool, reached);
        QFETCH(QString, blamed);
        QVERIFY(QFile::link(Out("folder"), In("linked")));
        QVERIFY(QFile::link(Out("folder"), In("a/linked")));
        // Nothing exists at this target. If a folder were made through the link it would appear
        // there, which the check on "gone" below would catch.
        QVERIFY(QFile::link(Out("gone"), In("dangling")));
        QVERIFY(TestFiles::Write(In("a/file"), kOurs));
        // The root is named through a link in every row, so the rows that succeed also show that a
        // link at the root itself is followed.
        QVERIFY(QFile::link(m_root->path(), Out("root")));
        HeldFolder::Fault fault;
        const HeldFolder folder
            = HeldFolder::Reach(Out("root"), Out("root") + QLatin1Char('/') + path, &fault, make);
        QCOMPARE(folder.IsOpen(), reached);
        // The fault has text exactly when the walk fails, and its link flag is set only when a
        // link was the cause.
        QCOMPARE(fault.text.isEmpty(), reached);
        QCOMPARE(fault.link, !blamed.isEmpty());
        if (!blamed.isEmpty())
            QVERIFY2(fault.text.contains("a link stands at " + blamed), qPrintable(fault.text));
        QCOMPARE(Entries(Out("folder")), QStringList{"file"});
        QVERIFY(!QFileInfo::exists(Out("gone")));
        if (reached && make)
            QVERIFY(QFileInfo(In(path)).isDir());
    }

    // Reached once, a folder stays the one reached: swapped for a link
    // afterwards, what is made in it lands in the moved folder, never in the
    // link's target.
    void aHeldFolderIsNotTheNameAfterASwap()
    {
        const HeldFolder folder = HeldFolder::Reach(m_root->path(), In("a/b"));
        QVERIFY(folder.IsOpen());
        QVERIFY(QDir().rename(In("a/b"), In("a/moved")));
        QVERIFY(QFile::link(Out("folder"), In("a/b")));
        QFile file;
        // The file is made relative to the held descriptor, not by looking up a/b again, so it
        // follows the folder to a/moved although a link now has the old name.
        QVERIFY(folder.Open("new.tmp", O_WRONLY | O_CREAT | O_EXCL, &file));
        QCOMPARE(file.write(kOurs), qint64(kOurs.size()));
        file.close();
        QCOMPARE(Read(In("a/moved/new.tmp")), kOurs);
        QCOMPARE(Entries(Out("folder")), QStringList{"file"});
        // Reached again by name, the swapped folder is refused.
        HeldFolder::Fault fault;
        // Asking for missing folders to be made does not help: the walk stops at the link a/b
        // before it comes to c.
        QVERIFY(!HeldFolder::Reach(m_root->path(), In("a/b/c"), &fault, true).IsOpen());
        QVERIFY(fault.link);
        QVERIFY2(fault.text.contains(In("a/b")), qPrintable(fault.text));
    }

    // What stands at a file's name is opened, cut, renamed or removed only
    // when it is a plain file: a link there, or a pipe, is refused as it is.
    void filesAreNeverReachedThroughALink_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("opened");
        // Without O_EXCL this takes a file that is already there, while the flags below refuse
        // whatever has the name. A plain open with these flags would also follow a dangling link
        // and create its target, hence the check on "gone" at the end.
        const int append = O_WRONLY | O_APPEND | O_CREAT;
        const int fresh = O_WRONLY | O_CREAT | O_EXCL;
        QTest::newRow("nothing, appended") << "nothing" << append << true;
        QTest::newRow("nothing, made new") << "nothing" << fresh << true;
        QTest::newRow("a file, appended") << "file" << append << true;
        QTest::newRow("a file, made new") << "file" << fresh << false;
        QTest::newRow("a link to a file, appended") << "link" << append << false;
        QTest::newRow("a link to a file, read") << "link" << int(O_RDONLY) << false;
        QTest::newRow("a link to a file, made new") << "link" << fresh << false;
        QTest::newRow("a dangling link, appended") << "dangling" << append << false;
        // An ordinary open of a pipe for reading waits until a writer comes, so an Open that
        // waited would hang the test here instead of failing it.
        QTest::newRow("a pipe, read") << "pipe" << int(O_RDONLY) << false;
    }

    void filesAreNeverReachedThroughALink()
    {
        QFETCH(QString, there);
        QFETCH(int, flags);
        QFETCH(bool, opened);
        const QString name = In("a/b/block.tmp");
        if (there == "file")
            QVERIFY(TestFiles::Write(name, kOurs));
        if (there == "link")
            QVERIFY(QFile::link(Out("file"), name));
        if (there == "dangling")
            QVERIFY(QFile::link(Out("gone"), name));
        if (there == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        const HeldFolder folder = HeldFolder::Reach(m_root->path(), In("a/b"));
        QFile file;
        HeldFolder::Fault fault;
        QCOMPARE(folder.Open("block.tmp", flags, &file, &fault), opened);
        if (opened) {
            QVERIFY(file.isOpen());
            if (flags != O_RDONLY) {
                QCOMPARE(file.write(kOurs), qint64(kOurs.size()));
                // Cutting works on a file opened for appending too, since O_APPEND governs only
                // where writes go.
                QVERIFY(file.resize(3));
            }
        } else {
            QVERIFY(!fault.text.isEmpty());
            // A file in the way of O_EXCL and a pipe are refused as well, but with the link flag
            // clear, so a caller can tell the cases apart.
            QCOMPARE(fault.link, there == "link" || there == "dangling");
        }
        // Neither renamed nor removed while it is a link.
        const bool link = there == "link" || there == "dangling";
        if (link) {
            // block.dat is free, so the answer is Failed and not Taken: what is wrong is the link
            // at the source name.
            QCOMPARE(folder.RenameNew("block.tmp", folder, "block.dat", &fault),
                     HeldFolder::Failed);
            QVERIFY(fault.link);
            QVERIFY(!folder.Remove("block.tmp", false, &fault));
            QVERIFY(QFileInfo(name).isSymLink());
        }
        QCOMPARE(Read(Out("file")), kTheirs);
        QVERIFY(!QFileInfo::exists(Out("gone")));
    }

    // A rename between two held folders never replaces what stands at the
    // new name, on a file system with no-replace renames and without.
    void renamesBetweenFoldersNeverReplace_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("noReplace");
        // Two file system kinds by three occupants give six rows, named for instance "file" and
        // "file, no no-replace".
        for (const bool noReplace : {true, false}) {
            const char *fs = noReplace ? "" : ", no no-replace";
            for (const char *there : {"nothing", "file", "link"})
                QTest::addRow("%s%s", there, fs) << QString::fromLatin1(there) << noReplace;
        }
    }

    void renamesBetweenFoldersNeverReplace()
    {
        QFETCH(QString, there);
        QFETCH(bool, noReplace);
        // The switch says "unsupported" while the column says "supported", hence the negation.
        HeldFolder::SetNoReplaceUnsupportedForTest(!noReplace);
        QVERIFY(TestFiles::Write(In("a/b/from"), kOurs));
        if (there == "file")
            QVERIFY(TestFiles::Write(In("a/to"), kTheirs));
        if (there == "link")
            QVERIFY(QFile::link(Out("file"), In("a/to")));
        const HeldFolder from = HeldFolder::Reach(m_root->path(), In("a/b"));
        const HeldFolder to = HeldFolder::Reach(m_root->path(), In("a"));
        const bool free = there == "nothing";
        QCOMPARE(from.IsTaken("from"), true);
        // A link counts as taking the name, whatever it points to.
        QCOMPARE(to.IsTaken("to"), !free);
        QCOMPARE(from.RenameNew("from", to, "to"), free ? HeldFolder::Renamed : HeldFolder::Taken);
        // After Taken the source must still be at its old name with its bytes; after Renamed they
        // are found at the new one.
        QCOMPARE(Read(free ? In("a/to") : In("a/b/from")), kOurs);
        QCOMPARE(Read(Out("file")), kTheirs);
        if (there == "link")
            QVERIFY(QFileInfo(In("a/to")).isSymLink());
    }

    void removesOnlyWhatIsThere()
    {
        QVERIFY(TestFiles::Write(In("a/b/file"), kOurs));
        const HeldFolder folder = HeldFolder::Reach(m_root->path(), In("a"));
        HeldFolder::Fault fault;
        // The second argument says that a folder is meant. Removal does not empty the folder
        // first: b still holds a file, so it fails with ENOTEMPTY and b stays.
        QVERIFY(!folder.Remove("b", true, &fault));
        QCOMPARE(fault.code, ENOTEMPTY);
        QVERIFY2(fault.text.contains(In("a/b")), qPrintable(fault.text));
        // Below goes down from the held folder by a list of names. Once the file is removed
        // through it, b is empty and the same call that failed above succeeds.
        const HeldFolder inner = folder.Below({"b"});
        QVERIFY(inner.Remove("file", false));
        QVERIFY(folder.Remove("b", true));
        QVERIFY(!QFileInfo::exists(In("a/b")));
    }
};

VYN_TEST_MAIN(TestHeldFolder)
#include "tst_heldfolder.moc"
