/*
 * Checks how CFileSystemData caches folder listings page by page: which pages it takes, when
 * search and filter results start over, and that readers get copies. Page builds the input from a
 * total, and Ids reads a folder back through GetDirNode. SetDirNode gives three answers here: 1
 * when the page was stored or handed to the merge, 0 for a later page of a folder not yet cached,
 * and -1 when changed search or filter results arrive with a later page. Each test has a model of
 * its own, so nothing carries over between them.
 */
#include "client/core/CFileSystemData.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "testing/support/TestMain.h"

#include <QThread>

#include <atomic>

namespace {
// A loaded page of count files named "<prefix><n>", numbered across pages.
CDirNode Page(const QString &cid,
              int page,
              int total,
              const QString &prefix = QStringLiteral("f"),
              const QString &key = QString(),
              int filter = 0)
{
    CDirNode node;
    node.SetId(cid);
    node.SetPage(page);
    node.SetTotalCount(total);
    node.SetSearchKey(key);
    node.SetFilterType(filter);
    // A page holds at most 100 entries. With a total of 150, page 0 gets numbers 0 to 99 and page
    // 1 gets 100 to 149; with a total of 101, page 1 gets number 100 alone.
    for (int i = page * 100; i < qMin(page * 100 + 100, total); ++i) {
        CFileNode file;
        file.SetId(prefix + QString::number(i));
        file.SetPage(page);
        node.AddChild(&file);
    }
    return node;
}

// The copy stays blank when the folder is not cached, so an unknown folder and an empty one both
// give an empty list.
QStringList Ids(CFileSystemData &model, const QString &cid)
{
    CDirNode copy;
    model.GetDirNode(cid, &copy);
    QStringList ids;
    for (const CNode *child : copy.GetChildren())
        ids.append(child->GetId());
    return ids;
}
} // namespace

class TestFileSystemData : public QObject
{
    Q_OBJECT

private slots:
    // The first results are the same for each row, and the row describes the page that follows.
    // Only the search and filter folders start over when what was asked for changes; a plain
    // folder merges the page whatever its key and filter.
    void resetsSearchAndFilterResults_data()
    {
        QTest::addColumn<QString>("cid");
        QTest::addColumn<QString>("secondKey");
        QTest::addColumn<int>("secondFilter");
        QTest::addColumn<int>("secondPage");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("total");
        const QString search = QLatin1String(SearchFolderId);
        const QString filter = QLatin1String(FilterFolderId);
        QTest::newRow("new search text, first page")
            << search << "b" << 0 << 0 << 1 << QStringList{"b0", "b1"} << 2;
        // Page 1 of the new results cannot be joined to page 0 of the old ones. The old entries
        // are dropped and the total falls to 0, but the folder itself stays cached.
        QTest::newRow("new search text, later page")
            << search << "b" << 0 << 1 << -1 << QStringList{} << 0;
        // The second page says its total is 101, yet the cached folder keeps the 150 it got with
        // its first page.
        QTest::newRow("same search text, next page")
            << search << "a" << 0 << 1 << 1 << QStringList{"a0", "a1", "b100"} << 150;
        QTest::newRow("starred to pictures, first page")
            << filter << "" << 2 << 0 << 1 << QStringList{"b0", "b1"} << 2;
        QTest::newRow("starred to pictures, later page")
            << filter << "" << 2 << 1 << -1 << QStringList{} << 0;
        QTest::newRow("plain folder keeps its pages")
            << "12"
            << "b" << 2 << 1 << 1 << QStringList{"a0", "a1", "b100"} << 150;
    }

    void resetsSearchAndFilterResults()
    {
        QFETCH(QString, cid);
        QFETCH(QString, secondKey);
        QFETCH(int, secondFilter);
        QFETCH(int, secondPage);
        QFETCH(int, result);
        QFETCH(QStringList, ids);
        QFETCH(int, total);
        CFileSystemData model;
        // The first results: two of 150 on page 0, key "a", starred.
        CDirNode first = Page(cid, 0, 2, "a", "a", StarredFilterType);
        // Page was given a total of 2 so that it makes only a0 and a1. Raising the total
        // afterwards leaves room for a second page.
        first.SetTotalCount(150);
        QCOMPARE(model.SetDirNode(first), 1);
        // These totals give b0 and b1 for page 0, and only b100 for page 1, because numbering
        // starts at 100 there.
        const int secondTotal = secondPage == 0 ? 2 : 101;
        QCOMPARE(model.SetDirNode(Page(cid, secondPage, secondTotal, "b", secondKey, secondFilter)),
                 result);
        QVERIFY(model.HasDirNode(cid));
        QCOMPARE(Ids(model, cid), ids);
        CDirNode cached;
        model.GetDirNode(cid, &cached);
        QCOMPARE(cached.GetTotalCount(), total);
        // Page 0 counts as loaded in all rows except those answered with -1, where the cached
        // results were emptied.
        QCOMPARE(model.IsPageLoaded(cid, 0), result > 0);
    }

