/*
 * Runs the control strip: it turns clicks and slider drags into calls on the media, the player
 * window and DataCenter, and shows their state in return. Two timers drive it. The tick, every 800
 * ms, refreshes progress, loading sign, subtitle and error tips; the report timer, switched by
 * UpdatePlayState, saves the progress. While m_sliderHeld is set, the refreshes leave the slider
 * alone, so they don't pull the handle out of the user's hand.
 */
#include "CBottomBar.h"

#include "AudioTrackWnd.h"
#include "CAudioControl.h"
#include "CLabelButton.h"
#include "MediaControl.h"
#include "MySlider.h"
#include "PlayerWindow.h"
#include "common/AppealLink.h"
#include "common/Logger.h"
#include "common/widgets/StyledBackground.h"
#include "player/DataCenter.h"
#include "player/Lyrics.h"
#include "player/Requester.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimerEvent>

namespace player {

namespace {
const char *kSliderStyle
    = "QSlider{background:transparent;}"
      "QSlider::groove:horizontal{border:1px solid #4A708B; background:#C0C0C0; height:5px;"
      " border-radius:1px;}"
      "QSlider::sub-page:horizontal{background:qlineargradient(x1:0, y1:0, x2:1, y2:0,"
      " stop:0 #5DCCFF, stop:1 #1874CD); border:1px solid #4A708B; height:5px;}"
      "QSlider::add-page:horizontal{background:#575757; border:0px solid #777; height:5px;}"
      "QSlider::handle:horizontal{width:11px; margin:-3px 0; border-radius:5px;"
      " background:qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,"
      " stop:0.6 #45ADED, stop:0.8 rgba(255, 255, 255, 255));}"
      "QSlider::handle:horizontal:hover{background:qradialgradient(spread:pad, cx:0.5, cy:0.5,"
      " radius:0.5, fx:0.5, fy:0.5, stop:0.6 #2A8BDA, stop:0.8 rgba(255, 255, 255, 255));}";

const QColor kGrey(70, 70, 70);
const QColor kBlue(39, 119, 248);

// Schemes A and B swap grey and blue in the first two colours; SetAlbumExpanded changes the Album
// button from one to the other to show whether the list is open.
void ColorsA(CLabelButton *button)
{
    button->SetColors(kGrey, kBlue, kBlue, Qt::white, Qt::white);
}

void ColorsB(CLabelButton *button, const QColor &pressed = kBlue)
{
    button->SetColors(kBlue, kGrey, pressed, Qt::white, Qt::white);
}

// Asked for anew at each use and not kept. The result can be null, so a method tests it or relies
// on its caller's test, as TickPlaying relies on Tick.
MediaControl *Media()
{
    return MediaControl::Instance();
}

PlayerWindow *Window()
{
    return PlayerWindow::Instance();
}
} // namespace

CBottomBar::CBottomBar(QWidget *parent)
    : QWidget(parent)
{
    CreateForm();
    // The bar takes the bottom 60 px of its parent over the full width.
    if (parent)
        setGeometry(0, parent->height() - 60, parent->width(), 60);
    CreateButtons();
    m_time->setText(QStringLiteral("00:00:00 / 00:00:00"));
    m_audioTrackWnd = new AudioTrackWnd(this);
    m_audioTrackWnd->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint
                                    | Qt::NoDropShadowWindowHint);
    m_audioTrackWnd->setAttribute(Qt::WA_TranslucentBackground);
    // AudioTrack is left out of the click list: it is watched through the event filter installed
    // below. Volume has both, a click and the filter.
    for (Button button : {Play, Next, Album, Definition, Speed, Subtitle, Volume, FullScreen})
        connect(m_buttons[button], &CLabelButton::clicked, this, &CBottomBar::OnBtnClick);
    connect(m_slider, &QSlider::valueChanged, this, &CBottomBar::OnValueChanged);
    connect(m_slider, &QSlider::sliderPressed, this, &CBottomBar::OnSliderPressed);
    connect(m_slider, &QSlider::sliderReleased, this, &CBottomBar::OnSliderReleased);
    connect(m_slider, &QSlider::sliderMoved, this, &CBottomBar::OnSliderMoved);
    // Relayout reaches for the buttons by name, so it does nothing until this flag says that they
    // all exist.
    m_laidOut = true;
    m_buttons[Volume]->installEventFilter(this);
    m_buttons[AudioTrack]->installEventFilter(this);
    StartTick();
    Relayout();
}

