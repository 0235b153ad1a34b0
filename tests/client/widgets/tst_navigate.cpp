/*
 * Checks the back and forward history of a file list, whose entries are FileListRequest values.
 * The tests fill a fresh CNavigate through Set, step with Back and Forward, and read the outcome
 * from the out parameter, GetEntries and GetCurrent. The return value of a step tells whether a
 * further step in that direction is possible, not whether the step was made, so several checks
 * expect false from a step that did move.
 */
#include "client/widgets/CNavigate.h"
#include "testing/support/TestMain.h"

#include <QLoggingCategory>

// Lets FileListRequest be stored in a QVariant, which the data table and QFETCH need.
Q_DECLARE_METATYPE(FileListRequest)

namespace {
FileListRequest Request(const QString &cid, int mode = 1, const QString &key = QString())
{
    FileListRequest request;
    request.cid = cid;
    request.viewMode = mode;
    request.key = key;
    return request;
}

QStringList Cids(const CNavigate &history)
{
    QStringList cids;
    for (const FileListRequest &entry : history.GetEntries())
        cids.append(entry.cid);
    return cids;
}
} // namespace

class TestNavigate : public QObject
{
    Q_OBJECT

private slots:
    // A full history writes thousands of lines.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    void sameViewIsRecordedOnce_data()
    {
        QTest::addColumn<FileListRequest>("second");
        QTest::addColumn<int>("entries");
        // A view is the pair of cid and viewMode. This row differs from the earlier request in its
        // key alone, so it must not add a second entry.
        QTest::newRow("same folder and mode, other key") << Request("a", 1, "报告") << 1;
        QTest::newRow("same folder, other mode") << Request("a", 2) << 2;
        QTest::newRow("other folder") << Request("b", 1) << 2;
    }

    void sameViewIsRecordedOnce()
    {
        QFETCH(FileListRequest, second);
        QFETCH(int, entries);
        CNavigate history;
        history.Set(Request("a", 1));
        history.Set(second);
        QCOMPARE(history.GetEntries().size(), entries);
        QCOMPARE(history.GetCurrent(), entries - 1);
    }

    // Going back twice from C leaves the index at 0. Setting D then cuts off B and C and puts D at
    // index 1.
    void newViewAfterBackDropsTheForwardPart()
    {
        CNavigate history;
        for (const char *cid : {"A", "B", "C"})
            history.Set(Request(cid));
        FileListRequest out;
        history.Back(&out);
        history.Back(&out);
        history.Set(Request("D"));
        QCOMPARE(Cids(history), (QStringList{"A", "D"}));
        QCOMPARE(history.GetCurrent(), 1);
        QVERIFY(!history.CanForward());
        QVERIFY(history.CanBack());
    }

    void stepsStopAtTheEnds()
    {
        CNavigate history;
        history.Set(Request("A", 1, "甲"));
        history.Set(Request("B", 2, "乙"));
        FileListRequest out;
        // Moves from index 1 to index 0, yet returns false because nothing lies before A.
        QVERIFY(!history.Back(&out));
        QCOMPARE(out.cid, QStringLiteral("A"));
        // Clears the result, so the checks below prove that a step refused at the end still fills
        // in the end entry.
        out = FileListRequest();
        QVERIFY(!history.Back(&out));
        QCOMPARE(history.GetCurrent(), 0);
        QCOMPARE(out.cid, QStringLiteral("A"));
        QCOMPARE(out.key, QStringLiteral("甲"));

        QVERIFY(!history.Forward(&out));
        QCOMPARE(out.cid, QStringLiteral("B"));
        out = FileListRequest();
        QVERIFY(!history.Forward(&out));
        QCOMPARE(history.GetCurrent(), 1);
        QCOMPARE(out.viewMode, 2);
        QCOMPARE(out.key, QStringLiteral("乙"));
    }

    void stepReportsWhetherMoreSteps()
    {
        CNavigate history;
        for (const char *cid : {"A", "B", "C"})
            history.Set(Request(cid));
        FileListRequest out;
        // The step from C lands on B and A still remains, hence true. Stepping forward to C
        // returns false, as C is the last entry.
        QVERIFY(history.Back(&out));
        QCOMPARE(out.cid, QStringLiteral("B"));
        QVERIFY(history.Forward(&out) == false);
        QCOMPARE(out.cid, QStringLiteral("C"));
    }

    void copiesEveryField()
    {
        CNavigate history;
        FileListRequest full;
        full.cid = QStringLiteral("555_Vyn");
        full.page = 3;
        full.scopeId = QStringLiteral("42");
        full.key = QStringLiteral("发票");
        full.filterType = 100;
        full.viewMode = 2;
        history.Set(full);
        history.Set(Request("other"));
        FileListRequest out;
        history.Back(&out);
        QCOMPARE(out.cid, full.cid);
        QCOMPARE(out.page, full.page);
        QCOMPARE(out.scopeId, full.scopeId);
        QCOMPARE(out.key, full.key);
        QCOMPARE(out.filterType, full.filterType);
        QCOMPARE(out.viewMode, full.viewMode);
    }

    void emptyHistory()
    {
        CNavigate history;
        // With no entry to report, a step must leave out as it was; the preset cid shows that.
        FileListRequest out = Request("untouched");
        QVERIFY(!history.Back(&out));
        QVERIFY(!history.Forward(&out));
        QCOMPARE(out.cid, QStringLiteral("untouched"));
        QVERIFY(!history.CanBack());
        QVERIFY(!history.CanForward());
        history.Set(Request("A"));
        QCOMPARE(Cids(history), QStringList{"A"});
        QCOMPARE(history.GetCurrent(), 0);
    }

    void fullHistoryKeepsTheOldest()
    {
        CNavigate history;
        for (int i = 0; i < 101; ++i)
            history.Set(Request(QString::number(i)));
        QCOMPARE(history.GetEntries().size(), 101);
        // The loop has filled entries 0 to 100, and 101 is the limit. One more request replaces
        // the last entry: 100 gives way to new, 99 and 0 stay, and the index remains 100.
        history.Set(Request(QStringLiteral("new")));
        QCOMPARE(history.GetEntries().size(), 101);
        QCOMPARE(history.GetEntries().first().cid, QStringLiteral("0"));
        QCOMPARE(history.GetEntries().at(99).cid, QStringLiteral("99"));
        QCOMPARE(history.GetEntries().last().cid, QStringLiteral("new"));
        QCOMPARE(history.GetCurrent(), 100);
    }
};

VYN_TEST_MAIN(TestNavigate)
#include "tst_navigate.moc"
