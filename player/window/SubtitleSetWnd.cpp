/*
 * Runs the subtitle dialog: turns slider and button events into stored settings, signals to the
 * Player window and an offset on the shared Lyrics object. The constructor builds the form and
 * sets the slider ranges before it loads the current values, with m_ready holding the slider slots
 * back until then. After that a change goes through its slot, which updates the label or swatch,
 * stores the value and passes it on. The sync offset takes effect in Lyrics while the dialog is
 * open, and closeEvent saves it through Requester only if the slider ends at another position than
 * it started from.
 */
#include "SubtitleSetWnd.h"

#include "Player.h"
#include "player/DataCenter.h"
#include "player/Lyrics.h"
#include "player/Requester.h"
#include "player/SettingManager.h"

#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace player {

namespace {
const QString kSizeKey = QStringLiteral("subtitle_size");
const QString kColorKey = QStringLiteral("subtitle_color");
// Has to stay within the size slider's range of 16 to 56, or the slider would clamp it on reset
// and differ from the stored size.
constexpr int kDefaultSize = 25;

const char kSliderStyle[]
    = "QSlider::groove:horizontal{height:5px;background:#C0C0C0;border-radius:2px;}"
      "QSlider::sub-page:horizontal{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
      "stop:0 #5DCCFF,stop:1 #1874CD);border-radius:2px;}"
      "QSlider::add-page:horizontal{background:#575757;border-radius:2px;}"
      "QSlider::handle:horizontal{width:11px;height:11px;margin:-3px 0;border-radius:5px;"
      "background:#45ADED;}"
      "QSlider::handle:horizontal:hover{background:#2A8BDA;}";
const char kButtonStyle[] = "QPushButton{\nborder-radius:4px;\nbackground-color: #2777f8;\n"
                            "color:#ffffff;\n}\n\nQPushButton:hover,QPushButton:focus{\n"
                            "background-color: #2666e3;\n}";

QColor PickWithDialog(const QColor &initial)
{
    return QColorDialog::getColor(initial);
}

// Shared by all instances of the dialog, so a replaced picker stays in use until it is set again;
// null brings back the real colour dialog.
QColor (*s_picker)(const QColor &) = PickWithDialog;
} // namespace

void SubtitleSetWnd::SetColorPickerForTest(QColor (*picker)(const QColor &))
{
    s_picker = picker ? picker : PickWithDialog;
}

SubtitleSetWnd::SubtitleSetWnd(QWidget *parent)
    : CBaseDialog(parent)
{
    BuildForm();
    // A new slider stands at 0, so this range moves it to 16 and fires valueChanged. m_ready is
    // still false then, which keeps the slot from storing 16 over the user's size.
    m_sizeSlider->setRange(16, 56);
    m_syncSlider->setRange(-100, 100);
    m_ready = true;
    SettingManager *settings = SettingManager::GetInstance();
    // The store writes the defaults back the first time.
    m_color = settings->GetSubtitleColor();
    m_size = settings->GetSubtitleSize();
    // setValue emits nothing if the value stays the same. With a stored size of 16 the slider is
    // already there, so the slot is called by hand to replace the label's built-in 20px text.
    const int before = m_sizeSlider->value();
    m_sizeSlider->setValue(m_size);
    if (m_sizeSlider->value() == before)
        on_fontSizeSlider_valueChanged(m_size);
    ApplySwatch();
    // The slider counts tenths of a second and Lyrics holds the opposite sign in units a hundred
    // times finer: an offset of 1500 gives slider -15, shown as -1.5. An offset of 0 fires no
    // signal, and the label keeps its initial 0.0.
    m_initialSync = -(Lyrics::GetInstance()->GetOffset() / 100);
    m_syncSlider->setValue(m_initialSync);
    HideTitleButtons(true, true, false);
    SetCloseButtonStyle(true, false);
    SetTitle(QStringLiteral("字幕设置"));
    LayoutTitleBar();
    // Connected last, so loading the stored values above sends no signals to the window. If the
    // main window is not a Player, the dialog still stores its settings but nothing is connected.
    if (auto *window = qobject_cast<Player *>(FindMainWindow())) {
        connect(this, &SubtitleSetWnd::changeSubtitleColor, window, &Player::onChangeSubtitleColor);
        connect(this, &SubtitleSetWnd::changeSubtitleSize, window, &Player::OnChangeSubtitleSize);
    }
}

QLabel *SubtitleSetWnd::AddLabel(const char *name, const QRect &geometry, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QSlider *SubtitleSetWnd::AddSlider(const char *name, const QRect &geometry)
{
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QLatin1String(name));
    slider->setGeometry(geometry);
    slider->setStyleSheet(QLatin1String(kSliderStyle));
    return slider;
}