CBottomBar::~CBottomBar()
{
    // The widgets created in the constructor have the bar as parent and go with it; the pop-up is
    // freed by hand.
    delete m_volumePopup;
}

void CBottomBar::CreateForm()
{
    setObjectName(QStringLiteral("CBottomBar"));
    resize(990, 87);
    setStyleSheet(QStringLiteral("background-color: #000000;"));
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setStyleSheet(QStringLiteral("color:#ffffff;"));
    m_slider = new MySlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider"));
    // With both steps at 0 the slider's standard handling of arrow and page keys has nothing to
    // add to the value.
    m_slider->setSingleStep(0);
    m_slider->setPageStep(0);
    // Tracking makes valueChanged fire during a drag, so OnValueChanged can show the time under
    // the handle before it is released.
    m_slider->setTracking(true);
    m_slider->setStyleSheet(QString::fromLatin1(kSliderStyle));
}

// Enters the button in m_buttons, where the layout, the click handler and the state updates look
// it up. It must therefore run before SetImages for the same button.
CLabelButton *CBottomBar::MakeButton(Button button, const QString &tip)
{
    auto *label = new CLabelButton(this);
    label->SetTipText(tip);
    m_buttons[button] = label;
    return label;
}

// The name "play" gives the pictures "play", "play_sel" and "play_sel".
void CBottomBar::SetImages(Button button, const QString &name)
{
    m_buttons[button]->SetBackgroundImages(
        name, QStringLiteral("%1_sel").arg(name), QStringLiteral("%1_sel").arg(name));
}

void CBottomBar::CreateButtons()
{
    MakeButton(Play, QString());
    SetImages(Play, QStringLiteral("play"));
    MakeButton(Next, QStringLiteral("播放下一集"));
    SetImages(Next, QStringLiteral("next"));
    MakeButton(FullScreen, QStringLiteral("全屏"));
    SetImages(FullScreen, QStringLiteral("fangda"));
    MakeButton(Volume, QStringLiteral("音量调节"))->setAttribute(Qt::WA_Hover);
    SetImages(Volume, QStringLiteral("audio"));
    CLabelButton *subtitle = MakeButton(Subtitle, QString());
    subtitle->SetText(QStringLiteral("字幕"));
    ColorsA(subtitle);
    CLabelButton *definition = MakeButton(Definition, QStringLiteral("切换清晰度"));
    definition->SetText(QStringLiteral("高清"));
    ColorsB(definition, kGrey);
    CLabelButton *album = MakeButton(Album, QStringLiteral("展开播放列表"));
    album->SetText(QStringLiteral("选集"));
    ColorsA(album);
    CLabelButton *speed = MakeButton(Speed, QStringLiteral("倍速播放"));
    speed->SetText(QStringLiteral("1.0"));
    ColorsB(speed);
    CLabelButton *track = MakeButton(AudioTrack, QStringLiteral("选择音轨"));
    track->SetText(QStringLiteral("音轨"));
    track->setAttribute(Qt::WA_Hover);
    ColorsB(track);
    // These start hidden. Relayout shows Subtitle once there is a file id; UpdatePlayState shows
    // the other three once there is a file id or a title, AudioTrack only if the window also has
    // tracks.
    for (Button hidden : {Subtitle, Definition, Speed, AudioTrack})
        m_buttons[hidden]->hide();
}

