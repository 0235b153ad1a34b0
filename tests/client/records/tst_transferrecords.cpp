/*
 * Checks the plain record types of the transfer lists: their default values, their behaviour as
 * independent values, and the key that tells two elements apart. The two table-driven slots take
 * their rows from the function with the same name and _data, so a new case is a new row there.
 * Element() builds the inputs, and Names() turns a list into one string to compare. The tests read
 * and write the records directly and need no service or window.
 */
#include "client/records/RecordUtility.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"
#include "testing/support/TestMain.h"

namespace {
// Sets type to 1 because a new element counts as a folder (0). The name stays empty unless the
// test sets it.
TransferElementInfo Element(const QString &fileid, const QString &pick)
{
    TransferElementInfo element;
    element.type = 1;
    element.fileid = fileid;
    element.pick = pick;
    return element;
}

// Joins name:blockcount pairs in list order, so one comparison covers length, order and both
// fields. A default element named a gives "a:1".
QString Names(const QList<TransferElementInfo> &elements)
{
    QStringList names;
    for (const TransferElementInfo &element : elements)
        names << element.name + QLatin1Char(':') + QString::number(element.blockcount);
    return names.join(QLatin1Char(','));
}
} // namespace

// Lets QTest store the element in a data column and QFETCH read it back. It must stand at global
// scope, before the first use in addColumn.
Q_DECLARE_METATYPE(TransferElementInfo)

class TestTransferRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data()
    {
        // Both columns are qint64, so enums, sizes and the bool share one comparison.
        QTest::addColumn<qint64>("actual");
        QTest::addColumn<qint64>("expected");
        const TransferFileInfo task;
        const TransferElementInfo element;
        const TransferBlockInfo block;
        const TransferOperateInfo operation;
        QTest::newRow("task type is file") << qint64(task.type) << qint64(1);
        QTest::newRow("task status waiting") << qint64(task.status) << qint64(0);
        QTest::newRow("task without elements")
            << qint64(task.finished.size() + task.pending.size() + task.failed.size()) << qint64(0);
        QTest::newRow("element type is folder") << qint64(element.type) << qint64(0);
        QTest::newRow("element in one block") << qint64(element.blockcount) << qint64(1);
        QTest::newRow("element not from the store") << qint64(element.elementtype) << qint64(0);
        QTest::newRow("block type is file") << qint64(block.type) << qint64(1);
        QTest::newRow("block without segments") << qint64(block.segments.size()) << qint64(0);
        QTest::newRow("operation keeps local files")
            << qint64(operation.deletelocal) << qint64(false);
    }

    void defaults()
    {
        QFETCH(qint64, actual);
        QFETCH(qint64, expected);
        QCOMPARE(actual, expected);
    }

    void copiesAreValues()
    {
        TransferFileInfo original;
        original.taskid = QStringLiteral("{t}");
        TransferElementInfo element = Element(QStringLiteral("f"), QStringLiteral("p"));
        element.name = QStringLiteral("a");
        original.pending << element;

        TransferFileInfo copy = original;
        copy.pending[0].name = QStringLiteral("changed");
        copy.pending[0].blockcount = 4;
        copy.pending << element;
        // The copy's rename, block count and added element must not show in the original. The next
        // step changes the original and looks at the copy, covering the other direction.
        QCOMPARE(Names(original.pending), QStringLiteral("a:1"));

        original.pending[0].name = QStringLiteral("again");
        QCOMPARE(Names(copy.pending), QStringLiteral("changed:4,a:1"));

        // Assignment is tried apart from copy construction. Clearing the source afterwards shows
        // that the target kept its own list.
        TransferFileInfo assigned;
        assigned = copy;
        copy.pending.clear();
        QCOMPARE(Names(assigned.pending), QStringLiteral("changed:4,a:1"));
    }

    void elementIdentity_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<TransferElementInfo>("first");
        QTest::addColumn<TransferElementInfo>("second");
        QTest::addColumn<bool>("same");
        // The two partners each differ from a in one field. Downloads are matched by pick and
        // uploads by fileid, so the expected answer flips with the direction.
        const TransferElementInfo a = Element("/up/a.txt", "pc1");
        const TransferElementInfo samePath = Element("/up/a.txt", "pc2");
        const TransferElementInfo samePick = Element("/up/b.txt", "pc1");
        QTest::newRow("download: same file id, other pick")
            << TRANSFER_DOWNLOAD << a << samePath << false;
        QTest::newRow("upload: same file id, other pick")
            << TRANSFER_UPLOAD << a << samePath << true;
        QTest::newRow("download: same pick, other file id")
            << TRANSFER_DOWNLOAD << a << samePick << true;
        QTest::newRow("upload: same pick, other file id")
            << TRANSFER_UPLOAD << a << samePick << false;
    }

    void elementIdentity()
    {
        QFETCH(int, direction);
        QFETCH(TransferElementInfo, first);
        QFETCH(TransferElementInfo, second);
        QFETCH(bool, same);
        QCOMPARE(RecordUtility::ElementKey(first, direction)
                     == RecordUtility::ElementKey(second, direction),
                 same);
    }
};

VYN_TEST_MAIN(TestTransferRecords)
#include "tst_transferrecords.moc"