QPushButton *SubtitleSetWnd::AddButton(const char *name, const QRect &geometry, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setStyleSheet(QLatin1String(kButtonStyle));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void SubtitleSetWnd::BuildForm()
{
    setObjectName(QStringLiteral("SubtitleSetWnd"));
    setFixedSize(447, 199);
    m_labelSize = AddLabel("labelSize", {28, 65, 101, 16}, QStringLiteral("字幕大小(20px)"));
    AddLabel("label_2", {144, 65, 31, 16}, QStringLiteral("16px"));
    m_sizeSlider = AddSlider("fontSizeSlider", {182, 65, 191, 20});
    AddLabel("label_3", {390, 65, 41, 16}, QStringLiteral("56px"));
    m_labelSync = AddLabel("labelSync", {28, 99, 101, 16}, QStringLiteral("字幕同步(0.0)"));
    AddLabel("label_4", {140, 99, 41, 16}, QStringLiteral("-10秒"));
    m_syncSlider = AddSlider("synSlider", {182, 99, 191, 20});
    AddLabel("label_6", {385, 99, 41, 16}, QStringLiteral("+10秒"));
    AddLabel("label_7", {28, 145, 54, 24}, QStringLiteral("字幕颜色"));
    m_swatch = AddLabel("labelClr", {88, 147, 20, 20}, QString());
    QPushButton *select = AddButton("btnselFont", {122, 145, 61, 24}, QStringLiteral("选择"));
    QPushButton *reset
        = AddButton("btnDefault", {293, 145, 121, 24}, QStringLiteral("重置为默认设置"));
    // The slot and object names also fit Qt's connect-by-name pattern, so adding a
    // connectSlotsByName call would make each slot run twice.
    connect(select, &QPushButton::clicked, this, &SubtitleSetWnd::on_btnselFont_clicked);
    connect(reset, &QPushButton::clicked, this, &SubtitleSetWnd::on_btnDefault_clicked);
    connect(m_sizeSlider,
            &QSlider::valueChanged,
            this,
            &SubtitleSetWnd::on_fontSizeSlider_valueChanged);
    connect(m_syncSlider, &QSlider::valueChanged, this, &SubtitleSetWnd::on_synSlider_valueChanged);
}

void SubtitleSetWnd::ApplySwatch()
{
    // The selector must match the object name given to the swatch in BuildForm. rgba() is written
    // as eight zero-padded hex digits, alpha first, so opaque red becomes #ffff0000.
    m_swatch->setStyleSheet(
        QStringLiteral("#labelClr{background-color:#%1;border:1px solid #cccccc;}")
            .arg(m_color.rgba(), 8, 16, QLatin1Char('0')));
}

void SubtitleSetWnd::on_fontSizeSlider_valueChanged(int value)
{
    if (!m_ready)
        return;
    m_size = value;
    m_labelSize->setText(QStringLiteral("字幕大小") + QString::asprintf("(%dpx)", value));
    SettingManager::GetInstance()->SetSubtitleSize(value);
    emit changeSubtitleSize(value);
}

void SubtitleSetWnd::on_synSlider_valueChanged(int value)
{
    if (!m_ready)
        return;
    m_labelSync->setText(QStringLiteral("字幕同步") + QString::asprintf("(%.1f)", value / 10.0));
    // Reverses the constructor's conversion: slider 15 shows 1.5 and sets the offset to -1500.
    Lyrics::GetInstance()->SetOffset(value * -100);
}

void SubtitleSetWnd::on_btnselFont_clicked()
{
    const QColor chosen = s_picker(m_color);
    // An invalid colour means the dialog was cancelled; the colour, swatch and settings stay as
    // they were.
    if (!chosen.isValid())
        return;
    m_color = chosen;
    ApplySwatch();
    SettingManager::GetInstance()->SetSubtitleColor(m_color);
    emit changeSubtitleColor(m_color);
}

// The sliders run their slots only if they actually move, so the values are also stored and
// signalled directly below. If the size slider does move, 25 is simply stored and sent twice.
// m_initialSync is left alone: a dialog opened at -15 and then reset closes at 0, and that change
// is saved.
void SubtitleSetWnd::on_btnDefault_clicked()
{
    m_color = Qt::white;
    m_size = kDefaultSize;
    m_sizeSlider->setValue(kDefaultSize);
    m_syncSlider->setValue(0);
    ApplySwatch();
    SettingManager *settings = SettingManager::GetInstance();
    settings->SetSubtitleColor(m_color);
    settings->SetSubtitleSize(m_size);
    Lyrics::GetInstance()->SetOffset(0);
    emit changeSubtitleColor(m_color);
    emit changeSubtitleSize(m_size);
}

void SubtitleSetWnd::closeEvent(QCloseEvent *event)
{
    // Compares with the position at opening, so moving the slider and putting it back saves
    // nothing.
    if (m_syncSlider->value() != m_initialSync) {
        const QString subtitleId = Lyrics::GetInstance()->GetSubtitleFileId();
        const QString fileId = DataCenter::GetInstance()->GetCurrentFileId();
        if (!subtitleId.isEmpty() && !fileId.isEmpty()) {
            QString pickCode;
            DataCenter::GetInstance()->GetPickCode(fileId, &pickCode);
            QString error;
            // Sent with the slider's own sign, opposite to the one Lyrics holds: slider 15 is
            // saved as 1500 while the Lyrics offset is -1500. The dialog closes whatever the
            // result.
            Requester::GetInstance()->SaveSubtitleSetting(
                pickCode, subtitleId, m_syncSlider->value() * 100, &error);
        }
    }
    CBaseDialog::closeEvent(event);
}

} // namespace player
