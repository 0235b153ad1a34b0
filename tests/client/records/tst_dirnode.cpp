/*
 * Checks how a CDirNode gathers a folder listing that arrives in pages, and how its edits, lookups
 * and copies treat the children. Small builders make a page or a whole folder of files with
 * predictable ids, so a test can work out the expected children from numbers alone. Nodes handed
 * to a parent are mostly locals that die soon after, so the tests depend on the parent keeping
 * nodes of its own. Table-driven tests read their rows from the slot of the same name ending in
 * _data. The one piece of state shared between tests is the clock source, which is reset after
 * each of them.
 */
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/Clock.h"
#include "testing/support/TestMain.h"

#include <QRegularExpression>

namespace {
// One page of a listing of total items, as a loader parses it: files named
// "f<n>", numbered across pages.
CDirNode Page(int page, int total, int pageSize = 100)
{
    CDirNode node;
    // All pages carry the same folder id, as they are parts of one listing.
    node.SetId(QStringLiteral("12"));
    node.SetPage(page);
    // This is the size of the whole listing, not of this page; the page count and the first
    // unloaded page are derived from it.
    node.SetTotalCount(total);
    // Page 2 of 250 items starts at 200 and stops at 250, giving 50 files. Page -1 starts at -100
    // and stops at 0, so it still holds 100 files, "f-100" to "f-1".
    const int first = page * pageSize;
    for (int i = first; i < qMin(first + pageSize, total); ++i) {
        CFileNode file;
        file.SetId(QStringLiteral("f%1").arg(i));
        file.SetPage(page);
        // The file is a loop local and is gone after this iteration, so AddChild has to keep its
        // own copy.
        node.AddChild(&file);
    }
    return node;
}

// A folder of n files "f<i>" whose server parent ids are given per file.
CDirNode Folder(int n, const QStringList &realParents = {})
{
    CDirNode folder;
    folder.SetId(QStringLiteral("12"));
    for (int i = 0; i < n; ++i) {
        CFileNode file;
        file.SetId(QStringLiteral("f%1").arg(i));
        // QList::value gives an empty string past the end of the list, so with no list given the
        // files all get an empty real parent id.
        file.SetRealParentId(realParents.value(i));
        folder.AddChild(&file);
    }
    // Set by hand so that a test can tell a changed total from a changed number of children.
    folder.SetTotalCount(n);
    return folder;
}

// Keeps the order of the children, so comparing two results checks position as well as presence.
QStringList Ids(const CDirNode &folder)
{
    QStringList ids;
    for (const CNode *child : folder.GetChildren())
        ids.append(child->GetId());
    return ids;
}

// Builds a cached listing by merging the pages in the order given, which may have gaps or repeats.
CDirNode Merged(const QList<int> &pages, int total)
{
    CDirNode cached;
    for (int page : pages) {
        CDirNode next = Page(page, total);
        // The flag stays true until a page has been accepted, so a refused page does not use up
        // the role of the first one.
        cached.MergePage(&next, cached.GetLoadedPages().isEmpty());
    }
    return cached;
}
} // namespace

