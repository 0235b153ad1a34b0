/*
 * Builds the bar's menus and pop-ups, applies what is picked in them and closes them again. An
 * entry keeps a number in its action's data; the triggered signal hands that action to a slot
 * here, which turns the number back into a definition, speed, subtitle or command. A menu lives
 * for one run in RunMenu, while the two pop-ups open when the pointer enters their buttons and
 * stay under a 500 ms watch until it has left. Speed and volume are stored in DataCenter first,
 * then shown on the bar.
 */
#include "AudioTrackWnd.h"
#include "CAudioControl.h"
#include "CBottomBar.h"
#include "CLabelButton.h"
#include "CMenuWidget.h"
#include "PlayerFileDialog.h"
#include "PlayerWindow.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "player/DataCenter.h"

#include <QCursor>
#include <QMenu>
#include <QSlider>
#include <QTimerEvent>
#include <QWidgetAction>

namespace player {

namespace {
constexpr Qt::WindowFlags kPopupFlags = Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;

// The translucent window lets the style's rounded corners and half-clear colour show; otherwise
// the corners would be filled. Where a style uses a #name selector, it must match the object name
// given here.
QMenu *MakeMenu(QWidget *parent, const QString &name, const QString &style)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlags(menu->windowFlags() | kPopupFlags);
    menu->setStyleSheet(style);
    return menu;
}

// The widget action takes over the entry and the menu owns the action, so deleting the menu frees
// both. The data is what the triggered slots read to tell the choice.
void AddEntry(QMenu *menu, CMenuWidget *entry, const QVariant &data)
{
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(entry);
    action->setData(data);
    menu->addAction(action);
}

CMenuWidget *TextEntry(QMenu *menu, const QString &text, int width)
{
    auto *entry = new CMenuWidget(menu, 0);
    entry->SetItem(text, QString(), QString());
    entry->setFixedSize(width, 24);
    return entry;
}

CMenuWidget *Separator(QMenu *menu, bool light, int width)
{
    auto *entry = new CMenuWidget(menu, 0);
    entry->SetSeparator(true, light);
    entry->setFixedSize(width, 1);
    return entry;
}
} // namespace

// Returns null when there are no definitions, so check before running it. Rows follow ascending
// key order, and the key is what onMenuTrig emits; three definitions make a menu 72 high.
QMenu *CBottomBar::CreateDefinitionMenu()
{
    if (m_definitions.isEmpty())
        return nullptr;
    QMenu *menu = MakeMenu(this,
                           QStringLiteral("definitionMenu"),
                           QStringLiteral("background-color:rgba(0, 0, 0, 175); margin:0px; "
                                          "padding:0px; border-radius:5px"));
    for (auto it = m_definitions.cbegin(); it != m_definitions.cend(); ++it)
        AddEntry(menu, TextEntry(menu, it.value(), 50), it.key());
    menu->setFixedSize(50, 24 * m_definitions.size());
    connect(menu, &QMenu::triggered, this, &CBottomBar::onMenuTrig);
    return menu;
}

QMenu *CBottomBar::CreateSpeedMenu()
{
    QMenu *menu = MakeMenu(this,
                           QStringLiteral("speedMenu"),
                           QStringLiteral("#speedMenu{background-color:rgba(0, 0, 0, 175); "
                                          "margin:0px; padding:3px; border-radius:5px;}"));
    // Row i stands for (i + 1) * 0.5: row 0 is 0.5, row 1 is 1.0, row 7 is 4.0. onSpeedMenuTrig
    // repeats this sum, so change both together.
    for (int i = 0; i < 8; ++i)
        AddEntry(menu, TextEntry(menu, QString::number((i + 1) * 0.5, 'f', 1), 70), i);
    menu->setFixedSize(80, 202);
    connect(menu, &QMenu::triggered, this, &CBottomBar::onSpeedMenuTrig);
    return menu;
}

// The height is 24 per subtitle plus 84 for three text rows, two one-pixel separators and the
// padding. With two subtitles it is 132, of which the rows take 122 and the padding 6. The width
// of the widest text goes back through the pointer, which must not be null.
QMenu *CBottomBar::CreateSubtitleMenu(int *widest)
{
    QMenu *menu = MakeMenu(this,
                           QStringLiteral("subtitleMenu"),
                           QStringLiteral("#subtitleMenu{background-color:rgba(0, 0, 0, 175); "
                                          "margin:0px; padding:3px; border-radius:5px;}"));
    const QFontMetrics metrics(menu->font());
    *widest = 0;
    QList<CMenuWidget *> entries;
    auto add = [&](CMenuWidget *entry, const QString &text, const QVariant &data) {
        *widest = qMax(*widest, metrics.horizontalAdvance(text));
        entry->setFixedWidth(*widest + 30);
        entries.append(entry);
        AddEntry(menu, entry, data);
    };
    // Data from 0 up is an index into this list, and negative data is a command;
    // onSubtitleMenuTrig relies on that split.
    const QList<SubtitleInfo> subtitles = DataCenter::GetInstance()->GetSubtitles();
    for (int i = 0; i < subtitles.size(); ++i) {
        const QString text = (subtitles[i].selected ? QStringLiteral("● ") : QStringLiteral("   "))
                             + subtitles[i].title;
        add(TextEntry(menu, text, 0), text, i);
    }
    add(Separator(menu, !subtitles.isEmpty(), 0), QString(), QVariant());
    add(TextEntry(menu, QStringLiteral("上传本地字幕"), 0), QStringLiteral("上传本地字幕"), -3);
    add(TextEntry(menu, QStringLiteral("上传云盘字幕"), 0), QStringLiteral("上传云盘字幕"), -4);
    add(Separator(menu, true, 0), QString(), QVariant());
    add(TextEntry(menu, QStringLiteral("显示设置"), 0), QStringLiteral("显示设置"), -1);
    // Entries are 30 wider than the widest text; with the padding the menu holds them whole.
    menu->setFixedSize(*widest + 36, 24 * (subtitles.size() + 5) - 36);
    connect(menu, &QMenu::triggered, this, &CBottomBar::onSubtitleMenuTrig);
    return menu;
}

