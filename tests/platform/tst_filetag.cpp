/*
 * Sets a named tag on a file and looks for it again, by path with Set, Get and Remove, and by open
 * descriptor with SetOn, GetOn and RemoveOn. The tests share one temporary folder, so each must
 * clear or avoid the names that another run of it leaves behind. The tests that store a tag skip
 * themselves where the folder's file system keeps no user extended attributes.
 */
#include "platform/FileTag.h"
#include "testing/support/TestMain.h"
#include "testing/support/UserAttributes.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
// An existing file is emptied first, and a short write counts as failure. The file is closed on
// return, before a tag is put on it.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

// A tag is what lets a program know, after a stop, that a file is the one it
// wrote: it must go with the file where the file goes and nowhere else.
class TestFileTag : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString Path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void followsTheFileOnly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("tagged");
        QTest::newRow("as written") << "same" << true;
        QTest::newRow("renamed") << "rename" << true;
        QTest::newRow("a copy of its bytes") << "copy" << false;
        // The link points at a tagged file and still reads as untagged, so Get must not follow
        // links.
        QTest::newRow("a link to it") << "link" << false;
        QTest::newRow("removed") << "remove" << false;
    }

    void followsTheFileOnly()
    {
        QFETCH(QString, how);
        QFETCH(bool, tagged);
        if (UserAttributes::Unsupported(m_dir.path()))
            QSKIP("the file system of the test's folder keeps no user extended attributes");
        const QString mine = Path("mine.bin");
        const QString other = Path("other.bin");
        // Every row uses these two names, and neither rename nor link replaces an existing file,
        // so leftovers of the row before would make them fail.
        QFile::remove(mine);
        QFile::remove(other);
        QVERIFY(WriteFile(mine, "bytes"));
        QVERIFY(FileTag::Set(mine, "vyn.test", "{id-1}"));
        QString seen = mine;
        if (how == "rename") {
            QVERIFY(QFile::rename(mine, other));
            seen = other;
        } else if (how == "copy") {
            QVERIFY(WriteFile(other, "bytes"));
            seen = other;
        } else if (how == "link") {
            QVERIFY(QFile::link(mine, other));
            seen = other;
        } else if (how == "remove") {
            FileTag::Remove(mine, "vyn.test");
        }
        QCOMPARE(FileTag::Get(seen, "vyn.test"), tagged ? QByteArray("{id-1}") : QByteArray());
        // Tags are kept apart by name, and one that was never set reads as an empty array.
        QCOMPARE(FileTag::Get(seen, "vyn.other"), QByteArray());
    }

    // On an open file, the tag is the file's whatever stands at its name by
    // then: put there after a swap, it stays with the file that was opened.
    void anOpenFileKeepsItsTagThroughASwap()
    {
        if (UserAttributes::Unsupported(m_dir.path()))
            QSKIP("the file system of the test's folder keeps no user extended attributes");
        const QString mine = Path("open.bin");
        QFile::remove(mine);
        QVERIFY(WriteFile(mine, "bytes"));
        QFile file(mine);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The descriptor stays with the file now called aside.bin, while a new file takes the old
        // name. The tag must then show up under aside.bin and not under open.bin.
        QVERIFY(QFile::rename(mine, Path("aside.bin")));
        QVERIFY(WriteFile(mine, "someone else's"));
        QVERIFY(FileTag::SetOn(file.handle(), "vyn.test", "{id-2}"));
        QCOMPARE(FileTag::GetOn(file.handle(), "vyn.test"), QByteArray("{id-2}"));
        QCOMPARE(FileTag::Get(Path("aside.bin"), "vyn.test"), QByteArray("{id-2}"));
        QCOMPARE(FileTag::Get(mine, "vyn.test"), QByteArray());
        FileTag::RemoveOn(file.handle(), "vyn.test");
        QCOMPARE(FileTag::Get(Path("aside.bin"), "vyn.test"), QByteArray());
    }

    void missingFileHasNoTag()
    {
        // Set reports the missing file by returning false, while Get answers as it does for an
        // untagged file.
        QVERIFY(!FileTag::Set(Path("none.bin"), "vyn.test", "x"));
        QCOMPARE(FileTag::Get(Path("none.bin"), "vyn.test"), QByteArray());
    }
};

VYN_TEST_MAIN(TestFileTag)
#include "tst_filetag.moc"
