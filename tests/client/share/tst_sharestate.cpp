/*
 * Runs state codes, with and without a violation flag, through four free functions and compares
 * their answers with fixed tables. Each _data slot builds the rows, and Qt Test then calls the
 * slot of the same name once per row. The slots share no state, so a row depends on its own values
 * alone.
 */
#include "client/share/ShareStateText.h"
#include "testing/support/TestMain.h"

// How the owner reads a share's state: its text, its colour, and whether it
// can be renewed.
class TestShareState : public QObject
{
    Q_OBJECT

private slots:
    void ownerText_data()
    {
        QTest::addColumn<bool>("violation");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        const QString blue = QStringLiteral("#2777F8");
        const QString cyan = QStringLiteral("#00B2CC");
        const QString red = QStringLiteral("#FF4823");
        const QString dark = QStringLiteral("#1A2734");
        const QString review = QStringLiteral("审核中");
        const QString failed = QStringLiteral("审核失败");
        // The violation flag wins over the state: 1 alone reads as normal in cyan, with the flag
        // it turns red. 42 shows that the state need not even be known.
        QTest::newRow("violation over a normal share") << true << 1 << "违规" << red;
        QTest::newRow("violation over an unknown state") << true << 42 << "违规" << red;
        QTest::newRow("0") << false << 0 << review << blue;
        QTest::newRow("1") << false << 1 << "正常" << cyan;
        QTest::newRow("2") << false << 2 << failed << red;
        QTest::newRow("3") << false << 3 << failed << red;
        QTest::newRow("4") << false << 4 << "已取消" << dark;
        QTest::newRow("5") << false << 5 << "已删除" << dark;
        QTest::newRow("6") << false << 6 << failed << red;
        QTest::newRow("7") << false << 7 << "已过期" << dark;
        // State 8 has the text of 0 but not its colour, so neither can be derived from the other.
        QTest::newRow("8 under review in the dark colour") << false << 8 << review << dark;
        QTest::newRow("9") << false << 9 << "快照失败" << red;
        QTest::newRow("10") << false << 10 << failed << red;
        QTest::newRow("11") << false << 11 << failed << red;
        // 12 and -1 lie just outside the known range 0 to 11: no text, and the dark colour as
        // fallback.
        QTest::newRow("12 unknown") << false << 12 << "" << dark;
        QTest::newRow("-1 unknown") << false << -1 << "" << dark;
    }

    void ownerText()
    {
        QFETCH(bool, violation);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QString, color);
        QCOMPARE(ShareStateText(violation, state), text);
        QCOMPARE(ShareStateColor(violation, state), color);
    }

    void renewable_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("renewable");
        QTest::addColumn<bool>("failed");
        // No state is in both lists, and 4 and 5 are in neither: a cancelled or deleted share is
        // not failed, yet cannot be renewed.
        const QList<int> renewable{0, 1, 7, 8};
        const QList<int> failed{2, 3, 6, 9, 10, 11};
        for (int state = -1; state <= 12; ++state) {
            QTest::addRow("%d", state)
                << state << renewable.contains(state) << failed.contains(state);
        }
    }

    void renewable()
    {
        QFETCH(int, state);
        QFETCH(bool, renewable);
        QFETCH(bool, failed);
        QCOMPARE(IsRenewableState(state), renewable);
        QCOMPARE(IsFailedShareState(state), failed);
    }
};

VYN_TEST_MAIN(TestShareState)
#include "tst_sharestate.moc"