bool CBottomBar::IsBusy() const
{
    // The volume and audio-track pop-ups are windows of their own above the
    // bar: the pointer on them has left the bar's zone, yet the bar is in use.
    return m_sliderHeld || (m_menu && m_menu->isVisible())
           || (m_volumePopup && m_volumePopup->isVisible()) || m_audioTrackWnd->isVisible();
}

// exec blocks until the menu closes, and the chosen slot runs inside it. Meanwhile m_menu lets
// HidePopup close the menu from elsewhere; as a QPointer it turns null on the delete, so IsBusy
// does not touch a dead menu. The menu must not be null.
void CBottomBar::RunMenu(QMenu *menu, const QPoint &at)
{
    m_menu = menu;
    menu->exec(at);
    delete menu;
}

void CBottomBar::onMenuTrig(QAction *action)
{
    emit changeDisplay(action->data().toInt());
}

// 0 to 7 are the rows of CreateSpeedMenu. 10 and 11 step by 0.1 from the current speed, and the
// other values above 8 show the current speed again.
void CBottomBar::onSpeedMenuTrig(QAction *action)
{
    const int n = action->data().toInt();
    const float speed = DataCenter::GetInstance()->GetSpeed();
    if (n <= 8)
        ShowSpeed((n + 1) * 0.5f);
    else if (n == 10)
        ShowSpeed(speed - 0.1f);
    else if (n == 11)
        ShowSpeed(speed + 0.1f);
    else
        ShowSpeed(speed);
}

void CBottomBar::ChangeSpeed(int step)
{
    const float speed = DataCenter::GetInstance()->GetSpeed();
    if (step == 0)
        ShowSpeed(1.0f);
    else if (step == -1 || step == 1)
        ShowSpeed(speed + step * 0.1f);
    else
        ShowSpeed(speed);
}

// A step that arrives as 1.3999999 rounds to 14 and is stored as 1.4. The value is read back after
// storing, so the button and the tip show what the data center holds.
void CBottomBar::ShowSpeed(float speed)
{
    DataCenter *hub = DataCenter::GetInstance();
    // Steps of 0.1 in float drift; the button and the tip show one decimal.
    hub->SetSpeed(qRound(speed * 10) / 10.0f);
    const float stored = hub->GetSpeed();
    m_buttons[Speed]->SetText(QString::number(stored, 'f', 1));
    if (PlayerWindow::Instance())
        PlayerWindow::Instance()->ShowSpeedTip(stored);
}

void CBottomBar::onSubtitleMenuTrig(QAction *action)
{
    const int d = action->data().toInt();
    PlayerWindow *window = PlayerWindow::Instance();
    if (d >= 0) {
        DataCenter::GetInstance()->SelectSubtitle(d);
    } else if (d == -1) {
        if (window)
            window->RunSubtitleSettings();
    } else if (d == -3) {
        PlayerFileDialog dialog(this, QString(), PlayerFileDialog::SubtitleFilter());
        // Cancelling, an empty choice or no player window sends nothing; of several files the
        // first is uploaded.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() && window)
            window->SendUploadSubtitle(dialog.selectedFiles().first());
    } else if (d == -4) {
        if (window)
            window->SendSelectSubtitle();
    }
}

void CBottomBar::ChangeVolume(bool up)
{
    DataCenter *hub = DataCenter::GetInstance();
    // Steps of 10 are held within 0 to 100: 95 up gives 100, and 4 down gives 0.
    const int volume = qBound(0, hub->GetVolume() + (up ? 10 : -10), 100);
    hub->SetVolume(volume);
    if (PlayerWindow::Instance())
        PlayerWindow::Instance()->ShowTips(QStringLiteral("音量:%1").arg(volume), false);
    UpdateVolumeIcon();
}

