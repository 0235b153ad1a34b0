/*
 * Checks which files and folders DownloadedItems::Delete removes, by building a small download in
 * a temporary directory and looking at the disk afterwards. For the file cases a row's setup
 * string goes to Arrange, which puts files on disk and fills the shared task, block, record and
 * confirmation fields; Delete gets those fields, and Gone reports what is left. The folder cases
 * fill the same fields inline. init resets the fields before each row and cleanup empties the
 * directory, so no row sees another's files.
 */
#include "client/records/TransferCodes.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/DownloadedItems.h"
#include "client/transfer/MergedElement.h"
#include "client/transfer/MergedTag.h"
#include "platform/HeldFolder.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/xattr.h>

namespace {
// Both byte strings are 20 bytes long, so a file replaced with the user's bytes has the same size
// as the recorded one and size alone cannot tell them apart.
const QByteArray kOwn = QByteArrayLiteral("the download's bytes");
const QByteArray kUsers = QByteArrayLiteral("the user's own bytes");
const QString kBlock0 = QStringLiteral("{block-0}");

bool Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The same size, another time: the user's edit in place.
bool Edit(const QString &path)
{
    QFile file(path);
    // ReadWrite opens without truncating, so the character put at offset 0 turns the leading 't'
    // into 'U' and the file keeps its 20 bytes.
    return file.open(QIODevice::ReadWrite) && file.seek(0) && file.putChar('U')
           && file.setFileTime(QFileInfo(path).lastModified().addSecs(7),
                               QFileDevice::FileModificationTime);
}

// A snapshot of the path as it stands at the call, so it has to be taken before a case edits or
// replaces the file. The type is set after Look so that the caller's value is the one that holds.
LocalItem Looked(const QString &path, int type)
{
    LocalItem item;
    LocalItem::Look(path, &item);
    item.type = type;
    return item;
}
} // namespace

