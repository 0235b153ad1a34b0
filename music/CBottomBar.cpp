/*
 * Turns clicks and drags into calls on the hub (CMusicData) and the engine (Media), and shows
 * their state in return. Speed, order, volume and track changes go to the hub, play/pause and
 * seeking to the engine. Progress comes back through a timer whose Tick reads the engine and moves
 * the slider; the timer is off between press and release of the slider's handle. Tick leaves the
 * track name and the play picture alone, so UpdatePlayState has to be called when the track or the
 * play state changes.
 */
#include "CBottomBar.h"

#include "CLabelImage.h"
#include "CMusicData.h"
#include "Player.h"
#include "common/widgets/StyledBackground.h"
#include "common/widgets/WidgetHooks.h"
#include "player/controls/CLabelButton.h"
#include "player/controls/CMenuWidget.h"
#include "player/controls/MySlider.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimerEvent>
#include <QUrl>
#include <QWidgetAction>

namespace music {

using player::CLabelButton;
using player::Media;
using player::MySlider;

namespace {
constexpr int kProgressMs = 800;
constexpr int kSpeeds = 7;

const char *const kSliderStyle
    = "QSlider::groove:horizontal{border:none;}"
      "QSlider::sub-page:horizontal{background:#36414e;border-radius:2px;margin-top:8px;"
      "margin-bottom:8px;}"
      "QSlider::add-page:horizontal{background:#e5e8ea;border-radius:2px;margin-top:8px;"
      "margin-bottom:8px;}"
      "QSlider::handle:horizontal{background:#192633;width:5px;height:8px;}"
      "QSlider::handle:horizontal:hover{background:#192633;width:5px;height:8px;}"
      "QSlider::sub-page:horizontal:disabled{background:#bbb;border-color:#999;}"
      "QSlider::add-page:horizontal:disabled{background:#eee;border-color:#999;}"
      "QSlider::handle:horizontal:disabled{background:#eee;border-color:#999;}";

// Index 0 is 0.5, 2 is the normal 1.0, and 6, the last of the menu's seven entries, is 2.0.
float SpeedOf(int index)
{
    return 0.5f + 0.25f * index;
}

// A value of the appeal link, kept from changing the link's other parameters.
QString LinkValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Used for a tip that comes without text. A type not listed gives an empty string, so it shows no
// words.
QString DefaultTip(int type)
{
    switch (type) {
    case 2:
        return QStringLiteral("获取播放信息失败");
    case 3:
        return QStringLiteral("视频转码中，请稍候");
    case 6:
        return QStringLiteral("播放失败");
    case 7:
        return QStringLiteral("视频含违规内容！");
    default:
        return QString();
    }
}
} // namespace

CBottomBar::CBottomBar(Player *parent)
    : QWidget(parent)
    , m_window(parent)
{
    setObjectName(QStringLiteral("CBottomBar"));
    setGeometry(0, parent->height() - 60, parent->width(), 60);
    setStyleSheet(QStringLiteral(
        "#CBottomBar\n{\nbackground-color: #f7f9fa;\nborder-top:1px solid #e0e0e0;\n}"));
    BuildChildren();
    // All six buttons share one slot, which tells them apart by sender.
    for (CLabelButton *button : {m_previous, m_play, m_next, m_speed, m_order, m_volume})
        connect(button, &CLabelButton::clicked, this, &CBottomBar::OnBtnClick);
    connect(m_slider, &MySlider::valueChanged, this, &CBottomBar::OnValueChanged);
    connect(m_slider, &MySlider::sliderPressed, this, &CBottomBar::OnSliderPressed);
    connect(m_slider, &MySlider::sliderReleased, this, &CBottomBar::OnSliderReleased);
    connect(m_slider, &MySlider::sliderMoved, this, &CBottomBar::OnSliderMoved);
    // Connected only after BuildChildren has set the slider to 50, so that starting value is not
    // sent to the hub as a volume change.
    connect(m_volumeSlider, &MySlider::valueChanged, this, &CBottomBar::onVolumeChanged);
    m_progressTimer = startTimer(kProgressMs, Qt::CoarseTimer);
    // Until this is set UpdateLayout returns at once, because the children it places may not exist
    // yet.
    m_ready = true;
}

void CBottomBar::BuildChildren()
{
    m_time = new QLabel(QStringLiteral("00:00:00 / 00:00:00"), this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setStyleSheet(QStringLiteral("color:#999999;"));
    m_slider = new MySlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider"));
    // An empty range holds the handle at 0 until a tick brings the track's duration.
    m_slider->setRange(0, 0);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setStyleSheet(QStringLiteral("color:#555555;"));
    m_head = new CLabelImage(this);
    m_head->setObjectName(QStringLiteral("head"));
    m_head->setPixmap(WidgetHooks::Image(QStringLiteral("music")));
    m_head->setScaledContents(true);
    m_volumeSlider = new MySlider(Qt::Horizontal, this);
    m_volumeSlider->setObjectName(QStringLiteral("audioSlider"));
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setValue(50);
    for (MySlider *slider : {m_slider, m_volumeSlider})
        slider->setStyleSheet(QLatin1String(kSliderStyle));
    m_previous = PictureButton(QStringLiteral("last"));
    m_play = PictureButton(QStringLiteral("play"));
    m_next = PictureButton(QStringLiteral("next"));
    m_speed = new CLabelButton(this);
    m_speed->SetText(QStringLiteral("x1.0"));
    m_speed->setAlignment(Qt::AlignCenter);
    m_speed->SetColors(QColor(247, 249, 250),
                       QColor(129, 147, 177),
                       QColor(129, 147, 177),
                       QColor(129, 147, 177),
                       QColor(245, 245, 245));
    m_order = PictureButton(QStringLiteral("xunhuan"));
    m_volume = PictureButton(QStringLiteral("audio"));
}

CLabelButton *CBottomBar::PictureButton(const QString &name)
{
    auto *button = new CLabelButton(this);
    SetPictures(button, name);
    return button;
}

// The name "play" takes the pictures "play" and "play_sel"; the second serves for both remaining
// states of the button.
void CBottomBar::SetPictures(CLabelButton *button, const QString &name)
{
    const QString selected = QStringLiteral("%1_sel").arg(name);
    button->SetBackgroundImages(name, selected, selected);
}

void CBottomBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

// The right-hand controls are placed from the right edge and the slider takes what is left. At a
// width of 800 it runs from 277 to 552 and the speed button starts at 580; the gap of 28 stays the
// same at other widths.
void CBottomBar::UpdateLayout()
{
    if (!m_ready)
        return;
    const int w = width();
    m_slider->setGeometry(277, 38, w - 525, 12);
    m_volumeSlider->setGeometry(w - 90, 38, 60, 12);
    m_previous->setGeometry(38, 33, 20, 20);
    m_play->setGeometry(75, 18, 50, 50);
    m_next->setGeometry(142, 33, 20, 20);
    m_speed->setGeometry(w - 220, 33, 40, 20);
    m_order->setGeometry(w - 157, 33, 20, 20);
    m_volume->setGeometry(w - 117, 33, 20, 20);
    m_name->setGeometry(277, 15, w - 525, 20);
    m_time->setGeometry(280, 53, 145, 20);
    m_head->setGeometry(204, 18, 48, 48);
}

// Qt does not draw a style sheet's background for a plain QWidget subclass by itself, so the bar
// paints it here.
void CBottomBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}

// Works only as a slot: called directly, sender() is null and no branch matches.
void CBottomBar::OnBtnClick()
{
    CMusicData *hub = CMusicData::GetInstance();
    QObject *button = sender();
    if (button == m_play) {
        Media *media = Media::GetInstance();
        if (media->GetState() == player::MEDIA_PLAYING)
            media->Pause();
        else
            media->Resume();
        // Reads the state back from the engine, so the picture follows what the engine reports and
        // not what was clicked.
        UpdatePlayState();
    } else if (button == m_previous) {
        hub->Previous();
    } else if (button == m_next) {
        hub->Next(false);
    } else if (button == m_speed) {
        ShowSpeedMenu();
    } else if (button == m_order) {
        ToggleOrder();
    } else if (button == m_volume) {
        ToggleMute();
    }
}

// Cycles list loop, random, single and back to list loop. Mode and picture change together; a mode
// outside these three leaves both as they are.
void CBottomBar::ToggleOrder()
{
    CMusicData *hub = CMusicData::GetInstance();
    switch (hub->GetPlayMode()) {
    case CMusicData::ListLoop:
        hub->SetPlayMode(CMusicData::Random);
        SetPictures(m_order, QStringLiteral("random"));
        break;
    case CMusicData::Random:
        hub->SetPlayMode(CMusicData::Single);
        SetPictures(m_order, QStringLiteral("danqu"));
        break;
    case CMusicData::Single:
        hub->SetPlayMode(CMusicData::ListLoop);
        SetPictures(m_order, QStringLiteral("xunhuan"));
        break;
    default:
        break;
    }
}

// Moves only the slider: its valueChanged signal reaches onVolumeChanged, which stores the volume
// in the hub. The branch depends on the hub's volume, so the next click after muting brings the
// previous volume back.
void CBottomBar::ToggleMute()
{
    CMusicData *hub = CMusicData::GetInstance();
    if (hub->GetVolume() != 0) {
        SetPictures(m_volume, QStringLiteral("mute"));
        m_volumeSlider->setValue(0);
    } else {
        SetPictures(m_volume, QStringLiteral("audio"));
        m_volumeSlider->setValue(hub->GetPreviousVolume());
    }
}

// Odd indexes fall on quarter steps and need two decimals: index 3 gives "1.25", index 4 gives
// "1.5".
QString CBottomBar::SpeedText(int index)
{
    return QString::asprintf(index % 2 ? "%.2f" : "%.1f", double(SpeedOf(index)));
}

QMenu *CBottomBar::CreateSpeedMenu()
{
    auto *menu = new QMenu(this);
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    menu->setObjectName(QStringLiteral("speedMenu"));
    menu->setStyleSheet(
        QStringLiteral("#speedMenu{background-color:#ffffff; border:1px solid #555555;}"));
    menu->setFixedSize(80, 170);
    for (int i = 0; i < kSpeeds; ++i) {
        auto *entry = new player::CMenuWidget(menu);
        entry->setFixedSize(70, 24);
        entry->SetTextColors(QStringLiteral("#555555"), QStringLiteral("#2777f8"));
        entry->SetItem(SpeedText(i), QString(), QString());
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(entry);
        // The index travels with the action; onSpeedMenuTrig turns it back into a speed.
        action->setData(i);
        menu->addAction(action);
    }
    connect(menu, &QMenu::triggered, this, &CBottomBar::onSpeedMenuTrig);
    return menu;
}

void CBottomBar::ShowSpeedMenu()
{
    QMenu *menu = CreateSpeedMenu();
    // Opens above the button: the menu is 170 high and starts 190 above the button's top, which
    // leaves 20 between them. Being 80 wide against the button's 40, it is centred by the shift of
    // 20 to the left.
    menu->exec(m_speed->mapToGlobal(QPoint(0, 0)) + QPoint(-20, -190));
    // exec returns only once the menu has closed, so the menu is no longer in use here.
    delete menu;
}

void CBottomBar::onSpeedMenuTrig(QAction *action)
{
    const int index = action->data().toInt();
    CMusicData *hub = CMusicData::GetInstance();
    hub->SetSpeed(SpeedOf(index));
    // The number is the one the hub holds after the call, while the index still picks the
    // decimals.
    m_speed->SetText(QString::asprintf(index % 2 ? "x%.2f" : "x%.1f", double(hub->GetSpeed())));
}

void CBottomBar::onVolumeChanged(int value)
{
    CMusicData::GetInstance()->SetVolume(value);
}

// The play picture is updated even without a current track; the name and the time then keep what
// they show.
void CBottomBar::UpdatePlayState()
{
    const bool playing = Media::GetInstance()->GetState() == player::MEDIA_PLAYING;
    SetPictures(m_play, playing ? QStringLiteral("pause") : QStringLiteral("play"));
    CMusicData *hub = CMusicData::GetInstance();
    const QString id = hub->GetCurrentId();
    if (id.isEmpty())
        return;
    QString name;
    hub->GetTrackName(id, &name);
    m_name->setText(name);
    // Another track: its time starts with its name, not at the next tick.
    if (id != m_shownId) {
        m_shownId = id;
        ResetProgress();
    }
}

void CBottomBar::Reset()
{
    m_name->clear();
    // With no shown track remembered, even the same track counts as a new one at the next
    // UpdatePlayState and has its progress reset.
    m_shownId.clear();
    ResetProgress();
}

void CBottomBar::ResetProgress()
{
    // The slider first: its move to 0 would show the last track's length.
    m_slider->setRange(0, 0);
    m_slider->setValue(0);
    m_time->setText(QStringLiteral("00:00:00 / 00:00:00"));
}

// Other types than 7 are plain text. Type 7 may carry fields divided by "@@@":
// "Blocked@@@2003@@@f@@@s@@@a@@@l" shows "Blocked" followed by a link built from f, s, a and l.
// With fewer than six parts or another code, only the first part shows.
QString CBottomBar::TipText(int type, const QString &text)
{
    if (text.isEmpty())
        return DefaultTip(type);
    if (type != 7)
        return text.toHtmlEscaped();
    // split returns at least one part, so taking part 0 needs no check.
    const QStringList parts = text.split(QStringLiteral("@@@"));
    QString shown = parts.at(0).toHtmlEscaped();
    if (parts.size() > 5 && parts.at(1).toInt() == 2003) {
        // All four values go into one arg call. Chained calls would search the values already
        // inserted, where an encoded "%2F" reads as the place marker %2.
        const QString link = QStringLiteral("&file_id=%1&sha1=%2&appeal_unique_ids=%3&label=%4")
                                 .arg(LinkValue(parts.at(2)),
                                      LinkValue(parts.at(3)),
                                      LinkValue(parts.at(4)),
                                      LinkValue(parts.at(5)));
        // The link's own "&" signs have to be escaped as well, since it stands inside an HTML
        // attribute.
        shown += QStringLiteral("<a href=\"%1\" style=\"color:rgb(0,0,128);"
                                "text-decoration:none;\">申诉</a>")
                     .arg(link.toHtmlEscaped());
    }
    return shown;
}

// Passes the tip on even when it is empty, so a tip the hub has dropped is replaced too.
void CBottomBar::ShowTip()
{
    QString text;
    const int type = CMusicData::GetInstance()->GetTip(&text);
    m_window->ShowTips(TipText(type, text), true);
}

void CBottomBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_progressTimer)
        Tick();
    else
        QWidget::timerEvent(event);
}

