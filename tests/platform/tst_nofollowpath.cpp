// Names looked at, renamed, made and removed without following a link: on a
// file system with no-replace renames and, by the seam, on one without.
#include "platform/NoFollowPath.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QByteArray kOurs = QByteArrayLiteral("the merged file");
const QByteArray kTheirs = QByteArrayLiteral("someone else's file");

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}
} // namespace

using TestFiles::Read;

class TestNoFollowPath : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_outside;

    QString In(const QString &name) const { return m_root->path() + QLatin1Char('/') + name; }
    QString Out(const QString &name) const { return m_outside->path() + QLatin1Char('/') + name; }

    // Puts what the row names at the name "to": nothing, a file, a link to
    // a file outside, a link naming nothing.
    void Plant(const QString &what)
    {
        if (what == QLatin1String("file"))
            WriteFile(In("to"), kTheirs);
        if (what == QLatin1String("link to a file")) {
            WriteFile(Out("theirs"), kTheirs);
            QVERIFY(QFile::link(Out("theirs"), In("to")));
        }
        if (what == QLatin1String("dangling link"))
            QVERIFY(QFile::link(Out("gone"), In("to")));
    }

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_outside = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid() && m_outside->isValid());
    }

    void cleanup() { NoFollowPath::SetNoReplaceUnsupportedForTest(false); }

    // Whatever stands at the name keeps it, as it was; the file moved only
    // onto a free name, never copied.
    void renameNeverReplaces_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("noReplace");
        for (const bool noReplace : {true, false}) {
            const char *fs = noReplace ? "" : ", no no-replace";
            for (const char *there : {"nothing", "file", "link to a file", "dangling link"})
                QTest::addRow("%s%s", there, fs) << QString::fromLatin1(there) << noReplace;
        }
    }

    void renameNeverReplaces()
    {
        QFETCH(QString, there);
        QFETCH(bool, noReplace);
        NoFollowPath::SetNoReplaceUnsupportedForTest(!noReplace);
        WriteFile(In("from"), kOurs);
        Plant(there);
        const QString linkBefore = QFileInfo(In("to")).symLinkTarget();
        const bool free = there == QLatin1String("nothing");
        QCOMPARE(NoFollowPath::IsTaken(In("to")), !free);
        QCOMPARE(NoFollowPath::RenameNew(In("from"), In("to")),
                 free ? NoFollowPath::Renamed : NoFollowPath::Taken);
        if (free) {
            QCOMPARE(Read(In("to")), kOurs);
            QVERIFY(!QFileInfo::exists(In("from")));
            return;
        }
        QCOMPARE(Read(In("from")), kOurs);
        QCOMPARE(QFileInfo(In("to")).symLinkTarget(), linkBefore);
        QCOMPARE(QFileInfo::exists(Out("gone")), false);
        if (there != QLatin1String("dangling link"))
            QCOMPARE(Read(In("to")), kTheirs);
    }

    void aFailedRenameSaysWhy()
    {
        QString error;
        QCOMPARE(NoFollowPath::RenameNew(In("missing"), In("to"), &error), NoFollowPath::Failed);
        QVERIFY(!error.isEmpty());
        QVERIFY(!NoFollowPath::IsTaken(In("to")));
    }

    // Below the root, a link anywhere on the way or at the end is no folder
    // and no file of the root's: nothing is made, looked at or removed
    // through it. The root itself may be a link.
    void nothingBelowALink_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("plain");
        QTest::newRow("a folder, then a file") << "made/file" << true;
        QTest::newRow("a linked folder, then a file") << "linked/file" << false;
        QTest::newRow("a link to a file") << "made/link" << false;
        QTest::newRow("the root itself") << "" << false;
        QTest::newRow("up out of the root") << "made/../../elsewhere" << false;
    }

    void nothingBelowALink()
    {
        QFETCH(QString, path);
        QFETCH(bool, plain);
        bool made = false;
        QVERIFY(NoFollowPath::MakeFolderBelow(m_root->path(), In("made"), &made));
        QVERIFY(made);
        QVERIFY(QDir().mkdir(Out("folder")));
        WriteFile(Out("folder/file"), kTheirs);
        WriteFile(In("made/file"), kOurs);
        QVERIFY(QFile::link(Out("folder"), In("linked")));
        QVERIFY(QFile::link(Out("folder/file"), In("made/link")));
        // The root reached through a link of the user's.
        QVERIFY(QFile::link(m_root->path(), Out("root")));
        const QString root = Out("root");
        const QString full = root + QLatin1Char('/') + path;
        QString why;
        QCOMPARE(NoFollowPath::IsPlainBelow(root, full, &why), plain);
        QCOMPARE(why.isEmpty(), plain);
        QCOMPARE(NoFollowPath::RemoveBelow(root, full, false, &why), plain);
        // A refusal names the part that stood in the way.
        if (path.startsWith("linked") || path.endsWith("link"))
            QVERIFY2(why.contains("a link stands at"), qPrintable(why));
        QCOMPARE(Read(Out("folder/file")), kTheirs);
        if (plain)
            QVERIFY(!QFileInfo::exists(full));
    }

    void foldersAreMadeOnlyBelowPlainFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("there");
        QTest::newRow("a new folder") << "new" << true << true;
        QTest::newRow("a folder already there") << "made" << false << true;
        QTest::newRow("a link to a folder at the name") << "linked" << false << false;
        QTest::newRow("a dangling link at the name") << "dangling" << false << false;
        QTest::newRow("inside a linked folder") << "linked/new" << false << false;
        QTest::newRow("a file at the name") << "file" << false << false;
    }

    void foldersAreMadeOnlyBelowPlainFolders()
    {
        QFETCH(QString, path);
        QFETCH(bool, made);
        QFETCH(bool, there);
        QVERIFY(QDir().mkdir(In("made")));
        QVERIFY(QDir().mkdir(Out("folder")));
        QVERIFY(QFile::link(Out("folder"), In("linked")));
        QVERIFY(QFile::link(Out("gone"), In("dangling")));
        WriteFile(In("file"), kOurs);
        bool madeNow = true;
        QString why;
        QCOMPARE(NoFollowPath::MakeFolderBelow(m_root->path(), In(path), &madeNow, &why), there);
        QCOMPARE(madeNow, made);
        QCOMPARE(why.isEmpty(), there);
        if (path.startsWith("linked") || path == "dangling")
            QVERIFY2(why.contains("a link stands at"), qPrintable(why));
        QCOMPARE(QDir(m_outside->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"folder"});
        QCOMPARE(QDir(Out("folder")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // An empty folder goes; a link at a folder's name stays.
        QCOMPARE(NoFollowPath::RemoveBelow(m_root->path(), In(path), true), there);
        QCOMPARE(QFileInfo(In(path)).isSymLink(), path == "linked" || path == "dangling");
    }
};

VYN_TEST_MAIN(TestNoFollowPath)
#include "tst_nofollowpath.moc"