// Places the controls from the right edge and also sets the visibility of Album, Next and
// Subtitle, which need a file id. At a width of 990 with an id, Album stands at 699, Speed at 645
// and AudioTrack at 595. Without one, Speed takes Album's place at 699 and AudioTrack moves to
// 649.
void CBottomBar::Relayout()
{
    if (!m_laidOut)
        return;
    const int w = width();
    const int h = height();
    const int y = h - 30;
    m_slider->setGeometry(1, 0, w - 2, 11);
    m_time->setGeometry(100, h - 34, 200, 28);
    m_buttons[Play]->setGeometry(20, y, 20, 20);
    m_buttons[Next]->setGeometry(54, y, 20, 20);
    m_buttons[FullScreen]->setGeometry(w - 45, y, 20, 20);
    m_buttons[Volume]->setGeometry(w - 89, y, 20, 20);
    m_buttons[Definition]->setGeometry(w - 237, y, 50, 20);
    m_buttons[Subtitle]->setGeometry(w - 177, y, 50, 20);
    const bool cloud = !DataCenter::GetInstance()->GetCurrentFileId().isEmpty();
    m_buttons[Album]->setVisible(cloud);
    m_buttons[Next]->setVisible(cloud);
    m_buttons[Subtitle]->setVisible(cloud);
    if (cloud) {
        m_buttons[Album]->setGeometry(w - 291, y, 40, 20);
        m_buttons[Speed]->setGeometry(w - 345, y, 40, 20);
        m_buttons[AudioTrack]->setGeometry(w - 395, y, 40, 20);
    } else {
        m_buttons[Speed]->setGeometry(w - 291, y, 40, 20);
        m_buttons[AudioTrack]->setGeometry(w - 341, y, 40, 20);
    }
}

void CBottomBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

bool CBottomBar::HasFileOrTitle() const
{
    DataCenter *hub = DataCenter::GetInstance();
    return !hub->GetTitle().isEmpty() || !hub->GetCurrentFileId().isEmpty();
}

// Brings the bar in line with the media and the window, and may be called at any time: nothing
// here depends on the state shown before. With notify set, the window also shows the play state
// icon.
void CBottomBar::UpdatePlayState(bool notify)
{
    const bool playing = Media() && Media()->GetState() == MediaControl::Playing;
    SetImages(Play, playing ? QStringLiteral("pause") : QStringLiteral("play"));
    m_buttons[Play]->SetTipText(playing ? QStringLiteral("点击暂停") : QStringLiteral("点击播放"));
    if (notify && Window())
        Window()->ShowPlayStateIcon(!playing);
    // StartReport leaves a running timer alone, so repeated calls while playing don't put off the
    // next report.
    if (playing)
        StartReport();
    else
        StopTimer(&m_reportTimer);
    const bool full = Window() && Window()->IsFullScreen();
    SetImages(FullScreen, full ? QStringLiteral("suoxiao") : QStringLiteral("fangda"));
    m_buttons[FullScreen]->SetTipText(full ? QStringLiteral("退出全屏") : QStringLiteral("全屏"));
    if (!HasFileOrTitle()) {
        m_buttons[Speed]->hide();
        m_buttons[Definition]->hide();
        m_buttons[AudioTrack]->hide();
    } else {
        m_buttons[Speed]->show();
        m_buttons[Definition]->show();
        m_buttons[AudioTrack]->setVisible(Window() && !Window()->GetAudioTracks().isEmpty());
    }
    // During a seek or a drag the media's position isn't the one the user asked for, and showing
    // it would make the handle jump back.
    if (!Media() || Media()->GetState() == MediaControl::Seeking || m_sliderHeld)
        return;
    QString text;
    // The -1 stands for no known position; slider and time are then left as they are.
    int position = -1;
    int duration = 0;
    Media()->GetProgress(&text, &position, &duration);
    if (position >= 0) {
        // Blocks valueChanged, which would have OnValueChanged write the time label as well. The
        // label gets its text directly below.
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, duration);
        m_slider->setValue(position);
        m_time->setText(text);
    }
}

void CBottomBar::ResetTime()
{
    // Holds to the end of the method. Otherwise the change of range or value would reach
    // OnValueChanged, which would replace the zero text just set.
    const QSignalBlocker blocker(m_slider);
    m_time->setText(QStringLiteral("00:00:00 / 00:00:00"));
    m_slider->setRange(0, 0);
    m_slider->setValue(0);
}

void CBottomBar::SetDefinitions(const QString &current, const QMap<int, QString> &definitions)
{
    m_buttons[Definition]->SetText(current);
    m_definitions = definitions;
}

// Signals stay on here, unlike in the timer refreshes, so OnValueChanged brings the time label
// along. The slider clamps the value to its current range, so the range must be set before.
void CBottomBar::SetProgress(int seconds)
{
    if (seconds >= 0)
        m_slider->setValue(seconds);
}