void CBottomBar::UpdateVolumeIcon()
{
    if (m_volumePopup && m_volumePopup->isVisible()) {
        // The slider's signals are held back while it is refreshed, so the new position is not
        // reported as if the user had dragged it.
        const QSignalBlocker blocker(m_volumePopup->Slider());
        m_volumePopup->Refresh();
    }
    OnUpdateAudio();
}

void CBottomBar::OnUpdateAudio()
{
    const bool audible = DataCenter::GetInstance()->GetVolume() > 0;
    SetImages(Volume, audible ? QStringLiteral("audio") : QStringLiteral("mute"));
}

// Closing the menu ends its exec in RunMenu, which then deletes it. The volume pop-up is dropped
// and built anew next time, while the audio-track window is kept and hidden. Each watch stops too,
// as it would go on polling for nothing.
void CBottomBar::HidePopup()
{
    Infor trace(LOG_INFO, "CBottomBar::HidePopup");
    if (m_menu)
        m_menu->close();
    if (m_volumePopup) {
        m_volumePopup->close();
        // Deletion waits for the event loop in case the pop-up is still handling an event;
        // clearing the pointer at once makes the next ShowVolumePopup build a new one.
        m_volumePopup->deleteLater();
        m_volumePopup = nullptr;
    }
    StopTimer(&m_volumeWatch);
    m_audioTrackWnd->hide();
    StopTimer(&m_trackWatch);
}

bool CBottomBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
        if (watched == m_buttons[Volume]) {
            ShowVolumePopup();
            // Returning true keeps the event from the button, so its own enterEvent, with the
            // hover picture and tip, does not run.
            return true;
        }
        if (watched == m_buttons[AudioTrack]) {
            ShowAudioTrackPopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CBottomBar::ShowVolumePopup()
{
    if (!m_volumePopup) {
        m_volumePopup = new CAudioControl(this);
        m_volumePopup->setAttribute(Qt::WA_TranslucentBackground);
        m_volumePopup->setWindowFlags(Qt::ToolTip | kPopupFlags);
        connect(m_volumePopup, &CAudioControl::updateAudio, this, &CBottomBar::OnUpdateAudio);
        // The top is 247 above the button and the height 215, which leaves a gap of 32 below the
        // pop-up. WatchPopups extends the rectangle by the same 32, so change these numbers
        // together.
        m_volumePopup->setGeometry(QRect(
            m_buttons[Volume]->mapToGlobal(QPoint(0, 0)) + QPoint(-30, -247), QSize(75, 215)));
        m_volumePopup->setStyleSheet(QStringLiteral(
            "background-color:rgba(0, 0, 0, 175); margin:0px; padding:0px; border-radius:5px"));
        m_volumePopup->show();
    }
    // Entering the button again restarts the watch, so one timer runs and the pointer has a fresh
    // 500 ms to reach the pop-up.
    StopTimer(&m_volumeWatch);
    m_volumeWatch = startTimer(500, Qt::CoarseTimer);
}

void CBottomBar::ShowAudioTrackPopup()
{
    PlayerWindow *window = PlayerWindow::Instance();
    if (DataCenter::GetInstance()->GetCurrentFileId().isEmpty() || !window)
        return;
    const int height = m_audioTrackWnd->SetTracks(window->GetAudioTracks());
    const QPoint topRight
        = m_buttons[AudioTrack]->mapToGlobal(QPoint(m_buttons[AudioTrack]->width(), 0));
    // The pop-up ends at the button's right edge and sits directly on its top. For a top right
    // corner at (940, 700) and a height of 120, it starts at (740, 580).
    m_audioTrackWnd->setGeometry(QRect(topRight - QPoint(200, height), QSize(200, height)));
    m_audioTrackWnd->setStyleSheet(QStringLiteral(
        "background-color:rgba(0, 0, 0, 175); margin:0px; padding:0px; border-radius:0px"));
    m_audioTrackWnd->show();
    StopTimer(&m_trackWatch);
    m_trackWatch = startTimer(500, Qt::CoarseTimer);
}

// Runs on a watch timer, which must be one of the two: an id other than the volume watch is taken
// for the audio track. While the pointer is on the button or the pop-up, both stay as they are. A
// missing volume pop-up gives an empty rectangle, which contains no point.
void CBottomBar::WatchPopups(int timer)
{
    const bool volume = timer == m_volumeWatch;
    CLabelButton *button = m_buttons[volume ? Volume : AudioTrack];
    QWidget *popup = volume ? static_cast<QWidget *>(m_volumePopup) : m_audioTrackWnd;
    const QPoint cursor = QCursor::pos();
    const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    // The extension covers the gap between the pop-up and its button.
    const QRect popupRect = popup ? popup->geometry().adjusted(0, 0, 0, 32) : QRect();
    if (buttonRect.contains(cursor) || popupRect.contains(cursor))
        return;
    if (volume) {
        if (m_volumePopup) {
            m_volumePopup->close();
            m_volumePopup->deleteLater();
            m_volumePopup = nullptr;
        }
        StopTimer(&m_volumeWatch);
    } else {
        m_audioTrackWnd->hide();
        StopTimer(&m_trackWatch);
    }
}

} // namespace player
