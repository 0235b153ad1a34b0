// The tray's entries on the test display with a real window manager: the
// settings window comes to the front and active from every state of the main
// window, and a window brought back keeps its maximised state. What happened
// is read back from the manager through the X server.
#include "client/shell/MainWindow.h"
#include "client/shell/MySystemTray.h"
#include "client/shell/SettingDialog.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WindowManager.h"
#include "testing/support/X11Desktop.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QGuiApplication>
#include <QMenu>

#include <memory>

namespace {
constexpr int kWaitMs = 10000;
const QString kMaximisedVert = QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT");
const QString kMaximisedHorz = QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ");

// Counts the mouse releases the program has handled.
class ReleaseCounter : public QObject
{
public:
    int releases = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++releases;
        return false;
    }
};
} // namespace

class TestTrayWindows : public QObject
{
    Q_OBJECT

    WindowManager m_manager;
    std::unique_ptr<FakeApi> m_api;

    // Shown, and active as the manager sees it.
    std::unique_ptr<MainWindow> NewWindow()
    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        const WId id = window->winId();
        if (!QTest::qWaitFor([&] { return m_manager.ActiveWindow() == id; }, kWaitMs))
            return nullptr;
        QGuiApplication::sync();
        return window;
    }

    bool Maximised(WId window) const
    {
        const QStringList states = m_manager.States(window);
        return states.contains(kMaximisedVert) && states.contains(kMaximisedHorz);
    }

    // Hidden by its close button, as the tray keeps it, or minimised.
    bool PutAway(MainWindow *window, const QString &how)
    {
        if (how == QLatin1String("hidden"))
            window->close();
        else
            window->showMinimized();
        const WId id = window->winId();
        if (!QTest::qWaitFor([&] { return !m_manager.Viewable(id); }, kWaitMs))
            return false;
        // A hidden window is let go by the manager after it is unmapped, and
        // letting go erases its states: had the window been shown again
        // before, it would have lost the states it was shown with.
        if (how == QLatin1String("hidden")
            && !QTest::qWaitFor(
                [&] {
                    return !m_manager.Stacking().contains(id) && m_manager.States(id).isEmpty();
                },
                kWaitMs)) {
            return false;
        }
        // The manager is done; the program reads what it told.
        QGuiApplication::sync();
        return how == QLatin1String("hidden") ? window->isHidden() : window->isMinimized();
    }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        QString error;
        QVERIFY2(m_manager.Start(&error), qPrintable(error));
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        MainWindowEnvironment &env = MainWindow::Environment();
        env.trayAvailable = [] {
            return true;
        };
        // The windows of the test end without ending the process.
        env.terminate = [] {
        };
    }

    void cleanupTestCase() { m_manager.Stop(); }

    void init() { MainWindow::ResetProcessStateForTest(); }

    void settingsComeToTheFront_data()
    {
        QTest::addColumn<QString>("mainWindow");
        // The settings window was open and closed before: shown again, not new.
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("hidden") << "hidden" << false;
        QTest::newRow("hidden, opened before") << "hidden" << true;
        QTest::newRow("minimised") << "minimised" << false;
        QTest::newRow("minimised, opened before") << "minimised" << true;
        QTest::newRow("behind another window") << "behind" << true;
        QTest::newRow("active beside the open settings window") << "beside settings" << false;
    }

    void settingsComeToTheFront()
    {
        QFETCH(QString, mainWindow);
        QFETCH(bool, openedBefore);
        auto window = NewWindow();
        QVERIFY(window);
        if (openedBefore) {
            window->onsettingclicked();
            const WId settings = window->Settings()->winId();
            QTRY_COMPARE_WITH_TIMEOUT(m_manager.ActiveWindow(), settings, kWaitMs);
            window->Settings()->close();
            QTRY_VERIFY_WITH_TIMEOUT(!m_manager.Viewable(settings), kWaitMs);
        }
        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(900, 700);
        if (mainWindow == QLatin1String("behind")) {
            other.show();
            QTRY_COMPARE_WITH_TIMEOUT(m_manager.ActiveWindow(), other.winId(), kWaitMs);
        } else if (mainWindow == QLatin1String("beside settings")) {
            window->onsettingclicked();
            QTRY_COMPARE_WITH_TIMEOUT(
                m_manager.ActiveWindow(), window->Settings()->winId(), kWaitMs);
            // The user clicks the main window, beside the settings window.
            // The program's next requests to the manager carry the time of
            // that click once it has handled it, as they carry the time of
            // the click in the tray's menu.
            ReleaseCounter counter;
            qApp->installEventFilter(&counter);
            const QPoint beside = window->geometry().bottomLeft() + QPoint(5, -5);
            QVERIFY(!window->Settings()->geometry().contains(beside));
            QVERIFY(X11Desktop::XDo({"mousemove",
                                     QString::number(beside.x()),
                                     QString::number(beside.y()),
                                     "click",
                                     "1"}));
            QTRY_VERIFY_WITH_TIMEOUT(counter.releases > 0, kWaitMs);
            // Whether the manager also lifts the main window over its
            // settings window is its own choice: what counts is that the
            // settings window is open but no longer active.
            QTRY_COMPARE_WITH_TIMEOUT(m_manager.ActiveWindow(), window->winId(), kWaitMs);
        } else {
            QVERIFY(PutAway(window.get(), mainWindow));
        }

        // What the manager did is known to the program, as when the user
        // opens the tray's menu later.
        QGuiApplication::sync();
        window->Tray()->Menu()->actions().at(0)->trigger(); // 设置
        // Opened once the main window is back.
        QTRY_VERIFY_WITH_TIMEOUT(window->Settings() && window->Settings()->isVisible(), kWaitMs);
        SettingDialog *settings = window->Settings();
        const WId id = settings->winId();
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.ActiveWindow(), id, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(settings->isActiveWindow(), kWaitMs);
        QCOMPARE(m_manager.TopMost({window->winId(), id, other.winId()}), id);
        QVERIFY(m_manager.Viewable(window->winId()));
    }

    void restoreKeepsTheState_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("away");
        QTest::addColumn<bool>("erased");
        QTest::newRow("maximised, hidden") << true << "hidden" << false;
        QTest::newRow("maximised, minimised") << true << "minimised" << false;
        QTest::newRow("normal, hidden") << false << "hidden" << false;
        QTest::newRow("normal, minimised") << false << "minimised" << false;
        // The program may read the manager's erased states as normal before
        // it sees the window withdrawn; this row makes that happen each time.
        QTest::newRow("maximised, hidden, erased state read") << true << "hidden" << true;
    }

    void restoreKeepsTheState()
    {
        QFETCH(bool, maximised);
        QFETCH(QString, away);
        QFETCH(bool, erased);
        auto window = NewWindow();
        QVERIFY(window);
        const WId id = window->winId();
        const QRect normal = window->geometry();
        if (maximised) {
            window->showMaximized();
            QTRY_VERIFY_WITH_TIMEOUT(Maximised(id), kWaitMs);
            QGuiApplication::sync();
        }
        QVERIFY(PutAway(window.get(), away));
        if (erased)
            window->setWindowState(Qt::WindowNoState);

        window->Tray()->OnActivated(QSystemTrayIcon::Trigger);
        QTRY_VERIFY_WITH_TIMEOUT(m_manager.Viewable(id) && m_manager.ActiveWindow() == id, kWaitMs);
        QCOMPARE(Maximised(id), maximised);
        QTRY_COMPARE_WITH_TIMEOUT(
            window->geometry(), maximised ? m_manager.WorkArea() : normal, kWaitMs);
    }
};

VYN_TEST_MAIN(TestTrayWindows)
#include "tst_traywindows.moc"
