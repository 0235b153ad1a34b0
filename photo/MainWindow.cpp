/*
 * Runs the photo viewer's main window: it builds and lays out the widgets and turns clicks, keys
 * and timer ticks into page turns, zooming, downloads and removals. The picture on screen is
 * m_curIndex in m_picList, and moving to another goes through SetCurrentIndex. Downloads, removals
 * and links are handed to the main client as records through Reply. Fetchers in m_retired are
 * deleted once their threads have finished, or at the latest with the window.
 */
#include "MainWindow.h"

#include "CControlPanel.h"
#include "CFileThumbThread.h"
#include "CImageView.h"
#include "CLabelButton.h"
#include "MyMessageBox.h"
#include "PhotoDataCenter.h"
#include "common/AppIds.h"
#include "common/Communication.h"
#include "common/CompanionPrograms.h"
#include "common/CompanionRecords.h"
#include "common/CompanionStartup.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/WidgetHooks.h"
#include "common/widgets/WindowCentring.h"
#include "common/widgets/WindowStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace photo {

namespace {
constexpr int kPurgeMs = 5000;
constexpr int kWatchMs = 3000;
constexpr int kLastRemovalCloseMs = 1000;

// Builds the picture names from one stem: "guanbi" gives "wihte_guanbi_normal", "_hover" and
// "_press". The prefix is part of the names and must match the pictures as spelled. The empty last
// name means nothing is drawn while disabled.
void SetTitleImages(CLabelButton *button, const QString &name)
{
    button->SetImages(QStringLiteral("wihte_%1_normal").arg(name),
                      QStringLiteral("wihte_%1_hover").arg(name),
                      QStringLiteral("wihte_%1_press").arg(name),
                      QString());
}
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // Comes first because later steps and resizeEvent use the buttons, title and canvas it
    // creates.
    BuildForm();
    setWindowTitle(QStringLiteral("Vyn图片查看器"));
    setWindowIcon(QIcon(QStringLiteral(":/img/icns/win/app.ico")));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    setObjectName(QStringLiteral("MainWindow"));
    setStyleSheet(
        QStringLiteral("#MainWindow{border:1px solid #333333; background-color:#000000;}"));
    SetWindowGeometry();
    m_style = new WindowStyle(this);
    m_style->SetDragBand(10, 3, 120, 50);
    m_style->SetToggle([this] { ToggleMaximized(); });
    m_style->Attach(this);
    m_server = new Communication(this, AppIds::kPhoto);
    m_server->FrameRecords(PhotoListInfo::kSize);
    m_server->Listen();
    // LayoutChildren takes a non-null panel as the sign that the children exist, yet it also uses
    // m_tip. Nothing between here and the creation of m_tip may cause a layout.
    m_panel = new CControlPanel(this);
    SetTitleImages(m_close, QStringLiteral("guanbi"));
    SetTitleImages(m_max, QStringLiteral("zuidahua"));
    SetTitleImages(m_min, QStringLiteral("zuixiaohua"));
    m_tip = new CTipWindow(this);
    LayoutChildren();
    for (CLabelButton *button : {m_min, m_close, m_max})
        connect(button, &CLabelButton::clicked, this, &MainWindow::OnBtnClick);
    connect(this, &MainWindow::playMovie, m_imageView, &CImageView::OnPlayMovie);
    connect(this, &MainWindow::shortcut, this, &MainWindow::OnShortcut);
    // The toast's appeal link goes to the main client, which opens it.
    WidgetHooks::SetUrlOpener([this](const QString &url, const QString &) {
        OpenAppealPage(url);
        return true;
    });
    m_purgeTimer = startTimer(kPurgeMs);
    m_watchTimer = startTimer(kWatchMs);
    ShowLoading();
}

MainWindow::~MainWindow()
{
    // The opener captured this window, so it must be gone before the window is.
    WidgetHooks::SetUrlOpener({});
    // Stopping comes before ClearCache, since a stopped worker writes no more pictures.
    if (m_fetcher)
        m_fetcher->Stop();
    m_server->Close();
    ClearCache();
    // Every fetcher is stopped with its request ended, so the waits are
    // short, and none outlives the window it was made for.
    qDeleteAll(m_retired);
    delete m_fetcher;
}

void MainWindow::BuildForm()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    setCentralWidget(central);
    m_min = new CLabelButton(central);
    m_min->setObjectName(QStringLiteral("min"));
    m_close = new CLabelButton(central);
    m_close->setObjectName(QStringLiteral("close"));
    m_max = new CLabelButton(central);
    m_max->setObjectName(QStringLiteral("max"));
    m_imageView = new CImageView(central);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_title = new QLabel(central);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setStyleSheet(QStringLiteral("color:#ffffff;"));
    m_title->setAlignment(Qt::AlignCenter);
    // The buttons were created before the canvas and would lie beneath it; with the title hidden
    // the canvas covers their area, so it has to go to the bottom.
    m_imageView->lower();
}

