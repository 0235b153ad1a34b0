#include "client/core/SettingManager.h"
#include "client/shell/ShutdownManager.h"
#include "client/shell/ShutdownTipDlg.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/DialogTest.h"
#include "testing/support/PrivateBus.h"
#include "testing/support/TestMain.h"
#include "testing/support/ThreadRunner.h"

#include <QLabel>
#include <QPushButton>

#include <atomic>

using namespace DialogTest;

// The watch over the transfers with "auto_shutdown" on, the countdown, and
// the power-off that logind (a fake one on a private bus) is asked for.
class TestShutdownManager : public QObject
{
    Q_OBJECT

private:
    PrivateBus m_bus;
    std::atomic<int> m_active{0};
    ShutdownManager *m_manager = nullptr;

    QList<bool> &PowerOffs() { return m_bus.Logind().powerOffs; }

    // Runs the watch by hand up to the point where the dialog is due.
    void MakeDue()
    {
        m_active = 1;
        m_manager->handleTimeout();
        QVERIFY(m_manager->TransfersSeen());
        {
            ThreadRunner worker; // the finish report comes from a transfer thread
            QVERIFY(worker.Run([this] { m_manager->ArmShutdown(); }));
        }
        // From here on no event may run the watch before the test does.
        m_active = 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bus.Start());
        ShutdownTipDlg::SetTickMsForTest(5);
        SettingManager::GetInstance()->SetAutoShutdown(true);
        m_manager = ShutdownManager::GetInstance();
        QVERIFY(m_manager->IsWatching()); // the option was on at start-up
        m_manager->SetActiveCounterForTest([this] { return m_active.load(); });
        m_manager->SetWatchIntervalForTest(10);
    }

    void init()
    {
        m_manager->StopWatch();
        SettingManager::GetInstance()->SetAutoShutdown(true);
        m_manager->StartWatch();
        PowerOffs().clear();
        m_active = 0;
    }

    void noTransfersNeverArm()
    {
        for (int i = 0; i < 3; ++i)
            m_manager->handleTimeout();
        m_manager->ArmShutdown(); // a finish without a transfer seen by the watch
        m_manager->handleTimeout();
        QVERIFY(!m_manager->TransfersSeen());
        QVERIFY(!m_manager->IsShutdownDue());
        QVERIFY(SettingManager::GetInstance()->GetAutoShutdown());
        QVERIFY(PowerOffs().isEmpty());
    }

    // Stopped by the user: the watch is armed, never due, and opens nothing.
    void stoppedTaskOpensNothing()
    {
        m_active = 1;
        m_manager->handleTimeout();
        m_active = 0;
        m_manager->handleTimeout();
        m_manager->handleTimeout();
        QVERIFY(m_manager->TransfersSeen());
        QVERIFY(!m_manager->IsShutdownDue());
        QVERIFY(m_manager->IsWatching());
        QVERIFY(PowerOffs().isEmpty());
    }

    // The timer's own run: a download ends, the countdown opens with the
    // option already off and the watch ended, and its end powers off.
    void finishedDownloadCountsDownToPowerOff()
    {
        ShutdownTipDlg::SetTickMsForTest(20); // long enough for the look at the open dialog
        m_active = 1;
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->TransfersSeen(), 20000);
        QString labelAtOpen;
        bool optionAtOpen = true;
        bool watchingAtOpen = true;
        WhenModal<ShutdownTipDlg>([&](ShutdownTipDlg *dialog) {
            labelAtOpen = Child<QLabel>(dialog, "labelTip")->text();
            optionAtOpen = SettingManager::GetInstance()->GetAutoShutdown();
            watchingAtOpen = m_manager->IsWatching();
        });
        m_manager->ArmShutdown();
        m_active = 0;
        QTRY_COMPARE_WITH_TIMEOUT(PowerOffs(), QList<bool>{true}, 20000);
        QCOMPARE(labelAtOpen, QStringLiteral("30秒后自动关机"));
        QVERIFY(!optionAtOpen);
        QVERIFY(!watchingAtOpen);
        QVERIFY(!m_manager->IsWatching());
        ShutdownTipDlg::SetTickMsForTest(5);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("powerOff");
        QTest::newRow("取消") << "cancelButton" << false;
        QTest::newRow("立即关机") << "shutdownButton" << true;
        QTest::newRow("Return") << "return" << true;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("title-bar close") << "closeButton" << false;
    }

    void answers()
    {
        QFETCH(QString, action);
        QFETCH(bool, powerOff);
        ShutdownTipDlg::SetTickMsForTest(60000); // only the answer ends it
        MakeDue();
        WhenModal<ShutdownTipDlg>([action](ShutdownTipDlg *dialog) {
            if (action == "return")
                QTest::keyClick(dialog, Qt::Key_Return);
            else if (action == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (action == "closeButton")
                Click(Child<CLabelButton>(dialog, "closeButton"));
            else
                Click(Child<QPushButton>(dialog, action.toLatin1().constData()));
        });
        m_manager->handleTimeout();
        ShutdownTipDlg::SetTickMsForTest(5);
        QTRY_COMPARE_WITH_TIMEOUT(PowerOffs().size(), powerOff ? 1 : 0, 20000);
        QVERIFY(!SettingManager::GetInstance()->GetAutoShutdown());
        QVERIFY(!m_manager->IsWatching());
        QVERIFY(!m_manager->TransfersSeen());
        QVERIFY(!m_manager->IsShutdownDue());
        m_manager->handleTimeout(); // nothing more is offered
        QCOMPARE(PowerOffs().size(), powerOff ? 1 : 0);
    }

    void countdownLabel_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("count");
        QTest::newRow("first second") << 1 << "29";
        QTest::newRow("twelve left") << 18 << "12";
        QTest::newRow("last second") << 29 << "1";
    }

    void countdownLabel()
    {
        QFETCH(int, ticks);
        QFETCH(QString, count);
        ShutdownTipDlg::SetTickMsForTest(60000);
        ShutdownTipDlg dialog(nullptr);
        ShutdownTipDlg::SetTickMsForTest(5);
        QCOMPARE(Child<QLabel>(&dialog, "labelTip")->text(), QStringLiteral("30秒后自动关机"));
        for (int i = 0; i < ticks; ++i)
            dialog.handleTimeout();
        QCOMPARE(Child<QLabel>(&dialog, "labelTip")->text(),
                 QStringLiteral("<a style=\"color:rgb(255,0,0);text-decoration:none;\">%1</a>"
                                "秒后自动关机")
                     .arg(count));
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
        for (int i = ticks; i < ShutdownTipDlg::kSeconds; ++i)
            dialog.handleTimeout();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

VYN_TEST_MAIN(TestShutdownManager)
#include "tst_shutdownmanager.moc"
