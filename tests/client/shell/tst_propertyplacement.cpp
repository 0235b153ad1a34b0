// The properties window (文件属性) opened from the main window with Ctrl+I,
// on a 1280x800 screen of the test's own under a real window manager: for a
// file and for a folder, every one of many opens maps it with its final
// height in the middle of the main window, as the X server places it.
#include "client/browser/CFileInforWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/shell/MainWindow.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PrivateScreenMain.h"
#include "testing/support/WindowManager.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace {
constexpr int kWaitMs = 20000;
constexpr int kOpens = 12;
const QSize kScreen(1280, 800);

bool Shows(CFileView *view, const QString &cid)
{
    return view && view->GetFolder().GetId() == cid && view->GetFolder().IsPageLoaded(0)
           && !view->IsLoadTimerRunningForTest();
}
} // namespace

class TestPropertyPlacement : public QObject
{
    Q_OBJECT

    WindowManager m_manager;
    std::unique_ptr<FakeApi> m_api;
    FilesWindowFixture::Session m_session;

    // Opens the properties of the selection with the window's own key and
    // gives the dialog's area on the screen once the manager has it mapped at
    // the height wanted; a queued call then closes it. Empty when no dialog
    // came up, or not at that height in time.
    QRect OpenAndRead(MainWindow &window, int height)
    {
        QRect frame;
        QElapsedTimer clock;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<CFileInforWidget *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const WId id = dialog->winId();
            const bool mapped = m_manager.Viewable(id) && m_manager.Stacking().contains(id);
            const QRect area = mapped ? m_manager.ScreenGeometry(id) : QRect();
            const bool late = clock.elapsed() > kWaitMs;
            if (area.height() != height && !late)
                return;
            frame = late ? QRect() : area;
            poll.stop();
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        clock.start();
        poll.start();
        QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier);
        return frame;
    }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        QString error;
        QVERIFY2(m_manager.Start(&error), qPrintable(error));
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QVERIFY(m_session.IsValid());
        FilesWindowFixture::QuietWindowHooks();
        // The window takes its place on the test's own screen.
        MainWindow::Environment().availableGeometry = nullptr;
        FilesPageFixture::SetVip(true);
    }

    void cleanupTestCase()
    {
        m_api.reset();
        m_manager.Stop();
    }

    void init() { QVERIFY(m_session.Start()); }

    void cleanup() { m_session.Stop(); }

    void centredOnTheMainWindowEveryTime_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("height");
        QTest::newRow("file") << false << int(CFileInforWidget::kFileHeight);
        QTest::newRow("folder") << true << int(CFileInforWidget::kFolderHeight);
    }

    void centredOnTheMainWindowEveryTime()
    {
        QFETCH(bool, folder);
        QFETCH(int, height);
        const qint64 id = folder ? m_api->AddFolder(QStringLiteral("资料"))
                                 : m_api->AddFile(QStringLiteral("报告.txt"), "abc");
        MainWindow window;
        window.show();
        const WId mainId = window.winId();
        QTRY_VERIFY_WITH_TIMEOUT(m_manager.ActiveWindow() == mainId, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.ScreenGeometry(mainId).size(), window.size(), kWaitMs);
        const QRect main = m_manager.ScreenGeometry(mainId);
        CFileView *view = window.FilesPageWidget()->GetCurrentView();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, "0") && view->GetItemById(QString::number(id)),
                                 kWaitMs);
        for (int open = 0; open < kOpens; ++open) {
            view->ClearSelection();
            view->SetItemSelected(QString::number(id), true);
            const QRect frame = OpenAndRead(window, height);
            const QString where
                = QStringLiteral("open %1: dialog at %2,%3 %4x%5, main window %6,%7")
                      .arg(open)
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(frame.width())
                      .arg(frame.height())
                      .arg(main.x())
                      .arg(main.y());
            QVERIFY2(!frame.isEmpty(), qPrintable(where));
            // Whole pixels: the halves may round either way.
            const QPoint off = frame.center() - main.center();
            QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(where));
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kWaitMs);
        }
    }
};

VYN_PRIVATE_SCREEN_TEST_MAIN(TestPropertyPlacement, kScreen)

#include "tst_propertyplacement.moc"
