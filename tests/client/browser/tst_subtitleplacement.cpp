// The player's subtitle picker on a 1920x1080 screen of the test's own under
// a real window manager: every request opens it in the middle of the files
// page's window while that shows, and in the middle of the screen while it
// is hidden (the player asked from the tray), kept on the screen, as the X
// server places it.
#include "client/browser/CNetPathWnd.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/widgets/WidgetSetup.h"
#include "resources/VynResources.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PrivateScreenMain.h"
#include "testing/support/WidgetFixture.h"
#include "testing/support/WindowManager.h"

#include <QCursor>
#include <QtTest>

#include <memory>

namespace {
constexpr int kWaitMs = 10000;
const QSize kScreen(1920, 1080);

QRect Centred(const QRect &area, QSize size)
{
    return QRect(
        area.topLeft()
            + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
        size);
}
} // namespace

class TestSubtitlePlacement : public QObject
{
    Q_OBJECT

    WindowManager m_manager;
    std::unique_ptr<FakeApi> m_api;

    // Where the window lies once it has stopped moving: the manager may map
    // it at its former place and move it a moment later. Empty while moving.
    QRect Settled(WId id) const
    {
        const QRect first = m_manager.ScreenGeometry(id);
        QTest::qWait(200);
        return m_manager.ScreenGeometry(id) == first ? first : QRect();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_manager.Start(&error), qPrintable(error));
        WidgetFixture::UseFixedFont();
        InitVynResources();
        DataCenter::GetInstance()->InitPixmaps();
        InstallWidgetHooks();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        SettingManager::GetInstance()->SetLastSelectedCid(QStringLiteral("0"));
    }

    void cleanupTestCase()
    {
        m_api.reset();
        m_manager.Stop();
    }

    void pickerIsCentred_data()
    {
        QTest::addColumn<bool>("ownerShown");
        QTest::addColumn<QRect>("ownerGeometry");
        QTest::addColumn<bool>("atTop");
        QTest::newRow("over the shown window") << true << QRect(120, 90, 1235, 764) << false;
        QTest::newRow("window hidden: in the middle of the screen")
            << false << QRect(120, 90, 1235, 764) << false;
        // Centred over it, the picker's title bar would lie above the screen.
        QTest::newRow("over a window near the top: at the top of the screen")
            << true << QRect(120, 0, 1235, 300) << true;
    }

    void pickerIsCentred()
    {
        QFETCH(bool, ownerShown);
        QFETCH(QRect, ownerGeometry);
        QFETCH(bool, atTop);
        // Frameless, as the main window: its area on the screen is all of it.
        QWidget owner(nullptr, Qt::FramelessWindowHint);
        owner.setGeometry(ownerGeometry);
        auto *page = new FileSystemUI(&owner);
        page->UpdateLayout();
        owner.show();
        const WId ownerId = owner.winId();
        QTRY_VERIFY_WITH_TIMEOUT(m_manager.Viewable(ownerId), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.ScreenGeometry(ownerId).size(), owner.size(), kWaitMs);
        const QRect ownerArea = m_manager.ScreenGeometry(ownerId);
        // Moved away and closed after an earlier request: each request opens
        // it in the middle again.
        page->SelectSubtitles(QStringLiteral("111"));
        CNetPathWnd *picker = page->GetSubtitlePicker();
        const WId id = picker->winId();
        QTRY_VERIFY_WITH_TIMEOUT(m_manager.Viewable(id), kWaitMs);
        picker->move(40, 30);
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.ScreenGeometry(id).topLeft(), QPoint(40, 30), kWaitMs);
        picker->close();
        // Let go by the manager, as between a user's requests: until then a
        // move reaches the window inside the manager's frame.
        QTRY_VERIFY_WITH_TIMEOUT(!m_manager.Stacking().contains(id), kWaitMs);
        if (!ownerShown) {
            owner.hide();
            QTRY_VERIFY_WITH_TIMEOUT(!m_manager.Viewable(ownerId), kWaitMs);
        }
        QCursor::setPos(kScreen.width() / 2, kScreen.height() / 2);
        const QRect area = ownerShown ? ownerArea : m_manager.WorkArea();

        QRect expected = Centred(area, picker->size());
        if (atTop)
            expected.moveTop(m_manager.WorkArea().top());

        page->SelectSubtitles(QStringLiteral("222"));
        QVERIFY(picker->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(Settled(id), expected, kWaitMs);
    }
};

VYN_PRIVATE_SCREEN_TEST_MAIN(TestSubtitlePlacement, kScreen)

#include "tst_subtitleplacement.moc"