// Acts on the state at the moment of the click. While seeking, the default branch leaves the media
// as it is. The state is read again afterwards in UpdatePlayState, so the button shows what the
// call achieved.
void CBottomBar::PlayPause()
{
    if (!HasFileOrTitle() || !Media())
        return;
    switch (Media()->GetState()) {
    case MediaControl::Playing:
        Media()->Pause();
        break;
    case MediaControl::Paused:
        Media()->Resume();
        break;
    case MediaControl::Stopped:
        PlayStopped();
        break;
    default:
        break;
    }
    UpdatePlayState(true);
}

// Stopped at 30 of 100 seconds without reaching the end, the media seeks to 30. At 0, at 100 or
// with no known position, the window replays from its own start.
void CBottomBar::PlayStopped()
{
    QString text;
    int position = -1;
    int duration = 0;
    Media()->GetProgress(&text, &position, &duration);
    // Played to its end, the media starts over, whatever second the position
    // last showed; stopped short of it, it goes on where it stopped.
    if (!Media()->IsEndReached() && position > 0 && position < duration) {
        Media()->Seek(position, &text);
        Logger::GetInstance()->Write(LOG_INFO, "seek to :%s", qPrintable(text));
    } else if (Window()) {
        Window()->Replay();
    }
}

// Reads the mode before switching and sets picture and tip for the mode about to be entered. That
// is why the choices are the reverse of those in UpdatePlayState, which describes the mode already
// reached.
void CBottomBar::ToggleFullScreen()
{
    const bool full = Window() && Window()->IsFullScreen();
    SetImages(FullScreen, full ? QStringLiteral("fangda") : QStringLiteral("suoxiao"));
    m_buttons[FullScreen]->SetTipText(full ? QStringLiteral("全屏") : QStringLiteral("退出全屏"));
    if (Window())
        Window()->ToggleFullScreen();
}

void CBottomBar::SetAlbumExpanded(bool expanded)
{
    CLabelButton *album = m_buttons[Album];
    if (expanded)
        ColorsB(album, kGrey);
    else
        ColorsA(album);
    album->SetTipText(expanded ? QStringLiteral("收起播放列表") : QStringLiteral("展开播放列表"));
}

// Saves the position both with the service and in DataCenter, so the local history agrees with the
// one sent. It needs a pick code, so media without a file id are not reported.
void CBottomBar::SaveProgress()
{
    DataCenter *hub = DataCenter::GetInstance();
    const QString fileId = hub->GetCurrentFileId();
    QString pickCode;
    if (!fileId.isEmpty())
        hub->GetPickCode(fileId, &pickCode);
    if (pickCode.isEmpty() || !Media())
        return;
    QString text;
    int position = -1;
    int duration = 0;
    Media()->GetProgress(&text, &position, &duration);
    // At 5400 of 5400 the video counts as watched to the end, at 5399 it doesn't.
    const bool watchEnd = position >= duration;
    Requester::GetInstance()->UpdatePlayHistory(pickCode, position, watchEnd);
    hub->SetHistory(fileId, position, watchEnd);
}

// The test keeps a second timer from starting and overwriting the first one's id, after which the
// first could no longer be stopped. Qt's timer ids are never 0, so 0 can mean not running.
void CBottomBar::StartTick()
{
    if (!m_tickTimer)
        m_tickTimer = startTimer(800, Qt::CoarseTimer);
}

void CBottomBar::StartReport()
{
    // The period is read only when the timer starts; a new value takes effect after the next stop
    // and start.
    if (!m_reportTimer)
        m_reportTimer = startTimer(m_reportPeriod, Qt::CoarseTimer);
}

// Setting the id back to 0 is what lets StartTick and StartReport start the timer again.
void CBottomBar::StopTimer(int *timer)
{
    if (*timer)
        killTimer(*timer);
    *timer = 0;
}

void CBottomBar::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_tickTimer)
        Tick();
    else if (id == m_reportTimer)
        SaveProgress();
    else if (id == m_volumeWatch || id == m_trackWatch)
        WatchPopups(id);
}

