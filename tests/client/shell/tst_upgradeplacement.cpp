// The start-up upgrade offer on a 1920x1080 screen of the test's own under a
// real window manager: when the offer turns into the download, the smaller
// look is centred on the screen, as the X server places it.
#include "client/core/DataCenter.h"
#include "client/shell/UpgradeDlg.h"
#include "client/widgets/WidgetSetup.h"
#include "resources/VynResources.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PrivateScreenMain.h"
#include "testing/support/WidgetFixture.h"
#include "testing/support/WindowManager.h"

#include <QtTest>

#include <memory>

namespace {
// A single start-up dialog is followed from offer to download, with its place read through the
// window manager and not from the dialog itself. Placing a window takes a while outside the test's
// control, so both positions are polled for up to kWaitMs. The window manager is started before
// all other set-up and stopped last. The screen size is shared by the test's main macro and the
// work area check.
constexpr int kWaitMs = 10000;
const QSize kScreen(1920, 1080);
} // namespace

class TestUpgradePlacement : public QObject
{
    Q_OBJECT

    WindowManager m_manager;
    std::unique_ptr<FakeApi> m_api;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_manager.Start(&error), qPrintable(error));
        WidgetFixture::UseFixedFont();
        InitVynResources();
        DataCenter::GetInstance()->InitPixmaps();
        InstallWidgetHooks();
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.10.2"));
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        UpgradeDlg::SetRevealerForTest([](const QString &) { return true; });
    }

    void cleanupTestCase()
    {
        m_api.reset();
        m_manager.Stop();
    }

    void downloadLookIsCentred()
    {
        FakeUpgradeOffer offer;
        offer.version = QStringLiteral("2.1");
        offer.type = 0;
        offer.description = QStringLiteral("修复已知问题");
        m_api->Upgrade().SetOffer(offer);
        UpgradeDlg dialog(nullptr, UpgradeDlg::StartupMode);
        QVERIFY(dialog.NeedShow());
        dialog.show();
        // Taken once and used for both looks, so the change of look must keep the same native
        // window.
        const WId id = dialog.winId();
        const QRect area = m_manager.WorkArea();
        // The work area must be the full screen; a panel taking space would shift the centre.
        QCOMPARE(area.size(), kScreen);
        // On 1920 x 1080 from (0,0), the offer of 500 x 372 belongs at (710, 354) and the download
        // of 400 x 170 at (760, 455). Keeping the old corner would therefore fail the second
        // comparison.
        const auto centred = [&](QSize size) {
            return QRect(area.topLeft()
                             + QPoint((area.width() - size.width()) / 2,
                                      (area.height() - size.height()) / 2),
                         size);
        };
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.ScreenGeometry(id), centred(QSize(500, 372)), kWaitMs);
        dialog.on_confirm_clicked();
        // The state changes within the call, while the new place on the screen may come later and
        // is waited for.
        QCOMPARE(dialog.State(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.ScreenGeometry(id), centred(QSize(400, 170)), kWaitMs);
    }
};

VYN_PRIVATE_SCREEN_TEST_MAIN(TestUpgradePlacement, kScreen)

#include "tst_upgradeplacement.moc"
