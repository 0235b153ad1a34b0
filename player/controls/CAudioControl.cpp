/*
 * Shows the volume held by DataCenter on a slider and writes changes back to it. Refresh pulls the
 * value in; a move of the slider ends in onVolumeChanged, which stores the value, updates the
 * number and emits updateAudio. The event filter adds a jump to the clicked place, which takes the
 * same path through valueChanged.
 */
#include "CAudioControl.h"

#include "common/widgets/StyledBackground.h"
#include "player/DataCenter.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>

namespace player {

namespace {
// On a vertical slider the style sheet's add-page is the part of the groove below the handle, so
// the volume colour belongs there and the grey in sub-page.
const char *kSliderStyle
    = "QSlider{background:transparent;}"
      "QSlider::groove:vertical{border:1px solid #4A708B; background:#C0C0C0; width:5px;"
      " border-radius:3px;}"
      "QSlider::add-page:vertical{background:qlineargradient(x1:0, y1:0, x2:0, y2:1,"
      " stop:0 #5DCCFF, stop:1 #1874CD); border-radius:2px;}"
      "QSlider::sub-page:vertical{background:#575757; border-radius:2px;}"
      "QSlider::handle:vertical{height:11px; width:11px; margin:0 -3px; border-radius:5px;"
      " background:qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,"
      " stop:0.6 #45ADED, stop:0.8 rgba(255, 255, 255, 255));}"
      "QSlider::handle:vertical:hover{background:qradialgradient(spread:pad, cx:0.5, cy:0.5,"
      " radius:0.5, fx:0.5, fy:0.5, stop:0.6 #2A8BDA, stop:0.8 rgba(255, 255, 255, 255));}"
      "QSlider::sub-page:vertical:disabled{background:#00009C;}"
      "QSlider::add-page:vertical:disabled{background:#eee;}"
      "QSlider::handle:vertical:disabled{background:#eee;}";
} // namespace

CAudioControl::CAudioControl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CAudioControl"));
    setWindowTitle(QStringLiteral("Form"));
    resize(75, 215);
    m_slider = new QSlider(Qt::Vertical, this);
    m_slider->setObjectName(QStringLiteral("verticalSlider"));
    m_slider->setGeometry(30, 40, 16, 160);
    m_slider->setStyleSheet(QString::fromLatin1(kSliderStyle));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("labelProgress"));
    m_label->setGeometry(11, 10, 54, 16);
    m_label->setStyleSheet(QStringLiteral("color:#ffffff;\nbackground-color: transparent;"));
    m_label->setAlignment(Qt::AlignCenter);
    // Runs before the connect below, so loading the first value neither writes the volume back nor
    // emits updateAudio.
    Refresh();
    m_slider->installEventFilter(this);
    connect(m_slider, &QSlider::valueChanged, this, &CAudioControl::onVolumeChanged);
}

void CAudioControl::Refresh()
{
    const int volume = DataCenter::GetInstance()->GetVolume();
    // The range has to come first: setValue clamps to it, and the slider's default range ends at
    // 99.
    m_slider->setRange(0, 100);
    m_slider->setValue(volume);
    // Set here as well because valueChanged is not emitted when the value stays the same.
    m_label->setText(QString::number(volume));
}

void CAudioControl::onVolumeChanged(int value)
{
    DataCenter::GetInstance()->SetVolume(value);
    m_label->setText(QString::number(value));
    emit updateAudio();
}

bool CAudioControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slider && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            const int height = m_slider->height();
            // Positions count from the top but volume from the bottom, hence the subtraction. With
            // a height of 160, a press at y = 40 gives position 120 and the value 75.
            m_slider->setValue(QStyle::sliderValueFromPosition(
                m_slider->minimum(), m_slider->maximum(), height - press->pos().y(), height));
        }
    }
    // The base class returns false, so the slider still receives the press and can begin a drag
    // from the new place.
    return QWidget::eventFilter(watched, event);
}

void CAudioControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}

} // namespace player
