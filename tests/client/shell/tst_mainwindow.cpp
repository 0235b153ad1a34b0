// The main window offscreen against the fake service: placement, pages, bars,
// tray, the periodic checks and every way out of the program, with the screen,
// the timer periods, the process start and the process end injected.
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/login/ChineseVerifyDialog.h"
#include "client/login/UserPanel.h"
#include "client/records/FileListRequest.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "client/shell/AccountChanges.h"
#include "client/shell/CLeftCtrlBar.h"
#include "client/shell/CTopCtrlBar.h"
#include "client/shell/ExitSequence.h"
#include "client/shell/FileSettingWnd.h"
#include "client/shell/MainLock.h"
#include "client/shell/MainWindow.h"
#include "client/shell/MySystemTray.h"
#include "client/shell/PeriodicChecks.h"
#include "client/shell/SettingDialog.h"
#include "client/transferui/CTransferNotification.h"
#include "client/widgets/CShortcutBar.h"
#include "client/widgets/CShortcutItemUI.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/WidgetSetup.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {
// Runs the main window against a fake service and checks what a user or the system would see. The
// environment hooks installed at the start replace screen, process start and process end, so an
// exit is counted rather than carried out and a test can go on to look at the state it left.
// Before each test the process-wide state is reset, a user record stored, the instance lock taken
// and a thumbnail folder made; the tests then drive the window by clicks, signals or direct calls.
// Settings, user data and hooks are process-wide, so a value must be set before the window or
// check that reads it.
qint64 InAYear()
{
    // 365 * 86400 is 31,536,000 seconds. Counting from now keeps the record unexpired whenever the
    // tests run; a fixed date would lapse one day.
    return QDateTime::currentSecsSinceEpoch() + 365 * 86400;
}

// The record as an information reply stores it, which tells the phone.
void StoreUser(const QString &mobile)
{
    // mobileKnown is set even for an empty number. An empty mobile with the flag set means the
    // account has no phone, which the bind prompt reacts to; without the flag the phone is merely
    // not told.
    UserInfo user;
    user.userId = QStringLiteral("10001");
    user.userName = QStringLiteral("云端小站");
    user.vipMark = 1;
    user.vipExpire = InAYear();
    user.mobile = mobile;
    user.mobileKnown = true;
    user.spaceUsed = QStringLiteral("36.88GB");
    user.spaceTotal = QStringLiteral("2.19TB");
    DataCenter::GetInstance()->SetUserInfo(user, false, true);
}

// isVisible() is true only when the ancestors are shown too, so the window has to be shown before
// calling this. Slots without a widget are skipped. The result is in page order, and comparing it
// with a list of one also proves that the other pages are hidden.
QList<QWidget *> VisiblePages(const MainWindow &window)
{
    QList<QWidget *> visible;
    for (int page = 0; page < MainWindow::PageCount; ++page) {
        QWidget *widget = window.PageWidget(MainWindow::Page(page));
        if (widget && widget->isVisible())
            visible.append(widget);
    }
    return visible;
}

// What the transfer notification pop-up says while it shows.
QString NotificationText(CTransferNotification *notification)
{
    // A hidden pop-up yields an empty string whatever its labels still hold, so an empty result
    // means that nothing is being announced.
    if (!notification->isVisible())
        return QString();
    QStringList texts;
    for (QLabel *label : notification->findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(QLatin1Char('|'));
}

// Gives the first label's text whether or not the toast is showing; callers check visibility
// separately.
QString ToastText(MainWindow &window)
{
    const QList<QLabel *> labels = window.Toast()->findChildren<QLabel *>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// Top-level message boxes shown so far, counted as they show.
class BoxCounter : public QObject
{
public:
    // Grows with each show event, so one box shown twice counts as two. The tests compare it with
    // exact numbers to rule out a second prompt.
    int shown = 0;

protected:
    // Installed on qApp, the filter sees the events of all objects, hence the test for type and
    // class. It returns false so that the event still reaches the box; returning true would
    // swallow it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<MyMessageBox *>(watched))
            ++shown;
        return false;
    }
};
} // namespace

