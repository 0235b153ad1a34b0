/*
 * Checks the player's file and folder nodes: page counts, copies of whole trees, child lookups and
 * the time kept with play data. The tree tests build small folders from nodes made by File and
 * read them back through the folder's lookups. The play data test drives time by giving Clock a
 * source of its own, which cleanup takes away again.
 */
#include "common/Clock.h"
#include "player/CDirNode.h"
#include "player/CFileNode.h"
#include "testing/support/TestMain.h"

using namespace player;

namespace {
// The caller owns the node; the tests hold it in a QScopedPointer. The hash follows from the id
// and the position is always 42, so a copy can be checked without more setup.
CFileNode *File(const QString &id, const QString &name)
{
    auto *file = new CFileNode;
    file->SetId(id);
    file->SetName(name);
    file->SetSha1(QStringLiteral("SHA-") + id);
    file->SetLastPosition(42);
    return file;
}
} // namespace

class TestPlayerNodes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::SetSourceForTest({}); }

    void pageCount_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        // A page holds 100 children and a started page counts: 100 gives 1, 101 gives 2, and an
        // empty folder has none.
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one full page") << 100 << 1;
        QTest::newRow("one more starts a page") << 101 << 2;
    }

    void pageCount()
    {
        QFETCH(int, total);
        QFETCH(int, pages);
        CDirNode folder;
        folder.SetTotalCount(total);
        QCOMPARE(folder.GetTotalCount(), total);
        QCOMPARE(folder.GetPageCount(), pages);
    }

    // Clearing or changing the source leaves the copy's tree whole.
    void copyIsIndependent()
    {
        CDirNode source;
        source.SetId(QStringLiteral("10"));
        source.SetTotalCount(2);
        CDirNode inner;
        inner.SetId(QStringLiteral("11"));
        QScopedPointer<CFileNode> deep(File(QStringLiteral("12"), QStringLiteral("deep.mp4")));
        inner.AddChild(deep.data());
        source.AddChild(&inner);
        QScopedPointer<CFileNode> top(File(QStringLiteral("13"), QStringLiteral("top.mkv")));
        top->SetSize(1048577);
        source.AddChild(top.data());

        CDirNode copy;
        copy.CopyFrom(source);
        // The copy is taken before this rename and the Clear. Were a child shared, the copy would
        // now show the new name or have lost the child.
        source.GetChildById(QStringLiteral("13"))->SetName(QStringLiteral("renamed"));
        source.Clear();

        QCOMPARE(copy.GetId(), QStringLiteral("10"));
        QCOMPARE(copy.GetPageCount(), 1);
        QCOMPARE(copy.GetChilds().size(), 2);
        // The cast gives null if the copied child is no longer a folder, so the check below also
        // covers the type of each copied node.
        const auto *copiedInner = qobject_cast<CDirNode *>(copy.GetChildById(QStringLiteral("11")));
        QVERIFY(copiedInner);
        const auto *copiedDeep
            = qobject_cast<CFileNode *>(copiedInner->GetChildById(QStringLiteral("12")));
        QVERIFY(copiedDeep);
        QCOMPARE(copiedDeep->GetSha1(), QStringLiteral("SHA-12"));
        QCOMPARE(copiedDeep->GetLastPosition(), 42);
        QCOMPARE(copy.GetChildById(QStringLiteral("13"))->GetName(), QStringLiteral("top.mkv"));
        QCOMPARE(copy.GetChildById(QStringLiteral("13"))->GetSize(), qint64(1048577));
        QVERIFY(copy.GetChildById(QStringLiteral("13")) != top.data());
    }

    void childLookups_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::newRow("first") << 0 << "a";
        QTest::newRow("last") << 1 << "b";
        // Outside the list the id is empty, and looking up an empty id gives -1.
        QTest::newRow("before the list") << -1 << "";
        QTest::newRow("just past the list") << 2 << "";
    }

    void childLookups()
    {
        QFETCH(int, index);
        QFETCH(QString, id);
        CDirNode folder;
        for (const char *childId : {"a", "b"}) {
            // The node is deleted at the end of each pass, so the lookups below run with the
            // originals gone.
            QScopedPointer<CFileNode> file(File(QLatin1String(childId), QString()));
            folder.AddChild(file.data());
        }
        QCOMPARE(folder.GetChildIdAt(index), id);
        QCOMPARE(folder.IndexOfChild(id), id.isEmpty() ? -1 : index);
    }

    // The same play data again keeps counting from its first arrival.
    void playDataKeepsItsTime()
    {
        CNode node;
        // Starting from -1 shows that the call writes 0 when nothing is stored, instead of leaving
        // the value alone.
        qint64 storedAt = -1;
        QCOMPARE(node.GetPlayData(&storedAt), QString());
        QCOMPARE(storedAt, 0);

        // The source counts in thousandths of what the node reports: 1000 * 1000 is read back as
        // 1000.
        Clock::SetSourceForTest([] { return qint64(1000) * 1000; });
        node.SetPlayData(QStringLiteral("sealed-1"));
        Clock::SetSourceForTest([] { return qint64(2000) * 1000; });
        node.SetPlayData(QStringLiteral("sealed-1"));
        QCOMPARE(node.GetPlayData(&storedAt), QStringLiteral("sealed-1"));
        QCOMPARE(storedAt, 1000);

        node.SetPlayData(QStringLiteral("sealed-2"));
        node.GetPlayData(&storedAt);
        QCOMPARE(storedAt, 2000);

        // An empty text drops the play data together with its time.
        node.SetPlayData(QString());
        QCOMPARE(node.GetPlayData(&storedAt), QString());
        QCOMPARE(storedAt, 0);
    }
};

VYN_TEST_MAIN(TestPlayerNodes)
#include "tst_playernodes.moc"