void CBottomBar::Tick()
{
    // Without media the state counts as 0.
    const int state = Media() ? Media()->GetState() : 0;
    if (state == MediaControl::Playing) {
        TickPlaying();
    } else if (state == MediaControl::Seeking) {
        TickSeeking();
    } else {
        // Neither playing nor seeking: the loading sign goes, and the count starts from nothing at
        // the next seek.
        m_seekingTicks = 0;
        SetLoading(false);
        m_seekLoading = false;
    }
    TickSubtitle();
    // Last in the tick because it may open a prompt and return only when that closes.
    ShowPlayError();
}

void CBottomBar::SetLoading(bool show)
{
    if (Window())
        Window()->ShowLoading(show);
}

// Besides refreshing slider and time, detects a stall by comparing the position with that of the
// tick before.
void CBottomBar::TickPlaying()
{
    m_seekingTicks = 0;
    if (m_seekLoading) {
        m_seekLoading = false;
        SetLoading(false);
        Logger::GetInstance()->Write(LOG_DEBUG, "plaing!!! hide seek loading gif.....");
    }
    QString text;
    int position = -1;
    int duration = 0;
    Media()->GetProgress(&text, &position, &duration);
    if (position >= 0 && !m_sliderHeld) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, duration);
        m_slider->setValue(position);
        m_time->setText(text);
    }
    // Positions are whole seconds and ticks come every 800 ms, so a single repeat is normal. If 12
    // is read on four ticks in a row, the count reaches 3 on the last, about 2.4 s after the
    // first, and the loading sign appears; reading 13 clears it.
    if (position == m_lastPosition) {
        ++m_stalledTicks;
        if (m_stalledTicks >= 3)
            Logger::GetInstance()->Write(LOG_DEBUG, "playing!!! loading.....");
        SetLoading(m_stalledTicks >= 3);
    } else {
        m_stalledTicks = 0;
        SetLoading(false);
    }
    m_lastPosition = position;
}

void CBottomBar::TickSeeking()
{
    ++m_seekingTicks;
    m_stalledTicks = 0;
    // Short seeks pass without a loading sign: the first two ticks hide it and the third shows it.
    if (m_seekingTicks < 3) {
        SetLoading(false);
        m_seekLoading = false;
        return;
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "seeking!!! loading.....");
    // The flag limits the call to one for each seek and tells TickPlaying that there is a sign to
    // take away.
    if (!m_seekLoading) {
        m_seekLoading = true;
        SetLoading(true);
    }
}

void CBottomBar::TickSubtitle()
{
    const QString text = Lyrics::GetInstance()->GetText(Media() ? Media()->GetPositionMs() : 0);
    // The window is called only when the text changes. An empty text counts as a change too and is
    // passed on after a line has ended.
    if (text == m_shownSubtitle)
        return;
    m_shownSubtitle = text;
    if (Window())
        Window()->ShowSubtitleText(text);
}

// Takes the state and message left in DataCenter, shows them as a tip and resets them. State 3
// also leads to the transcoding prompt when there is a current file. An empty message is replaced
// by a built-in text for states 2, 3, 6 and 7.
void CBottomBar::ShowPlayError()
{
    DataCenter *hub = DataCenter::GetInstance();
    QString message;
    const int state = hub->GetPlayState(&message);
    // The message comes from the service: plain text; only the appeal link is markup.
    QString text = message.toHtmlEscaped();
    switch (state) {
    case 2:
        text = message.isEmpty() ? QStringLiteral("获取播放信息失败") : text;
        break;
    case 3:
        text = message.isEmpty() ? QStringLiteral("视频转码中，请稍候") : text;
        break;
    case 6:
        text = message.isEmpty() ? QStringLiteral("视频加载异常！") : text;
        break;
    case 7: {
        if (message.isEmpty()) {
            text = QStringLiteral("视频含违规内容！");
            break;
        }
        // The message is split unescaped and its first part escaped on its own.
        // "text@@@2003@@@a@@@b@@@c@@@d" has six parts and gets the link made from the last four;
        // with fewer parts or another number only the text is shown. split() returns at least one
        // part, so parts[0] exists.
        const QStringList parts = message.split(QStringLiteral("@@@"));
        text = parts[0].toHtmlEscaped();
        if (parts.size() >= 6 && parts[1].toInt() == 2003)
            text += AppealLink(parts[2], parts[3], parts[4], parts[5]);
        break;
    }
    default:
        break;
    }
    if (Window())
        Window()->ShowTips(text, true);
    // Reset before the prompt opens, so that code running during it doesn't find the same report
    // again.
    hub->SetPlayState(0, QString());
    const QString fileId = hub->GetCurrentFileId();
    if (state != 3 || fileId.isEmpty() || !Window())
        return;
    // The prompt runs a nested loop: a running tick would open prompt after prompt.
    const bool ticking = IsTickRunning();
    StopTimer(&m_tickTimer);
    Window()->RunTranscodeDialog(fileId);
    if (ticking)
        StartTick();
}

