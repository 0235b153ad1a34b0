// The player window's keys, menu commands and local files.
#include "CUpgrateVipDlg.h"
#include "Player.h"
#include "SubtitleSetWnd.h"
#include "common/Logger.h"
#include "player/DataCenter.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CSiderBar.h"
#include "player/controls/CTopBar.h"
#include "player/controls/MediaControl.h"
#include "player/controls/PlayerFileDialog.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/XVideoWidget.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>

namespace player {

namespace {
// Exact comparison: Ctrl held together with Shift or Alt does not count.
bool OnlyCtrl()
{
    return QGuiApplication::keyboardModifiers() == Qt::ControlModifier;
}

bool OnlyAlt()
{
    return QGuiApplication::keyboardModifiers() == Qt::AltModifier;
}

// Commands the letter and function keys stand for.
int KeyCommand(int key)
{
    // -1 marks a key with no entry here. It cannot be 0, because 0 is itself a command that
    // onMenuCommand runs.
    switch (key) {
    case Qt::Key_Space:
        return 15;
    case Qt::Key_A:
        return 10;
    case Qt::Key_H:
        return 17;
    case Qt::Key_M:
        return 14;
    case Qt::Key_N:
        return 9;
    case Qt::Key_S:
        return 11;
    case Qt::Key_Escape:
        return 19;
    case Qt::Key_F6:
        return 16;
    case Qt::Key_F11:
        return 18;
    default:
        return -1;
    }
}
} // namespace

// Looks the key up in KeyCommand first; the keys handled below are those that need a modifier test
// or have no entry there. The looked-up keys run whatever modifiers are held.
void Player::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int command = KeyCommand(key);
    if (command >= 0) {
        onMenuCommand(command);
    } else if (key == Qt::Key_L) {
        m_topBar->CloseMenu();
        OpenLocalFile();
    } else if (key == Qt::Key_O) {
        m_topBar->CloseMenu();
        onMenuCommand(0);
    } else if (key == Qt::Key_Q) {
        close();
    } else if (key == Qt::Key_Left) {
        // Ctrl turns the 10-second step into 180: command 8 picks the last entry of the step table
        // in onMenuCommand, which is -180.
        OnlyCtrl() ? onMenuCommand(8) : SeekBy(-10);
    } else if (key == Qt::Key_Right) {
        SeekBy(OnlyCtrl() ? 180 : 10);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const bool up = key == Qt::Key_Up;
        // Ctrl changes the file and Alt the volume. Without either, the arrows just move the
        // selection in a visible side bar, and keyReleaseEvent plays it.
        if (OnlyCtrl())
            onMenuCommand(up ? 3 : 4);
        else if (OnlyAlt())
            onMenuCommand(up ? 12 : 13);
        else if (m_siderBar->isVisible())
            up ? m_siderBar->SelectPrevious() : m_siderBar->SelectNext();
    }
    // The base class gets every key, including those already handled above.
    QMainWindow::keyPressEvent(event);
}

void Player::keyReleaseEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Repeats the conditions under which a press moves the selection, so letting go of an arrow
    // used for the volume or for changing file does not start the selected item.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !OnlyCtrl() && !OnlyAlt()
        && m_siderBar->isVisible()) {
        m_siderBar->PlaySelected();
    }
}

// Seeks relative to the position the engine reports and does nothing while a seek is under way or
// no position is known.
void Player::SeekBy(int seconds)
{
    MediaControl *media = MediaControl::Instance();
    if (!media)
        return;
    QString text;
    // Starts at -1 so that a position left unset by GetProgress is told apart from the real
    // position 0.
    int current = -1;
    int duration = 0;
    media->GetProgress(&text, &current, &duration);
    if (media->GetState() == MediaControl::Seeking || current < 0)
        return;
    media->SetState(MediaControl::Paused);
    // Keeps the target within the media: at 5, a step of -10 gives -5 and becomes 0; at 95 of 100,
    // a step of 10 gives 105 and becomes 100.
    const int next = qBound(0, current + seconds, duration);
    media->Seek(next, &text);
    m_bottomBar->SetProgress(next);
}

// Shared target of the menu and the keys, so the numbers must agree with KeyCommand. An unknown
// number is ignored.
void Player::onMenuCommand(int command)
{
    DataCenter *hub = DataCenter::GetInstance();
    switch (command) {
    case 0:
        m_topBar->CloseMenu();
        SendActivate();
        break;
    case 1:
        m_topBar->CloseMenu();
        OpenLocalFile();
        break;
    case 2:
        close();
        break;
    case 3:
        hub->PlayPrevious();
        break;
    case 4:
        hub->PlayNext();
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        // Indexed by command minus 5, so the order of the entries must follow the case labels:
        // command 7 takes index 2 and seeks 180 seconds forward.
        const int steps[] = {10, -10, 180, -180};
        SeekBy(steps[command - 5]);
        break;
    }
    case 9:
    case 10:
    case 11: {
        // Indexed by command minus 9: command 9 passes 0, 10 passes 1 and 11 passes -1 to
        // ChangeSpeed.
        const int steps[] = {0, 1, -1};
        m_bottomBar->ChangeSpeed(steps[command - 9]);
        break;
    }
    case 12:
    case 13:
        m_bottomBar->ChangeVolume(command == 12);
        break;
    case 14:
        ToggleMute();
        break;
    case 15:
        m_bottomBar->PlayPause();
        break;
    case 16:
        ToggleSideBar();
        break;
    case 17:
        onClickHistory();
        break;
    case 18:
        m_topBar->CloseMenu();
        m_bottomBar->ToggleFullScreen();
        break;
    case 19:
        m_topBar->CloseMenu();
        m_bottomBar->HidePopup();
        // ToggleFullScreen works both ways, so without this test Escape in a normal window would
        // enter full screen.
        if (isFullScreen()) {
            Logger::GetInstance()->Write(LOG_DEBUG, "press esc");
            m_bottomBar->ToggleFullScreen();
        }
        break;
    case 20:
        if (!isMinimized())
            showMinimized();
        break;
    case 21:
        isMaximized() ? showNormal() : showMaximized();
        break;
    default:
        break;
    }
}

