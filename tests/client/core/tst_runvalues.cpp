/*
 * Checks what RunValues reports for unset values, disk samples and shortcuts; one object serves
 * every slot, so what a slot adds is still there for those after it.
 */
#include "client/core/RunValues.h"
#include "testing/support/TestMain.h"

class TestRunValues : public QObject
{
    Q_OBJECT

    RunValues m_data;

private slots:
    void startValues()
    {
        // Both start from wrong values, so a call that writes nothing fails.
        QString token = "untouched";
        int state = -1;
        m_data.GetHiddenState(&token, &state);
        QCOMPARE(token, QString());
        QCOMPARE(state, 0);
        QCOMPARE(m_data.GetNetError(), 0);
        QVERIFY(!m_data.IsNetErrorShown());
    }

    void diskBusyAveragesTheLastThreeSnapshots()
    {
        m_data.AddDiskActiveSample("0 C:", 90);
        m_data.AddDiskActiveSample("0 C:", 40);
        m_data.AddDiskActiveSample("0 C:", 40);
        m_data.AddDiskActiveSample("1 D:", 10);
        m_data.AddDiskActiveSample("0 C:", 70);
        // Kept: {C:40}, {C:40, D:10}, {C:70, D:10}; the first two updates are gone.
        QCOMPARE(m_data.GetDiskBusyCount("C:"), (40 + 40 + 70) / 3);
        // D: is missing from the first kept snapshot, and the divisor counts matching entries
        // only: 20 / 2 is 10, where 20 / 3 would give 6.
        QCOMPARE(m_data.GetDiskBusyCount("D:"), 10);
        QCOMPARE(m_data.GetDiskBusyCount("E:"), 0);
        // A lone colon is part of both names, so all five entries count: 170 / 5 is 34.
        QCOMPARE(m_data.GetDiskBusyCount(":"), (40 + 40 + 10 + 70 + 10) / 5);
    }

    void shortcutsCompareExactly()
    {
        m_data.SetShortcuts({{"Docs", "abc", 1.0}});
        QVERIFY(m_data.IsShortcut("abc"));
        QVERIFY(!m_data.IsShortcut("ABC"));
        QCOMPARE(m_data.GetShortcuts()->size(), 1);
    }
};

VYN_TEST_MAIN(TestRunValues)
#include "tst_runvalues.moc"
