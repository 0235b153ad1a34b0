/*
 * Runs LocalDiskTree against real temporary folders, checking paged listings, the listing kept for
 * the local root, the list of drives and the crumbs of a path. initTestCase builds one tree for
 * the whole run and records the expected order in m_expected. The tests share m_data, so cleanup
 * puts the root path back to "root/" after each of them; otherwise a root set by one test would
 * still apply in the next. Folder paths passed to GetLocalDirPage end in a slash, and folder ids
 * come back in the same form.
 */
#include "client/core/LocalDiskTree.h"
#include "client/records/CDirNode.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Crumbs = QList<QPair<QString, QString>>;
// The declaration lets the test table hold Crumbs as a column. The alias is needed because the
// comma inside QPair would otherwise split the macro's argument.
Q_DECLARE_METATYPE(Crumbs)

class TestLocalDisk : public QObject
{
    Q_OBJECT

    LocalDiskTree m_data;
    // The folder and everything in it are deleted together with the test object.
    QTemporaryDir m_tree;
    // Ends in a slash, so names can be appended to it directly.
    QString m_path;
    // The names the picker should list, in its order.
    QStringList m_expected;

    // QVERIFY returns only from this function: a failure is recorded, but the caller carries on.
    static void Touch(const QString &path, int size = 0)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }

    static QStringList Names(const CDirNode &node)
    {
        QStringList names;
        for (const CNode *child : node.GetChildren())
            names.append(child->GetName());
        return names;
    }