QSize MainWindow::InitialSize(const QSize &available)
{
    return WindowCentring::FirstSize(QSize(1024, 768), available, 0.7);
}

void MainWindow::SetWindowGeometry()
{
    setMinimumSize(470, 350);
    const QRect screen = WindowCentring::ScreenArea(this);
    // Without a usable screen area 1920x1080 is assumed, so that sizing and centring still have a
    // real rectangle to work with.
    const QRect available = screen.isEmpty() ? QRect(0, 0, 1920, 1080) : screen;
    resize(InitialSize(available.size()));
    WindowCentring::CentreIn(this, available);
}

// Places everything by hand from the window's size, leaving one pixel at the edges for the border.
// At 1024x768 the panel sits at 292,668 and the canvas, below a shown title, at 1,40 with
// 1022x727. The three title buttons are 30 pixels apart, counted from the right edge.
void MainWindow::LayoutChildren()
{
    if (!m_panel)
        return;
    const int w = width();
    const int h = height();
    m_panel->setGeometry((w - 440) / 2, h - 100, 440, 40);
    m_title->setGeometry(100, 10, w - 200, 20);
    // isHidden() is true only after an explicit hide. isVisible() would not do, as it is false for
    // every child until the window itself is shown.
    if (m_title->isHidden())
        m_imageView->setGeometry(1, 1, w - 2, h - 2);
    else
        m_imageView->setGeometry(1, 40, w - 2, h - 41);
    m_close->setGeometry(w - 40, 13, 22, 22);
    m_max->setGeometry(w - 70, 13, 22, 22);
    m_min->setGeometry(w - 100, 13, 22, 22);
    m_tip->SetTipSize(330, 35);
    m_tip->setGeometry(w - 332, h - 35, 330, 35);
}

void MainWindow::SetMaximizeImages()
{
    const Qt::WindowStates state = windowState();
    if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen)
        SetTitleImages(m_max, QStringLiteral("chuangkouhua"));
    else
        SetTitleImages(m_max, QStringLiteral("zuidahua"));
}

// Shared by the maximise button and the window style's toggle. Full screen counts as maximised
// here, so either state goes back to normal.
void MainWindow::ToggleMaximized()
{
    const Qt::WindowStates state = windowState();
    if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
        showNormal();
        LayoutChildren();
        SetTitleImages(m_max, QStringLiteral("zuidahua"));
    } else {
        setWindowState(Qt::WindowMaximized);
        SetTitleImages(m_max, QStringLiteral("chuangkouhua"));
    }
}

void MainWindow::resizeEvent(QResizeEvent *)
{
    LayoutChildren();
    // Done on each resize so that the button also follows state changes that did not come through
    // ToggleMaximized.
    SetMaximizeImages();
}

void MainWindow::SetTitle(const QString &text)
{
    m_title->setText(text);
}

void MainWindow::ShowTip(const QString &text, int kind)
{
    m_tip->SetText(text, kind);
    m_tip->ShowTip();
}

void MainWindow::OpenAppealPage(const QString &url)
{
    Reply(CMD_OPEN_URL, QStringLiteral("photoviewer"), url);
}

// The meaning of the two texts depends on the command: for a download or removal they are the
// folder's and the picture's id, for a link a fixed source name and the address. Downloads and
// removals name one picture at a time, hence the count of 1.
void MainWindow::Reply(int command, const QString &textA, const QString &textB)
{
    SubAppInfo reply;
    reply.command = command;
    reply.textA = textA;
    reply.textB = textB;
    if (command == CMD_DOWNLOAD || command == CMD_REMOVE)
        reply.taskCount = 1;
    reply.senderId = QString::fromLatin1(AppIds::kPhoto);
    // An address too long for its field is not sent rather than cut.
    const QByteArray bytes = reply.Encode();
    if (!bytes.isEmpty())
        m_server->Write(bytes);
}

void MainWindow::OnBtnClick()
{
    // sender() is null outside a signal's delivery, so a direct call of this slot does nothing.
    QObject *button = sender();
    if (button == m_close)
        close();
    else if (button == m_max)
        ToggleMaximized();
    else if (button == m_min)
        showMinimized();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    emit shortcut(QApplication::keyboardModifiers(), event->key());
}

void MainWindow::OnShortcut(Qt::KeyboardModifiers modifiers, int key)
{
    switch (key) {
    case Qt::Key_Left:
        OnTurnPage(false);
        break;
    case Qt::Key_Right:
        OnTurnPage(true);
        break;
    case Qt::Key_Up:
        m_imageView->Scale(true);
        break;
    case Qt::Key_Down:
        m_imageView->Scale(false);
        break;
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        // The comparison is exact: Ctrl together with Shift does not zoom, while the Up and Down
        // keys zoom whatever the modifiers.
        if (modifiers == Qt::ControlModifier)
            m_imageView->Scale(key == Qt::Key_Equal);
        break;
    default:
        break;
    }
}