// Progress is read only while the engine plays; in any other state the slider and the time keep
// their last values.
void CBottomBar::Tick()
{
    Media *media = Media::GetInstance();
    const int state = media->GetState();
    if (state == player::MEDIA_PLAYING) {
        m_seekCount = 0;
        m_loading = false;
        QString text;
        int position = 0;
        int duration = 0;
        media->GetProgress(&text, &position, &duration);
        // Until the next track is open the engine's time is the last one's,
        // not that of the name shown.
        if (position >= 0 && !m_dragging && !m_window->IsOpening()) {
            // The range goes first, because a slider limits its value to the current range: with 0
            // to 0 still set, a position of 30 would become 0. The text goes last, because a
            // changed value runs OnValueChanged, which writes the time label itself.
            m_slider->setRange(0, duration);
            m_slider->setValue(position);
            m_time->setText(text);
        }
        if (position == m_lastPosition) {
            ++m_stallCount;
        } else {
            m_stallCount = 0;
            // The track moved on: a pending tip is done.
            CMusicData::GetInstance()->SetTip(0, QString());
        }
        m_lastPosition = position;
    } else if (state == player::MEDIA_SEEKING) {
        m_stallCount = 0;
        m_loading = ++m_seekCount > 2;
    } else {
        m_seekCount = 0;
        m_loading = false;
    }
    // Runs in every state, so a tip set while nothing plays still appears at the next tick.
    ShowTip();
}

// Stops the ticks so they cannot pull the handle back from under the pointer, and pauses the
// engine until the release seeks.
void CBottomBar::OnSliderPressed()
{
    m_dragging = true;
    if (m_progressTimer) {
        killTimer(m_progressTimer);
        // Zero means no timer: OnSliderReleased and IsProgressTimerRunning go by it.
        m_progressTimer = 0;
    }
    Media::GetInstance()->SetState(player::MEDIA_PAUSED);
}

void CBottomBar::OnSliderMoved(int)
{
    m_dragging = true;
}

void CBottomBar::OnSliderReleased()
{
    m_dragging = false;
    Media::GetInstance()->Seek(m_slider->value(), nullptr);
    // Starts a timer only when none runs; a second one would overwrite the first one's identifier,
    // which could then no longer be stopped.
    if (!m_progressTimer)
        m_progressTimer = startTimer(kProgressMs, Qt::CoarseTimer);
}

// With the ticks off during a drag, this is what makes the time follow the handle.
void CBottomBar::OnValueChanged(int value)
{
    QString text;
    Media::GetInstance()->FormatProgress(value, &text);
    m_time->setText(text);
}

} // namespace music