private slots:
    void initTestCase()
    {
        // 60 folders and 190 files in mixed letter case, plus entries that stay hidden.
        m_path = m_tree.path() + QLatin1Char('/');
        QStringList folders;
        QStringList files;
        for (int i = 0; i < 60; ++i) {
            // Upper and lower case alternate while the padded number rises: folder000, Folder001,
            // folder002. A listing that ignores case gives exactly this order, whereas a
            // case-sensitive sort would put all the capitals first.
            folders.append(
                QStringLiteral("%1older%2").arg(i % 2 ? 'F' : 'f').arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(QDir(m_path).mkdir(folders.last()));
        }
        for (int i = 0; i < 190; ++i) {
            files.append(QStringLiteral("%1ile%2.txt")
                             .arg(i % 2 ? 'F' : 'f')
                             .arg(i, 3, 10, QLatin1Char('0')));
            // The file's number is also its size in bytes, which lets File007.txt be checked for a
            // size of 7 later.
            Touch(m_path + files.last(), i);
        }
        // The dot file and the link to nowhere must not be listed, so the total stays at 60 + 190
        // = 250.
        Touch(m_path + ".hidden");
        QVERIFY(QFile::link(m_path + "missing", m_path + "broken-link"));
        m_expected = folders + files;
    }

    void cleanup() { m_data.SetLocalRootPath("root/"); }

    void pagesOfAHundred()
    {
        m_data.SetLocalRootPath(m_path);
        CDirNode node;
        // One node collects the pages, so its children grow from 100 to 200 to 250. Page 3 lies
        // past the end and adds nothing, yet it is noted as loaded while the page count stays at
        // 3.
        const QList<int> sizes{100, 200, 250, 250};
        for (int page = 0; page < sizes.size(); ++page) {
            QCOMPARE(m_data.GetLocalDirPage(m_path, page, &node), 1);
            QCOMPARE(node.GetChildren().size(), sizes.at(page));
        }
        QCOMPARE(node.GetId(), m_path);
        QCOMPARE(node.GetTotalCount(), 250);
        QCOMPARE(node.GetPageCount(), 3);
        QCOMPARE(node.GetLoadedPages(), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(Names(node), m_expected);

        const CNode *folder = node.GetChildren().at(0);
        QCOMPARE(folder->GetType(), 0);
        QCOMPARE(folder->GetId(), m_path + "folder000/");
        QCOMPARE(folder->GetParentId(), m_path);
        QVERIFY(folder->IsLocal());
        // The 60 folders come first, so index 67 is the file numbered 7. Files have type 1 and an
        // id without a closing slash.
        const CNode *file = node.GetChildren().at(60 + 7);
        QCOMPARE(file->GetType(), 1);
        QCOMPARE(file->GetId(), m_path + "File007.txt");
        QCOMPARE(file->GetSize(), 7);
        QCOMPARE(file->GetUpdateTime(),
                 QString::number(QFileInfo(file->GetId()).lastModified().toSecsSinceEpoch()));
    }

    void localRootIsListedOnce()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        for (int i = 0; i < 150; ++i)
            Touch(root + QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0')));
        // Makes this folder the local root, the one path whose listing is kept between calls.
        m_data.SetLocalRootPath(root);
        CDirNode node;
        m_data.GetLocalDirPage(root, 0, &node);
        // This name sorts before the others. If the root were listed again for page 1, the total
        // would be 151 and index 100 would hold b099 instead of b100.
        Touch(root + "a-new");

        m_data.GetLocalDirPage(root, 1, &node);
        QCOMPARE(node.GetTotalCount(), 150);
        QCOMPARE(node.GetChildren().at(100)->GetName(), QStringLiteral("b100"));

        // Another path than the root is listed on every call.
        CDirNode other;
        m_data.GetLocalDirPage(m_path + "folder000/", 0, &other);
        QCOMPARE(other.GetTotalCount(), 0);
        Touch(m_path + "folder000/late");
        m_data.GetLocalDirPage(m_path + "folder000/", 0, &other);
        QCOMPARE(other.GetTotalCount(), 1);
        // The tree is shared with the other tests, so folder000 is left empty again.
        QVERIFY(QFile::remove(m_path + "folder000/late"));

        // Dropping the kept listing is what makes a-new appear. A new node is used so that no page
        // from the earlier listing is in it.
        m_data.ClearLocalDirCache();
        CDirNode fresh;
        m_data.GetLocalDirPage(root, 0, &fresh);
        QCOMPARE(fresh.GetTotalCount(), 151);
        QCOMPARE(fresh.GetChildren().at(0)->GetName(), QStringLiteral("a-new"));
    }

    void anotherPathClearsTheNode()
    {
        CDirNode node;
        m_data.GetLocalDirPage(m_path, 0, &node);
        Touch(m_path + "Folder001/inner");
        // The node still holds page 0 of another folder. Asking for a different path must drop
        // those children and the list of loaded pages before the new page goes in.
        m_data.GetLocalDirPage(m_path + "Folder001/", 0, &node);
        QCOMPARE(Names(node), QStringList{"inner"});
        QCOMPARE(node.GetLoadedPages(), QList<int>{0});
    }

    void missingFolderGivesAnEmptyPage()
    {
        CDirNode node;
        // The answer is 1 and page 0 counts as loaded, so to the caller a folder that does not
        // exist looks like one without entries.
        QCOMPARE(m_data.GetLocalDirPage(m_path + "gone/", 0, &node), 1);
        QCOMPARE(node.GetTotalCount(), 0);
        QVERIFY(node.GetChildren().isEmpty());
        QCOMPARE(node.GetLoadedPages(), QList<int>{0});
    }

    // The path "root/" stands for the list of starting points and not for a folder on disk. Each
    // entry is a folder named by its full path.
    void rootListsDrives()
    {
        CDirNode node;
        QCOMPARE(m_data.GetLocalDirPage("root/", 0, &node), 1);
        QVERIFY(!node.GetChildren().isEmpty());
        // The home folder first, then the root and the mounts.
        QCOMPARE(node.GetChildren().at(0)->GetId(), QDir::homePath() + QLatin1Char('/'));
        QCOMPARE(node.GetChildren().at(1)->GetId(), QStringLiteral("/"));
        for (const CNode *drive : node.GetChildren()) {
            QCOMPARE(drive->GetType(), 0);
            QCOMPARE(drive->GetName(), drive->GetId());
            QCOMPARE(drive->GetParentId(), QStringLiteral("root/"));
            QVERIFY(drive->GetId().endsWith('/'));
            QVERIFY(QFileInfo(drive->GetId()).isDir());
        }
        // The drives are not paged, so unlike a folder listing this one marks no page as loaded.
        QVERIFY(node.GetLoadedPages().isEmpty());
    }

    // Each crumb pairs the path up to that point with the name shown for it, and the first is the
    // "root/" entry in every row. The paths are split as text: a//b, for one, is never created by
    // these tests.
    void crumbs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Crumbs>("crumbs");
        const QPair<QString, QString> root{"root/", "root"};
        QTest::newRow("root") << "root/" << Crumbs{root};
        QTest::newRow("slash") << "/" << Crumbs{root, {"/", "/"}};
        QTest::newRow("absolute path")
            << "/home/user/"
            << Crumbs{root, {"/", "/"}, {"/home/", "home"}, {"/home/user/", "user"}};
        // A path that does not begin with a slash gets no "/" crumb; its first part follows the
        // root entry directly.
        QTest::newRow("drive path")
            << "C:/Users/" << Crumbs{root, {"C:/", "C:"}, {"C:/Users/", "Users"}};
        QTest::newRow("empty parts skipped") << "a//b" << Crumbs{root, {"a/", "a"}, {"a/b/", "b"}};
    }

    void crumbs()
    {
        QFETCH(QString, path);
        QFETCH(Crumbs, crumbs);
        Crumbs out;
        m_data.ListLocalDir(path, &out);
        QCOMPARE(out, crumbs);
    }
};

VYN_TEST_MAIN(TestLocalDisk)
#include "tst_localdisk.moc"