void MainWindow::OnTurnPage(bool next)
{
    // The lock is held through ShowTip and SetCurrentIndex, so nothing they run may take
    // m_listLock again unless the mutex is recursive.
    QMutexLocker lock(&m_listLock);
    if (m_picList.isEmpty())
        return;
    if (next) {
        // With five pictures, index 3 moves on to 4, and at 4 the tip appears and the index stays.
        if (m_curIndex >= m_picList.size() - 1)
            ShowTip(QStringLiteral("已是最后一张"), CTipWindow::Warning);
        else
            SetCurrentIndex(m_curIndex + 1);
    } else {
        if (m_curIndex <= 0)
            ShowTip(QStringLiteral("已是第一张"), CTipWindow::Warning);
        else
            SetCurrentIndex(m_curIndex - 1);
    }
}

void MainWindow::OnScale(bool larger)
{
    m_imageView->Scale(larger);
}

void MainWindow::OnRotate(bool right)
{
    m_imageView->Rotate(right);
}

void MainWindow::OnAdjustWnd(bool adjust)
{
    m_imageView->SetAdjustWnd(adjust);
}

void MainWindow::OnExit()
{
    close();
}

void MainWindow::OnDownLoad()
{
    if (!IsValidIndex(m_curIndex))
        return;
    Reply(CMD_DOWNLOAD, m_folderId, m_picList.at(m_curIndex).id);
    ShowTip(QStringLiteral("已添加到下载列表"), CTipWindow::Info);
}

void MainWindow::OnRemove()
{
    if (!IsValidIndex(m_curIndex))
        return;
    // The box runs a loop of its own, in which records and the fetcher may
    // change the list: what is removed is the picture the user confirmed.
    const QString id = m_picList.at(m_curIndex).id;
    const QString days = PhotoDataCenter::GetInstance()->GetLoginInfo().vipLevel
                             ? QStringLiteral("30")
                             : QStringLiteral("15");
    MyMessageBox box(QStringLiteral("信息提示"), QStringLiteral("确认要删除选中的文件到回收站？"));
    box.SetDetailText(
        QStringLiteral("删除的文件可在%1天内从回收站还原，回收站不占云空间哦。").arg(days));
    // Any answer but 1 leaves the list, the worker and the main client untouched.
    if (box.Exec() != 1)
        return;
    int index = -1;
    for (int i = 0; i < m_picList.size() && index < 0; ++i) {
        if (m_picList.at(i).id == id)
            index = i;
    }
    // The picture may have left the list while the box was open; then there is nothing to remove
    // or report.
    if (index < 0)
        return;
    // The index was found in m_picList, so the data centre must hold its pictures in the same
    // order. This removal precedes ReloadList, whose copy is meant to be without the picture.
    PhotoDataCenter::GetInstance()->RemoveNode(index);
    if (m_fetcher)
        m_fetcher->ReloadList();
    Reply(CMD_REMOVE, m_folderId, id);
    m_picList.removeAt(index);
    // Keeps the same picture current when an earlier one went: with index 3 current, removing 1
    // gives 2. Removing the current picture leaves the index, which now names its successor; if it
    // was the last, the check below steps back, and an emptied list gives -1.
    if (index < m_curIndex)
        --m_curIndex;
    if (m_curIndex > m_picList.size() - 1)
        m_curIndex = m_picList.size() - 1;
    SetCurrentIndex(m_curIndex);
    ShowTip(QStringLiteral("删除成功"), CTipWindow::Success);
    // The delay leaves the success tip on screen for a second before the empty viewer closes.
    if (m_picList.isEmpty())
        QTimer::singleShot(kLastRemovalCloseMs, this, &MainWindow::OnExit);
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_loadingTimer) {
        QMutexLocker lock(&m_listLock);
        // The loading timer polls the cache until the current picture can be shown, then ends
        // itself. The list lock is held for the whole step, so the list cannot change under it by
        // code that takes the same lock.
        if (ShowCurrentFromCache()) {
            KillLoadingTimer();
            m_panel->SetPictureReady(m_mode);
        }
    } else if (id == m_purgeTimer) {
        PurgeRetired();
    } else if (id == m_watchTimer) {
        WatchMainClient();
    }
    QMainWindow::timerEvent(event);
}

void MainWindow::PurgeRetired()
{
    for (int i = 0; i < m_retired.size();) {
        CFileThumbThread *fetcher = m_retired.at(i);
        // Only finished threads are deleted, so the interface never waits for one here; the others
        // stay for a later tick. After a removal the scan starts again from the front.
        if (fetcher && fetcher->isFinished()) {
            m_retired.removeAt(i);
            delete fetcher;
            i = 0;
        } else {
            ++i;
        }
    }
}

// The viewer does not outlive the main client for long: this check comes every three seconds and
// closes the window once that program is no longer running.
void MainWindow::WatchMainClient()
{
    if (!IsAppRunning(QString::fromLatin1(kMainProgramName), QString::fromLatin1(AppIds::kMain)))
        close();
}

} // namespace photo
