// The main window on a 1024x768 screen of the test's own under a real window
// manager, at its first size and maximised with its own button: its frame, as
// the X server has it, lies on the screen, and so do its close button, the
// file list's scroll bar and the receive page's 接收 button.
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/shell/CLeftCtrlBar.h"
#include "client/shell/CTopCtrlBar.h"
#include "client/shell/MainWindow.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/NavigatorWidget.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PrivateScreenMain.h"
#include "testing/support/WindowManager.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QScrollBar>

#include <memory>

namespace {
constexpr int kWaitMs = 20000;
// More rows than the list shows at either size.
constexpr int kFiles = 30;
const QSize kScreen(1024, 768);

bool Lists(CFileView *view, int rows)
{
    return view && view->GetFolder().GetId() == QLatin1String("0")
           && view->GetFolder().IsPageLoaded(0) && !view->IsLoadTimerRunningForTest()
           && view->GetFolder().GetChildren().size() == rows;
}

QString Where(const QString &what, const QRect &rect, const QRect &area)
{
    return QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
        .arg(what)
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(area.width())
        .arg(area.height());
}
} // namespace

class TestSmallScreen : public QObject
{
    Q_OBJECT

    WindowManager m_manager;
    std::unique_ptr<FakeApi> m_api;
    FilesWindowFixture::Session m_session;

    // Where a shown child of the window lies on the screen, the window's
    // frame as the server has it.
    QRect OnScreen(MainWindow &window, QWidget *child) const
    {
        const QRect frame = m_manager.ScreenGeometry(window.winId());
        return QRect(frame.topLeft() + child->mapTo(&window, QPoint()), child->size());
    }

    void ExpectOnScreen(MainWindow &window, const QString &what, QWidget *child)
    {
        const QRect area = m_manager.WorkArea();
        QVERIFY2(child && child->isVisible(), qPrintable(what + QStringLiteral(" hidden")));
        const QRect rect = OnScreen(window, child);
        QVERIFY2(area.contains(rect), qPrintable(Where(what, rect, area)));
    }

    // Through the left bar's 传输 and the page's 接收 tab, and back.
    void ExpectReceiveButton(MainWindow &window)
    {
        QTest::mouseClick(window.LeftBar()->findChild<CLabelButton *>("labelTransfer"),
                          Qt::LeftButton);
        TransferUI *transfers = window.Transfers();
        QTest::mouseClick(transfers->findChild<CLabelButton *>("btnReceive"), Qt::LeftButton);
        QCOMPARE(transfers->VisiblePage(), transfers->ReceivePage());
        ExpectOnScreen(
            window, "接收", transfers->ReceivePage()->findChild<QWidget *>("receiveButton"));
        window.Navigator()->SelectIndex(MainWindow::HomeEntry);
    }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        QString error;
        QVERIFY2(m_manager.Start(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.WorkArea().size(), kScreen, kWaitMs);
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QVERIFY(m_session.IsValid());
        FilesWindowFixture::QuietWindowHooks();
        // The window takes its size and place from the test's own screen.
        MainWindow::Environment().availableGeometry = nullptr;
        for (int i = 0; i < kFiles; ++i)
            m_api->AddFile(QStringLiteral("文件%1.txt").arg(i, 2, 10, QLatin1Char('0')), "abc");
    }

    void cleanupTestCase()
    {
        m_api.reset();
        m_manager.Stop();
    }

    void init() { QVERIFY(m_session.Start()); }

    void cleanup() { m_session.Stop(); }

    void wholeOnTheScreen_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("first size") << false;
        QTest::newRow("maximised") << true;
    }

    void wholeOnTheScreen()
    {
        QFETCH(bool, maximised);
        MainWindow window;
        window.show();
        const WId id = window.winId();
        QTRY_VERIFY_WITH_TIMEOUT(m_manager.ActiveWindow() == id, kWaitMs);
        if (maximised) {
            QTest::mouseClick(window.TopBar()->findChild<CLabelButton *>("btnMax"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(
                m_manager.States(id).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")),
                kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized(), kWaitMs);
        }
        // Settled: the server's frame is the size the window has.
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.ScreenGeometry(id).size(), window.size(), kWaitMs);
        const QRect area = m_manager.WorkArea();
        const QRect frame = m_manager.ScreenGeometry(id);
        QVERIFY2(area.contains(frame), qPrintable(Where(QStringLiteral("window"), frame, area)));
        if (maximised)
            QCOMPARE(frame, area);
        ExpectOnScreen(window, "×", window.TopBar()->findChild<QWidget *>("btnClose"));
        ExpectOnScreen(window, "□", window.TopBar()->findChild<QWidget *>("btnMax"));
        CFileView *view = window.FilesPageWidget()->GetCurrentView();
        QTRY_VERIFY_WITH_TIMEOUT(Lists(view, kFiles), kWaitMs);
        ExpectOnScreen(window, "scroll bar", view->findChild<QScrollBar *>());
        ExpectReceiveButton(window);
    }
};

VYN_PRIVATE_SCREEN_TEST_MAIN(TestSmallScreen, kScreen)

#include "tst_smallscreen.moc"
