// The upgrade check against the fake update host: the version comparison and
// what the dialog shows and does per mode and upgrade type, and the offer's
// close button.
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/shell/HttpDownloadTask.h"
#include "client/shell/UpgradeDlg.h"
#include "client/widgets/WidgetSetup.h"
#include "common/Clock.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "resources/VynResources.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/ImageRecorder.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <memory>

using namespace DialogTest;

namespace {
// Each dialog test puts an offer on a local fake service, opens an UpgradeDlg against it and reads
// the result from State(), the child widgets or the finished signal. The state is read straight
// after construction or Recheck(), without waiting, so the check must be complete when those calls
// return. States seen here are 1 for the quiet start-up upgrade, 2 for a failed check, 3 for up to
// date, 4 for an offer and 5 for a download. Salt, faults, offer and clock are shared by all
// tests, so init() and cleanupTestCase() put them back.
constexpr qint64 kFixedTime = 1765000000;

// Gives an empty string for a hidden button, so that "" in a table means that no such button
// shows. isVisible() is also false while the dialog itself is hidden, so the dialog has to be
// shown before this is asked.
QString Visible(QPushButton *button)
{
    return button->isVisible() ? button->text() : QString();
}

// Sets three fields and leaves the others at their defaults. The description is the text that
// statesByModeAndType looks for in the offer.
FakeUpgradeOffer Offer(const QString &version, int type)
{
    FakeUpgradeOffer offer;
    offer.version = version;
    offer.type = type;
    offer.description = QStringLiteral("修复已知问题");
    return offer;
}
} // namespace

class TestUpgradeCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

    // Uses show() and not exec(), so the test goes on at once with the dialog open. It is shown
    // whatever NeedShow() says, since button visibility could not be read otherwise. The dialog
    // has no parent, so the returned pointer is its sole owner.
    std::unique_ptr<UpgradeDlg> Dialog(int mode)
    {
        auto dialog = std::make_unique<UpgradeDlg>(nullptr, mode);
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        InitVynResources();
        DataCenter::GetInstance()->InitPixmaps();
        InstallWidgetHooks();
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.10.2"));
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // This revealer ignores its argument and reports success.
        UpgradeDlg::SetRevealerForTest([](const QString &) { return true; });
    }

    // Runs before each row, so a fault or salt left by a test that stopped halfway does not decide
    // the next one. The invalid QVariant replaces a client salt stored earlier; with the host back
    // on its default salt, both sides agree again.
    void init()
    {
        m_api->Service().ClearFaults();
        m_api->Service().ClearRequests();
        m_api->Upgrade().SetOffer(FakeUpgradeOffer());
        m_api->Upgrade().SetSalt(QString::fromLatin1(FakeUpgrade::kDefaultSalt));
        SettingManager::GetInstance()->SetValue(QStringLiteral("update_salt"), QVariant());
    }

    // The clock is put back here as well, because a failed check in theHostChecksTheToken leaves
    // that test before its own last line.
    void cleanupTestCase()
    {
        Clock::SetSourceForTest({});
        m_api.reset();
    }

    void newerVersion_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "2.0.10.2"
                              << "2.0.10.2" << false;
        QTest::newRow("one more part") << "2.0.10.2"
                                       << "2.0.10.2.0" << true;
        QTest::newRow("older minor part") << "2.0.10.2"
                                          << "2.0.9.99" << false;
        QTest::newRow("shorter but newer") << "2.0.10.2"
                                           << "2.1" << true;
        QTest::newRow("empty") << "2.0.10.2"
                               << "" << false;
        QTest::newRow("not a number counts 0") << "2.0.10.2"
                                               << "2.0.x.5" << false;
        QTest::newRow("numbers, not texts") << "2.0.9"
                                            << "2.0.10" << true;
    }

    void newerVersion()
    {
        QFETCH(QString, running);
        QFETCH(QString, offered);
        QFETCH(bool, newer);
        QCOMPARE(UpgradeDlg::IsNewerVersion(running, offered), newer);
    }

    void theHostChecksTheToken()
    {
        // The clock source gives milliseconds while the request carries seconds: 1765000000 * 1000
        // goes in and "1765000000" is expected in the time parameter.
        Clock::SetSourceForTest([] { return kFixedTime * 1000; });
        m_api->Upgrade().SetOffer(Offer(QStringLiteral("2.1"), 0));
        auto dialog = Dialog(UpgradeDlg::SettingsMode);
        QCOMPARE(dialog->State(), 4);
        const QList<FakeRequest> checks = m_api->Service().Requests();
        // last() must not be called on an empty list, so this check comes first. init() has
        // cleared older requests, so the list holds this test's own.
        QVERIFY(!checks.isEmpty());
        QCOMPARE(checks.last().params.value(QStringLiteral("time")), QString::number(kFixedTime));

        // Another salt on the host: the token no longer matches, the check fails.
        m_api->Upgrade().SetSalt(QStringLiteral("another-salt-of-19c"));
        // The same dialog checks again with the clock still fixed and the offer unchanged, so the
        // salt alone accounts for the step from state 4 to 2.
        dialog->Recheck();
        QCOMPARE(dialog->State(), 2);
        QCOMPARE(Child<QLabel>(dialog.get(), "tip")->text(), QStringLiteral("检查新版本失败..."));

        // The setting holds the client's side of it.
        SettingManager::GetInstance()->SetValue(QStringLiteral("update_salt"),
                                                QStringLiteral("another-salt-of-19c"));
        dialog->Recheck();
        QCOMPARE(dialog->State(), 4);
        Clock::SetSourceForTest({});
    }

    // The same offer is taken differently by mode: type 2 goes straight to the download at
    // start-up (state 5, no buttons), but in the settings it is an ordinary offer (state 4, both
    // buttons). The confirm button changes its text with the state, so its text is checked and not
    // just its presence.
    void statesByModeAndType_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("needShow");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("cancel");
        const int startup = UpgradeDlg::StartupMode;
        const int settings = UpgradeDlg::SettingsMode;
        QTest::newRow("start-up, same version")
            << startup << "2.0.10.2" << 0 << 3 << false << "知道了"
            << "";
        QTest::newRow("start-up, type 0 offered")
            << startup << "2.1" << 0 << 4 << true << "立即更新"
            << "以后再说";
        QTest::newRow("start-up, type 1 quiet") << startup << "2.1" << 1 << 1 << false << ""
                                                << "";
        QTest::newRow("start-up, type 2 forced, no buttons")
            << startup << "2.1" << 2 << 5 << true << ""
            << "";
        QTest::newRow("start-up, type 3 downloads with buttons")
            << startup << "2.1" << 3 << 5 << true << "暂停"
            << "取消";
        QTest::newRow("settings, same version")
            << settings << "2.0.10.2" << 0 << 3 << false << "知道了"
            << "";
        QTest::newRow("settings, type 1 offered")
            << settings << "2.1" << 1 << 4 << false << "立即更新"
            << "以后再说";
        QTest::newRow("settings, type 2 offered")
            << settings << "2.1" << 2 << 4 << true << "立即更新"
            << "以后再说";
    }

    void statesByModeAndType()
    {
        QFETCH(int, mode);
        QFETCH(QString, version);
        QFETCH(int, type);
        QFETCH(int, state);
        QFETCH(bool, needShow);
        QFETCH(QString, confirm);
        QFETCH(QString, cancel);
        // The offer has to be on the host before the dialog is built, because the state is read
        // with no Recheck() in between.
        m_api->Upgrade().SetOffer(Offer(version, type));
        auto dialog = Dialog(mode);
        QCOMPARE(dialog->State(), state);
        QCOMPARE(dialog->NeedShow(), needShow);
        QCOMPARE(Visible(Child<QPushButton>(dialog.get(), "confirm")), confirm);
        QCOMPARE(Visible(Child<QPushButton>(dialog.get(), "cancel")), cancel);
        // The description and the offered version are looked for in the offer alone; the other
        // states are told by their number and buttons.
        if (state == 4) {
            QCOMPARE(dialog->findChild<QTextEdit *>()->toPlainText(),
                     QStringLiteral("修复已知问题"));
            QVERIFY(Child<QLabel>(dialog.get(), "version")->text().contains(QStringLiteral("2.1")));
        }
    }

    // A newer version is on offer, so the 500 answer is the one thing that can keep NeedShow()
    // false. The fault must be set before the dialog is built and stays until the next init()
    // clears it.
    void aFailedCheckShowsNothingAtStartup()
    {
        m_api->Upgrade().SetOffer(Offer(QStringLiteral("2.1"), 0));
        m_api->Service().SetFault(QStringLiteral("GET"),
                                  QString::fromLatin1(ServiceHosts::kUpdate),
                                  "/1/pc/1.0/api/getVer",
                                  FakeFault::WithStatus(500));
        UpgradeDlg dialog(nullptr, UpgradeDlg::StartupMode);
        QCOMPARE(dialog.State(), 2);
        QVERIFY(!dialog.NeedShow());
    }

    // How the start-up offer ends: accepted ends the program, rejected goes on.
    void startupOfferEnds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("action");
        // -1 stands for a dialog that stays open. It cannot be mistaken for a real result, as
        // Rejected is 0 and Accepted is 1.
        QTest::addColumn<int>("result");
        QTest::newRow("later") << 0 << "cancel" << int(QDialog::Rejected);
        QTest::newRow("close button") << 0 << "close" << int(QDialog::Rejected);
        // Closing the forced upgrade must not let the program go on, so it ends as accepted, while
        // closing a type 0 offer ends as rejected.
        QTest::newRow("forced, closed") << 2 << "close" << int(QDialog::Accepted);
        QTest::newRow("offer, Return downloads") << 0 << "return" << -1;
        QTest::newRow("forced, Return does nothing") << 2 << "return" << -1;
        QTest::newRow("Escape does nothing") << 0 << "escape" << -1;
    }

    void startupOfferEnds()
    {
        QFETCH(int, type);
        QFETCH(QString, action);
        QFETCH(int, result);
        m_api->Upgrade().SetOffer(Offer(QStringLiteral("2.1"), type));
        // The download stays where it is, so that only the keys decide.
        m_api->Service().SetFault(QStringLiteral("GET"),
                                  QString::fromLatin1(ServiceHosts::kUpdate),
                                  "/client/*",
                                  FakeFault::Hanging());
        UpgradeDlg dialog(nullptr, UpgradeDlg::StartupMode);
        // Kept for the rows whose key must change nothing. A type 0 offer starts at 4 and Return
        // takes it to 5, while the forced upgrade is at 5 already and stays there.
        const int before = dialog.State();
        dialog.show();
        // Set up before the action, since a spy records only what is emitted after it is made.
        QSignalSpy finished(&dialog, &QDialog::finished);
        if (action == QLatin1String("cancel"))
            Click(Child<QPushButton>(&dialog, "cancel"));
        else if (action == QLatin1String("close"))
            dialog.close();
        else if (action == QLatin1String("return"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        if (result < 0) {
            QVERIFY(finished.isEmpty());
            QVERIFY(dialog.isVisible());
            // Return on the offer is its confirm button: the download starts.
            const int expected = action == QLatin1String("return") && type == 0 ? 5 : before;
            QCOMPARE(dialog.State(), expected);
        } else {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), result);
        }
        // Task() may be null when no download was started. A hanging one is stopped here, while
        // its dialog still exists and before the fault is lifted.
        dialog.Task() ? dialog.Task()->Stop() : void();
        m_api->Service().ClearFaults();
    }

    void theOfferShowsItsCloseButton_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("start-up offer") << int(UpgradeDlg::StartupMode);
        QTest::newRow("offer from the settings") << int(UpgradeDlg::SettingsMode);
    }

    // The offer's white cross on its blue band: its picture is found, it is
    // painted, and a click on it closes the offer.
    void theOfferShowsItsCloseButton()
    {
        QFETCH(int, mode);
        m_api->Upgrade().SetOffer(Offer(QStringLiteral("2.1"), 0));
        // Made before the dialog and read only after grab() has painted it, so that both building
        // and painting fall within the recording.
        ImageRecorder recorder;
        auto dialog = Dialog(mode);
        QCOMPARE(dialog->State(), 4);
        const QImage shown = dialog->grab().toImage();

        // The picture kept under "unknown" marks a failed lookup: a recorded name whose picture
        // has the same pixels counts as missing, along with those the recorder reports as blank.
        QPixmap *unknown = nullptr;
        DataCenter::GetInstance()->GetPixmap(QStringLiteral("unknown"), &unknown, false);
        QStringList missing = recorder.Blank();
        for (const QString &name : recorder.Names()) {
            if (recorder.Picture(name).toImage() == unknown->toImage())
                missing.append(name);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
        QVERIFY(recorder.Names().contains(QStringLiteral("pop_close_white_normal")));

        auto *close = Child<CLabelButton>(dialog.get(), "closeButton");
        QVERIFY(close->isVisible());
        // geometry() is taken as dialog coordinates here, in the band check and in the pixel loop
        // below.
        QVERIFY(dialog->rect().contains(close->geometry()));
        // Within the band, whose blue never comes near white (red at most 0x82).
        QVERIFY(close->geometry().bottom() < 174);
        // Counts pixels with both red and green above 170. The band's red ends at 0x82, which is
        // 130, so blue pixels add nothing and the count comes from the cross. Both loops use <=
        // because bottom() and right() of a QRect are its last pixels, not one past them.
        int light = 0;
        const QRect at = close->geometry();
        for (int y = at.top(); y <= at.bottom(); ++y) {
            for (int x = at.left(); x <= at.right(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                light += pixel.red() > 170 && pixel.green() > 170;
            }
        }
        QVERIFY2(light >= 12, qPrintable(QStringLiteral("%1 light pixels").arg(light)));

        QSignalSpy finished(dialog.get(), &QDialog::finished);
        Click(close);
        QVERIFY(!dialog->isVisible());
        // The result code matters at start-up, where it decides whether the program goes on. In
        // the settings it is enough that the dialog is gone.
        if (mode == UpgradeDlg::StartupMode) {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        }
    }

    // A look change while the dialog shows centres it again (on the screen:
    // there is no main window here), also while its position still reads
    // (0,0), as it does before the window manager has placed it.
    void lookChangeCentresTheDialog_data()
    {
        QTest::addColumn<QString>("before"); // offered when the dialog opens
        QTest::addColumn<QString>("after");  // offered at the recheck; empty: confirm instead
        // The size after the change: 500 x 372 for an offer, 400 x 170 for up to date or a
        // download. In the second row the size stays the same, so centring cannot depend on a
        // resize.
        QTest::addColumn<QSize>("size");
        QTest::newRow("up to date, then an offer") << "2.0.10.2"
                                                   << "2.1" << QSize(500, 372);
        QTest::newRow("an offer, checked again") << "2.1"
                                                 << "2.1" << QSize(500, 372);
        QTest::newRow("an offer, then up to date") << "2.1"
                                                   << "2.0.10.2" << QSize(400, 170);
        QTest::newRow("an offer, confirmed") << "2.1" << QString() << QSize(400, 170);
    }

    void lookChangeCentresTheDialog()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QSize, size);
        m_api->Upgrade().SetOffer(Offer(before, 0));
        auto dialog = Dialog(UpgradeDlg::SettingsMode);
        // Moves the dialog off centre, or a position left from its opening could satisfy the last
        // comparison without any new centring.
        dialog->move(0, 0);
        QCOMPARE(dialog->pos(), QPoint(0, 0));
        if (after.isEmpty()) {
            // The slot is called directly, and the download look must be in place when it returns.
            dialog->on_confirm_clicked();
            QCOMPARE(dialog->State(), 5);
        } else {
            m_api->Upgrade().SetOffer(Offer(after, 0));
            dialog->Recheck();
        }
        QCOMPARE(dialog->size(), size);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Half of the free space goes before the dialog: in an area of 1000 x 800, one of 500 x
        // 372 lands at (250, 214). The area's own corner is added because the available area need
        // not begin at (0,0).
        QCOMPARE(dialog->pos(),
                 screen.topLeft()
                     + QPoint((screen.width() - size.width()) / 2,
                              (screen.height() - size.height()) / 2));
    }

    // Closing in settings mode hides the dialog but leaves it usable: the same object goes from
    // the offer (state 4) to up to date (state 3) on the next check.
    void settingsModeKeepsTheDialogForTheNextCheck()
    {
        m_api->Upgrade().SetOffer(Offer(QStringLiteral("2.1"), 0));
        auto dialog = Dialog(UpgradeDlg::SettingsMode);
        dialog->close();
        QVERIFY(!dialog->isVisible());
        m_api->Upgrade().SetOffer(Offer(QStringLiteral("2.0.10.2"), 0));
        dialog->Recheck();
        QCOMPARE(dialog->State(), 3);
        QCOMPARE(Child<QLabel>(dialog.get(), "tip")->text(),
                 QStringLiteral("你目前使用的已经是最新版本"));
    }
};

VYN_TEST_MAIN(TestUpgradeCheck)
#include "tst_upgradecheck.moc"