void CBottomBar::OnBtnClick()
{
    // sender() is set only while a signal is being delivered, so this slot does nothing when
    // called directly.
    QObject *source = sender();
    if (source == m_buttons[Play]) {
        PlayPause();
    } else if (source == m_buttons[FullScreen]) {
        ToggleFullScreen();
    } else if (source == m_buttons[Definition]) {
        // The menu can be null, and then nothing opens. It is placed above the button by 24 px a
        // row plus 32: three entries give 104 px.
        if (QMenu *menu = CreateDefinitionMenu())
            RunMenu(
                menu,
                m_buttons[Definition]->mapToGlobal(QPoint(0, -(24 * menu->actions().size() + 32))));
    } else if (source == m_buttons[Speed]) {
        RunMenu(CreateSpeedMenu(), m_buttons[Speed]->mapToGlobal(QPoint(-20, -237)));
    } else if (source == m_buttons[Subtitle]) {
        int widest = 0;
        // Has to be created first, as it fills in widest. A menu 150 px wide over a 50 px button
        // is shifted left by 50 to centre it; two subtitles count as 7 rows and lift it by 164 px.
        QMenu *menu = CreateSubtitleMenu(&widest);
        const int rows = DataCenter::GetInstance()->GetSubtitles().size() + 5;
        const QPoint shift(-(widest - m_buttons[Subtitle]->width()) / 2, -(24 * rows - 4));
        RunMenu(menu, m_buttons[Subtitle]->mapToGlobal(shift));
    } else if (source == m_buttons[Album]) {
        emit clickAlbum();
    } else if (source == m_buttons[Next]) {
        emit next();
    } else if (source == m_buttons[Volume]) {
        DataCenter *hub = DataCenter::GetInstance();
        // Works as a mute switch: any volume above 0 goes to 0, and from 0 it returns to the last
        // volume DataCenter kept.
        hub->SetVolume(hub->GetVolume() > 0 ? 0 : hub->GetLastVolume());
        UpdateVolumeIcon();
    }
}

// Reached by drags and by SetProgress, since the other updates block the signal. With no media the
// label becomes empty.
void CBottomBar::OnValueChanged(int value)
{
    QString text;
    if (Media())
        Media()->FormatProgress(value, &text);
    m_time->setText(text);
}

// Stops the tick so that it can't move the handle; the flag does the same for UpdatePlayState,
// which can be called without the timer.
void CBottomBar::OnSliderPressed()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "pressed!");
    m_sliderHeld = true;
    StopTimer(&m_tickTimer);
    if (Media())
        Media()->SetState(MediaControl::Paused);
}

// Ends the hold, seeks to the slider's value and only then starts the tick again, so the first
// refresh comes after the seek was asked for.
void CBottomBar::OnSliderReleased()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "....................Release!");
    m_sliderHeld = false;
    if (Media()) {
        QString text;
        const qint64 position = Media()->Seek(m_slider->value(), &text);
        Logger::GetInstance()->Write(
            LOG_DEBUG, "track to:%s  %lld", qPrintable(text), static_cast<long long>(position));
    }
    StartTick();
    // Moves the focus off the slider, so that key presses go to the player window again.
    if (Window() && Window()->Widget())
        Window()->Widget()->setFocus();
}

void CBottomBar::OnSliderMoved(int)
{
    m_sliderHeld = true;
}

void CBottomBar::keyPressEvent(QKeyEvent *event)
{
    Logger::GetInstance()->Write(LOG_INFO, "keyPressEvent....");
    QWidget::keyPressEvent(event);
}

void CBottomBar::paintEvent(QPaintEvent *)
{
    // A QWidget subclass with its own paintEvent has to draw its style-sheet background itself.
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}

} // namespace player