// Qt Test runs the private slots in the order declared, with init and cleanup around each one and
// around each data row; a slot ending in _data feeds the slot of the same name. The members below
// are written by the injected hooks and read by the tests, and the fake service lives across
// tests, so a test that ends its session has to put a new one in place.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // URLs in the order they were opened. Tests compare the whole list, so an extra page fails as
    // surely as a missing one.
    QStringList m_opened;
    // Calls of the injected terminate. The hook returns and the program runs on, so one test can
    // see two calls: the exit itself and the later destructor.
    int m_terminations = 0;
    // Arguments of each injected process start; an empty list proves that an exit was not a
    // restart.
    QList<QStringList> m_starts;
    // What had happened when the new process started.
    bool m_lockFreeAtStart = false;
    // These flags are written during a start and init does not clear them, so check m_starts
    // before reading them.
    bool m_trayHiddenAtStart = false;
    // True when the thumbnail folder was already removed by the time the new process was launched.
    bool m_thumbsGoneAtStart = false;
    // The geometry hook reads this at the moment of the call, so a test sets it before
    // constructing the window.
    QRect m_screen{0, 0, 1920, 1040};
    QTemporaryDir m_lockDir;
    // The lock that stands for the running instance. It is taken anew for each test and handed to
    // MainLock as a plain pointer, so MainLock must let go of it before it is destroyed.
    std::unique_ptr<QLockFile> m_lock;
    // Parent of the box answerers, which end with the test that made them.
    QObject m_answerers;

    // The holder and the probe in the start hook must use this same path, or the probe would
    // succeed without the lock having been released.
    QString LockPath() const { return m_lockDir.filePath(QStringLiteral("main-lockfile")); }

    // Built from the current user path on each call, so it follows the settings rather than a path
    // remembered at start-up.
    QString ThumbFolder() const
    {
        return SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/thumb_small/");
    }

    // The caller owns the window, and letting it go runs the destructor, which takes part in the
    // exit behaviour under test. Tests that need a window not yet shown construct MainWindow
    // directly.
    std::unique_ptr<MainWindow> NewWindow()
    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        return window;
    }

    // The modal box that is up, once it is.
    static MyMessageBox *OpenBox()
    {
        // Searches all top-level widgets, since the tests hold no pointer to a box that the window
        // opens itself. Hidden boxes are passed over, as one already answered may still exist.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<MyMessageBox *>(widget);
            if (box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // A bar follows each label's text, so a search cannot match words that run from one label into
    // the next.
    static QString BoxTexts(MyMessageBox *box)
    {
        QString texts;
        for (QLabel *label : box->findChildren<QLabel *>())
            texts += label->text() + QLatin1Char('|');
        return texts;
    }

    // Answers the next modal box from inside its own event loop.
    void AnswerNextBox(std::function<void(MyMessageBox *)> answer)
    {
        // A modal box blocks the code that opened it, so the answer has to come from a timer its
        // nested loop serves. Polling every 10 ms also means this can be called well before the
        // box exists, and it must be called before the step that opens it.
        auto *timer = new QTimer(&m_answerers);
        connect(timer, &QTimer::timeout, this, [timer, answer] {
            if (MyMessageBox *box = OpenBox()) {
                // Stopped before answering, because the answer may run events and a second tick
                // would answer again. deleteLater is used as the timer is still emitting the
                // signal that runs this lambda.
                timer->stop();
                timer->deleteLater();
                answer(box);
            }
        });
        timer->start(10);
    }

public slots:
    // Stands in for the browser. It is found by name through the meta-object, so it has to stay a
    // slot, and a public one: Qt Test would run a private slot without arguments as a test.
    void OpenInBrowser(const QUrl &url) { m_opened.append(url.toString()); }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        // Both schemes are in use by the buttons below; one left without a handler would be passed
        // to the desktop's real browser.
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "OpenInBrowser");
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QVERIFY(m_lockDir.isValid());
        // Environment() is taken by reference, so these hooks stay in force for all windows made
        // later in the process.
        MainWindowEnvironment &env = MainWindow::Environment();
        env.availableGeometry = [this] {
            return m_screen;
        };
        env.terminate = [this] {
            ++m_terminations;
        };
        // Records the state at the instant of launch, since the order matters: a new process
        // started while the lock is held would find an instance already running. Looking after the
        // test could not tell a release before the start from one after it.
        env.startDetached = [this](const QString &, const QStringList &args, const QString &) {
            m_starts.append(args);
            // A second QLockFile on the same path cannot take the lock while the first holds it.
            // tryLock(0) does not wait, and the probe gives the lock back when it goes out of
            // scope.
            QLockFile probe(LockPath());
            m_lockFreeAtStart = probe.tryLock(0);
            // Without a main window there is no tray to ask, and the flag keeps its earlier value.
            if (MainWindow *main = GetMainWindow())
                m_trayHiddenAtStart = !main->Tray()->IsShown();
            m_thumbsGoneAtStart = !QDir(ThumbFolder()).exists();
            // Reports success, so the caller goes on as if the new process were running.
            return true;
        };
    }

    void init()
    {
        // Things that happen once per process, such as the exit sequence and the tray notice,
        // would otherwise be used up by the first test that triggers them.
        MainWindow::ResetProcessStateForTest();
        CTopCtrlBar::ResetBindPromptForTest();
        // A record with a phone keeps the bind prompt away; tests of the prompt store one without.
        StoreUser(QStringLiteral("13800000001"));
        m_opened.clear();
        m_terminations = 0;
        m_starts.clear();
        // Each test starts as the instance holding the lock, so a lock found free in the start
        // hook was released by the code under test.
        m_lock = std::make_unique<QLockFile>(LockPath());
        QVERIFY(m_lock->tryLock(0));
        MainLock::Hold(m_lock.get());
        // The exit sequence removes this folder. Making it here lets a test take its absence as
        // proof that the sequence ran, and its presence as proof that it did not.
        QVERIFY(QDir().mkpath(ThumbFolder()));
        m_screen = QRect(0, 0, 1920, 1040);
    }

    void cleanup()
    {
        qDeleteAll(m_answerers.children());
        // MainLock drops its pointer first; the other way round it would point to a destroyed
        // lock.
        MainLock::Hold(nullptr);
        m_lock.reset();
        // Put back here rather than at the end of the tests that change them, because cleanup also
        // runs after a failed check has left a test early.
        MainWindowEnvironment &env = MainWindow::Environment();
        env.mainCheckMs = 5000;
        env.logoutCheckMs = 10000;
        env.startupUploadMs = 1000;
        env.trayAvailable = nullptr;
        // The data centre outlives the test; a forced logout or network error left in it would be
        // picked up by the checks of the next window.
        DataCenter::GetInstance()->SetLogoutInfo(false, QString());
        DataCenter::GetInstance()->SetNetError(0);
    }

    void placement_data()
    {
        // Both rectangles are in screen coordinates. In the first row x is (1920 - 1080) / 2 = 420
        // and y is (1040 - 728) / 2 = 156; a screen that starts elsewhere adds its origin, so the
        // top panel's 32 gives 188.
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("geometry");
        // The minimum width wins, and the window is centred as large as it is.
        QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QRect(420, 156, 1080, 728);
        QTest::newRow("below a top panel")
            << QRect(0, 32, 1920, 1040) << QRect(420, 188, 1080, 728);
        QTest::newRow("second screen") << QRect(1920, 0, 1920, 1040) << QRect(2340, 156, 1080, 728);
        // Here the height stops at 768, giving y = (1400 - 768) / 2 = 316, while the 720 high
        // screen below is held at 600, giving y = 60.
        QTest::newRow("large screen") << QRect(0, 0, 2560, 1400) << QRect(740, 316, 1080, 768);
        QTest::newRow("small screen") << QRect(0, 0, 1280, 720) << QRect(100, 60, 1080, 600);
        // A free area narrower or lower than the minimum bounds it: the
        // window stays whole on the screen.
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(0, 84, 1024, 600);
        // Both sides fall short of the minimum, so the window takes the free area exactly, origin
        // included.
        QTest::newRow("smaller than the minimum")
            << QRect(0, 24, 1024, 576) << QRect(0, 24, 1024, 576);
    }

    void placement()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, geometry);
        // Set before the construction below, and the window is never shown, so the constructor
        // alone must have placed and sized it.
        m_screen = screen;
        MainWindow window;
        QCOMPARE(window.pos(), geometry.topLeft());
        QCOMPARE(window.size(), geometry.size());
    }

    void barsAndPanelsFillTheFrame()
    {
        auto window = NewWindow();
        // One pixel of frame stays free on each side: the top bar starts at 1 and is 2 narrower
        // than the window. Below it the height left is the window's less 1 + 60 + 1 = 62.
        QCOMPARE(window->TopBar()->geometry(), QRect(1, 1, window->width() - 2, 60));
        QCOMPARE(window->LeftBar()->geometry(), QRect(1, 61, 60, window->height() - 62));
        auto *left = window->findChild<QWidget *>(QStringLiteral("left_control"));
        // The left bar covers x 1 to 60, so a panel at 62 leaves one column between the two.
        QCOMPARE(left->geometry(), QRect(62, 61, 174, window->height() - 62));
        auto *fileSetting = window->findChild<CLabelButton *>(QStringLiteral("fileSetting"));
        QCOMPARE(fileSetting->text(), QStringLiteral("文件设置"));
        QVERIFY(left->rect().contains(fileSetting->geometry()));
        // The user record replaced the form's sample text.
        auto *space = window->findChild<QLabel *>(QStringLiteral("labelspace"));
        QCOMPARE(space->text(), QStringLiteral("36.88GB/2.19TB"));
        window->resize(1300, 900);
        QCOMPARE(left->height(), 900 - 62);
        // The button keeps its distance from the panel's bottom. At 900 the panel is 838 high, so
        // y is 838 - 41 = 797 less the button's own height.
        QCOMPARE(fileSetting->y(), left->height() - 1 - 30 - fileSetting->height() - 10);
    }

    void oneVisiblePageAtATime()
    {
        auto window = NewWindow();
        // Plain widgets replace the real pages, so the test sees the switching alone and can tell
        // the pages apart by pointer.
        QWidget *pages[MainWindow::PageCount];
        for (int page = 0; page < MainWindow::PageCount; ++page) {
            pages[page] = new QWidget;
            window->SetPage(MainWindow::Page(page), pages[page]);
        }
        NavigatorWidget *navigator = window->Navigator();
        window->ShowFileSystemPage();
        QCOMPARE(VisiblePages(*window), QList<QWidget *>{pages[MainWindow::FilesPage]});
        // Navigator entries and pages are numbered separately. By the checks here entry 0 is the
        // files page, 3 the transfers and 4 the shares, while entry 2 has no page in the window.
        navigator->SelectIndex(3);
        QCOMPARE(VisiblePages(*window), QList<QWidget *>{pages[MainWindow::TransferPage]});
        // "最近浏览" opens the service's page and leaves the page shown.
        navigator->SelectIndex(2);
        QCOMPARE(m_opened, QStringList{"http://life.vyn.example/lifetime?mode=lifeindex"});
        QCOMPARE(VisiblePages(*window), QList<QWidget *>{pages[MainWindow::TransferPage]});
        navigator->SelectIndex(4);
        QCOMPARE(VisiblePages(*window), QList<QWidget *>{pages[MainWindow::SharePage]});
        window->ShowRecyclePage();
        QCOMPARE(VisiblePages(*window), QList<QWidget *>{pages[MainWindow::RecyclePage]});
        // Opening the recycle page must also redirect the shared file list request; showing the
        // widget alone would leave the request on the previous folder.
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
        QCOMPARE(request.cid, QStringLiteral("222_Vyn"));
        // The notice's "show" link: the transfer page and its navigator entry.
        window->OnCheckView(0);
        QCOMPARE(VisiblePages(*window), QList<QWidget *>{pages[MainWindow::TransferPage]});
        QCOMPARE(navigator->IndexOf(navigator->CurrentItem()), 3);
        // Back to the files page first, so that the next call has a real change to make.
        navigator->SelectIndex(0);
        QCOMPARE(VisiblePages(*window), QList<QWidget *>{pages[MainWindow::FilesPage]});
        window->ontransferclicked();
        QCOMPARE(VisiblePages(*window), QList<QWidget *>{pages[MainWindow::TransferPage]});
    }

    void webButtons_data()
    {
        // An empty url means that the button must open nothing.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("url");
        QTest::newRow("social") << "btnSocial"
                                << "http://www.vyn.example/home/";
        QTest::newRow("life") << "btnMine"
                              << "http://www.vyn.example/?mode=my_set";
        QTest::newRow("help") << "btnHelp"
                              << "http://feedback.vyn.example/feedback/main?frame=client";
        QTest::newRow("messages") << "btnNotify"
                                  << "http://msg.vyn.example/?ac=chat";
        QTest::newRow("music") << "btnMusic"
                               << "https://www.vyn.example/?ct=music#";
        QTest::newRow("notice") << "btnWarn"
                                << "http://www.vyn.example/Vyn/notice.html";
        QTest::newRow("store opens nothing") << "btnStore"
                                             << "";
        QTest::newRow("logo opens nothing") << "btnLogo"
                                            << "";
        QTest::newRow("devices") << "labelDevice"
                                 << "http://album.vyn.example/";
        QTest::newRow("secret documents") << "labelSecret"
                                          << "http://vault.vyn.example/#/";
        QTest::newRow("records") << "labelRecord"
                                 << "http://www.vyn.example/?mode=note";
        QTest::newRow("files opens nothing") << "labelFile"
                                             << "";
    }

    void webButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, url);
        auto window = NewWindow();
        auto *target = window->findChild<CLabelButton *>(button);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        // Compares the whole list, so opening the right page twice fails as well.
        QCOMPARE(m_opened, url.isEmpty() ? QStringList() : QStringList{url});
    }

    void transferBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("badge");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("hundred shows 99+") << 100 << true;
    }

    void transferBadge()
    {
        QFETCH(int, count);
        QFETCH(bool, badge);
        auto window = NewWindow();
        auto *transfer
            = window->LeftBar()->findChild<CLabelButton *>(QStringLiteral("labelTransfer"));
        window->LeftBar()->SetTransferCount(count);
        // grab() paints the button into an image, so the test does not depend on what is on the
        // screen. The colour must be pure red, so the sample point has to lie clear of the
        // circle's smoothed edge and of the digits.
        const QImage image = transfer->grab().toImage();
        // Above the count's text, inside the badge's circle.
        QCOMPARE(image.pixelColor(transfer->width() - 10, 4) == QColor(Qt::red), badge);
    }

    void moreToolsOpenOnePageAndClose()
    {
        // Built without a parent, so the unique_ptr is the sole owner.
        std::unique_ptr<QMenu> menu(MainWindow::BuildMoreToolsMenu(nullptr));
        menu->show();
        const QList<CLabelButton *> buttons = menu->findChildren<CLabelButton *>();
        CLabelButton *caption = nullptr;
        CLabelButton *tool = nullptr;
        for (CLabelButton *button : buttons) {
            // Captions are told from tools by being disabled; the first one will do.
            if (!button->isEnabled() && !caption)
                caption = button;
            if (button->text() == QStringLiteral("相册"))
                tool = button;
        }
        QVERIFY(caption && tool);
        // A caption opens nothing (the popup itself may close on the click).
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(m_opened.isEmpty());
        // Shown again because the click above may have closed it, and the last check needs a menu
        // that was open before the tool was clicked.
        menu->show();
        QVERIFY(menu->isVisible());
        QTest::mouseClick(tool, Qt::LeftButton);
        QCOMPARE(m_opened, QStringList{"http://album.vyn.example/"});
        QVERIFY(!menu->isVisible());
    }

    void trayClickBringsTheWindowBack()
    {
        auto window = NewWindow();
        window->hide();
        // A double click must do nothing; a single click, reported as Trigger, brings the window
        // back.
        window->Tray()->OnActivated(QSystemTrayIcon::DoubleClick);
        QVERIFY(window->isHidden());
        window->Tray()->OnActivated(QSystemTrayIcon::Trigger);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        // Bringing the window back must keep its state: a plain showNormal() would lose the
        // maximised one.
        window->showMaximized();
        window->hide();
        window->Tray()->OnOpenMainWnd();
        QVERIFY(window->isVisible());
        QVERIFY(window->isMaximized());
    }

    void leftBarSignals()
    {
        auto window = NewWindow();
        // The spy must exist before the click, as it records only what is emitted after its
        // construction.
        QSignalSpy settings(window->LeftBar(), &CLeftCtrlBar::settingclicked);
        QTest::mouseClick(window->LeftBar()->findChild<CLabelButton *>("labelSetting"),
                          Qt::LeftButton);
        QCOMPARE(settings.count(), 1);
        QTest::mouseClick(window->LeftBar()->findChild<CLabelButton *>("labelTransfer"),
                          Qt::LeftButton);
        QCOMPARE(window->Navigator()->IndexOf(window->Navigator()->CurrentItem()), 3);
    }

    // The gaps the bar's layout really leaves, at the lowest window and a tall one.
    void leftBarGaps_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("600") << 600;
        QTest::newRow("900") << 900;
    }

    void leftBarGaps()
    {
        QFETCH(int, height);
        auto window = NewWindow();
        // The width is kept so that the height alone varies; 600 is the minimum height from the
        // placement rows.
        window->resize(window->width(), height);
        CLeftCtrlBar *bar = window->LeftBar();
        const auto button = [bar](const char *name) {
            return bar->findChild<CLabelButton *>(QLatin1String(name))->geometry();
        };
        QCOMPARE(button("labelFile").top(), 10);
        // QRect::bottom() is top + height - 1, hence the extra 1. A button at 10 and 40 high has
        // its bottom at 49, and the next one at 75 leaves 75 - 49 - 1 = 25.
        QCOMPARE(button("labelDevice").top() - button("labelFile").bottom() - 1, 25);
        QCOMPARE(button("labelSetting").top() - button("labelTransfer").bottom() - 1, 25);
        QCOMPARE(bar->height() - button("labelSetting").bottom() - 1, 40);
    }

    void maximiseSwapsImages()
    {
        // Each image name gets a plain colour of its own, so a single pixel tells which image is
        // drawn. This comes before the window is made, so that its buttons get the coloured
        // images.
        WidgetFixture::UseColorImages();
        auto window = NewWindow();
        auto *max = window->TopBar()->findChild<CLabelButton *>(QStringLiteral("btnMax"));
        const auto shows = [max](const char *image) {
            return max->grab().toImage().pixelColor(11, 11)
                   == WidgetFixture::ColorOf(QString::fromLatin1(image));
        };
        QVERIFY(shows("zuidahua_normal"));
        QTest::mouseClick(max, Qt::LeftButton);
        // The window state may change only after events are handled, so it is waited for before
        // the image is sampled.
        QTRY_VERIFY(window->isMaximized());
        QVERIFY(shows("chuangkouhua_normal"));
        window->ToggleMaximized();
        QTRY_VERIFY(!window->isMaximized());
        QVERIFY(shows("zuidahua_normal"));
        InstallWidgetHooks();
    }

    void logoutRequestReadsTheState()
    {
        // The first request ends the session at the fake service, and a second one therefore
        // returns 0. Later tests use that 0 to show that a sign-out has already taken place.
        QCOMPARE(ExitSequence::LogoutRequest(), 1);
        // The session is over: the service has nothing left to end.
        QCOMPARE(ExitSequence::LogoutRequest(), 0);
        // Reset first, so that the old fake is gone before the new one is constructed; a bare
        // assignment would have both alive at once.
        m_api.reset();
        m_api = std::make_unique<FakeApi>();
    }

    void accountMenuOnceThenSignOut()
    {
        auto window = NewWindow();
        CTopCtrlBar *bar = window->TopBar();
        int menusWhileOpen = 0;
        // Queued before the menu opens, because the click below does not return until the menu
        // closes; the lambda runs inside the menu's own loop. That also keeps the captured locals
        // alive while it runs.
        QTimer::singleShot(0, this, [&] {
            bar->on_headimg_clicked(); // ignored while one is open
            menusWhileOpen = bar->findChildren<QMenu *>(QStringLiteral("customMenu")).size();
            auto *panel = bar->findChild<UserPanel *>();
            // A failure here returns from the lambda alone, not from the test.
            QVERIFY(panel);
            QMetaObject::invokeMethod(panel, "on_logout_clicked");
        });
        // Stored beforehand, so that the empty value checked later proves the sign-out cleared it.
        SettingManager::GetInstance()->SetLoginInfo(QStringLiteral("saved"));
        bar->on_headimg_clicked();
        QCOMPARE(menusWhileOpen, 1);
        QVERIFY(!bar->IsAccountMenuOpen());
        // Signed out at the service, saved login forgotten, started again.
        QCOMPARE(ExitSequence::LogoutRequest(), 0);
        QCOMPARE(SettingManager::GetInstance()->GetLoginInfo(), QString());
        QCOMPARE(m_starts.size(), 1);
        QVERIFY(m_lockFreeAtStart);
        QCOMPARE(m_terminations, 1);
        // A fresh session for the tests after this one.
        m_api.reset();
        m_api = std::make_unique<FakeApi>();
    }

    void bindPromptOnce()
    {
        // The window is made while the record still has a phone, so the prompt can come only from
        // the updates below.
        auto window = NewWindow();
        StoreUser(QString());
        BoxCounter counter;
        qApp->installEventFilter(&counter);
        QString text;
        AnswerNextBox([&text](MyMessageBox *box) {
            text = BoxTexts(box);
            box->reject();
        });
        window->TopBar()->UpdateUserInfo();
        // The box runs its loop inside this wait, so when the comparison passes the box has been
        // answered and its text captured.
        QTRY_COMPARE(counter.shown, 1);
        QVERIFY2(text.contains(QStringLiteral("请绑定手机号")), qPrintable(text));
        window->TopBar()->UpdateUserInfo();
        // Timers fire in order of expiry: once this one has, a prompt due
        // 50 ms after the second update would have shown.
        bool later = false;
        QTimer::singleShot(200, this, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(counter.shown, 1);
        qApp->removeEventFilter(&counter);
    }

    // The prompt reads the record again when its timer fires: a record that
    // has since got a phone, or is a new sign-in's, which tells none, shows
    // no prompt, and a later record without a phone offers it again.
    void bindPromptLooksAgain_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("mobileKnown");
        QTest::newRow("a phone bound meanwhile") << "13800000002" << true;
        QTest::newRow("a new sign-in's record meanwhile") << "" << false;
    }

    void bindPromptLooksAgain()
    {
        QFETCH(QString, mobile);
        QFETCH(bool, mobileKnown);
        auto window = NewWindow();
        CTopCtrlBar *bar = window->TopBar();
        BoxCounter counter;
        qApp->installEventFilter(&counter);
        // One answerer serves both rounds: it keeps polling through the first, where no box may
        // come, and answers the box of the second.
        AnswerNextBox([](MyMessageBox *box) { box->reject(); });
        StoreUser(QString());
        bar->UpdateUserInfo();
        // Starts from the stored record and alters the phone fields alone, after the update has
        // set the prompt's timer and before it fires.
        UserInfo changed;
        DataCenter::GetInstance()->GetUserInfo(&changed);
        changed.mobile = mobile;
        changed.mobileKnown = mobileKnown;
        DataCenter::GetInstance()->SetUserInfo(changed, false, false);
        // Fires the pending prompt at once instead of waiting for its delay. It has to return true
        // in both rounds; the box counter then tells whether anything was shown.
        QVERIFY(bar->FireBindPromptForTest());
        QCOMPARE(counter.shown, 0);

        // The second round shows that a prompt held back does not use up the one allowed.
        StoreUser(QString());
        bar->UpdateUserInfo();
        QVERIFY(bar->FireBindPromptForTest());
        QCOMPARE(counter.shown, 1);
        qApp->removeEventFilter(&counter);
    }

    // A prompt due while the window is not shown yet (its construction waits
    // for the service) comes with a later update.
    void bindPromptWaitsForTheWindow()
    {
        StoreUser(QString());
        MainWindow window;
        BoxCounter counter;
        qApp->installEventFilter(&counter);
        bool later = false;
        // 200 ms is well beyond the prompt's 50 ms delay, so a count of 0 means that the prompt
        // was held back, not that it is still to come.
        QTimer::singleShot(200, this, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(counter.shown, 0);
        // Shown before the update, as the prompt is held back while the window is hidden.
        window.show();
        AnswerNextBox([](MyMessageBox *box) { box->reject(); });
        window.TopBar()->UpdateUserInfo();
        QTRY_COMPARE(counter.shown, 1);
        qApp->removeEventFilter(&counter);
    }

    void netErrorToastOncePerChange()
    {
        auto window = NewWindow();
        // Without a page to show it the window's own toast takes the notice.
        window->SetPage(MainWindow::FilesPage, nullptr);
        DataCenter *data = DataCenter::GetInstance();
        // Hides the toast first, so a visible toast afterwards was raised by this very check and
        // not left over from the one before.
        const auto checkShows = [&] {
            window->Toast()->hide();
            window->Checks()->MainCheck();
            return window->Toast()->isVisible();
        };
        data->SetNetError(-1);
        QVERIFY(checkShows());
        QCOMPARE(ToastText(*window), QStringLiteral("网络异常"));
        // The same error again stays silent. Only after a check has seen 0, or after
        // ResetNetError(), is -1 announced anew.
        QVERIFY(!checkShows());
        QVERIFY(!checkShows());
        data->SetNetError(0);
        QVERIFY(!checkShows());
        data->SetNetError(-1);
        QVERIFY(checkShows());
        window->ResetNetError();
        QVERIFY(checkShows());
    }

    void logSwitch_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("levelBefore");
        QTest::addColumn<int>("levelAfter");
        // Switching on raises level 0 to 1 but leaves a higher level as it is; switching off sets
        // 0 from any level here. Another value, or none, changes nothing.
        QTest::newRow("on while off") << "QBRKPGWNCSDV" << 0 << 1;
        QTest::newRow("on leaves a set level") << "QBRKPGWNCSDV" << 3 << 3;
        QTest::newRow("off while on") << "KXQ" << 4 << 0;
        QTest::newRow("off while off") << "KXQ" << 0 << 0;
        QTest::newRow("other value") << "something" << 3 << 3;
        QTest::newRow("empty") << "" << 0 << 0;
    }

    void logSwitch()
    {
        QFETCH(QString, value);
        QFETCH(int, levelBefore);
        QFETCH(int, levelAfter);
        // The check alone: no window, no files page.
        PeriodicChecks checks(
            3600000, 3600000, [] { return nullptr; }, nullptr);
        // The check is called by hand and its periods are long, so the object's own timers do not
        // interfere. The value is set before the call, since MainCheck reads the settings when it
        // runs.
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetLogLevel(levelBefore);
        settings->SetValue(QStringLiteral("XXX_YYY"), value);
        checks.MainCheck();
        QCOMPARE(settings->GetLogLevel(), levelAfter);
        // The settings are shared by the whole process, so the switch and the level are cleared
        // for the tests that follow.
        settings->ClearLogSwitch();
        settings->SetLogLevel(0);
    }

    void abnormalAccountSignal()
    {
        auto window = NewWindow();
        QSignalSpy abnormal(window->Checks(), &PeriodicChecks::userabnormal);
        // A normal account comes first, so that the single signal counted later is due to the
        // change alone.
        window->Checks()->MainCheck();
        QCOMPARE(abnormal.count(), 0);
        DataCenter::GetInstance()->SetAbnormalInfo(true, QStringLiteral("http://safe/"));
        // The signal opens the captcha; refused, the account stays abnormal.
        DialogTest::WhenModal<ChineseVerifyDialog>(
            [](ChineseVerifyDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        window->Checks()->MainCheck();
        QCOMPARE(abnormal.count(), 1);
        // cleanup does not clear the abnormal state, so it is undone here; the next window's check
        // would otherwise open the captcha.
        DataCenter::GetInstance()->SetAbnormalInfo(false, QString());
    }

    void transferNotifyText_data()
    {
        QTest::addColumn<int>("uploads");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<bool>("notifyUpload");
        QTest::addColumn<bool>("notifyDownload");
        QTest::addColumn<QString>("text");
        // Counts up to 99 are written out and from 100 on become "99+", so 99 and 100 mark the
        // border. The two lines are joined by a line break, and a side that is 0 or switched off
        // adds neither text nor break.
        QTest::newRow("none") << 0 << 0 << true << true << "";
        QTest::newRow("uploads") << 3 << 0 << true << true << "3个文件上传成功!";
        QTest::newRow("both, many downloads")
            << 3 << 150 << true << true << "3个文件上传成功!\n99+个文件下载成功!";
        QTest::newRow("exactly 100") << 100 << 0 << true << true << "99+个文件上传成功!";
        QTest::newRow("99") << 99 << 0 << true << true << "99个文件上传成功!";
        QTest::newRow("upload notice off") << 3 << 150 << false << true << "99+个文件下载成功!";
        QTest::newRow("download notice off") << 3 << 150 << true << false << "3个文件上传成功!";
        QTest::newRow("both off") << 3 << 150 << false << false << "";
    }

    void transferNotifyText()
    {
        QFETCH(int, uploads);
        QFETCH(int, downloads);
        QFETCH(bool, notifyUpload);
        QFETCH(bool, notifyDownload);
        QFETCH(QString, text);
        SettingManager::GetInstance()->SetNotifyUpdate(notifyUpload);
        SettingManager::GetInstance()->SetNotifyDownload(notifyDownload);
        QCOMPARE(MainWindow::BuildTransferNotifyText(uploads, downloads), text);
        // Both notices are switched on again because the settings outlive this row.
        SettingManager::GetInstance()->SetNotifyUpdate(true);
        SettingManager::GetInstance()->SetNotifyDownload(true);
    }

    void vipChange_data()
    {
        // Marks by level: 0 none, 1 level 2 (monthly), 0x3FF level 3 (yearly).
        QTest::addColumn<int>("oldMark");
        QTest::addColumn<int>("newMark");
        QTest::addColumn<bool>("newExpired");
        QTest::addColumn<bool>("restart");
        // A mark of -1 stands for no earlier record, and the first record counts as a change.
        QTest::newRow("first record") << -1 << 0 << false << true;
        QTest::newRow("level 0 to 2") << 0 << 1 << false << true;
        QTest::newRow("level 2 to 0") << 1 << 0 << false << true;
        // The mark is the same on both sides; it is the passed expiry that lowers the level and
        // asks for a restart.
        QTest::newRow("level 2 expires") << 1 << 1 << true << true;
        // Between the two paid levels downloads run on, so this change of mark asks for nothing.
        QTest::newRow("level 2 to 3") << 1 << 0x3FF << false << false;
        QTest::newRow("unchanged") << 0x3FF << 0x3FF << false << false;
    }

    void vipChange()
    {
        QFETCH(int, oldMark);
        QFETCH(int, newMark);
        QFETCH(bool, newExpired);
        QFETCH(bool, restart);
        // The old expiry is -1 together with the old mark. An expired new record lies 60 seconds
        // in the past, so that a clock tick during the test cannot matter.
        const qint64 oldExpire = oldMark == -1 ? -1 : InAYear();
        const qint64 newExpire = newExpired ? QDateTime::currentSecsSinceEpoch() - 60 : InAYear();
        QCOMPARE(AccountChanges::VipChangeRestartsDownloads(oldMark, oldExpire, newMark, newExpire),
                 restart);
    }

    void forwardedMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<QStringList>>("uploads");
        QTest::addColumn<bool>("exits");
        // As a JSON array each argument arrives whole: the path "/c --d" keeps its " --d". In a
        // plain message a space before "--" begins a new argument, while the space in "/a b/x.txt"
        // stays in the path. A bar separates the paths of one upload.
        const QString json = QStringLiteral("[\"--l=3\",\"--upload_task=/a b/x.txt|/c --d\"]");
        QTest::newRow("upload alone") << "--upload_task=/a b/x.txt|/data/"
                                      << QList<QStringList>{{"/a b/x.txt", "/data/"}} << false;
        QTest::newRow("after a switch")
            << "--l=3 --upload_task=/a b/x.txt" << QList<QStringList>{{"/a b/x.txt"}} << false;
        QTest::newRow("two uploads in order")
            << "--upload_task=/a b/x.txt --upload_task=/y z.txt"
            << QList<QStringList>{{"/a b/x.txt"}, {"/y z.txt"}} << false;
        QTest::newRow("switch after an upload")
            << "--upload_task=/a b/x.txt --l=3" << QList<QStringList>{{"/a b/x.txt"}} << false;
        QTest::newRow("whole arguments")
            << json << QList<QStringList>{{"/a b/x.txt", "/c --d"}} << false;
        QTest::newRow("exit") << "--exit" << QList<QStringList>{} << true;
        // What follows the exit switch is dropped, so no upload is signalled.
        QTest::newRow("exit stops the rest")
            << "--exit --upload_task=/x" << QList<QStringList>{} << true;
        QTest::newRow("empty") << "" << QList<QStringList>{} << false;
    }

    void forwardedMessages()
    {
        QFETCH(QString, message);
        QFETCH(QList<QStringList>, uploads);
        QFETCH(bool, exits);
        auto window = NewWindow();
        // Minimised first, so that coming forward is a change the last check can see.
        window->showMinimized();
        QSignalSpy selected(window.get(), &MainWindow::selectedPath);
        window->onAppMsg(message);
        QCOMPARE(selected.count(), uploads.size());
        // One signal per upload argument, in message order, each with all its paths. The target
        // folder is "0" and the last argument true in each of them.
        for (int i = 0; i < uploads.size(); ++i) {
            QCOMPARE(selected.at(i).at(0).toStringList(), uploads.at(i));
            QCOMPARE(selected.at(i).at(1).toString(), QStringLiteral("0"));
            QCOMPARE(selected.at(i).at(2).toBool(), true);
        }
        // "--exit" ends the program; anything else brings the window forward.
        QCOMPARE(m_terminations, exits ? 1 : 0);
        QCOMPARE(window->isMinimized(), exits);
    }

    void startupUploadsOnce()
    {
        // Shortened before the window is made. The arguments too are added beforehand, as they
        // would be on a command line read at start-up.
        MainWindow::Environment().startupUploadMs = 10;
        DataCenter::GetInstance()->ClearUploadArgs();
        DataCenter::GetInstance()->AddUploadArg(QStringLiteral("/a b.txt"));
        DataCenter::GetInstance()->AddUploadArg(QStringLiteral("/c/"));
        auto window = NewWindow();
        QSignalSpy selected(window.get(), &MainWindow::selectedPath);
        QTRY_COMPARE(selected.count(), 1);
        // Both paths arrive in a single signal, and the path with a space is not split.
        QCOMPARE(selected.at(0).at(0).toStringList(), (QStringList{"/a b.txt", "/c/"}));
        QCOMPARE(selected.at(0).at(1).toString(), QStringLiteral("0"));
        QVERIFY(DataCenter::GetInstance()->GetUploadArgs()->isEmpty());
        // A later window finds nothing pending: the marker fires after its
        // upload timer would have.
        auto later = std::make_unique<MainWindow>();
        QSignalSpy none(later.get(), &MainWindow::selectedPath);
        bool marker = false;
        // 100 ms against the upload timer's 10 ms.
        QTimer::singleShot(100, this, [&marker] { marker = true; });
        QTRY_VERIFY(marker);
        QCOMPARE(none.count(), 0);
        QCOMPARE(selected.count(), 1);
    }

    void closeHidesUntilExit()
    {
        auto window = NewWindow();
        window->close();
        QCOMPARE(m_terminations, 0);
        // Offscreen there is no tray, so the window stays reachable.
        QVERIFY(window->isMinimized() || window->isHidden());
        // The folder is still there, so closing did not run the exit sequence; only the logout
        // signal below does.
        QVERIFY(QDir(ThumbFolder()).exists());
        emit window->logout(2, QString());
        QCOMPARE(m_terminations, 1);
        QVERIFY(!window->Tray()->IsShown());
        QVERIFY(!QDir(ThumbFolder()).exists());
        // This logout ends the program without starting a new one.
        QVERIFY(m_starts.isEmpty());
    }

    // With a tray, the process's first close hides the window and says where
    // it went; later closes, also of a later window, only hide it.
    void trayNoticeOncePerProcess()
    {
        // Set before the window is made; offscreen the real answer would be that there is no tray.
        MainWindow::Environment().trayAvailable = [] {
            return true;
        };
        auto window = NewWindow();
        CTransferNotification *notification = window->Notification();
        QCOMPARE(NotificationText(notification), QString());
        window->close();
        QVERIFY(window->isHidden());
        QCOMPARE(m_terminations, 0);
        QVERIFY2(NotificationText(notification).contains(QStringLiteral("Vyn运行在托盘")),
                 qPrintable(NotificationText(notification)));
        // Hidden by hand so that a notice at the second close would be seen as a new one.
        notification->hide();
        window->show();
        window->close();
        QVERIFY(window->isHidden());
        QCOMPARE(NotificationText(notification), QString());

        // The first window is gone before the second is made. The process state is not reset in
        // between, so the notice has to stay used up.
        window.reset();
        window = NewWindow();
        window->close();
        QVERIFY(window->isHidden());
        QCOMPARE(NotificationText(window->Notification()), QString());
    }

    // A count typed into the open settings window is kept when a later
    // start's "--exit" ends the program.
    void typedTaskCountSurvivesExit()
    {
        SettingManager *settings = SettingManager::GetInstance();
        // Starts from 2, so that 3 afterwards can only come from the typed text.
        settings->SetDownloadTasks(2);
        auto window = NewWindow();
        window->onsettingclicked();
        QVERIFY(window->Settings()->isVisible());
        auto *edit = window->Settings()->findChild<QLineEdit *>(QStringLiteral("editDownNum"));
        QVERIFY(edit);
        edit->clear();
        // Only typed, with no Enter and no confirming button, so the exit itself has to store the
        // number.
        QTest::keyClicks(edit, QStringLiteral("3"));
        window->onAppMsg(QStringLiteral("--exit"));
        QCOMPARE(m_terminations, 1);
        QCOMPARE(settings->GetDownloadTasks(), 3);
        QVERIFY(!window->Settings()->isVisible());
    }

    void trayExitRunsTheSequenceOnce()
    {
        auto window = NewWindow();
        window->Tray()->Menu()->actions().at(1)->trigger(); // 退出
        QCOMPARE(m_terminations, 1);
        QVERIFY(!QDir(ThumbFolder()).exists());
        // Made again so that a second run of the sequence would be noticed by its removal.
        QVERIFY(QDir().mkpath(ThumbFolder()));
        window.reset(); // the destructor's exit finds it done
        // The destructor still calls terminate, hence 2; it is the clean-up work that is not
        // repeated.
        QCOMPARE(m_terminations, 2);
        QVERIFY(QDir(ThumbFolder()).exists());
    }

    void forcedLogoutShowsNoticeThenRestarts()
    {
        SettingManager::GetInstance()->SetLoginInfo(QStringLiteral("saved"));
        QString texts;
        // Set up before the window is made, since the notice blocks until it is confirmed and the
        // restart waits behind it.
        AnswerNextBox([&texts](MyMessageBox *box) {
            QCOMPARE(box->objectName(), QStringLiteral("forcedLogoutNotice"));
            texts = BoxTexts(box);
            box->onConfirm();
        });
        // Shortened before the construction of the window, whose timer then finds the logout
        // stored below.
        MainWindow::Environment().logoutCheckMs = 10;
        auto window = NewWindow();
        DataCenter::GetInstance()->SetLogoutInfo(true, QString());
        // The start comes after the notice has been confirmed, so the texts and the flags can be
        // read once this passes.
        QTRY_COMPARE(m_starts.size(), 1);
        QVERIFY2(texts.contains(QStringLiteral("请重新登录")), qPrintable(texts));
        QVERIFY(texts.contains(QStringLiteral("你的账号已被强制退出！")));
        QCOMPARE(SettingManager::GetInstance()->GetLoginInfo(), QString());
        QVERIFY(m_lockFreeAtStart);
        QVERIFY(m_trayHiddenAtStart);
        QVERIFY(m_thumbsGoneAtStart);
        QCOMPARE(m_starts.first(), ExitSequence::RestartArguments(QCoreApplication::arguments()));
        // The destructor after the restart: no second exit sequence.
        QVERIFY(QDir().mkpath(ThumbFolder()));
        window.reset();
        QVERIFY(QDir(ThumbFolder()).exists());
    }

    void sessionEndSavesAndExits()
    {
        auto window = NewWindow();
        // The session end has to finish the exit within this call: no events are run before the
        // checks.
        window->OnSessionEnd();
        QCOMPARE(m_terminations, 1);
        QVERIFY(!window->Tray()->IsShown());
        QVERIFY(m_starts.isEmpty());
    }

    void fileSettingReordersTheShortcutBar()
    {
        const qint64 first = m_api->AddFolder(QStringLiteral("工作资料"));
        // The folders must exist at the service first, since the shortcuts refer to them by the
        // ids returned here.
        const qint64 second = m_api->AddFolder(QStringLiteral("旅行照片"));
        m_api->Service().Edit([&](FakeState &state) {
            state.Record(FakeApi::kUserId).shortcuts = {{first, 2}, {second, 1}};
            return 0;
        });
        auto window = NewWindow();
        FileSystemUI *files = window->FilesPageWidget();
        files->LoadShortcuts(true, false);
        QWidget *owner = nullptr;
        int cards = 0;
        // Set up before the click, which does not return until the dialog is closed; owner and
        // cards are filled in by then.
        DialogTest::WhenModal<FileSettingWnd>([&](FileSettingWnd *dialog) {
            owner = dialog->parentWidget();
            cards = dialog->Cards().size();
            // value(1) gives null when there are fewer than two cards, and the count checked below
            // then reports the failure.
            CShortcutItemUI *card = dialog->Cards().value(1);
            if (card) {
                // The card draws its own "set to top" area, so there is no child button to click;
                // the press is sent straight to the card at the centre of that area.
                const QPoint at = card->GetSetTopRect().center();
                QMouseEvent press(QEvent::MouseButtonPress,
                                  at,
                                  card->mapToGlobal(at),
                                  Qt::LeftButton,
                                  Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(card, &press);
            }
            // The dialog is left by rejecting it, and the new order must hold all the same.
            dialog->reject();
        });
        DialogTest::Click(DialogTest::Child<CLabelButton>(window.get(), "fileSetting"));
        QCOMPARE(owner, window.get());
        QCOMPARE(cards, 2);
        // Too narrow for any tab: every shortcut is in the "更多" list, in order.
        CShortcutBar *bar
            = files->GetBrowser()->findChild<CShortcutBar *>(QStringLiteral("widgetShortcut"));
        bar->setFixedWidth(10);
        // repaint() paints at once, where update() would wait for the event loop, so the list is
        // read after a paint at the new width.
        bar->repaint();
        QStringList names;
        for (const ShortcutBarItem &item : bar->GetMoreItems())
            names.append(item.name);
        // The card at index 1 was moved to the top, so the travel folder now precedes the work
        // folder.
        QCOMPARE(names, QStringList({QStringLiteral("旅行照片"), QStringLiteral("工作资料")}));
    }
};

// The test class is declared in a source file, so the moc output is included right below; without
// it the members declared by Q_OBJECT would have no definition at link time.
VYN_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
