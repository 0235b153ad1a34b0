// The two folder sources without a window: the cloud drive against the fake
// service with the file-system thread loading what is asked, and the local
// disk on a temporary folder. The same table runs through both.
#include "client/browser/CloudFolderSource.h"
#include "client/browser/LocalFolderSource.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace FileViewFixture;
using namespace FilesPageFixture;

namespace {
const int kWait = 20000;

QStringList Names(const CDirNode &folder)
{
    QStringList names;
    for (const CNode *child : folder.GetChildren())
        names.append(child->GetName());
    names.sort();
    return names;
}

QStringList Names(const FolderSource::Path &path)
{
    QStringList names;
    for (const auto &entry : path)
        names.append(entry.second);
    return names;
}
} // namespace

class TestFolderSource : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<QTemporaryDir> m_disk;
    std::unique_ptr<FolderSource> m_source;

    // The source with a folder 甲 holding a.txt and 乙 under its root (the
    // local one under a temporary folder); returns 甲's id.
    QString Source(bool local)
    {
        if (local) {
            m_disk = std::make_unique<QTemporaryDir>();
            QDir(m_disk->path()).mkpath(QStringLiteral("甲/乙"));
            Touch(m_disk->path() + QStringLiteral("/甲/a.txt"));
            m_source = std::make_unique<LocalFolderSource>();
            return m_disk->path() + QStringLiteral("/甲/");
        }
        const qint64 id = m_api->AddFolder(QStringLiteral("甲"), 0);
        m_api->AddFile(QStringLiteral("a.txt"), "x", id);
        m_api->AddFolder(QStringLiteral("乙"), id);
        m_source = std::make_unique<CloudFolderSource>();
        return QString::number(id);
    }

    static void Touch(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Reads the folder's first page into copy once the source has it.
    void Read(const QString &folder, CDirNode *copy)
    {
        if (m_source->AddsPagesToCopy())
            copy->Clear();
        if (QTest::qWaitFor([&] { return m_source->IsPageLoaded(folder, 0); }, kWait))
            m_source->ReadPage(folder, 0, copy);
    }

    // Goes to the folder and reads its first page.
    CDirNode Open(const QString &folder)
    {
        FileListRequest request;
        request.cid = folder;
        m_source->SetPosition(request);
        CDirNode copy;
        Read(folder, &copy);
        return copy;
    }

    static void Sources()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("cloud drive") << false;
        QTest::newRow("local disk") << true;
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        Center()->ClearDirNodes();
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        Center()->SetLocalRootPath(QStringLiteral("root/"));
        m_worker = std::make_unique<Worker>();
    }

    void cleanup()
    {
        m_worker.reset();
        m_source.reset();
        m_disk.reset();
        m_api.reset();
    }

    void listsAFolderAndNamesItsPath_data() { Sources(); }

    // The position moves to the folder and back to the root; the folder's
    // page lists its entries and its path runs from 根目录 to it.
    void listsAFolderAndNamesItsPath()
    {
        QFETCH(bool, local);
        const QString folder = Source(local);
        const CDirNode copy = Open(folder);
        QCOMPARE(copy.GetId(), folder);
        QCOMPARE(Names(copy), (QStringList{"a.txt", "乙"}));
        QCOMPARE(m_source->Position().cid, folder);
        QVERIFY(!m_source->IsAtRoot());
        const FolderSource::Path path = m_source->PathTo(folder);
        QVERIFY(path.size() >= 2);
        QCOMPARE(path.first(), qMakePair(m_source->Root(), QStringLiteral("根目录")));
        QCOMPARE(path.last(), qMakePair(folder, QStringLiteral("甲")));
        QCOMPARE(Names(path).count(QStringLiteral("根目录")), 1);

        FileListRequest root;
        root.cid = m_source->Root();
        m_source->SetPosition(root);
        QVERIFY(m_source->IsAtRoot());
        QCOMPARE(m_source->Position().cid, m_source->Root());
    }

    void refreshReadsTheFolderAgain_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("seenBefore");
        QTest::newRow("cloud drive: the listing is kept") << false << 2;
        QTest::newRow("local disk: read again for every copy") << true << 3;
    }

    // An entry that came after the folder was read; the refresh keeps the
    // folder shown, and the view's reload then lists the entry.
    void refreshReadsTheFolderAgain()
    {
        QFETCH(bool, local);
        QFETCH(int, seenBefore);
        const QString folder = Source(local);
        CDirNode copy = Open(folder);
        QCOMPARE(Names(copy).size(), 2);
        if (local)
            Touch(m_disk->path() + QStringLiteral("/甲/b.txt"));
        else
            m_api->AddFile(QStringLiteral("b.txt"), "y", folder.toLongLong());
        CDirNode fresh;
        Read(folder, &fresh);
        QCOMPARE(Names(fresh).size(), seenBefore);
        QCOMPARE(m_source->Refresh(folder, true, 1), folder);
        QCOMPARE(m_source->Position().cid, folder);
        Read(folder, &copy);
        QCOMPARE(Names(copy), (QStringList{"a.txt", "b.txt", "乙"}));
    }

    void searchAndWhatItAllows_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("sort");
        QTest::addColumn<bool>("newFolders");
        QTest::addColumn<bool>("opensFiles");
        QTest::newRow("cloud drive") << false << true << true << true << true;
        QTest::newRow("local disk") << true << false << false << false << false;
    }

    // A cloud search and a filter look in the folder shown, also from the
    // results of another search; the local disk has neither.
    void searchAndWhatItAllows()
    {
        QFETCH(bool, local);
        QFETCH(bool, search);
        QFETCH(bool, sort);
        QFETCH(bool, newFolders);
        QFETCH(bool, opensFiles);
        const QString folder = Source(local);
        Open(folder);
        QCOMPARE(m_source->CanSearch(), search);
        QCOMPARE(m_source->CanSort(), sort);
        QCOMPARE(m_source->CanMakeFolders(), newFolders);
        QCOMPARE(m_source->OpensFiles(), opensFiles);
        const FileListRequest found = m_source->SearchRequest(QStringLiteral("报告"));
        const FileListRequest filtered = m_source->FilterRequest(StarredFilterType);
        if (!search) {
            QVERIFY(found.cid.isEmpty());
            QVERIFY(filtered.cid.isEmpty());
            return;
        }
        QCOMPARE(found.cid, QLatin1String(SearchFolderId));
        QCOMPARE(found.scopeId, folder);
        QCOMPARE(found.key, QStringLiteral("报告"));
        QCOMPARE(filtered.cid, QLatin1String(FilterFolderId));
        QCOMPARE(filtered.scopeId, folder);
        QCOMPARE(filtered.filterType, StarredFilterType);
        m_source->SetPosition(found);
        const FileListRequest narrowed = m_source->FilterRequest(3);
        QCOMPARE(narrowed.scopeId, folder);
        QCOMPARE(narrowed.key, QStringLiteral("报告"));
    }

    // Only the cloud drive has search pages; a local folder is a folder
    // whatever its name holds.
    void searchPages_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("cid");
        QTest::addColumn<bool>("searchPage");
        QTest::newRow("cloud search") << false << QString::fromLatin1(SearchFolderId) << true;
        QTest::newRow("cloud filter") << false << QString::fromLatin1(FilterFolderId) << true;
        QTest::newRow("cloud folder") << false << QStringLiteral("4711") << false;
        QTest::newRow("cloud root") << false << QStringLiteral("0") << false;
        QTest::newRow("local folder with _") << true << QStringLiteral("/home/john_doe/") << false;
        QTest::newRow("local top") << true << QStringLiteral("root/") << false;
    }

    void searchPages()
    {
        QFETCH(bool, local);
        QFETCH(QString, cid);
        QFETCH(bool, searchPage);
        Source(local);
        QCOMPARE(m_source->IsSearchPage(cid), searchPage);
    }
};

VYN_TEST_MAIN(TestFolderSource)
#include "tst_foldersource.moc"