class TestDirNode : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and data row, even when a check fails early, so a
    // fixed clock cannot leak into the next test.
    void cleanup() { Clock::SetSourceForTest({}); }

    void mergesPagesInOrderOnce_data()
    {
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("children");
        QTest::addColumn<QList<int>>("loaded");
        QTest::addColumn<int>("firstUnloaded");
        QTest::addColumn<int>("pageCount");
        // With 100 items to a page, 250 items need three pages, the last one holding 50. A first
        // unloaded page of -1 means that none is left to load.
        QTest::newRow("250 items, all pages")
            << QList<int>{0, 1, 2} << 250 << 250 << QList<int>{0, 1, 2} << -1 << 3;
        QTest::newRow("250 items, two pages")
            << QList<int>{0, 1} << 250 << 200 << QList<int>{0, 1} << 2 << 3;
        // Page 2 is refused while page 1 is missing: its 50 files are not added, and page 1
        // remains the next to load.
        QTest::newRow("page 2 before page 1")
            << QList<int>{0, 2} << 250 << 100 << QList<int>{0} << 1 << 3;
        // The first page 2 is dropped, page 1 closes the gap, and the second page 2 is then
        // accepted. A refused page must therefore leave no mark that blocks it later.
        QTest::newRow("page 2 then 1 then 2")
            << QList<int>{0, 2, 1, 2} << 250 << 250 << QList<int>{0, 1, 2} << -1 << 3;
        QTest::newRow("page 0 twice") << QList<int>{0, 0} << 250 << 100 << QList<int>{0} << 1 << 3;
        // Page 0 counts as loaded although it brings nothing; otherwise an empty folder would be
        // asked for again and again.
        QTest::newRow("empty folder") << QList<int>{0} << 0 << 0 << QList<int>{0} << -1 << 0;
        // The page does hold 100 files, so zero children shows that it is refused whole. Its total
        // is not taken either, hence a page count of 0.
        QTest::newRow("no page index") << QList<int>{-1} << 250 << 0 << QList<int>{} << -1 << 0;
        // An exact multiple must not round up to an empty third page.
        QTest::newRow("exactly two pages")
            << QList<int>{0, 1} << 200 << 200 << QList<int>{0, 1} << -1 << 2;
    }

    void mergesPagesInOrderOnce()
    {
        QFETCH(QList<int>, pages);
        QFETCH(int, total);
        QFETCH(int, children);
        QFETCH(QList<int>, loaded);
        QFETCH(int, firstUnloaded);
        QFETCH(int, pageCount);
        const CDirNode cached = Merged(pages, total);
        QCOMPARE(cached.GetChildren().size(), children);
        QCOMPARE(cached.GetLoadedPages(), loaded);
        QCOMPARE(cached.GetFirstUnloadedPage(), firstUnloaded);
        QCOMPARE(cached.GetPageCount(), pageCount);
        // Goes over all three indices, so pages that must not be loaded are checked too.
        for (int page = 0; page < 3; ++page)
            QCOMPARE(cached.IsPageLoaded(page), loaded.contains(page));
        // Children arrive in page order, each page once.
        QStringList expected;
        // Counting up from "f0" is enough because accepted pages form an unbroken run from page 0.
        for (int i = 0; i < children; ++i)
            expected.append(QStringLiteral("f%1").arg(i));
        QCOMPARE(Ids(cached), expected);
    }

    void onlyTheFirstMergeTakesTheListing()
    {
        CDirNode first = Page(0, 150);
        first.SetOrder(QStringLiteral("file_name"), true);
        first.SetSearchKey(QStringLiteral("key"));
        first.SetFilterType(2);
        first.SetRequestPage(0);
        first.AddPath(QStringLiteral("0"), QStringLiteral("根目录"));
        first.AddPath(QStringLiteral("12"), QStringLiteral("照片"));
        first.SetRbPass(true);
        first.SetQuota(3000, 12);
        CDirNode cached;
        cached.MergePage(&first, true);

        // Differs from the first page in total, order and path, so anything taken from it by
        // mistake would show below.
        CDirNode second = Page(1, 999);
        second.SetOrder(QStringLiteral("user_ptime"), false);
        second.AddPath(QStringLiteral("99"), QStringLiteral("其他"));
        cached.MergePage(&second, false);

        QCOMPARE(cached.GetId(), QStringLiteral("12"));
        QCOMPARE(cached.GetTotalCount(), 150);
        // 150 items round up to 2 pages; the second page's 999 would have given 10.
        QCOMPARE(cached.GetPageCount(), 2);
        QString order;
        QVERIFY(cached.GetOrder(&order));
        QCOMPARE(order, QStringLiteral("file_name"));
        QCOMPARE(cached.GetSearchKey(), QStringLiteral("key"));
        QCOMPARE(cached.GetFilterType(), 2);
        QCOMPARE(cached.GetPath().size(), 2);
        QCOMPARE(cached.GetPath().last().second, QStringLiteral("照片"));
        // The recycle-bin and quota figures are no listing facts a merge takes.
        QVERIFY(!cached.GetRbPass());
        // Starting at -1 proves that GetQuota writes both values and that the zeros are the node's
        // own.
        int total = -1, quota = -1;
        cached.GetQuota(&total, &quota);
        QCOMPARE(total, 0);
        QCOMPARE(quota, 0);
        // Both pages bring 100 files, and the merge does not cut the children down to the kept
        // total of 150.
        QCOMPARE(cached.GetChildren().size(), 200);
    }

    void deletesChildren_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pageCount");
        // The total falls by the children really removed, not by the ids passed in: 200 - 1 = 199.
        QTest::newRow("200 items, one id absent")
            << 200 << QStringList{"f5", "absent"} << 199 << 199 << 2;
        // Crosses a page boundary: 201 items are three pages, and the 200 left are two, so the
        // page count must follow the new total.
        QTest::newRow("201 items, one id absent")
            << 201 << QStringList{"absent", "f200"} << 200 << 200 << 2;
        // Removing "f1" moves "f2" into its place, so a loop that steps on after a removal would
        // miss it.
        QTest::newRow("neighbours") << 5 << QStringList{"f1", "f2"} << 3 << 3 << 1;
        QTest::newRow("no ids") << 5 << QStringList{} << 5 << 5 << 1;
        QTest::newRow("all") << 2 << QStringList{"f0", "f1"} << 0 << 0 << 0;
    }

    void deletesChildren()
    {
        QFETCH(int, items);
        QFETCH(QStringList, ids);
        QFETCH(int, children);
        QFETCH(int, total);
        QFETCH(int, pageCount);
        CDirNode folder = Folder(items);
        folder.DeleteChilds(ids);
        QCOMPARE(folder.GetChildren().size(), children);
        QCOMPARE(folder.GetTotalCount(), total);
        QCOMPARE(folder.GetPageCount(), pageCount);
        for (const QString &id : ids)
            QVERIFY(!Ids(folder).contains(id));
    }

    void hidesChildren_data()
    {
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("hidden items shown") << 1 << 1 << QStringList{"f0", "f1", "f2", "f3"};
        // With keep at 0 the marked children leave the list; with keep at 1 they stay and only
        // their private flag changes.
        QTest::newRow("hidden items not shown") << 0 << 1 << QStringList{"f0", "f3"};
        QTest::newRow("unhidden") << 1 << 0 << QStringList{"f0", "f1", "f2", "f3"};
    }

    void hidesChildren()
    {
        QFETCH(int, keep);
        QFETCH(int, value);
        QFETCH(QStringList, remaining);
        CDirNode folder = Folder(4);
        CNode *child = nullptr;
        folder.GetChildById(QStringLiteral("f1"), &child);
        // Gives "f1" the opposite flag first. In the "unhidden" row it starts at 1, so the test
        // fails unless HideChilds really writes the 0.
        child->SetPrivate(1 - value);
        folder.HideChilds({"f1", "f2"}, keep, value);
        QCOMPARE(Ids(folder), remaining);
        // Unlike DeleteChilds, hiding leaves the total alone, even when two of the four children
        // have left the list.
        QCOMPARE(folder.GetTotalCount(), 4);
        for (const CNode *node : folder.GetChildren()) {
            const bool changed = node->GetId() == "f1" || node->GetId() == "f2";
            QCOMPARE(node->GetPrivate(), changed ? value : 0);
        }
    }

    void starsChildrenAndNamesTheirFolders_data()
    {
        QTest::addColumn<QStringList>("realParents");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("same server folder once")
            << QStringList{"7", "7", "8"} << QStringList{"f0", "f1"} << QStringList{"7"};
        // Folder ids come out in the order they are first met, not sorted: 8, 7, 8 gives 8, 7.
        QTest::newRow("two folders in order")
            << QStringList{"8", "7", "8"} << QStringList{"f0", "f1", "f2"} << QStringList{"8", "7"};
        // An empty server parent id is reported like any other, and once only.
        QTest::newRow("empty id once")
            << QStringList{"", "", "7"} << QStringList{"f0", "f1", "f2"} << QStringList{"", "7"};
        QTest::newRow("no match") << QStringList{"7"} << QStringList{"x"} << QStringList{};
    }

    void starsChildrenAndNamesTheirFolders()
    {
        QFETCH(QStringList, realParents);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, folders);
        CDirNode folder = Folder(realParents.size(), realParents);
        // The stale entry shows that StarChilds replaces the contents of the list; in the "no
        // match" row it has to come back empty.
        QStringList out{"stale"};
        folder.StarChilds(ids, 1, &out);
        QCOMPARE(out, folders);
        for (const CNode *node : folder.GetChildren())
            QCOMPARE(node->GetIsMark(), ids.contains(node->GetId()) ? 1 : 0);
    }

    void pathKeepsOneEntryPerFolder()
    {
        CDirNode folder;
        // An empty id is stored as "0", so the next call names the same folder again and is
        // ignored, keeping the first name.
        folder.AddPath(QString(), QStringLiteral("根目录"));
        folder.AddPath(QStringLiteral("0"), QStringLiteral("其他"));
        folder.AddPath(QStringLiteral("12"), QStringLiteral("照片"));
        const CDirNode::Path expected{{"0", "根目录"}, {"12", "照片"}};
        QCOMPARE(folder.GetPath(), expected);
        // This overload gives access to the node's own path, so removing an entry through the
        // pointer shortens what GetPath returns.
        CDirNode::Path *path = nullptr;
        folder.GetPath(&path);
        path->removeLast();
        QCOMPARE(folder.GetPath().size(), 1);
    }

    void subtitleKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("key");
        // The key is the file's hash, three underscores and the extension in lower case, whatever
        // the case in the name.
        QTest::newRow("srt in capitals") << "Movie.SRT" << false << true << "abc___srt";
        QTest::newRow("ass") << "a.b.ass" << false << true << "abc___ass";
        QTest::newRow("saa") << "x.saa" << false << true << "abc___saa";
        // An extension without a suffix of its own still succeeds, but gives the bare hash.
        QTest::newRow("ssa is no kind") << "movie.ssa" << false << true << "abc";
        // For a folder the call returns false and leaves the output as it was.
        QTest::newRow("folder") << "subs.srt" << true << false << "untouched";
    }

    void subtitleKey()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(bool, found);
        QFETCH(QString, key);
        CDirNode parent;
        CDirNode sub;
        CFileNode file;
        file.SetSha1(QStringLiteral("abc"));
        // The cast gives both branches a common pointer type, which the conditional operator needs
        // here.
        CNode *child = folder ? static_cast<CNode *>(&sub) : &file;
        child->SetId(QStringLiteral("s1"));
        child->SetName(name);
        parent.AddChild(child);
        QString out = QStringLiteral("untouched");
        QCOMPARE(parent.GetSubtitleKey(QStringLiteral("s1"), &out), found);
        QCOMPARE(out, key);
        QVERIFY(!parent.GetSubtitleKey(QStringLiteral("absent"), &out));
    }

    void copiesAreDeep()
    {
        CDirNode source = Page(0, 3);
        CDirNode sub;
        sub.SetId(QStringLiteral("sub"));
        // Puts a second "f0" one level down, so that nested children are covered by the copy
        // checks as well.
        sub.AddChild(source.GetChildren().first());
        source.AddChild(&sub);
        source.AddPath(QStringLiteral("12"), QStringLiteral("照片"));
        source.SetFco(QStringLiteral("cover"));

        auto *copy = new CDirNode;
        copy->CopyFrom(&source);
        QCOMPARE(Ids(*copy), Ids(source));
        QCOMPARE(copy->GetPath(), source.GetPath());
        QCOMPARE(copy->GetFco(), QStringLiteral("cover"));
        QCOMPARE(copy->GetLoadedPages(), source.GetLoadedPages());
        // Changes the copy on both levels and then deletes it. If any child were shared, the
        // source would show the change or be left with a dangling pointer.
        copy->RenameChild(QStringLiteral("f0"), QStringLiteral("renamed"));
        CNode *copiedSub = nullptr;
        copy->GetChildById(QStringLiteral("sub"), &copiedSub);
        static_cast<CDirNode *>(copiedSub)->DeleteChilds({"f0"});
        delete copy;

        CNode *first = nullptr;
        source.GetChildById(QStringLiteral("f0"), &first);
        // Page never names its files, so the source's "f0" must still have an empty name.
        QVERIFY(first->GetName().isEmpty());
        CNode *sourceSub = nullptr;
        source.GetChildById(QStringLiteral("sub"), &sourceSub);
        QCOMPARE(static_cast<CDirNode *>(sourceSub)->GetChildren().size(), 1);

        const CDirNode constructed(source);
        CDirNode assigned;
        assigned = source;
        QCOMPARE(Ids(constructed), Ids(source));
        QCOMPARE(Ids(assigned), Ids(source));
        // Equal ids would also hold for shared pointers; different addresses prove that the
        // children were duplicated.
        QVERIFY(constructed.GetChildren().first() != source.GetChildren().first());
    }

    void clearKeepsPageSizeOrderAndFilter()
    {
        CDirNode folder = Merged({0}, 61);
        folder.SetPageSize(30);
        folder.SetOrder(QStringLiteral("file_size"), true);
        folder.SetFilterType(100);
        folder.SetSearchKey(QStringLiteral("key"));
        // Set to false because Clear has to bring it back to true, not merely zero it.
        folder.SetDefineReceiveCode(false);
        folder.Clear();
        QVERIFY(folder.GetChildren().isEmpty());
        QVERIFY(folder.GetLoadedPages().isEmpty());
        QCOMPARE(folder.GetTotalCount(), 0);
        QCOMPARE(folder.GetPageCount(), 0);
        QVERIFY(folder.GetSearchKey().isEmpty());
        QVERIFY(folder.CanDefineReceiveCode());
        QCOMPARE(folder.GetPageSize(), 30);
        QCOMPARE(folder.GetFilterType(), 100);
        QString order;
        QVERIFY(folder.GetOrder(&order));
        QCOMPARE(order, QStringLiteral("file_size"));
        QCOMPARE(folder.GetId(), QStringLiteral("12"));
        // A page size of 30 counts 61 items in three pages; a size below 1 is ignored.
        folder.SetPageSize(0);
        // Clear set the total to 0, so it has to be given again before pages can be counted.
        folder.SetTotalCount(61);
        QCOMPARE(folder.GetPageCount(), 3);
    }

    void filteredChildrenListFoldersAndMatchingFiles()
    {
        CDirNode folder;
        const QStringList names{"a.SRT", "b.mp4", "c.srt", "d.ass"};
        for (const QString &name : names) {
            CFileNode file;
            file.SetName(name);
            folder.AddChild(&file);
        }
        CDirNode sub;
        sub.SetName(QStringLiteral("sub"));
        // The folder's name has no matching suffix, yet it is listed: the filter applies to files
        // only.
        folder.AddChild(&sub);
        QList<CNode *> out;
        // The repeated suffix must not list a file twice, and ".srt" has to match "a.SRT" as well.
        folder.GetFilteredChilds(&out, {".srt", ".srt"});
        QStringList found;
        for (const CNode *node : out)
            found.append(node->GetName());
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        QCOMPARE(found, (QStringList{"a.SRT", "c.srt", "sub"}));
    }

    void childCopyByKind()
    {
        CDirNode parent;
        CFileNode file;
        file.SetId(QStringLiteral("file"));
        file.SetSha1(QStringLiteral("hash"));
        parent.AddChild(&file);
        CDirNode sub;
        sub.SetId(QStringLiteral("sub"));
        sub.AddChild(&file);
        parent.AddChild(&sub);

        CFileNode fileOut;
        CDirNode folderOut;
        folderOut.SetName(QStringLiteral("untouched"));
        int kind = -1;
        parent.GetChildCopy(QStringLiteral("file"), &kind, &fileOut, &folderOut);
        QCOMPARE(kind, 1);
        QCOMPARE(fileOut.GetSha1(), QStringLiteral("hash"));
        // Only the output of the matching kind is filled: 1 means the file, 0 the folder.
        QCOMPARE(folderOut.GetName(), QStringLiteral("untouched"));

        parent.GetChildCopy(QStringLiteral("sub"), &kind, &fileOut, &folderOut);
        QCOMPARE(kind, 0);
        QCOMPARE(folderOut.GetChildren().size(), 1);

        CFileNode untouchedFile;
        CDirNode untouchedFolder;
        kind = -1;
        parent.GetChildCopy(QStringLiteral("absent"), &kind, &untouchedFile, &untouchedFolder);
        // An absent id gives the same kind as a folder, so a caller has to look at the outputs to
        // tell the two apart.
        QCOMPARE(kind, 0);
        QVERIFY(untouchedFile.GetId().isEmpty());
        QVERIFY(untouchedFolder.GetChildren().isEmpty());
    }

    void pageFoldersCopyOnlyThatPagesFolders()
    {
        CDirNode cached;
        for (int page = 0; page < 2; ++page) {
            CDirNode next = Page(page, 200);
            for (int i = 0; i < 2; ++i) {
                CDirNode sub;
                sub.SetId(QStringLiteral("d%1-%2").arg(page).arg(i));
                // GetPageFolders picks by the page stored in the child, so each subfolder needs it
                // set before the merge.
                sub.SetPage(page);
                next.AddChild(&sub);
            }
            cached.MergePage(&next, page == 0);
        }
        CDirNode out;
        cached.GetPageFolders(1, &out);
        QCOMPARE(Ids(out), (QStringList{"d1-0", "d1-1"}));
        QCOMPARE(out.GetPage(), 1);
        // The total counts the folders copied, not the 200 items of the listing, which makes a
        // single page.
        QCOMPARE(out.GetTotalCount(), 2);
        QCOMPARE(out.GetPageCount(), 1);
        QList<CNode *> folders;
        cached.GetChildFolders(&folders);
        QCOMPARE(folders.size(), 4);
    }

    void newFolderPlaceholder()
    {
        // The clock gives milliseconds while the placeholder's update time is in seconds, so the
        // factor of 1000 disappears again below.
        Clock::SetSourceForTest([] { return qint64(1700000000) * 1000; });
        CDirNode folder = Folder(2);
        const QString id = folder.AddNewFolder(QStringLiteral("新建文件夹"));
        static const QRegularExpression braced(
            QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
        QVERIFY2(braced.match(id).hasMatch(), qPrintable(id));
        // The id has 36 characters of digits and hyphens plus two braces, 38 in all.
        QCOMPARE(folder.AddNewFolder(QStringLiteral("second")).size(), 38);
        // New folders go to the front: after the second one the first sits at index 1, ahead of
        // "f0" and "f1".
        const CNode *placeholder = folder.GetChildren().at(1);
        QCOMPARE(placeholder->GetId(), id);
        QCOMPARE(placeholder->GetType(), 0);
        QCOMPARE(placeholder->GetParentId(), QStringLiteral("12"));
        QCOMPARE(placeholder->GetUpdateTime(), QStringLiteral("1700000000"));
        // Placeholders are not counted in the total.
        QCOMPARE(folder.GetTotalCount(), 2);

        folder.ChangeChildId(id, QStringLiteral("5001"));
        folder.RenameChild(QStringLiteral("5001"), QStringLiteral("旅行"));
        // An empty name is ignored, so the earlier rename stands.
        folder.RenameChild(QStringLiteral("5001"), QString());
        CNode *created = nullptr;
        folder.GetChildById(QStringLiteral("5001"), &created);
        QVERIFY(created);
        QCOMPARE(created->GetName(), QStringLiteral("旅行"));
    }

    void childFieldsByIds()
    {
        CDirNode folder = Folder(3);
        CNode *child = nullptr;
        folder.GetChildById(QStringLiteral("f2"), &child);
        child->SetParentId(QStringLiteral("77"));
        folder.SetChildsPickCode({"f0", "f2"}, QStringLiteral("abcd"));
        folder.SetChildAutoRenewal(QStringLiteral("f1"), true);
        QStringList parents;
        // "f1" was given no parent id and adds nothing, and the repeated "f2" adds its parent only
        // once.
        folder.GetChildsParentIds({"f1", "f2", "f2"}, &parents);
        QCOMPARE(parents, QStringList{"77"});
        QCOMPARE(folder.GetChildren().at(0)->GetPickCode(), QStringLiteral("abcd"));
        QVERIFY(folder.GetChildren().at(1)->GetPickCode().isEmpty());
        QVERIFY(folder.GetChildren().at(1)->IsAutoRenewal());
        // Ids are case-sensitive. The pointer still holds "f2" from above, so null here shows that
        // a failed lookup clears it.
        folder.GetChildById(QStringLiteral("F2"), &child);
        QVERIFY(!child);
    }
};

// The class with Q_OBJECT sits in a source file, so its generated .moc has to be included after it
// for the slots to be found.
VYN_TEST_MAIN(TestDirNode)
#include "tst_dirnode.moc"