    void laterPageOfUncachedFolderIsRefused()
    {
        CFileSystemData model;
        // Without page 0 there is nothing to append to, so the page is refused with 0 and the
        // folder is not created.
        QCOMPARE(model.SetDirNode(Page("12", 2, 250)), 0);
        QVERIFY(!model.HasDirNode("12"));
        QCOMPARE(model.GetFirstUnloadedPage("12"), 0);
        QCOMPARE(model.SetDirNode(Page("12", 0, 250)), 1);
        QCOMPARE(model.GetFirstUnloadedPage("12"), 1);
        // Out of order within the folder: handed to the merge, which drops it.
        QCOMPARE(model.SetDirNode(Page("12", 2, 250)), 1);
        QVERIFY(!model.IsPageLoaded("12", 2));
        QCOMPARE(model.SetDirNode(Page("12", 1, 250)), 1);
        // A page that is already loaded is answered with 1 as well, though its entries are
        // dropped. The return value alone does not tell whether a page was stored; IsPageLoaded
        // and the ids do.
        QCOMPARE(model.SetDirNode(Page("12", 1, 250, "dup")), 1);
        QCOMPARE(model.SetDirNode(Page("12", 2, 250)), 1);
        // 250 entries fill pages 0, 1 and 2, so -1 means that no page is left to load.
        QCOMPARE(model.GetFirstUnloadedPage("12"), -1);
        QCOMPARE(Ids(model, "12").size(), 250);
        QVERIFY(!Ids(model, "12").contains("dup100"));
    }

    void readersGetCopies()
    {
        CFileSystemData model;
        CDirNode page = Page("12", 0, 3);
        CDirNode sub;
        sub.SetId(QStringLiteral("d1"));
        sub.SetPage(0);
        page.AddChild(&sub);
        model.SetDirNode(page);

        CDirNode copy;
        QCOMPARE(model.GetDirNode("12", &copy), 1);
        // Deleting and renaming in the copy must not reach the model, which still lists all four
        // children under their ids.
        copy.DeleteChilds({"f0", "f1"});
        copy.RenameChild("f2", "changed");
        QCOMPARE(Ids(model, "12"), (QStringList{"f0", "f1", "f2", "d1"}));

        CDirNode folders;
        // Only the child folder d1 is returned; the three files of the page are left out.
        QCOMPARE(model.GetPageFolders("12", 0, &folders), 1);
        QCOMPARE(folders.GetChildren().size(), 1);
        QCOMPARE(model.GetPageFolders("absent", 0, &folders), -1);

        CDirNode untouched;
        // The id marks the caller's node, to show that a failed lookup does not overwrite it.
        untouched.SetId(QStringLiteral("mine"));
        QCOMPARE(model.GetDirNode("absent", &untouched), -1);
        QCOMPARE(untouched.GetId(), QStringLiteral("mine"));
    }

    void removeLoadsAgain()
    {
        CFileSystemData model;
        QCOMPARE(model.RemoveDirNode("absent"), 1);
        model.SetDirNode(Page("12", 0, 1));
        model.SetDirNode(Page("34", 0, 1));
        QCOMPARE(model.RemoveDirNode("12"), 1);
        QVERIFY(!model.HasDirNode("12"));
        QVERIFY(!model.IsPageLoaded("12", 0));
        QVERIFY(model.HasDirNode("34"));
        model.ClearDirNodes();
        QVERIFY(!model.HasDirNode("34"));
        // Ids compare exactly.
        model.SetDirNode(Page("ab", 0, 1));
        QVERIFY(!model.HasDirNode("AB"));
    }

    // One thread adds 40 pages of 100 while this one keeps copying the folder. Each copy must hold
    // whole pages, and its list of loaded pages must match its children: three pages listed means
    // 300 children.
    void readerNeverSeesHalfAPage()
    {
        CFileSystemData model;
        constexpr int kPages = 40;
        std::atomic<bool> done{false};
        QThread *writer = QThread::create([&] {
            for (int page = 0; page < kPages; ++page)
                model.SetDirNode(Page("12", page, kPages * 100));
            done = true;
        });
        writer->start();
        int seen = 0;
        // Goes on until the writer is done and a copy with all 4000 entries has been seen, so the
        // final state is checked as well.
        while (!done || seen < kPages * 100) {
            CDirNode copy;
            // The folder does not exist until page 0 is stored, so an early failure only means
            // trying again.
            if (model.GetDirNode("12", &copy) < 0)
                continue;
            seen = copy.GetChildren().size();
            QCOMPARE(seen % 100, 0);
            QCOMPARE(copy.GetLoadedPages().size() * 100, seen);
        }
        // The writer uses the local model by reference, and a QThread must not be deleted while it
        // runs, so it has to finish first.
        QVERIFY(writer->wait(30000));
        delete writer;
    }
};

VYN_TEST_MAIN(TestFileSystemData)
#include "tst_filesystemdata.moc"