// Volume 0 counts as muted however it was reached, so the next call brings back the last volume
// the hub kept.
void Player::ToggleMute()
{
    DataCenter *hub = DataCenter::GetInstance();
    if (hub->GetVolume() != 0) {
        hub->SetVolume(0);
        ShowTips(QStringLiteral("静音"), false);
    } else {
        hub->SetVolume(hub->GetLastVolume());
        // Reads the volume back from the hub, so the tip shows what was actually set.
        ShowTips(QStringLiteral("音量:") + QString::number(hub->GetVolume()), false);
    }
    m_bottomBar->UpdateVolumeIcon();
}

// Flips the side bar between expanded and collapsed, then brings the layout and the bottom bar's
// album state into line with it.
void Player::ToggleSideBar()
{
    if (m_siderBar->IsExpanded()) {
        m_siderBar->SetExpanded(false);
    } else {
        const QString current = DataCenter::GetInstance()->GetCurrentFileId();
        // Before expanding, the playing file is selected. A local file has an empty id and leaves
        // the selection as it was.
        if (!current.isEmpty())
            m_siderBar->SelectItem(current);
        m_siderBar->SetExpanded(true);
    }
    if (m_siderBar->isHidden())
        m_siderBar->show();
    m_bottomBar->raise();
    LayoutChildren(false);
    // Asks the side bar for its state after the change, so one call serves both branches.
    m_bottomBar->SetAlbumExpanded(m_siderBar->IsExpanded());
    m_siderBar->UpdateLayout();
}

void Player::onClickAlbum()
{
    ToggleSideBar();
}

void Player::onClickHistory()
{
    m_topBar->OnRecentBtnClick();
}

void Player::onNext()
{
    DataCenter::GetInstance()->PlayNext();
}

void Player::OpenLocalFile()
{
    PlayerFileDialog dialog(this, QStringLiteral("."), PlayerFileDialog::VideoFilter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenLocalPath(dialog.selectedFiles().first());
}

// Opens a file directly through Media, without the play reply and the start and wait timers a
// cloud file goes through.
void Player::OpenLocalPath(const QString &path)
{
    // With no addresses left, SwitchDisplay returns early for a local file, whether the call comes
    // from a definition change or the watchdog.
    m_definitionTitles.clear();
    m_definitionAddresses.clear();
    DataCenter *hub = DataCenter::GetInstance();
    // The empty id marks a local file: CheckPlay then leaves it alone, and Replay seeks to the
    // start instead of asking for a new open.
    hub->SetCurrentFileId(QString());
    // The last open wins: a cloud file still starting would replace this one.
    EndOpening();
    Media::GetInstance()->Open(path);
    hub->ClearSubtitles();
    m_fileName = QFileInfo(path).fileName();
    hub->SetTitle(m_fileName);
    m_topBar->SetTitle(m_fileName);
    setWindowTitle(m_fileName);
    SetPictureSize(g_videoWidth, g_videoHeight);
    // A local file has a single definition, named after its picture size and listed under key 0.
    m_bottomBar->SetDefinitions(DefinitionName(m_pictureWidth, m_pictureHeight),
                                {{0, DefinitionName(m_pictureWidth, m_pictureHeight)}});
    m_bottomBar->Relayout();
    m_bottomBar->UpdatePlayState(false);
}

// Tests run from largest to smallest and the first match wins. 4K needs both width and height, so
// 3840x1600 is 2K; 1920x1080 is too narrow for 2K and gives 1080P. Below that only the height
// counts: 1920x800 falls in the 720 step.
QString Player::DefinitionName(int width, int height)
{
    if (width >= 3840 && height >= 2160)
        return QStringLiteral("4K");
    if (height >= 1080 && width >= 2048)
        return QStringLiteral("2K");
    if (height >= 1080)
        return QStringLiteral("1080P");
    if (height >= 720)
        return QStringLiteral("超清");
    if (height >= 480)
        return QStringLiteral("高清");
    return QStringLiteral("标清");
}

} // namespace player

namespace player {

void Player::RunTranscodeDialog(const QString &fileId)
{
    // Lives on the stack: the call returns once exec() ends, and the dialog is destroyed with it.
    CUpgrateVipDlg dialog(fileId, this);
    dialog.exec();
}

void Player::RunSubtitleSettings()
{
    SubtitleSetWnd dialog;
    dialog.exec();
}

} // namespace player