// What a download's removal with its local files takes, given what the
// download recorded as written, what the store's task says and what the
// confirmation found: the download's own items while they are unchanged,
// never the user's.
class TestDownloadedItems : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    TransferFileInfo m_task;
    QList<TransferBlockInfo> m_blocks;
    QList<LocalItem> m_written;
    // Reaches Delete only in rows whose confirmed column is true; the others pass null. An empty
    // list therefore means a confirmation that found nothing, not a missing one.
    QList<LocalItem> m_confirmed;

    QString At(const QString &name) const { return m_path + name; }

    TransferElementInfo Element(const QString &name)
    {
        TransferElementInfo element;
        element.type = 1;
        element.path = m_path;
        element.localname = name;
        element.pick = QStringLiteral("pk-") + name;
        return element;
    }

    // One case: what stands on disk and what the task and the records say.
    bool Arrange(const QString &setup)
    {
        const QString file = At(QStringLiteral("a.bin"));
        // The prefix picks the task's list: "unfinished, the user's" puts the element in pending,
        // while "outside the task's folder" puts it in finished.
        const bool finished = !setup.startsWith(QLatin1String("unfinished"));
        TransferElementInfo element = Element(QStringLiteral("a.bin"));
        (finished ? m_task.finished : m_task.pending).append(element);
        TransferBlockInfo block;
        block.blockid = kBlock0;
        // The shared pick, "pk-a.bin" here, ties the block to its element.
        block.pick = element.pick;
        m_blocks.append(block);
        if (setup == QLatin1String("written file") || setup == QLatin1String("written, edited")
            || setup == QLatin1String("written, replaced")
            || setup == QLatin1String("confirmed, unchanged")
            || setup == QLatin1String("confirmed, replaced")) {
            if (!Write(file, kOwn))
                return false;
            // Recorded while the download's bytes are untouched; the suffix then decides what
            // happens to them. For "confirmed, replaced", record and confirmation both describe
            // the first file, and the user's file takes its place afterwards.
            m_written.append(Looked(file, LocalItem::File));
            if (setup.startsWith(QLatin1String("confirmed")))
                m_confirmed.append(Looked(file, LocalItem::File));
            if (setup.endsWith(QLatin1String("edited")))
                return Edit(file);
            // Removing first puts a new file under the name; writing alone would truncate and
            // reuse the recorded one.
            if (setup.endsWith(QLatin1String("replaced")))
                return QFile::remove(file) && Write(file, kUsers);
            return true;
        }
        if (setup == QLatin1String("written after the confirmation")) {
            m_confirmed = {};
            if (!Write(file, kOwn))
                return false;
            m_written.append(Looked(file, LocalItem::File));
            return true;
        }
        if (setup == QLatin1String("the user's after the confirmation")) {
            m_confirmed = {};
            return Write(file, kUsers);
        }
        if (setup == QLatin1String("taken as found")) {
            if (!Write(file, kUsers))
                return false;
            // The file is unchanged since this snapshot, so what sets the case apart from "written
            // file" is the Adopted type, and the file is expected to stay.
            m_written.append(Looked(file, LocalItem::Adopted));
            return true;
        }
        // No item is recorded, so the task's finished entry is what speaks for the file. The same
        // lack of a record under a pending element, in "unfinished, the user's", must leave the
        // file alone.
        if (setup == QLatin1String("finished, no record"))
            return Write(file, kOwn);
        if (setup == QLatin1String("unfinished, tagged by its merge")) {
            // Merged with no store to record it in, as before the record.
            TransferBlockInfo second;
            second.blockid = QStringLiteral("{block-1}");
            second.blockno = 1;
            second.blocksize = kOwn.size();
            m_blocks.first().blocksize = kOwn.size();
            const std::atomic_bool quit{false};
            // The order matters: both block files must be on disk before Merge reads them, and the
            // tag is checked last, so that a merge leaving no tag fails here and not as a wrong
            // deletion result.
            return Write(MergedElement::BlockFilePath(m_path, kBlock0), kOwn)
                   && Write(MergedElement::BlockFilePath(m_path, second.blockid), kOwn)
                   && CUtility::Merge({m_blocks.first(), second}, &element, &quit)
                   && MergedTag::IsOnFileIn(
                       HeldFolder::OpenRoot(m_path), QStringLiteral("a.bin"), kBlock0, nullptr);
        }
        if (setup == QLatin1String("unfinished, the user's"))
            return Write(file, kUsers);
        if (setup == QLatin1String("outside the task's folder")) {
            const QString outside = m_dir.filePath(QStringLiteral("outside.bin"));
            if (!Write(outside, kUsers))
                return false;
            // The record matches the file exactly, so only its place, beside the task's folder and
            // not in it, can spare it.
            m_written.append(Looked(outside, LocalItem::File));
            return true;
        }
        return false;
    }

    // Whether the case's item went, and nothing of the user's with it.
    bool Gone(const QString &setup) const
    {
        // This case never creates a.bin, so looking there would report it gone whatever Delete
        // did.
        if (setup == QLatin1String("outside the task's folder"))
            return !QFileInfo::exists(m_dir.filePath(QStringLiteral("outside.bin")));
        return !QFileInfo::exists(At(QStringLiteral("a.bin")));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("dl")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(m_path));
        m_task = TransferFileInfo();
        m_task.taskid = QStringLiteral("t");
        m_task.type = 1;
        m_task.path = m_path;
        m_task.localname = QStringLiteral("a.bin");
        m_blocks.clear();
        m_written.clear();
        m_confirmed.clear();
    }

    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        // removeRecursively takes the directory itself too, so it is made again for the next row.
        QDir().mkpath(m_dir.path());
    }

    void fileGoesOnlyAsTheDownloadsOwn_data()
    {
        QTest::addColumn<QString>("setup");
        // Whether the confirmation looked (else the end looks on its own).
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("gone");
        QTest::newRow("written file") << "written file" << false << true;
        QTest::newRow("written, edited in place since") << "written, edited" << false << false;
        QTest::newRow("written, replaced since") << "written, replaced" << false << false;
        QTest::newRow("taken as found, finished") << "taken as found" << false << false;
        QTest::newRow("finished, from before the record") << "finished, no record" << false << true;
        QTest::newRow("unfinished, the merge's tag")
            << "unfinished, tagged by its merge" << false << true;
        QTest::newRow("unfinished, the user's under the name")
            << "unfinished, the user's" << false << false;
        QTest::newRow("a row naming a file outside")
            << "outside the task's folder" << false << false;
        QTest::newRow("confirmed, unchanged") << "confirmed, unchanged" << true << true;
        QTest::newRow("confirmed, replaced before the end")
            << "confirmed, replaced" << true << false;
        // This row and the next both pass an empty confirmation; they differ in that the merge's
        // file has a record and the user's has none.
        QTest::newRow("gone when confirmed, the merge's since")
            << "written after the confirmation" << true << true;
        QTest::newRow("gone when confirmed, the user's since")
            << "the user's after the confirmation" << true << false;
    }

    void fileGoesOnlyAsTheDownloadsOwn()
    {
        QFETCH(QString, setup);
        QFETCH(bool, confirmed);
        QFETCH(bool, gone);
        // Matches just the merge-tag row. The probe lies in the same temporary directory as the
        // merged file, and ENOTSUP skips the row, since no tag could be kept there.
        if (setup.contains(QLatin1String("tag"))) {
            const QByteArray probe = QFile::encodeName(m_dir.filePath(QStringLiteral("probe")));
            QVERIFY(Write(QString::fromLocal8Bit(probe), "p"));
            if (::lsetxattr(probe.constData(), "user.probe", "1", 1, 0) != 0 && errno == ENOTSUP)
                QSKIP("the file system keeps no user extended attributes");
        }
        QVERIFY(Arrange(setup));
        DownloadedItems::Delete(m_task, m_blocks, &m_written, confirmed ? &m_confirmed : nullptr);
        QCOMPARE(Gone(setup), gone);
    }

    // A folder the walk made goes once what the download wrote in it went;
    // one holding the user's file stays with it, and so does a folder of
    // the name that the walk found already there.
    void folderGoesOnlyMadeAndEmptied_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("usersFileInside");
        QTest::addColumn<bool>("gone");
        QTest::newRow("made by the walk") << true << false << true;
        QTest::newRow("made by the walk, the user's file inside") << true << true << false;
        QTest::newRow("the user's folder") << false << false << false;
    }

    void folderGoesOnlyMadeAndEmptied()
    {
        QFETCH(bool, made);
        QFETCH(bool, usersFileInside);
        QFETCH(bool, gone);
        m_task.type = 0;
        m_task.localname = QStringLiteral("album");
        const QString folder = At(QStringLiteral("album"));
        const QString sub = folder + QStringLiteral("/sub");
        const QString file = sub + QStringLiteral("/f.bin");
        QVERIFY(QDir().mkpath(sub));
        QVERIFY(Write(file, kOwn));
        if (made) {
            // Without these two records the folders look like ones that were there before,
            // although the disk is the same.
            m_written << Looked(folder, LocalItem::Folder) << Looked(sub, LocalItem::Folder);
        }
        m_written << Looked(file, LocalItem::File);
        if (usersFileInside)
            QVERIFY(Write(sub + QStringLiteral("/mine.txt"), kUsers));

        DownloadedItems::Delete(m_task, m_blocks, &m_written, nullptr);
        QVERIFY(!QFileInfo::exists(file));
        // With mine.txt inside, sub cannot be emptied, and so album above it has to stay as well.
        // f.bin is expected to go in each row, even from the user's folder.
        QCOMPARE(!QFileInfo::exists(folder), gone);
        if (usersFileInside)
            QVERIFY(QFileInfo::exists(sub + QStringLiteral("/mine.txt")));
    }
};

VYN_TEST_MAIN(TestDownloadedItems)
#include "tst_downloadeditems.moc"
